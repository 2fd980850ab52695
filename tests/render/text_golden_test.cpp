// A sheet of texts against a stored picture, with a small tolerance for anti-aliasing:
// alignments, rotations, oblique, backwards, upside down and decoded codes.
// OVIK_UPDATE_GOLDEN=1 writes the stored picture anew (look at it before committing).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "render/export_png.hpp"
#include "render_test_util.hpp"
#include "test_files.hpp"
#include "test_paths.hpp"

namespace {

using namespace ovik;

void text_sheet(doc::Drawing& d) {
  render_test::Adder a{d};
  doc::TextStyle mirror;
  mirror.name = "Backwards";
  mirror.backwards = true;
  d.text_styles.push_back(mirror);
  doc::TextStyle flipped;
  flipped.name = "UpsideDown";
  flipped.upsideDown = true;
  d.text_styles.push_back(flipped);

  const auto add = [&](const char* value, geom::Vec3 at, int colour, auto&& edit) {
    doc::Text t;
    t.value = value;
    t.insert = at;
    t.height = 3;
    t.widthFactor = 1;
    t.style = "Standard";
    edit(t);
    // The alignment point of every aligned text sits on a small cross.
    const geom::Vec3 p = t.alignPt.value_or(at);
    a.add(doc::Line{{p.x - 0.5, p.y, 0}, {p.x + 0.5, p.y, 0}}, colour::Index{8});
    a.add(doc::Line{{p.x, p.y - 0.5, 0}, {p.x, p.y + 0.5, 0}}, colour::Index{8});
    a.add(t, colour::Index{std::uint8_t(colour)});
  };
  const auto none = [](doc::Text&) {};
  // Row 1: the horizontal alignments on their second point.
  const std::pair<doc::HAlign, const char*> h[] = {
      {doc::HAlign::Left, "Left"}, {doc::HAlign::Center, "Center"}, {doc::HAlign::Right, "Right"},
      {doc::HAlign::Middle, "Middle"}};
  for (int i = 0; i < 4; ++i)
    add(h[i].second, {10.0 + 25 * i, 60, 0}, 1 + i, [&](doc::Text& t) {
      t.halign = h[i].first;
      t.alignPt = geom::Vec3{10.0 + 25 * i, 60, 0};
    });
  // Row 2: the vertical alignments.
  const std::pair<doc::VAlign, const char*> v[] = {
      {doc::VAlign::Baseline, "Base"}, {doc::VAlign::Bottom, "Bottom"}, {doc::VAlign::Middle, "Mid"},
      {doc::VAlign::Top, "Top"}};
  for (int i = 0; i < 4; ++i)
    add(v[i].second, {0.0 + 25 * i, 50, 0}, 5 + i, [&](doc::Text& t) {
      t.valign = v[i].first;
      t.alignPt = geom::Vec3{0.0 + 25 * i, 50, 0};
    });
  // Row 3: aligned and fit between two points.
  add("Aligned", {0, 38, 0}, 30, [](doc::Text& t) {
    t.halign = doc::HAlign::Aligned;
    t.alignPt = geom::Vec3{40, 42, 0};
  });
  add("Fit", {50, 38, 0}, 40, [](doc::Text& t) {
    t.halign = doc::HAlign::Fit;
    t.alignPt = geom::Vec3{95, 38, 0};
  });
  // Row 4: rotated, oblique, wide, backwards, upside down.
  add("Rot30", {0, 20, 0}, 50, [](doc::Text& t) { t.rotation = std::numbers::pi / 6; });
  add("Oblique", {20, 20, 0}, 60, [](doc::Text& t) { t.oblique = 15 * std::numbers::pi / 180; });
  add("Wide", {45, 20, 0}, 70, [](doc::Text& t) { t.widthFactor = 2; });
  add("Back", {90, 20, 0}, 80, [](doc::Text& t) { t.style = "backwards"; });
  add("Flip", {75, 30, 0}, 90, [](doc::Text& t) { t.style = "UpsideDown"; });
  // Row 5: decoded codes, a missing glyph, accents and Cyrillic.
  add("%%c25 %%d %%p0.1 50%% %%uunder%%u %%oover", {0, 5, 0}, 7, none);
  add("\\U+00C5ngstr\xC3\xB6m \xD0\x96\xD1\x91\xE4\xB8\xAD", {0, -5, 0}, 7, none);
}

std::filesystem::path text_golden_path() {
  return std::filesystem::path(ovik_test::source_dir()) / "tests/render/data/golden/text_sheet.png";
}

TEST(TextGolden, SheetMatchesWithinTolerance) {
  doc::Drawing d = doc::new_drawing();
  text_sheet(d);
  const auto png = render::export_drawing_png(d, 960, 640, render::ExportWindow{-10, -15, 110, 70});
  ASSERT_TRUE(png);
  EXPECT_TRUE(png->undrawn.empty()) << png->undrawn;
  if (std::getenv("OVIK_UPDATE_GOLDEN")) {
    std::filesystem::create_directories(text_golden_path().parent_path());
    std::ofstream(text_golden_path(), std::ios::binary) << png->bytes;
    GTEST_SKIP() << "wrote " << text_golden_path();
  }
  const auto stored = render_test::read_png(ovik_test::read_file_bytes(text_golden_path()));
  ASSERT_TRUE(stored) << "no stored picture at " << text_golden_path();
  const auto ours = render_test::read_png(png->bytes);
  ASSERT_TRUE(ours);
  ASSERT_EQ(ours->width, stored->width);
  ASSERT_EQ(ours->height, stored->height);
  // A pixel counts as different when a channel moves by more than 48; at most 0.2 % may.
  std::size_t differ = 0;
  for (std::uint32_t y = 0; y < ours->height; ++y)
    for (std::uint32_t x = 0; x < ours->width; ++x) {
      const std::uint8_t* p = ours->at(x, y);
      const std::uint8_t* q = stored->at(x, y);
      for (int c = 0; c < 4; ++c)
        if (std::abs(int(p[c]) - int(q[c])) > 48) {
          ++differ;
          break;
        }
    }
  EXPECT_LE(differ, std::size_t{ours->width} * ours->height / 500) << differ << " pixels differ";
}

}  // namespace
