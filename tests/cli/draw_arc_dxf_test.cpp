// Arcs drawn with the ARC command and its tools, saved as DXF, read back by ezdxf (python3-ezdxf)
// and checked against the geometry computed independently from the values entered. Skipped when
// no python3 with ezdxf is installed.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/cmd/families.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/session.hpp"
#include "io/save.hpp"
#include "test_files.hpp"

namespace draw_arc_dxf_tests {

namespace engine = ovik::engine;
namespace io = ovik::io;

[[maybe_unused]] const bool kFamiliesInstalled = engine::install_command_families();

// The arcs in drawing order, each from the values entered, worked out here from first
// principles: the centre from the defining distances, the angles with atan2.
constexpr const char* kCheck = R"(import sys, math, ezdxf
def ang(c, p):
    return math.degrees(math.atan2(p[1] - c[1], p[0] - c[0])) % 360.0
def start_end_radius(s, e, r):
    m = ((s[0] + e[0]) / 2, (s[1] + e[1]) / 2)
    d = math.dist(s, e)
    h = math.sqrt(r * r - d * d / 4)
    n = (-(e[1] - s[1]) / d, (e[0] - s[0]) / d)
    c = (m[0] + n[0] * h, m[1] + n[1] * h)
    return c, r, ang(c, s), ang(c, e)
def start_centre_angle(s, c, a):
    a0 = ang(c, s)
    return c, math.dist(s, c), a0, (a0 + a) % 360.0
def tangent_from(s, t, e):
    # the centre on the normal at s, as far from s as from e
    n = (-t[1], t[0])
    v = (e[0] - s[0], e[1] - s[1])
    k = (v[0] * v[0] + v[1] * v[1]) / (2 * (v[0] * n[0] + v[1] * n[1]))
    c = (s[0] + n[0] * k, s[1] + n[1] * k)
    return (c, abs(k), ang(c, s), ang(c, e)) if k > 0 else (c, abs(k), ang(c, e), ang(c, s))
want = [
    start_end_radius((0, 0), (2, 0), 1.0),          # arc 0,0 e 2,0 r 0.5 1
    start_centre_angle((0, 0), (1, 0), 90.0),       # arc 0,0 c 1,0 a 90
    tangent_from((10, 0), (1, 0), (15, 5)),         # line 0,0 10,0, then arc, Enter, 15,5
    ((0, 0), 1.0, 0.0, 270.0),                      # arc.sce start (1,0) centre (0,0) end (0,-1)
]
doc = ezdxf.readfile(sys.argv[1])
arcs = [e for e in doc.modelspace() if e.dxftype() == 'ARC']
if len(arcs) != len(want):
    sys.exit('arcs: %d' % len(arcs))
bad = 0
for arc, (c, r, a0, a1) in zip(arcs, want):
    got = (arc.dxf.center.x, arc.dxf.center.y, arc.dxf.radius, arc.dxf.start_angle, arc.dxf.end_angle)
    close = lambda a, b: abs((a - b + 180.0) % 360.0 - 180.0) < 1e-7
    if not (abs(got[0] - c[0]) < 1e-9 and abs(got[1] - c[1]) < 1e-9 and abs(got[2] - r) < 1e-9 and
            close(got[3], a0) and close(got[4], a1)):
        bad += 1
        print('got', got, 'want', c, r, a0, a1)
sys.exit(1 if bad else 0)
)";

TEST(DrawArcDxf, ArcsReadBackByEzdxfMatchTheirConstruction) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";

  engine::Session s = engine::new_session();
  engine::start_new_drawing(s, false);
  (void)engine::run_script(s, "arc 0,0 e 2,0 r 0.5 1\narc 0,0 c 1,0 a 90\nline 0,0 10,0  arc  15,5\n");
  const auto tool = engine::execute_action(
      s, "arc.sce", nlohmann::json::parse(R"({"start": [1,0], "center": [0,0], "end": [0,-1]})"));
  ASSERT_TRUE(tool) << tool.error().to_string();

  const auto dir = std::filesystem::temp_directory_path() / ("ovik_draw_arc_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto dxf = dir / "arcs.dxf";
  const auto saved = io::save_dxf_bytes(*engine::active_drawing(s), ovik::dxf::DxfVersion::AC1032, io::DxfFileFormat::Text);
  std::ofstream(dxf, std::ios::binary) << saved.bytes;
  const auto script = dir / "check.py";
  std::ofstream(script) << kCheck;
  const auto ran = ovik_test::run_shell(py + " '" + script.string() + "' '" + dxf.string() + "' 2>&1");
  EXPECT_EQ(ran.status, 0) << ran.output;
  std::filesystem::remove_all(dir);
}

}  // namespace draw_arc_dxf_tests
