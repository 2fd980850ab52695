// An output with files beside it (an SVG's large pictures): they are written first, each
// atomically; one that cannot be written is embedded instead; a folder in the output's place is
// refused before anything is written.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "cli/router.hpp"
#include "plot/svg_plot.hpp"
#include "test_files.hpp"

namespace {

namespace fs = std::filesystem;
using ovik::cli::OutputBytes;

OutputBytes with_pictures() {
  OutputBytes out;
  out.bytes = "<all embedded>";
  out.side_files = {{"plan-image-1.png", "PNG one"}, {"plan-image-3.png", "PNG three"}};
  out.assemble = [](const std::vector<bool>& written) {
    std::string s;
    for (std::size_t i = 0; i < 2; ++i) s += i < written.size() && written[i] ? "[file]" : "[data]";
    return s;
  };
  return out;
}

TEST(SideFiles, PicturesGoBesideTheOutputFirst) {
  ovik_test::TempFolder dir;
  const fs::path svg = dir.path() / "out" / "plan.svg";
  OutputBytes out = with_pictures();
  std::vector<std::string> beside;
  const auto written = ovik::cli::write_output_with_side_files(svg.string(), out, beside);
  ASSERT_TRUE(written) << written.error().message;
  // The folder the pictures needed is the one reported as created.
  EXPECT_EQ(*written, std::optional<fs::path>(dir.path() / "out"));
  EXPECT_EQ(ovik_test::read_file_bytes(svg), "[file][file]");
  EXPECT_EQ(ovik_test::read_file_bytes(dir.path() / "out" / "plan-image-1.png"), "PNG one");
  EXPECT_EQ(ovik_test::read_file_bytes(dir.path() / "out" / "plan-image-3.png"), "PNG three");
  ASSERT_EQ(beside.size(), 2u);
  EXPECT_EQ(beside[0], (dir.path() / "out" / "plan-image-1.png").string() + " (7 bytes)");
}

TEST(SideFiles, APictureThatCannotBeWrittenIsEmbedded) {
  ovik_test::TempFolder dir;
  fs::create_directories(dir.path() / "plan-image-1.png");  // a folder where the picture would go
  OutputBytes out = with_pictures();
  std::vector<std::string> beside;
  ASSERT_TRUE(ovik::cli::write_output_with_side_files((dir.path() / "plan.svg").string(), out, beside));
  EXPECT_EQ(ovik_test::read_file_bytes(dir.path() / "plan.svg"), "[data][file]");
  EXPECT_EQ(beside.size(), 1u);
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().find(".ovik-tmp-"), std::string::npos) << entry.path();
}

TEST(SideFiles, AFolderInTheOutputsPlaceIsRefusedFirst) {
  ovik_test::TempFolder dir;
  fs::create_directories(dir.path() / "plan.svg");
  OutputBytes out = with_pictures();
  std::vector<std::string> beside;
  const auto written = ovik::cli::write_output_with_side_files((dir.path() / "plan.svg").string(), out, beside);
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().message.find("is a folder, not a file"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() / "plan-image-1.png"));
}

TEST(SideFiles, ALargeSvgPictureIsAPngBesideThePlan) {
  // A 1000 × 800 picture of noise: over 2 MiB as PNG.
  auto raster = std::make_shared<ovik::render::RgbaImage>();
  raster->width = 1000;
  raster->height = 800;
  raster->pixels.resize(std::size_t{1000} * 800 * 4);
  std::mt19937 rng(3);
  for (auto& b : raster->pixels) b = static_cast<std::uint8_t>(rng());
  ovik::render::DisplayList list;
  ovik::render::DisplayImage img;
  img.pixels = raster;
  img.u = {1, 0};
  img.v = {0, 1};
  list.images.push_back(img);
  ovik::render::DisplayItem item;
  item.kind = ovik::render::ItemKind::Image;
  list.items.push_back(item);

  ovik_test::TempFolder dir;
  const fs::path svg = dir.path() / "out" / "plan.svg";
  auto doc = std::make_shared<ovik::plot::SvgDocument>(
      ovik::plot::write_svg_display_list(list, ovik::plot::SvgView{0, 0, 1000, 800}, svg.string()));
  ASSERT_EQ(doc->side_files.size(), 1u);
  OutputBytes out;
  out.bytes = doc->embedded();
  out.side_files.push_back({doc->side_files[0].name, doc->side_files[0].bytes});
  out.assemble = [doc](const std::vector<bool>& written) { return doc->assemble(written); };
  std::vector<std::string> beside;
  ASSERT_TRUE(ovik::cli::write_output_with_side_files(svg.string(), out, beside));
  const fs::path png = dir.path() / "out" / "plan-image-1.png";
  ASSERT_TRUE(fs::exists(png));
  const std::string text = ovik_test::read_file_bytes(svg);
  EXPECT_NE(text.find("href=\"plan-image-1.png\""), std::string::npos);
  EXPECT_EQ(text.find("base64"), std::string::npos);
  if (ovik_test::run_shell("command -v pngcheck >/dev/null 2>&1").status == 0) {
    EXPECT_EQ(ovik_test::run_shell("pngcheck -q '" + png.string() + "' >/dev/null 2>&1").status, 0);
  }
  if (ovik_test::run_shell("command -v xmllint >/dev/null 2>&1").status == 0) {
    EXPECT_EQ(ovik_test::run_shell("xmllint --noout '" + svg.string() + "' 2>&1").status, 0);
  }
}

}  // namespace
