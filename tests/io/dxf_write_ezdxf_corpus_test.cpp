// ezdxf (python3-ezdxf) as an independent reader of every corpus drawing converted here, at every
// release 2000-2018, text and binary: each output audits without errors and holds, layout by
// layout and named block by named block, the texts, multiline texts, attribute definitions, block
// references and attributes, and the polylines, meshes, faces, splines, solids, traces, wipeouts,
// helixes and multilines that ezdxf reads in the input; every multiline names a written style of
// its name, and the input's multiline styles come back with their element offsets. Skipped
// without python3 and ezdxf.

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
// in linked column records, as before 2018, counts the text of all its columns together, as the
// one record of a 2018 file holds it), ATTDEF tags, INSERT block names and
// ATTRIB tag and value pairs; caret escapes decoded on both sides; 2D polylines (LWPOLYLINE or 2D
// POLYLINE alike: vertex count, closed), 3D polylines, polyface meshes (vertex and face counts),
// 3D faces (a polygon mesh counts one per quad), splines (degree, fit or control point count),
// solids, traces, wipeouts, helixes (turns, radius) and multilines (vertex count, style). Inputs
// of R13 and R14, which ezdxf upgrades on loading, are audited only.
constexpr const char* kCompareScript = R"(import sys, collections, ezdxf
from concurrent.futures import ProcessPoolExecutor
from ezdxf.tools.text import caret_decode

# parts: a MULTILEADER counts as the multiline text or block reference it is written as for
# AC1015 and AC1018.
def signature(doc, parts=False):
    sig = collections.defaultdict(collections.Counter)
    def walk(key, entities):
        for e in entities:
            t = e.dxftype()
            if t == 'TEXT':
                sig[key]['TEXT ' + repr(caret_decode(e.dxf.get('text', '')))] += 1
            elif t == 'MTEXT':
                linked = e.columns.linked_columns if e.has_columns else []
                sig[key]['MTEXT ' + repr(caret_decode(e.text + ''.join(c.text for c in linked)))] += 1
            elif t == 'ATTDEF':
                sig[key]['ATTDEF ' + repr(e.dxf.get('tag', ''))] += 1
            elif t == 'INSERT':
                sig[key]['INSERT ' + repr(e.dxf.get('name', ''))] += 1
                for a in e.attribs:
                    sig[key]['ATTRIB ' + repr((a.dxf.get('tag', ''), caret_decode(a.dxf.get('text', ''))))] += 1
            elif t == 'LWPOLYLINE':
                sig[key]['POLYLINE2D %r' % ((len(e), bool(e.closed)),)] += 1
            elif t == 'POLYLINE':
                mode = e.get_mode()
                if mode == 'AcDb2dPolyline':
                    n = sum(1 for v in e.vertices if not v.dxf.flags & 16)
                    sig[key]['POLYLINE2D %r' % ((n, bool(e.is_closed)),)] += 1
                elif mode == 'AcDb3dPolyline':
                    sig[key]['POLYLINE3D %r' % ((len(e.vertices), bool(e.is_closed)),)] += 1
                elif mode == 'AcDbPolyFaceMesh':
                    vs = sum(1 for v in e.vertices if v.is_poly_face_mesh_vertex)
                    fs = sum(1 for v in e.vertices if v.is_face_record)
                    sig[key]['POLYFACE %r' % ((vs, fs),)] += 1
                else:
                    m, n = e.dxf.m_count, e.dxf.n_count
                    quads = (m if e.is_m_closed else m - 1) * (n if e.is_n_closed else n - 1)
                    sig[key]['3DFACE'] += max(quads, 0)
            elif t == '3DFACE':
                sig[key]['3DFACE'] += 1
            elif t == 'SPLINE':
                fit = len(e.fit_points)
                sig[key]['SPLINE %r' % ((e.dxf.degree, 'fit' if fit else 'control', fit or len(e.control_points)),)] += 1
            elif t in ('SOLID', 'TRACE', 'WIPEOUT'):
                sig[key][t] += 1
            elif t == 'HELIX':
                sig[key]['HELIX %r' % ((round(e.dxf.turns, 6), round(e.dxf.radius, 6)),)] += 1
            elif t == 'MLINE':
                sig[key]['MLINE %r' % ((len(e.vertices), e.dxf.style_name.strip().upper()),)] += 1
            elif t == 'MULTILEADER' and parts:
                if e.dxf.content_type == 2 and e.context.mtext is not None:
                    sig[key]['MTEXT ' + repr(caret_decode(e.context.mtext.default_content))] += 1
                elif e.dxf.content_type == 1 and e.context.block is not None:
                    record = doc.entitydb.get(e.context.block.block_record_handle)
                    if record is not None:
                        sig[key]['INSERT ' + repr(record.dxf.name)] += 1
                    for a in e.block_attribs:
                        attdef = doc.entitydb.get(a.handle)
                        if attdef is not None:
                            sig[key]['ATTRIB ' + repr((attdef.dxf.get('tag', ''), caret_decode(a.text)))] += 1
    for layout in doc.layouts:
        walk('layout ' + layout.name, layout)
    for block in doc.blocks:
        if not block.name.startswith('*'):
            walk('block ' + block.name, block)
    return {k: v for k, v in sig.items() if v}

def mline_styles(doc):
    return {name.strip().upper(): [round(el.offset, 9) for el in style.elements] for name, style in doc.mline_styles}

# Every MLINE's style handle names an MLINESTYLE of the MLINE's style name.
def mline_style_links(doc):
    bad = []
    for e in doc.entitydb.values():
        if e.dxftype() != 'MLINE':
            continue
        style = doc.entitydb.get(e.dxf.get('style_handle', '0'))
        if style is None or style.dxftype() != 'MLINESTYLE' or style.dxf.name.strip().upper() != e.dxf.style_name.strip().upper():
            bad.append('MLINE %s: style handle %s does not name its style %r' % (e.dxf.handle, e.dxf.get('style_handle'), e.dxf.style_name))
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
    want, want_parts, want_styles = None, None, {}
    if not audit_only:
        source_doc = ezdxf.readfile(source)
        want, want_styles = signature(source_doc), mline_styles(source_doc)
        want_parts = signature(source_doc, parts=True)
    for out in outputs:
        try:
            doc = ezdxf.readfile(out)
        except Exception as ex:
            problems.append('%s: not read: %s' % (out, ex))
            continue
        audit = doc.audit()
        if audit.has_errors:
            problems.append('%s: audit: %s' % (out, [str(e.message) for e in audit.errors][:3]))
        problems += ['%s: %s' % (out, b) for b in mline_style_links(doc)[:3]]
        if want is not None:
            expected = want_parts if doc.dxfversion <= 'AC1018' else want
            problems += ['%s: %s' % (out, d) for d in differences(expected, signature(doc))[:5]]
            got_styles = mline_styles(doc)
            for name, offsets in want_styles.items():
                if got_styles.get(name) != offsets:
                    problems.append('%s: MLINESTYLE %s offsets %s, want %s' % (out, name, got_styles.get(name), offsets))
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

TEST(DxfWriteEzdxfCorpus, EveryDrawingAtEveryReleaseKeepsItsTextsReferencesAndShapes) {
  const std::string py = ovik_test::python_with_ezdxf();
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
