// ezdxf (python3-ezdxf) as an independent reader of the dimensions of every corpus drawing
// converted here, at every release 2000-2018, text and binary: each output audits without errors
// and holds, layout by layout and named block by named block, the input's dimensions by type,
// style and text override; every dimension names a block that holds its graphics when the
// input's did; every dimension style keeps each variable the input sets; every arrowhead block a
// style names is there; and the input's associative dimensions keep a DIMASSOC record, but for
// those the save's notes name. Skipped without python3 and ezdxf.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "base/strings.hpp"
#include "dxf_write_test_util.hpp"
#include "io/open.hpp"
#include "io/save.hpp"
#include "test_files.hpp"

namespace dxf_dims_ezdxf_corpus_tests {

namespace fs = std::filesystem;
using namespace ovik;
using dxfw_test::kAllReleases;

constexpr const char* kCompareScript = R"(import sys, collections, ezdxf
from concurrent.futures import ProcessPoolExecutor
from ezdxf.tools.text import caret_decode

VARS = ['dimscale', 'dimasz', 'dimexo', 'dimexe', 'dimtxt', 'dimgap', 'dimdec', 'dimadec', 'dimtdec', 'dimtad',
        'dimtih', 'dimtoh', 'dimtix', 'dimtofl', 'dimsoxd', 'dimse1', 'dimse2', 'dimsd1', 'dimsd2', 'dimatfit',
        'dimjust', 'dimtmove', 'dimzin', 'dimazin', 'dimlunit', 'dimaunit', 'dimlfac', 'dimcen', 'dimdli', 'dimdle',
        'dimtsz', 'dimtvp', 'dimrnd', 'dimtol', 'dimlim', 'dimtp', 'dimtm', 'dimtfac', 'dimalt', 'dimaltf',
        'dimaltd', 'dimclrd', 'dimclre', 'dimclrt', 'dimdsep', 'dimpost', 'dimapost', 'dimlwd', 'dimlwe',
        'dimfxl', 'dimfxlon', 'dimtfill', 'dimtfillclr', 'dimarcsym']
NAMES = ['dimtxsty', 'dimblk', 'dimblk1', 'dimblk2', 'dimldrblk']

def norm(v):
    return round(v, 9) if isinstance(v, float) else v

def dimensions(doc):
    sig = collections.defaultdict(collections.Counter)
    def walk(key, entities):
        for e in entities:
            if e.dxftype() != 'DIMENSION':
                continue
            sig[key][repr((e.dxf.get('dimtype', 0) & 0x4F, e.dxf.get('dimstyle', 'Standard').strip().upper(),
                           caret_decode(e.dxf.get('text', ''))))] += 1
    for layout in doc.layouts:
        walk('layout ' + layout.name, layout)
    for block in doc.blocks:
        if not block.name.startswith('*'):
            walk('block ' + block.name, block)
    return sig

def graphics(doc):
    out = {}
    for e in doc.entitydb.values():
        if e.dxftype() == 'DIMENSION' and not e.is_virtual:
            name = e.dxf.get('geometry', '')
            out[e.dxf.handle] = len(doc.blocks.get(name)) if name in doc.blocks else None
    return out

def associated(doc):
    n = 0
    for e in doc.entitydb.values():
        if e.dxftype() == 'DIMENSION' and e.has_extension_dict:
            x = e.get_extension_dict()
            if 'ACAD_DIMASSOC' in x and x['ACAD_DIMASSOC'].dxftype() == 'DIMASSOC':
                n += 1
    return n

def styles(doc):
    out = {}
    for s in doc.dimstyles:
        values = {k: norm(s.dxf.get(k)) for k in VARS if s.dxf.hasattr(k)}
        # An empty suffix is the same as none.
        for k in ('dimpost', 'dimapost'):
            if not values.get(k):
                values.pop(k, None)
        values.update({k: s.dxf.get(k).strip().upper() for k in NAMES if s.dxf.hasattr(k) and s.dxf.get(k)})
        out[s.dxf.name.upper()] = values
    return out

def check(job):
    source, audit_only, outputs = job
    problems = []
    src = ezdxf.readfile(source)
    want_dims, want_graphics, want_assoc, want_styles = dimensions(src), graphics(src), associated(src), styles(src)
    for out, noted in outputs:
        try:
            doc = ezdxf.readfile(out)
        except Exception as ex:
            problems.append('%s: not read: %s' % (out, ex))
            continue
        audit = doc.audit()
        if audit.has_errors:
            problems.append('%s: audit: %s' % (out, [str(e.message) for e in audit.errors][:3]))
        got_graphics = graphics(doc)
        for h, n in got_graphics.items():
            if n is None or (n == 0 and want_graphics.get(h)):
                problems.append('%s: DIMENSION %s: graphics block %s' % (out, h, 'missing' if n is None else 'empty'))
        for name, values in styles(doc).items():
            for k in ('dimblk', 'dimblk1', 'dimblk2', 'dimldrblk'):
                if values.get(k) and values[k] not in (b.name.upper() for b in doc.blocks):
                    problems.append('%s: style %s: %s block %s missing' % (out, name, k, values[k]))
        if audit_only:
            continue
        got_dims = dimensions(doc)
        for key in sorted(set(want_dims) | set(got_dims)):
            if want_dims.get(key) != got_dims.get(key):
                problems.append('%s: %s: dimensions %s, want %s' % (out, key, dict(got_dims.get(key, {})), dict(want_dims.get(key, {}))))
        got_styles = styles(doc)
        for name, values in want_styles.items():
            got = got_styles.get(name)
            if got is None:
                problems.append('%s: style %s missing' % (out, name))
                continue
            for k, v in values.items():
                if got.get(k) != v:
                    problems.append('%s: style %s: %s %r, want %r' % (out, name, k, got.get(k), v))
        if associated(doc) + noted < want_assoc:
            problems.append('%s: %d associative dimensions, want %d (%d named in the notes)' % (out, associated(doc), want_assoc, noted))
    return len(outputs), problems

jobs = []
args = sys.argv[1:]
while args:
    source, audit_only, n = args[0], args[1] == '1', int(args[2])
    outputs = [(a.rsplit('|', 1)[0], int(a.rsplit('|', 1)[1])) for a in args[3:3 + n]]
    jobs.append((source, audit_only, outputs))
    args = args[3 + n:]
checked, bad = 0, []
with ProcessPoolExecutor(max_workers=2) as pool:
    for n, problems in pool.map(check, jobs):
        checked += n
        bad += problems
for p in bad[:40]:
    print(p)
print(checked, 'files checked')
sys.exit(1 if bad else 0)
)";

