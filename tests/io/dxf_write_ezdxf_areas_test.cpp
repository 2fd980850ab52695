// ezdxf (python3-ezdxf) as an independent reader of hatches, polygons, viewports, raster images
// and PDF underlays: every corpus drawing, and a fixture that holds each of them, converted at
// every release 2000-2018, text and binary, audits without errors and holds, layout by layout
// and named block by named block, what ezdxf reads in the input: the hatches (pattern name,
// solid flag, path count, the name of a gradient in use), the polygons (path count), the viewports (the
// layout's overall viewport, identifier 1, aside), and the images and underlays with the file
// path (and page) of their definitions. Skipped without python3 and ezdxf.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "base/strings.hpp"
#include "doc/header.hpp"
#include "doc/kinds/hatch.hpp"
#include "doc/kinds/image.hpp"
#include "doc/kinds/viewport.hpp"
#include "dxf_write_test_util.hpp"
#include "io/open.hpp"
#include "io/save.hpp"
#include "test_files.hpp"

namespace dxf_write_ezdxf_areas_tests {

namespace fs = std::filesystem;
namespace doc = ovik::doc;
namespace io = ovik::io;
using dxfw_test::kAllReleases;

constexpr const char* kCompareScript = R"(import sys, collections, ezdxf
from concurrent.futures import ProcessPoolExecutor

def signature(doc):
    sig = collections.defaultdict(collections.Counter)
    def walk(key, entities):
        # A layout never shown numbers its viewports 0; its first one is the overall viewport, which
        # the reader numbers 1.
        vps = [e for e in entities if e.dxftype() == 'VIEWPORT']
        unnumbered = vps and all(v.dxf.get('id', 0) == 0 for v in vps)
        for e in entities:
            t = e.dxftype()
            if t == 'HATCH':
                # Group 450 = 0 marks gradient settings that are not in use: the fill is solid.
                g = e.gradient.name if e.has_gradient_data and e.gradient.kind == 1 else None
                sig[key]['HATCH %r' % ((e.dxf.pattern_name.upper(), bool(e.dxf.solid_fill), len(e.paths), g),)] += 1
            elif t == 'MPOLYGON':
                sig[key]['MPOLYGON %r' % (len(e.paths),)] += 1
            elif t == 'VIEWPORT':
                if e.dxf.get('id', 0) != 1 and not (unnumbered and e is vps[0]):
                    sig[key]['VIEWPORT %r' % ((round(e.dxf.width, 6), round(e.dxf.height, 6)),)] += 1
            elif t == 'IMAGE':
                d = e.image_def
                sig[key]['IMAGE %r' % (d.dxf.filename if d is not None else None,)] += 1
            elif t == 'PDFUNDERLAY':
                d = e.get_underlay_def()
                sig[key]['PDFUNDERLAY %r' % ((d.dxf.filename, d.dxf.name) if d is not None else None,)] += 1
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
    source, outputs = job
    problems = []
    want = signature(ezdxf.readfile(source))
    found = sum(sum(c.values()) for c in want.values())
    if source.endswith('fixture.dxf'):
        kinds = {k.split()[0] for c in want.values() for k in c}
        for kind in ('HATCH', 'MPOLYGON', 'VIEWPORT', 'IMAGE', 'PDFUNDERLAY'):
            if kind not in kinds:
                problems.append('%s: ezdxf finds no %s in the fixture' % (source, kind))
        problems += ['%s: ezdxf finds no file in %s' % (source, k) for c in want.values() for k in c
                     if k.startswith(('IMAGE', 'PDFUNDERLAY')) and 'None' in k]
    for out in outputs:
        try:
            doc = ezdxf.readfile(out)
        except Exception as ex:
            problems.append('%s: not read: %s' % (out, ex))
            continue
        audit = doc.audit()
        if audit.has_errors:
            problems.append('%s: audit: %s' % (out, [str(e.message) for e in audit.errors][:3]))
        problems += ['%s: %s' % (out, d) for d in differences(want, signature(doc))[:5]]
    return len(outputs), found, problems

jobs = []
args = sys.argv[1:]
while args:
    source, n = args[0], int(args[1])
    jobs.append((source, args[2:2 + n]))
    args = args[2 + n:]
checked, found, bad = 0, 0, []
with ProcessPoolExecutor(max_workers=2) as pool:
    for n, f, problems in pool.map(check, jobs):
        checked += n
        found += f
        bad += problems
for p in bad:
    print(p)
print(checked, 'files checked,', found, 'entities compared')
sys.exit(1 if bad else 0)
)";

doc::BoundaryLoop square(double x, double y, double size, bool outer) {
  doc::BoundaryLoop l;
  l.outer = outer;
  l.vertices = {{{x, y}, 0, 0, 0}, {{x + size, y}, 0, 0, 0}, {{x + size, y + size}, 0, 0, 0}, {{x, y + size}, 0, 0, 0}};
  return l;
}

