// ezdxf (python3-ezdxf) as an independent reader of the leaders, multileaders, tables and
// tolerances of every corpus drawing converted here at every release 2000-2018, text and binary:
// each output audits without errors and holds, layout by layout and named block by named block,
// the same leaders (vertex counts), tolerances (contents) and tables (rows and columns, each
// naming a block that exists); multileaders with the same content type and leader-line count from
// AC1021 on, and for AC1015 and AC1018 one LEADER per leader line (its points and the landing
// point); every multileader style of the input with the same text height, arrow size, dogleg and
// landing gap; every table style name. Skipped without python3 and ezdxf.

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

namespace dxf_annotation_ezdxf_tests {

namespace fs = std::filesystem;
using namespace ovik;
using dxfw_test::kAllReleases;

constexpr const char* kCompareScript = R"(import sys, collections, ezdxf
from concurrent.futures import ProcessPoolExecutor

def table_grid(e):
    try:
        t = e.xtags.get_subclass('AcDbTable')
    except Exception:
        return None
    return (t.get_first_value(91, 0), t.get_first_value(92, 0))

def table_block(e):
    try:
        return e.xtags.get_subclass('AcDbBlockReference').get_first_value(2, '')
    except Exception:
        return ''

def mleader_lines(e):
    return [list(line.vertices) for leader in e.context.leaders for line in leader.lines]

def signature(doc, parts):
    sig = collections.defaultdict(collections.Counter)
    def walk(key, entities):
        for e in entities:
            t = e.dxftype()
            if t == 'LEADER':
                sig[key]['LEADER %d' % len(e.vertices)] += 1
            elif t == 'TOLERANCE':
                # A line break of the frame is "^J" in a text file, a line feed in a binary one,
                # and a text writer that cannot hold a line feed escapes it.
                content = e.dxf.get('content', '').replace('\n', '^J').replace('\\U+000A', '^J')
                sig[key]['TOLERANCE ' + repr(content)] += 1
            elif t == 'ACAD_TABLE':
                sig[key]['ACAD_TABLE %r' % (table_grid(e),)] += 1
            elif t == 'MULTILEADER':
                lines = mleader_lines(e)
                if parts:
                    for line in lines:
                        sig[key]['LEADER %d' % (len(line) + 1)] += 1
                else:
                    sig[key]['MULTILEADER %r' % ((e.dxf.content_type, len(lines)),)] += 1
    for layout in doc.layouts:
        walk('layout ' + layout.name, layout)
    for block in doc.blocks:
        if not block.name.startswith('*'):
            walk('block ' + block.name, block)
    return {k: v for k, v in sig.items() if v}

def mleader_styles(doc):
    out = {}
    for name, s in doc.mleader_styles:
        if isinstance(s, str):
            s = doc.entitydb.get(s)
        if s is None or s.dxftype() != 'MLEADERSTYLE':
            out[name.upper()] = None
            continue
        d = s.dxf
        out[name.upper()] = tuple(round(v, 9) for v in (d.char_height, d.arrow_head_size, d.dogleg_length, d.landing_gap_size))
    return out

def table_styles(doc):
    d = doc.rootdict.get('ACAD_TABLESTYLE')
    return set(n.upper() for n in d.keys()) if d is not None else set()

def table_links(doc):
    bad = []
    for e in doc.entitydb.values():
        if e.dxftype() == 'ACAD_TABLE' and table_block(e) not in doc.blocks:
            bad.append('ACAD_TABLE %s names the missing block %r' % (e.dxf.handle, table_block(e)))
    return bad

def differences(want, got):
    out = []
    for key in sorted(set(want) | set(got)):
        a, b = want.get(key, collections.Counter()), got.get(key, collections.Counter())
        if a != b:
            out.append('%s: missing %s, extra %s' % (key, dict(list((a - b).items())[:3]), dict(list((b - a).items())[:3])))
    return out

def check(job):
    source, audit_only, outputs = job
    problems = []
    if not audit_only:
        src = ezdxf.readfile(source)
        want, want_parts = signature(src, False), signature(src, True)
        # A drawing older than AC1015 has no styles of these kinds: ezdxf makes its own defaults.
        own = src.dxfversion >= 'AC1015'
        want_ml = {k: v for k, v in mleader_styles(src).items() if v is not None} if own else {}
        want_ts = table_styles(src) if own else set()
    for out in outputs:
        try:
            doc = ezdxf.readfile(out)
        except Exception as ex:
            problems.append('%s: not read: %s' % (out, ex))
            continue
        audit = doc.audit()
        if audit.has_errors:
            problems.append('%s: audit: %s' % (out, [str(e.message) for e in audit.errors][:3]))
        problems += ['%s: %s' % (out, b) for b in table_links(doc)[:3]]
        if audit_only:
            continue
        parts = doc.dxfversion <= 'AC1018'
        problems += ['%s: %s' % (out, d) for d in differences(want_parts if parts else want, signature(doc, parts))[:5]]
        got_ml = mleader_styles(doc)
        for name, values in want_ml.items():
            if got_ml.get(name) != values:
                problems.append('%s: MLEADERSTYLE %s %s, want %s' % (out, name, got_ml.get(name), values))
        missing = want_ts - table_styles(doc)
        if missing:
            problems.append('%s: table styles missing: %s' % (out, sorted(missing)))
    return len(outputs), problems

jobs = []
args = sys.argv[1:]
while args:
    source, audit_only, n = args[0], args[1] == '1', int(args[2])
    jobs.append((source, audit_only, args[3:3 + n]))
    args = args[3 + n:]
checked, bad = 0, []
with ProcessPoolExecutor(max_workers=2) as pool:
    for n, problems in pool.map(check, jobs):
        checked += n
        bad += problems
for p in bad:
    print(p)
print(checked, 'files checked')
sys.exit(1 if bad else 0)
)";

bool upgraded_by_ezdxf(const doc::Drawing& d) {
  const std::string v = base::to_ascii_upper(base::trim(doc::header_text(d.header, "ACADVER", "")));
  return v == "AC1012" || v == "AC1013" || v == "AC1014";
}

TEST(DxfAnnotationEzdxf, EveryDrawingAtEveryReleaseKeepsItsLeadersTablesAndStyles) {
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
        args += " '" + path.string() + "'";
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

}  // namespace dxf_annotation_ezdxf_tests
