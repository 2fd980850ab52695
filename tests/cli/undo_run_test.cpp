// Undo and redo through `run`: every way of taking steps back leaves the file that the drawing
// from before those steps saves to, byte for byte, and redo gives back the later one.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_test_util.hpp"
#include "test_files.hpp"

namespace cli_undo_tests {

namespace fs = std::filesystem;
using cli_test::run;

constexpr const char* kThreeSteps = "line 0,0 10,0\n\ncircle 0,0 5\nline 0,0 0,10\n\n";

TEST(CliUndo, StepsBackSaveTheEarlierDrawingByteForByte) {
  cli_test::TempFolder dir;
  // The bytes a run with these arguments saves.
  const auto saved = [&](const std::string& name, std::vector<std::string> args) {
    const fs::path out = dir.path() / name;
    args.insert(args.begin(), "run");
    args.push_back("--save");
    args.push_back(out.string());
    const auto r = run(args);
    EXPECT_EQ(r.code, 0) << name << ": " << r.err;
    return std::make_pair(ovik_test::read_file_bytes(out), r);
  };

  const std::string line_alone = saved("line.dxf", {"--script", "line 0,0 10,0\n\n"}).first;
  const std::string line_circle = saved("line-circle.dxf", {"--script", "line 0,0 10,0\n\ncircle 0,0 5\n"}).first;
  ASSERT_FALSE(line_alone.empty());
  ASSERT_NE(line_alone, line_circle);

  const auto [undo2, typed] = saved("undo2.dxf", {"--script", std::string(kThreeSteps) + "undo 2\n"});
  EXPECT_EQ(undo2, line_alone);
  EXPECT_NE(typed.err.find("Command: UNDO\nLine, Circle\n"), std::string::npos) << typed.err;

  EXPECT_EQ(saved("u-twice.dxf", {"--script", std::string(kThreeSteps) + "u\nu\n"}).first, line_alone);
  const auto [by_action, action] = saved("cmd.dxf", {"--script", kThreeSteps, "--cmd", R"(undo {"count":2})"});
  EXPECT_EQ(by_action, line_alone);
  EXPECT_EQ(action.out, "{\"message\":\"Line, Circle\",\"undone\":[\"Line\",\"Circle\"]}\n");

  EXPECT_EQ(saved("redo.dxf", {"--script", std::string(kThreeSteps) + "undo 2\nredo\n"}).first, line_circle);
  EXPECT_EQ(saved("u-redo.dxf", {"--script", std::string(kThreeSteps) + "u\nu\nredo\n"}).first, line_circle);
  EXPECT_EQ(saved("cmd-redo.dxf", {"--script", kThreeSteps, "--cmd", R"(undo {"count":2})", "--cmd", "redo"}).first,
            line_circle);
}

}  // namespace cli_undo_tests
