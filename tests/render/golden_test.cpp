// Pictures of a few fixtures against stored ones, with a small tolerance for anti-aliasing.
// OVIK_UPDATE_GOLDEN=1 writes the stored pictures anew (look at them before committing).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "render/export_png.hpp"
#include "render_test_util.hpp"
#include "test_files.hpp"
#include "test_paths.hpp"

namespace {

using namespace ovik;
using render_test::Adder;

struct Golden {
  const char* name;
  std::function<void(doc::Drawing&, Adder&)> make;
};

const std::vector<Golden>& goldens() {
  static const std::vector<Golden> g{
      {"curves",
       [](doc::Drawing&, Adder& a) {
         a.add(doc::Line{{0, 0, 0}, {100, 0, 0}}, colour::Index{1});
         a.add(doc::Circle{{50, 25, 0}, 20}, colour::Index{3});
         a.add(doc::Arc{{20, 40, 0}, 10, 0.0, 3.0}, colour::Index{5});
         a.add(doc::Ellipse{{80, 40, 0}, {15, 5, 0}, 0.4, 0.0, 6.283185307179586}, colour::Index{2});
         doc::LwPolyline p;
         p.vertices = {{{0, 10}, 0.5, 0, 0}, {{30, 10}, 0, 0, 0}, {{30, 20}, -1, 0, 0}, {{0, 20}, 0, 0, 0}};
         p.closed = true;
         a.add(p, colour::Index{6});
         a.add(doc::XLine{{50, 25, 0}, {1, 1, 0}}, colour::Index{8});
         a.add(doc::Ray{{50, 25, 0}, {-1, 0.2, 0}}, colour::Index{7});
       }},
      {"fills",
       [](doc::Drawing&, Adder& a) {
         a.add(doc::Solid{{geom::Vec3{0, 0, 0}, {40, 0, 0}, {0, 20, 0}, {40, 20, 0}}}, colour::Index{4});
         a.add(doc::Solid{{geom::Vec3{50, 0, 0}, {90, 0, 0}, {90, 20, 0}, {50, 20, 0}}}, colour::Index{30});  // crossed
         a.add(doc::Trace{{geom::Vec3{0, 30, 0}, {60, 30, 0}, {0, 40, 0}, {60, 45, 0}}}, colour::True{{200, 120, 40}});
         a.add(doc::Point{{80, 40, 0}, 0}, colour::Index{7});
         doc::Wipeout w;
         w.boundary = {{10, 5}, {30, 5}, {30, 15}, {10, 15}};
         a.add(w, colour::Index{7});
       }},
      {"layers",
       [](doc::Drawing& d, Adder& a) {
         render_test::add_layer(d, "Red", colour::Index{1});
         render_test::add_layer(d, "Off", colour::Index{3}, false);
         render_test::add_layer(d, "Ice", colour::Index{4}, true, true);
         for (int i = 0; i < 10; ++i) {
           const double y = i * 5.0;
           a.add(doc::Line{{0, y, 0}, {100, y + 10, 0}}, colour::ByLayer{}, i % 3 == 0 ? "Red" : (i % 3 == 1 ? "Off" : "Ice"));
         }
         a.add(doc::Circle{{50, 25, 0}, 24}, colour::ByLayer{}, "Missing");
       }},
  };
  return g;
}

std::filesystem::path golden_path(const char* name) {
  return std::filesystem::path(ovik_test::source_dir()) / "tests/render/data/golden" / (std::string(name) + ".png");
}

TEST(GoldenPictures, MatchWithinTolerance) {
  const bool update = std::getenv("OVIK_UPDATE_GOLDEN") != nullptr;
  for (const Golden& g : goldens()) {
    SCOPED_TRACE(g.name);
    doc::Drawing d = doc::new_drawing();
    Adder a{d};
    g.make(d, a);
    const auto png = render::export_drawing_png(d, 480, 320, render::ExportWindow{-10, -10, 110, 70});
    ASSERT_TRUE(png);
    if (update) {
      std::filesystem::create_directories(golden_path(g.name).parent_path());
      std::ofstream(golden_path(g.name), std::ios::binary) << png->bytes;
      continue;
    }
    const auto want = render_test::read_png(ovik_test::read_file_bytes(golden_path(g.name)));
    const auto got = render_test::read_png(png->bytes);
    ASSERT_TRUE(want) << golden_path(g.name);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->width, want->width);
    ASSERT_EQ(got->height, want->height);
    std::size_t off = 0;
    for (std::size_t i = 0; i < got->rgba.size(); i += 4) {
      int worst = 0;
      for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(got->rgba[i + c] - want->rgba[i + c]));
      off += worst > 24;
    }
    EXPECT_LE(off, got->rgba.size() / 4 / 500) << off << " pixels differ";
  }
}

}  // namespace
