// ezdxf (python3-ezdxf) as an independent reader of what a save keeps of every corpus drawing,
// at every release 2000-2018, text and binary: each output audits without errors; per layout and
// named block it holds the input's entities of every type (2D polylines written as LWPOLYLINEs,
// meshes as 3DFACEs and, at 2000 and 2004, multileaders as their parts aside); every unmodelled
// entity is there under its handle and every kind of kept object is there, but for what the
// save's notes name as left out; multileader and table styles keep every setting ezdxf reads.
// Skipped without python3 and ezdxf.
//
// Every release in both forms takes about half a minute here (longer with sanitizers); the test
// runs 2000, 2010 and 2018 text and 2013 binary unless OVIK_FULL_CORPUS is set.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "base/strings.hpp"
#include "doc/kinds/unknown.hpp"
#include "dxf/release.hpp"
#include "dxf_write_test_util.hpp"
#include "io/open.hpp"
#include "io/save.hpp"
#include "test_files.hpp"

namespace dxf_kept_ezdxf_corpus_tests {

namespace fs = std::filesystem;
using namespace ovik;
using dxf::DxfVersion;
using dxfw_test::kAllReleases;

constexpr const char* kCompareScript = R"(import sys, collections, ezdxf
from concurrent.futures import ProcessPoolExecutor

# What the save changes on purpose: 2D polylines become LWPOLYLINEs, meshes 3DFACEs, and at 2000
# and 2004 a multileader becomes its parts.
RESHAPED = {'POLYLINE', 'LWPOLYLINE', '3DFACE', 'VERTEX', 'SEQEND', 'POLYFACE', 'POLYMESH'}
PARTS = {'MULTILEADER', 'MLEADER', 'LEADER', 'MTEXT', 'INSERT', 'ATTRIB', 'LINE', 'SOLID', 'TEXT'}

def entities(doc, old):
    sig = {}
    def walk(key, es):
        c = collections.Counter()
        for e in es:
            t = e.dxftype()
            if t in RESHAPED or (old and t in PARTS):
                continue
            c[t] += 1
        sig[key] = c
    for layout in doc.layouts:
        walk('layout ' + layout.name.upper(), layout)
    for block in doc.blocks:
        if not block.name.startswith('*'):
            walk('block ' + block.name.upper(), block)
    return sig

# The multileader and table styles by dictionary and name, with their settings as ezdxf reads
# them (handles aside: a save gives records new ones).
def styles(doc):
    out = {}
    for dname in ('ACAD_MLEADERSTYLE', 'ACAD_TABLESTYLE'):
        if dname not in doc.rootdict:
            continue
        for name, e in doc.rootdict[dname].items():
            if isinstance(e, str):
                continue
            out[(dname, name.upper())] = {k: v for k, v in e.dxf.all_existing_dxf_attribs().items()
                                          if 'handle' not in k and k != 'owner'}
    return out

def check(job):
    source, audit_only, unknown, kept_types, outputs = job
    problems = []
    src = ezdxf.readfile(source)
    for out, refused in outputs:
        old = '_AC1015_' in out or '_AC1018_' in out
        want = entities(src, old)
        try:
            doc = ezdxf.readfile(out)
        except Exception as ex:
            problems.append('%s: not read: %s' % (out, ex))
            continue
        audit = doc.audit()
        if audit.has_errors:
            problems.append('%s: audit: %s' % (out, [str(e.message) for e in audit.errors][:3]))
        got = entities(doc, old)
        for key in ([] if audit_only else sorted(set(want) | set(got))):
            w, g = want.get(key, collections.Counter()), got.get(key, collections.Counter())
            for t in sorted(set(w) | set(g)):
                if w[t] != g[t] and t not in refused:
                    problems.append('%s: %s: %d %s, want %d' % (out, key, g[t], t, w[t]))
        for h, t in unknown:
            e = doc.entitydb.get(h)
            if t in refused:
                continue
            if e is None or e.dxftype() != t:
                problems.append('%s: %s %s missing' % (out, t, h))
        # Styles come back with every setting, also those the drawing's styles do not hold.
        if not audit_only:
            got_styles = styles(doc)
            for key, settings in styles(src).items():
                if got_styles.get(key) != settings:
                    problems.append('%s: %s %s: %s' % (out, key[0], key[1], sorted(
                        set(settings.items()) ^ set(got_styles.get(key, {}).items()))[:4]))
        have = set(o.dxftype() for o in doc.objects)
        # Objects that hang from an entity the release cannot carry go with it.
        for t in ([] if refused else kept_types):
            if t not in have and t not in refused:
                problems.append('%s: no %s object' % (out, t))
    return len(outputs), problems

jobs = []
args = sys.argv[1:]
while args:
    source, audit_only, unknown, kept, n = args[0], args[1] == '1', args[2], args[3], int(args[4])
    unknown = [tuple(x.split(':')) for x in unknown.split(',') if x]
    kept = [x for x in kept.split(',') if x]
    outputs = [(a.rsplit('|', 1)[0], set(x for x in a.rsplit('|', 1)[1].split(',') if x)) for a in args[5:5 + n]]
    jobs.append((source, audit_only, unknown, kept, outputs))
    args = args[5 + n:]
checked, bad = 0, []
with ProcessPoolExecutor(max_workers=2) as pool:
    for n, problems in pool.map(check, jobs):
        checked += n
        bad += problems
for p in bad[:60]:
    print(p)
print(checked, 'files checked')
sys.exit(1 if bad else 0)
)";

