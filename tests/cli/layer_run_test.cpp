// Layers through the program: -LAYER typed in a script on a drawing made by ezdxf with its
// standard line types, and the layer tools in automation calls, each saved and read back by
// ezdxf (the tests skip when ezdxf is not installed).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cli_test_util.hpp"
#include "test_files.hpp"

namespace layer_run_tests {

using cli_test::run;

// Runs a Python program with ezdxf imported; its standard output.
std::string python(const std::string& py, const std::filesystem::path& dir, const std::string& program) {
  const std::filesystem::path file = dir / "check.py";
  {
    std::ofstream out(file);
    out << "import ezdxf\n" << program;
  }
  return ovik_test::run_shell(py + " " + file.string()).output;
}

TEST(LayerRun, TypedLayerOptionsReachTheSavedDrawing) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "ezdxf is not installed";
  cli_test::TempFolder dir;
  const std::string base = (dir.path() / "base.dxf").string();
  const std::string out = (dir.path() / "out.dxf").string();
  python(py, dir.path(), "ezdxf.new('R2018', setup=True).saveas(r'" + base + "')\n");
  ASSERT_TRUE(std::filesystem::exists(base));
  const auto r = run({"run", base,
                      "--script=-layer new Walls,Doors color 1 Walls ltype dashed Walls lw 0.26mm Walls freeze Doors "
                      "lock Walls ",
                      "--save", out});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE((r.out + r.err).find("Current layer:  \"0\""), std::string::npos) << r.out << r.err;
  EXPECT_EQ(python(py, dir.path(),
                   "d = ezdxf.readfile(r'" + out + "')\n"
                   "w = d.layers.get('Walls'); o = d.layers.get('Doors')\n"
                   "print(w.color, w.dxf.linetype, w.dxf.lineweight, w.is_locked(), w.is_frozen(), o.is_frozen())\n"),
            "1 DASHED 25 True False True\n");

  const std::string out2 = (dir.path() / "out2.dxf").string();
  const auto set = run({"run", out, "--cmd", R"(layer.set {"name":"walls","transparency":45,"description":"outer"})",
                        "--save", out2});
  ASSERT_EQ(set.code, 0) << set.err;
  EXPECT_EQ(python(py, dir.path(),
                   "w = ezdxf.readfile(r'" + out2 + "').layers.get('Walls')\n"
                   "print(round(w.transparency, 2), w.description)\n"),
            "0.45 outer\n");
}

TEST(LayerRun, RenamedCurrentLayerCarriesItsObjects) {
  cli_test::TempFolder dir;
  const std::string path = (dir.path() / "r.dxf").string();
  const auto r = run({"run", "--cmd", R"(layer.new {"name":"A","current":true})", "--cmd",
                      R"(line {"points":[[0,0],[1,1]]})", "--cmd", R"(layer.set {"name":"a","newName":"B"})", "--save",
                      path});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto refused = run({"run", path, "--cmd", R"(layer.delete {"name":"B"})"});
  EXPECT_NE(refused.err.find("cannot delete layer 0, Defpoints or the current layer"), std::string::npos)
      << refused.err;
  const auto in_use = run({"run", path, "--cmd", R"(layer.current {"name":"0"})", "--cmd", R"(layer.delete {"name":"B"})"});
  EXPECT_NE(in_use.err.find("invalid parameters for `layer.delete`: layer has objects on it"), std::string::npos)
      << in_use.err;
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "ezdxf is not installed";
  EXPECT_EQ(python(py, dir.path(),
                   "d = ezdxf.readfile(r'" + path + "')\n"
                   "print(d.header['$CLAYER'], [e.dxf.layer for e in d.modelspace()])\n"),
            "B ['B']\n");
}

}  // namespace layer_run_tests