bool upgraded_by_ezdxf(const doc::Drawing& d) {
  const std::string v = base::to_ascii_upper(base::trim(doc::header_text(d.header, "ACADVER", "")));
  return v == "AC1012" || v == "AC1013" || v == "AC1014";
}

// The DIMASSOC objects a save names as left out.
std::uint64_t noted_dimassoc(const io::DxfSaveResult& saved) {
  std::uint64_t n = 0;
  for (const auto& w : saved.warnings)
    if (w.reason == io::UnwrittenReason::LeftOut && w.record_type == "DIMASSOC object") n += w.count;
  return n;
}

TEST(DxfDimensionsEzdxfCorpus, EveryDrawingAtEveryReleaseKeepsItsDimensionsAndStyles) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  const fs::path dir = ovik_test::corpus_dxf_dir();
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".dxf") inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  ASSERT_FALSE(inputs.empty());

  ovik_test::TempFolder out;
  std::string args;
  std::size_t outputs = 0;
  for (const auto& input : inputs) {
    auto read = io::open_drawing(ovik_test::read_file_bytes(input), input.filename().string());
    ASSERT_TRUE(read.has_value()) << input << ": " << read.error().text();
    args += fmt::format(" '{}' {} {}", input.string(), upgraded_by_ezdxf(read->drawing) ? 1 : 0, std::size(kAllReleases) * 2);
    for (dxf::DxfVersion v : kAllReleases) {
      for (auto f : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
        const auto saved = io::save_dxf_bytes(read->drawing, v, f);
        const fs::path path = out.path() / fmt::format("{}_{}_{}.dxf", input.stem().string(), dxf::dxf_version_ac_name(v),
                                                       f == io::DxfFileFormat::Text ? "t" : "b");
        std::ofstream(path, std::ios::binary) << saved.bytes;
        args += fmt::format(" '{}|{}'", path.string(), noted_dimassoc(saved));
        ++outputs;
      }
    }
  }
  const fs::path script = out.path() / "compare.py";
  std::ofstream(script) << kCompareScript;
  const auto ran = ovik_test::run_shell(py + " '" + script.string() + "'" + args + " 2>&1");
  EXPECT_EQ(ran.status, 0) << ran.output;
  EXPECT_NE(ran.output.find(fmt::format("{} files checked", outputs)), std::string::npos) << ran.output;
}

}  // namespace dxf_dims_ezdxf_corpus_tests