// A drawing of the program with a gradient hatch, a polygon with a hole, an image, a PDF
// underlay on page 2, a region and a paper-space viewport; its file, with a hatch of another
// program added whose boundary runs over line, arc and ellipse edges.
std::string fixture_file() {
  doc::Drawing d = doc::new_imperial_drawing();
  doc::Hatch g;
  g.pattern = "SOLID";
  g.solid = true;
  g.loops = {square(0, 0, 5, true)};
  g.gradient = doc::Gradient{"SPHERICAL", ovik::colour::Index{1}, ovik::colour::True{{0, 128, 255}}, 0.5, true};
  (void)dxfw_test::add_to_model(d, doc::make_kind(g));
  doc::MPolygon m;
  m.pattern = "SOLID";
  m.solid = true;
  m.fill = true;
  m.loops = {square(10, 0, 8, true), square(12, 2, 2, false)};
  (void)dxfw_test::add_to_model(d, doc::make_kind(m));
  doc::Image im;
  im.path = "images/site plan.png";
  im.size = {640, 480};
  im.u = {0.01, 0, 0};
  im.v = {0, 0.01, 0};
  im.pixelSize = {1, 1};
  im.display = 7;
  im.brightness = 50;
  im.contrast = 50;
  (void)dxfw_test::add_to_model(d, doc::make_kind(im));
  doc::PdfUnderlay u;
  u.path = "sheets/plan.pdf";
  u.page = 2;
  u.size = {8.5, 11};
  u.u = {8.5, 0, 0};
  u.v = {0, 11, 0};
  u.on = true;
  u.contrast = 100;
  (void)dxfw_test::add_to_model(d, doc::make_kind(u));
  doc::Region r;
  r.loops = {square(30, 0, 6, true), square(31, 1, 1, false)};
  (void)dxfw_test::add_to_model(d, doc::make_kind(r));
  doc::Viewport vp;
  vp.center = {5, 4, 0};
  vp.width = 6;
  vp.height = 4;
  vp.viewCenter = {10, 5};
  vp.viewHeight = 12;
  vp.twist = std::numbers::pi / 6;
  vp.id = 2;
  vp.on = true;
  (void)doc::add_entity(d, doc::SpaceRef::paper("Layout1"), doc::entity_common_default(), doc::make_kind(vp));
  std::string text = io::save_dxf_bytes(d, ovik::dxf::DxfVersion::AC1032, io::DxfFileFormat::Text).bytes;

  const std::string other_hatch =
      "0\r\nHATCH\r\n5\r\nFFF0\r\n100\r\nAcDbEntity\r\n8\r\n0\r\n100\r\nAcDbHatch\r\n10\r\n0.0\r\n20\r\n0.0\r\n30\r\n0.0\r\n"
      "210\r\n0.0\r\n220\r\n0.0\r\n230\r\n1.0\r\n2\r\nANSI31\r\n70\r\n0\r\n71\r\n0\r\n91\r\n1\r\n92\r\n1\r\n93\r\n4\r\n"
      "72\r\n1\r\n10\r\n0.0\r\n20\r\n0.0\r\n11\r\n10.0\r\n21\r\n0.0\r\n"
      "72\r\n2\r\n10\r\n10.0\r\n20\r\n5.0\r\n40\r\n5.0\r\n50\r\n270.0\r\n51\r\n90.0\r\n73\r\n1\r\n"
      "72\r\n1\r\n10\r\n10.0\r\n20\r\n10.0\r\n11\r\n0.0\r\n21\r\n10.0\r\n"
      "72\r\n3\r\n10\r\n0.0\r\n20\r\n5.0\r\n11\r\n0.0\r\n21\r\n5.0\r\n40\r\n0.4\r\n50\r\n0.0\r\n51\r\n180.0\r\n73\r\n1\r\n"
      "97\r\n0\r\n75\r\n1\r\n76\r\n1\r\n52\r\n0.0\r\n41\r\n1.0\r\n77\r\n0\r\n78\r\n1\r\n53\r\n45.0\r\n43\r\n0.0\r\n44\r\n0.0\r\n"
      "45\r\n-0.0883883476\r\n46\r\n0.0883883476\r\n79\r\n0\r\n98\r\n0\r\n";
  const std::size_t entities = text.find("2\r\nENTITIES\r\n");
  const std::size_t end = text.find("0\r\nENDSEC\r\n", entities);
  if (entities == std::string::npos || end == std::string::npos) return {};
  text.insert(end, other_hatch);
  return text;
}

TEST(DxfWriteEzdxfAreas, EveryDrawingAndTheFixtureKeepTheirAreasSheetsAndFiles) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  const ovik_test::TempFolder temp;
  const fs::path& out = temp.path();
  std::vector<fs::path> inputs;
  const fs::path dir = ovik_test::corpus_dxf_dir();
  if (fs::is_directory(dir))
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() == ".dxf") inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  const std::string fixture = fixture_file();
  ASSERT_FALSE(fixture.empty());
  inputs.push_back(out / "fixture.dxf");
  std::ofstream(inputs.back(), std::ios::binary) << fixture;

  std::string args;
  std::size_t outputs = 0;
  for (const auto& input : inputs) {
    auto read = io::open_drawing(ovik_test::read_file_bytes(input), input.filename().string());
    ASSERT_TRUE(read.has_value()) << input << ": " << read.error().text();
    const std::string version = ovik::base::to_ascii_upper(ovik::base::trim(doc::header_text(read->drawing.header, "ACADVER", "")));
    // ezdxf upgrades R13 and R14 inputs as it loads them; the corpus test of the writer audits those.
    if (version == "AC1012" || version == "AC1013" || version == "AC1014") continue;
    args += fmt::format(" '{}' {}", input.string(), std::size(kAllReleases) * 2);
    for (ovik::dxf::DxfVersion v : kAllReleases) {
      for (auto f : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
        const auto saved = io::save_dxf_bytes(read->drawing, v, f);
        for (const auto& note : saved.notes)
          for (const char* kind : {"HATCH", "MPOLYGON", "VIEWPORT", "IMAGE", "PDFUNDERLAY"})
            EXPECT_EQ(note.find(fmt::format(" {}", kind)), std::string::npos) << input << ": " << note;
        const fs::path path = out / fmt::format("{}_{}_{}.dxf", input.stem().string(), ovik::dxf::dxf_version_ac_name(v),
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
}

}  // namespace dxf_write_ezdxf_areas_tests