bool upgraded_by_ezdxf(const doc::Drawing& d) {
  const std::string v = base::to_ascii_upper(base::trim(doc::header_text(d.header, "ACADVER", "")));
  return v == "AC1009" || v == "AC1012" || v == "AC1013" || v == "AC1014";
}

// What the save names as left out because the release cannot carry it.
std::string refused_types(const io::DxfSaveResult& saved) {
  std::set<std::string> types;
  for (const auto& w : saved.warnings)
    if (w.reason == io::UnwrittenReason::KeptEntity || w.reason == io::UnwrittenReason::KeptObject)
      types.insert(w.record_type);
  std::string out;
  for (const auto& t : types) out += (out.empty() ? "" : ",") + t;
  return out;
}

TEST(DxfKeptEzdxfCorpus, EveryDrawingAtEveryReleaseKeepsWhatItDoesNotModel) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  const fs::path dir = ovik_test::corpus_dxf_dir();
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".dxf") inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  ASSERT_FALSE(inputs.empty());

  const bool full = std::getenv("OVIK_FULL_CORPUS") != nullptr;
  std::vector<std::pair<DxfVersion, io::DxfFileFormat>> saves;
  for (DxfVersion v : kAllReleases)
    for (auto f : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
      const bool sample = (f == io::DxfFileFormat::Text &&
                           (v == DxfVersion::AC1015 || v == DxfVersion::AC1024 || v == DxfVersion::AC1032)) ||
                          (f == io::DxfFileFormat::Binary && v == DxfVersion::AC1027);
      if (full || sample) saves.emplace_back(v, f);
    }

  ovik_test::TempFolder out;
  std::string args;
  std::size_t outputs = 0;
  for (const auto& input : inputs) {
    auto read = io::open_drawing(ovik_test::read_file_bytes(input), input.filename().string());
    ASSERT_TRUE(read.has_value()) << input << ": " << read.error().text();
    const doc::Drawing& d = read->drawing;
    std::string unknown;
    auto scan = [&](const doc::EntityStore& s) {
      for (const auto& e : s)
        if (const auto* u = doc::kind_if<doc::Unknown>(e.kind))
          unknown += fmt::format("{}{}:{}", unknown.empty() ? "" : ",", doc::handle_hex(e.handle), u->dxf_type);
    };
    scan(d.model_space);
    for (const auto& l : d.layouts) scan(l.entities);
    for (const auto& [name, b] : d.blocks) scan(b->entities);
    std::set<std::string> kept;
    if (d.objects)
      for (const auto& r : d.objects->records()) kept.insert(r.type);
    std::string kept_list;
    for (const auto& t : kept) kept_list += (kept_list.empty() ? "" : ",") + t;
    args += fmt::format(" '{}' {} '{}' '{}' {}", input.string(), upgraded_by_ezdxf(d) ? 1 : 0, unknown, kept_list,
                        saves.size());
    for (const auto& [v, f] : saves) {
      const auto saved = io::save_dxf_bytes(d, v, f);
      const fs::path path = out.path() / fmt::format("{}_{}_{}.dxf", input.stem().string(), dxf::dxf_version_ac_name(v),
                                                     f == io::DxfFileFormat::Text ? "t" : "b");
      std::ofstream(path, std::ios::binary) << saved.bytes;
      args += fmt::format(" '{}|{}'", path.string(), refused_types(saved));
      ++outputs;
    }
  }
  const fs::path script = out.path() / "compare.py";
  std::ofstream(script) << kCompareScript;
  const auto ran = ovik_test::run_shell(py + " '" + script.string() + "'" + args + " 2>&1");
  EXPECT_EQ(ran.status, 0) << ran.output;
  EXPECT_NE(ran.output.find(fmt::format("{} files checked", outputs)), std::string::npos) << ran.output;
}

}  // namespace dxf_kept_ezdxf_corpus_tests
