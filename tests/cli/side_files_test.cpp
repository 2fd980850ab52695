// An output with files beside it (an SVG's large pictures): they are written first, each
// atomically; one that cannot be written is embedded instead; a folder in the output's place is
// refused before anything is written.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/router.hpp"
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

}  // namespace
