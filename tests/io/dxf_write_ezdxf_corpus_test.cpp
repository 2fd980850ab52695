// ezdxf (python3-ezdxf) as an independent reader of every corpus drawing converted here, at every
// release 2000-2018, text and binary: each output audits without errors and holds, layout by
// layout and named block by named block, the texts, multiline texts, attribute definitions, block
// references and attributes that ezdxf reads in the input. Skipped without python3 and ezdxf.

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

namespace dxf_write_ezdxf_corpus_tests {

namespace fs = std::filesystem;
using namespace ovik;
using dxfw_test::kAllReleases;

// Per layout and per named block, the multisets of: TEXT values, MTEXT contents (a multiline text
// split into linked columns counts each column's text), ATTDEF tags, INSERT block names and
// ATTRIB tag and value pairs; caret escapes decoded on both sides. Inputs of R13 and R14, which
// ezdxf upgrades on loading, are audited only.
constexpr const char* kCompareScript = R"(import sys, collections, ezdxf
from concurrent.futures import ProcessPoolExecutor
from ezdxf.tools.text import caret_decode

def signature(doc):
    sig = collections.defaultdict(collections.Counter)
    def walk(key, entities):
        for e in entities:
            t = e.dxftype()
            if t == 'TEXT':
                sig[key]['TEXT ' + repr(caret_decode(e.dxf.get('text', '')))] += 1
            elif t == 'MTEXT':
                sig[key]['MTEXT ' + repr(caret_decode(e.text))] += 1
                if e.has_columns:
                    for c in e.columns.linked_columns:
                        sig[key]['MTEXT ' + repr(caret_decode(c.text))] += 1
            elif t == 'ATTDEF':
                sig[key]['ATTDEF ' + repr(e.dxf.get('tag', ''))] += 1
            elif t == 'INSERT':
                sig[key]['INSERT ' + repr(e.dxf.get('name', ''))] += 1
                for a in e.attribs:
                    sig[key]['ATTRIB ' + repr((a.dxf.get('tag', ''), caret_decode(a.dxf.get('text', ''))))] += 1
    for layout in doc.layouts:
        walk('layout ' + layout.name, layout)
    for block in doc.blocks:
        if not block.name.startswith('*'):
            walk('block ' + block.name, block)
    return {k: v for k, v in sig.items() if v}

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
    want = None if audit_only else signature(ezdxf.readfile(source))
    for out in outputs:
        try:
            doc = ezdxf.readfile(out)
        except Exception as ex:
            problems.append('%s: not read: %s' % (out, ex))
            continue
        audit = doc.audit()
        if audit.has_errors:
            problems.append('%s: audit: %s' % (out, [str(e.message) for e in audit.errors][:3]))
        if want is not None:
            problems += ['%s: %s' % (out, d) for d in differences(want, signature(doc))[:5]]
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

TEST(DxfWriteEzdxfCorpus, EveryDrawingAtEveryReleaseKeepsItsTextsAndReferences) {
  const std::string py = dxfw_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  const fs::path dir = ovik_test::corpus_dxf_dir();
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".dxf") inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  ASSERT_FALSE(inputs.empty());

  const fs::path out = fs::temp_directory_path() / ("ovik_ezdxf_corpus_" + std::to_string(::getpid()));
  fs::create_directories(out);
  std::string args;
  std::size_t outputs = 0;
  for (const auto& input : inputs) {
    auto read = io::open_drawing(ovik_test::read_file_bytes(input), input.filename().string());
    ASSERT_TRUE(read.has_value()) << input << ": " << read.error().text();
    args += fmt::format(" '{}' {} {}", input.string(), upgraded_by_ezdxf(read->drawing) ? 1 : 0, std::size(kAllReleases) * 2);
    for (dxf::DxfVersion v : kAllReleases) {
      for (auto f : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
        const auto saved = io::save_dxf_bytes(read->drawing, v, f);
        const fs::path path = out / fmt::format("{}_{}_{}.dxf", input.stem().string(), dxf::dxf_version_ac_name(v),
                                                f == io::DxfFileFormat::Text ? "t" : "b");
        std::ofstream(path, std::ios::binary) << saved.bytes;
        args += " '" + path.string() + "'";
        ++outputs;
      }
    }
  }
  const fs::path script = out / "compare.py";
  std::ofstream(script) << kCompareScript;
  const auto ran = ovik_test::run_shell(py + " '" + script.string() + "'" + args + " 2>&1");
  EXPECT_EQ(ran.status, 0) << ran.output;
  EXPECT_NE(ran.output.find(fmt::format("{} files checked", outputs)), std::string::npos) << ran.output;
  fs::remove_all(out);
}

}  // namespace dxf_write_ezdxf_corpus_tests
