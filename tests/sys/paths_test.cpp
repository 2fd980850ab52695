// Path rules of saving and exporting: the format a name asks for, the folder a save creates,
// writing through missing folders, and joining names to folders under the automation policy.

#include "sys/paths.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "sys/file_access.hpp"
#include "sys/files.hpp"
#include "sys/sys_test_util.hpp"

namespace ovik::sys {
namespace paths_tests {

namespace fs = std::filesystem;
using sys_test::TempDir;
using sys_test::write_text;

TEST(FilePaths, FormatOfAName) {
  struct Case {
    const char* path;
    FileFormat format;
  };
  const Case cases[] = {
      {"Plan.DXF", FileFormat::Dxf},     {"drawing.dwt", FileFormat::Dwt}, {"image.SVGZ", FileFormat::Svgz},
      {"notes.txt", FileFormat::Other},  {"README", FileFormat::Dxf},      {".dxf", FileFormat::Dxf},
      {"name.", FileFormat::Dxf},        {"a/b.c/plan", FileFormat::Dxf},  {"..", FileFormat::Dxf},
      {"out/", FileFormat::Dxf},         {"x.tar.png", FileFormat::Png},   {"/tmp/p.PdF", FileFormat::Pdf},
      {"w.wmf", FileFormat::Wmf},        {"e.eps", FileFormat::Eps},       {"s.svg", FileFormat::Svg},
      {"d.Dwg", FileFormat::Dwg},        {"bad.\xff", FileFormat::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(file_format_of_path(std::string_view(c.path)), c.format) << c.path;
  EXPECT_EQ(static_cast<int>(FileFormat::Other), 255);
  EXPECT_EQ(file_format_of_path(fs::path("x/y.dwg")), FileFormat::Dwg);
}

TEST(FilePaths, TheFolderASaveCreatesAndWritingThroughIt) {
  TempDir tmp;
  const fs::path target = tmp / "out/a/b/plan.dxf";
  fs::create_directories(tmp / "out");
  EXPECT_EQ(first_missing_folder(target), tmp / "out/a");
  EXPECT_EQ(first_missing_folder_text(target), (tmp / "out/a").string());
  ASSERT_TRUE(write_file_creating_folders(target, "0\nEOF\n"));
  EXPECT_EQ(read_file_limited(target, 100).value_or(""), "0\nEOF\n");
  EXPECT_EQ(first_missing_folder(target), std::nullopt);                  // the file exists now
  EXPECT_EQ(first_missing_folder(tmp / "out/a/other.dxf"), std::nullopt);  // its folder exists

  // A file of the folder's name is in the way.
  write_text(tmp / "blocked", "x");
  const auto refused = write_file_creating_folders(tmp / "blocked/sub/plan.dxf", "x");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().message.starts_with("the folder " + (tmp / "blocked/sub").string() + " could not be created: "))
      << refused.error().message;
  for (const auto& e : fs::directory_iterator(tmp / "out/a/b")) EXPECT_EQ(e.path().filename(), "plan.dxf");
}

TEST(FilePaths, WritingUnderAPolicyMakesNoFolderOutsideItsRoot) {
  TempDir tmp;
  fs::create_directories(tmp / "W");
  const auto policy = sys_test::policy_of(std::nullopt, tmp / "W");
  ScopedFileAccessPolicy scope(policy);
  EXPECT_FALSE(write_file_creating_folders(tmp / "elsewhere/new/plan.dxf", "x"));
  EXPECT_FALSE(fs::exists(tmp / "elsewhere"));
  ASSERT_TRUE(write_file_creating_folders(tmp / "W/new/deeper/plan.dxf", "ok"));
  EXPECT_TRUE(fs::is_regular_file(tmp / "W/new/deeper/plan.dxf"));
}

TEST(FilePaths, JoinedPathsAreJudgedWhole) {
  TempDir tmp;
  write_text(tmp / "R/in.dxf", "inside");
  write_text(tmp / "secret.dxf", "outside");
  EXPECT_EQ(join_path(tmp.str("R"), "in.dxf"), tmp / "R/in.dxf");
  EXPECT_EQ(join_path("folder", "/abs/x.dxf"), fs::path("/abs/x.dxf"));
  EXPECT_EQ(join_path("folder", "sub/x.dxf"), fs::path("folder/sub/x.dxf"));

  const auto policy = sys_test::policy_of(tmp / "R", std::nullopt);
  ScopedFileAccessPolicy scope(policy);
  EXPECT_EQ(read_file_checked(join_path(tmp.str("R"), "in.dxf"), 100).value_or(""), "inside");
  // Neither ".." nor an absolute second part reaches past the read root.
  for (const fs::path& second : {fs::path("../secret.dxf"), tmp / "secret.dxf", fs::path("sub/../../secret.dxf")}) {
    const auto read = read_file_checked(join_path(tmp.str("R"), second), 100);
    EXPECT_FALSE(read) << second;
  }
}

}  // namespace paths_tests
}  // namespace ovik::sys
