// ezdxf (python3-ezdxf) as an independent reader of the files the writer makes. Skipped when no
// python3 with ezdxf is installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "doc/kinds/curves.hpp"
#include "dxf_write_test_util.hpp"
#include "io/save.hpp"
#include "test_files.hpp"

using namespace ovik;
using namespace dxfw_test;

// ezdxf reads every release as text and binary, finds nothing its audit would repair, and finds
// the drawing's scale list and multiline style.
TEST(DxfWriteEzdxf, EveryReleaseTextAndBinaryReadsAndAuditsWithoutErrors) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";

  doc::Drawing d = doc::new_metric_drawing();
  add_to_model(d, doc::make_kind(doc::Line{{0, 0, 0}, {30, 40, 0}}));
  add_to_model(d, doc::make_kind(doc::Circle{{10, 10, 0}, 5}));
  add_to_model(d, doc::make_kind(doc::Arc{{0, 0, 0}, 3, 0.0, 1.5707963267948966}));
  add_to_model(d, doc::make_kind(doc::Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5, 0.0, 6.283185307179586}));
  add_to_model(d, doc::make_kind(doc::Point{{1, 2, 0}, 0.0}));
  add_to_model(d, doc::make_kind(doc::Ray{{0, 0, 0}, {1, 0, 0}}));
  add_to_model(d, doc::make_kind(doc::XLine{{0, 0, 0}, {0, 1, 0}}));
  doc::Block b = doc::new_block("DOOR");
  (void)doc::store_insert(b.entities, make_entity(doc::make_kind(doc::Line{{0, 0, 0}, {1, 1, 0}}), 0x9000));
  d.blocks.insert(std::move(b));
  (void)doc::add_entity(d, doc::SpaceRef::paper("Layout1"), doc::entity_common_default(),
                        doc::make_kind(doc::Circle{{5, 5, 0}, 1}));

  const auto dir = std::filesystem::temp_directory_path() / ("ovik_dxfw_ezdxf_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string files;
  for (DxfVersion v : kAllReleases) {
    for (auto format : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
      const auto saved = io::save_dxf_bytes(d, v, format);
      const auto path = dir / (std::string(dxf::dxf_version_ac_name(v)) + (format == io::DxfFileFormat::Text ? "t" : "b") + ".dxf");
      std::ofstream(path, std::ios::binary) << saved.bytes;
      files += " '" + path.string() + "'";
    }
  }
  const auto script = dir / "check.py";
  std::ofstream(script) << R"(import sys, ezdxf
bad = 0
for f in sys.argv[2:]:
    doc = ezdxf.readfile(f)
    audit = doc.audit()
    types = sorted(e.dxftype() for e in doc.modelspace())
    want = ['ARC', 'CIRCLE', 'ELLIPSE', 'LINE', 'POINT', 'RAY', 'XLINE']
    paper = [e.dxftype() for e in doc.layouts.get('Layout1')]
    blocks = [e.dxftype() for e in doc.blocks.get('DOOR')]
    scales = len(doc.rootdict['ACAD_SCALELIST'])
    mlines = [name for name, _ in doc.rootdict['ACAD_MLINESTYLE'].items()]
    if (audit.has_errors or audit.has_fixes or types != want or paper != ['CIRCLE'] or blocks != ['LINE'] or
            doc.acad_release == 'R12' or scales != int(sys.argv[1]) or mlines != ['STANDARD']):
        bad += 1
        print(f, [str(e.message) for e in audit.errors + audit.fixes], types, paper, blocks, scales, mlines)
sys.exit(1 if bad else 0)
)";
  const std::string cmd = py + " '" + script.string() + "' " + std::to_string(d.anno_scales.size()) + files + " 2>&1";
  const auto ran = ovik_test::run_shell(cmd);
  EXPECT_EQ(ran.status, 0) << ran.output;
  std::filesystem::remove_all(dir);
}
