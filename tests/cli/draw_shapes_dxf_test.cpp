// Tangent circles, ellipses, construction lines, rectangles and polygons drawn at the command
// line and by their tools, saved as DXF and read back by ezdxf (python3-ezdxf), each checked
// against values worked out here from the construction. Rectangles and polygons are checked
// when the file carries their LWPOLYLINE records. Skipped when no python3 with ezdxf is
// installed.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/cmd/families.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/session.hpp"
#include "io/save.hpp"
#include "test_files.hpp"

namespace draw_shapes_dxf_tests {

namespace engine = ovik::engine;
namespace io = ovik::io;

[[maybe_unused]] const bool kFamiliesInstalled = engine::install_command_families();

constexpr const char* kCheck = R"(import sys, math, ezdxf
doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
bad = []
def near(a, b, tol=1e-9):
    return abs(a - b) <= tol
def check(what, got, want, tol=1e-9):
    if len(got) != len(want) or not all(near(g, w, tol) for g, w in zip(got, want)):
        bad.append('%s: got %r want %r' % (what, got, want))

# circle t on the axes picked at (3,0) and (0,3), radius 2; the inscribed circle of the
# triangle (0,20) (6,20) (0,28): radius (6 + 8 - 10) / 2 at (2, 22).
circles = [(c.dxf.center.x, c.dxf.center.y, c.dxf.radius) for c in msp.query('CIRCLE')]
check('circles', [v for c in circles for v in c], [2, 2, 2, 2, 22, 2])

# ellipse 0,0 10,0 5,2 and ellipse.arc {center [0,0], major [2,0], ratio 0.5, 90..180 degrees}
ellipses = [(e.dxf.center.x, e.dxf.center.y, e.dxf.major_axis.x, e.dxf.major_axis.y, e.dxf.ratio,
             e.dxf.start_param, e.dxf.end_param) for e in msp.query('ELLIPSE')]
check('ellipses', [v for e in ellipses for v in e],
      [5, 0, -5, 0, 0.4, 0, 2 * math.pi, 0, 0, 2, 0, 0.5, math.pi / 2, math.pi])

# xline 0,0 3,4; the offset 2 of the x axis through (0,2); the bisector of (1,0), (0,1) at 0,0
xlines = [(x.dxf.start.x, x.dxf.start.y, x.dxf.unit_vector.x, x.dxf.unit_vector.y) for x in msp.query('XLINE')]
h = math.sqrt(0.5)
check('xlines', [v for x in xlines for v in x], [0, 0, 0.6, 0.8, 0, 2, 1, 0, 0, 0, h, h])

polylines = list(msp.query('LWPOLYLINE'))
if polylines:
    rect = [(p[0], p[1], p[4]) for p in polylines[0].get_points('xyseb')]
    q = 0.41421356237309503
    check('rectangle', [v for p in rect for v in p],
          [0, 1, q, 1, 0, 0, 9, 0, q, 10, 1, 0, 10, 4, q, 9, 5, 0, 1, 5, q, 0, 4, 0])
    hexagon = [(p[0], p[1]) for p in polylines[1].get_points('xy')]
    r3 = 5 * math.sqrt(3)
    check('hexagon', [v for p in hexagon for v in p], [10, 0, 5, r3, -5, r3, -10, 0, -5, -r3, 5, -r3])
print('\n'.join(bad))
sys.exit(1 if bad else 0)
)";

TEST(DrawShapesDxf, ShapesReadBackByEzdxfMatchTheirConstruction) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";

  engine::Session s = engine::new_session();
  engine::start_new_drawing(s, false);
  ASSERT_TRUE(engine::run_script(s, "line 0,0 10,0  line 0,0 0,10  circle t 3,0 0,3 2\n"));
  ASSERT_TRUE(engine::run_script(s, "line 0,20 6,20  line 0,28 0,20  line 6,20 0,28\n\n"));
  const auto d = engine::active_drawing(s);
  std::vector<std::string> sides;
  for (const auto& e : d->model_space) sides.push_back(ovik::doc::handle_hex(e.handle));
  ASSERT_EQ(sides.size(), 6u);
  const auto ttt = engine::execute_action(s, "circle.ttt",
                                          {{"h1", sides[3]}, {"p1", {3, 20}}, {"h2", sides[4]}, {"p2", {0, 24}},
                                           {"h3", sides[5]}, {"p3", {3, 24}}});
  ASSERT_TRUE(ttt) << ttt.error().to_string();

  ASSERT_TRUE(engine::run_script(s, "ellipse 0,0 10,0 5,2\n"));
  ASSERT_TRUE(engine::execute_action(
      s, "ellipse.arc", nlohmann::json::parse(R"({"center":[0,0],"major":[2,0],"ratio":0.5,"start":90,"end":180})")));
  ASSERT_TRUE(engine::run_script(s, "xline 0,0 3,4\n\nxline o 2 5,0 0,5\n\n"));
  ASSERT_TRUE(engine::execute_action(s, "xline", nlohmann::json::parse(R"({"vertex":[0,0],"start":[1,0],"end":[0,1]})")));
  ASSERT_TRUE(engine::run_script(s, "rectang f 1 0,0 10,5\npolygon 6 0,0 i 10,0\n"));

  const auto dir = std::filesystem::temp_directory_path() / ("ovik_draw_shapes_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto dxf = dir / "shapes.dxf";
  const auto saved =
      io::save_dxf_bytes(*engine::active_drawing(s), ovik::dxf::DxfVersion::AC1032, io::DxfFileFormat::Text);
  std::ofstream(dxf, std::ios::binary) << saved.bytes;
  const auto script = dir / "check.py";
  std::ofstream(script) << kCheck;
  const auto ran = ovik_test::run_shell(py + " '" + script.string() + "' '" + dxf.string() + "' 2>&1");
  EXPECT_EQ(ran.status, 0) << ran.output;
  std::filesystem::remove_all(dir);
}

}  // namespace draw_shapes_dxf_tests
