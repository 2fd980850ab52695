// The automation roots of `ovik-cli mcp`: what the headless session may open and save.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "mcp_test_util.hpp"
#include "test_files.hpp"

namespace {

namespace fs = std::filesystem;
using mcp_test::lines_of;
using mcp_test::run_mcp;
using mcp_test::tool_call;
using nlohmann::json;

// The text of a tool result and whether it is an error.
struct ToolAnswer {
  std::string text;
  bool is_error = false;
  bool image = false;  // `text` holds the Base64 PNG
};

ToolAnswer answer_of(const std::string& line) {
  const json reply = json::parse(line);
  if (reply.contains("error")) return {reply["error"]["message"].get<std::string>(), true};
  const json& result = reply["result"];
  if (result.contains("contents")) return {result["contents"][0]["text"].get<std::string>(), false};
  const json& content = result["content"][0];
  if (content["type"] == "image") return {content["data"].get<std::string>(), result.value("isError", false), true};
  return {content["text"].get<std::string>(), result.value("isError", false)};
}

class McpRoots : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(read_root());
    fs::create_directories(write_root());
    fs::create_directories(outside());
  }
  fs::path read_root() const { return dir.path() / "r"; }
  fs::path write_root() const { return dir.path() / "w"; }
  fs::path outside() const { return dir.path() / "out"; }
  std::vector<std::string> args() const {
    return {"mcp", "--automation-read-root", read_root().string(), "--automation-write-root", write_root().string()};
  }
  // The answers to the calls, in order.
  std::vector<ToolAnswer> session(const std::string& input) const {
    const auto r = run_mcp(args(), input);
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<ToolAnswer> out;
    for (const std::string& line : lines_of(r.out)) out.push_back(answer_of(line));
    return out;
  }

  mcp_test::TempFolder dir;
};

TEST_F(McpRoots, SaveInsideTheWriteRootKeepsTheSessionsObjects) {
  const fs::path target = write_root() / "sub" / "a.dxf";
  const auto answers = session(tool_call(1, "command_line", {{"text", "circle 0,0 5"}}) +
                               tool_call(2, "execute", {{"command", "line"}, {"params", {{"points", {{0, 0}, {10, 0}}}}}}) +
                               tool_call(3, "save", {{"path", target.string()}}) +
                               tool_call(4, "save", json::object()) +
                               tool_call(5, "inspect_drawing", json::object()));
  ASSERT_EQ(answers.size(), 5u);
  for (const auto& a : answers) EXPECT_FALSE(a.is_error) << a.text;
  const json saved = json::parse(answers[2].text);
  EXPECT_EQ(saved["path"], target.string());
  EXPECT_EQ(saved["version"], "2018");
  EXPECT_GT(saved["bytes"].get<std::uint64_t>(), 0u);
  EXPECT_EQ(json::parse(answers[3].text)["path"], target.string());  // the quick save found the document's file
  const json summary = json::parse(answers[4].text);
  EXPECT_EQ(summary["title"], "a.dxf");
  EXPECT_EQ(summary["dirty"], false);
  ASSERT_TRUE(fs::is_regular_file(target));
  for (const auto& e : fs::directory_iterator(target.parent_path()))
    EXPECT_FALSE(e.path().filename().string().starts_with(".ovik-tmp-")) << e.path();

  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3-ezdxf is not installed";
  const auto read = ovik_test::run_shell(py + " -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
                                              "print(sorted(e.dxftype() for e in d.modelspace()))\" '" +
                                         target.string() + "'");
  EXPECT_EQ(read.status, 0) << read.output;
  EXPECT_EQ(read.output, "['CIRCLE', 'LINE']\n");
}

TEST_F(McpRoots, WritesOutsideTheWriteRootAreRefused) {
  fs::create_symlink(outside(), write_root() / "link");
  const std::string w = write_root().string();
  struct Case {
    std::string path;
    std::string refusal_start;
  };
  const std::vector<Case> cases = {
      {(outside() / "x.dxf").string(), "automation path rejected: "},
      {w + "/../x.dxf", "automation path rejected: "},
      {w + "/link/x.dxf", "automation path rejected: "},
      {w, "automation path rejected: "},
      {(read_root() / "x.dxf").string(), "automation path rejected: "},
  };
  std::string input;
  for (std::size_t i = 0; i < cases.size(); ++i) input += tool_call(static_cast<int>(i), "save", {{"path", cases[i].path}});
  const auto answers = session(input);
  ASSERT_EQ(answers.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_TRUE(answers[i].is_error) << cases[i].path;
    EXPECT_TRUE(answers[i].text.starts_with("invalid parameters for `save`: " + cases[i].refusal_start))
        << cases[i].path << ": " << answers[i].text;
  }
  EXPECT_TRUE(fs::is_empty(outside()));
  EXPECT_FALSE(fs::exists(dir.path() / "x.dxf"));
  EXPECT_FALSE(fs::exists(read_root() / "x.dxf"));
}

TEST_F(McpRoots, OpensOnlyUnderTheRoots) {
  // A drawing to open, written by the program itself.
  const fs::path inside = read_root() / "in.dxf";
  const auto made = run_mcp({"mcp", "--automation-write-root", read_root().string()},
                            tool_call(1, "command_line", {{"text", "circle 1,1 1"}}) +
                                tool_call(2, "save", {{"path", inside.string()}}));
  ASSERT_EQ(made.code, 0) << made.err;
  fs::copy_file(inside, outside() / "in.dxf");
  fs::copy_file(inside, write_root() / "w.dxf");
  fs::create_symlink(outside() / "in.dxf", read_root() / "link.dxf");

  const auto answers = session(tool_call(1, "open", {{"path", inside.string()}}) +
                               tool_call(2, "open", {{"path", (write_root() / "w.dxf").string()}}) +
                               tool_call(3, "open", {{"path", (outside() / "in.dxf").string()}}) +
                               tool_call(4, "open", {{"path", (read_root() / "link.dxf").string()}}) +
                               mcp_test::request(5, "resources/read", {{"uri", "ovik://drawing"}}));
  ASSERT_EQ(answers.size(), 5u);
  EXPECT_FALSE(answers[0].is_error) << answers[0].text;
  EXPECT_FALSE(answers[1].is_error) << answers[1].text;
  for (int i : {2, 3}) {
    EXPECT_TRUE(answers[i].is_error);
    EXPECT_TRUE(answers[i].text.starts_with("invalid parameters for `open`: automation path rejected: "))
        << answers[i].text;
  }
  // The last drawing opened is the one from the write root.
  EXPECT_EQ(json::parse(answers[4].text)["title"], "w.dxf");
}

TEST_F(McpRoots, RenderPathsFollowTheWriteRoot) {
  const std::string w = write_root().string();
  const std::string out = (outside() / "x.png").string();
  const auto answers = session(tool_call(1, "render", {{"path", out}}) + tool_call(2, "render", {{"path", w}}) +
                               tool_call(3, "render", {{"path", w + "/new/x.png"}}));
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].text, "automation path rejected: outside the write root " + w + ": " + out);
  EXPECT_EQ(answers[1].text, "automation path rejected: the write root itself cannot be written: " + w);
  for (int i : {0, 1}) EXPECT_TRUE(answers[i].is_error);
  EXPECT_FALSE(fs::exists(outside() / "x.png"));
  // Allowed: the folder is made, the file written, and the picture comes back as an image.
  EXPECT_FALSE(answers[2].is_error);
  ASSERT_TRUE(answers[2].image) << answers[2].text;
  EXPECT_TRUE(answers[2].text.starts_with("iVBORw0KGgo")) << answers[2].text.substr(0, 16);
  ASSERT_TRUE(fs::is_regular_file(write_root() / "new" / "x.png"));
  std::ifstream png(write_root() / "new" / "x.png", std::ios::binary);
  std::string head(8, '\0');
  png.read(head.data(), 8);
  EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
}

TEST_F(McpRoots, ReadRootAloneGrantsNoWrites) {
  const auto r = run_mcp({"mcp", "--automation-read-root", read_root().string()},
                         tool_call(1, "save", {{"path", (read_root() / "x.dxf").string()}}) +
                             tool_call(2, "render", {{"path", (read_root() / "x.png").string()}}));
  ASSERT_EQ(r.code, 0) << r.err;
  const auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 2u);
  const ToolAnswer save = answer_of(lines[0]);
  EXPECT_TRUE(save.is_error);
  EXPECT_NE(save.text.find("automation filesystem access is not granted"), std::string::npos) << save.text;
  const ToolAnswer render = answer_of(lines[1]);
  EXPECT_EQ(render.text, "automation filesystem access is not granted: write authority is absent: " +
                             (read_root() / "x.png").string());
  EXPECT_TRUE(fs::is_empty(read_root()));
}

TEST_F(McpRoots, ReadRootAloneStillRendersWithoutAPath) {
  const auto r = run_mcp({"mcp", "--automation-read-root", read_root().string()},
                         tool_call(1, "command_line", {{"text", "circle 0,0 5"}}) +
                             tool_call(2, "render", {{"width", 64}, {"height", 48}}));
  ASSERT_EQ(r.code, 0) << r.err;
  const auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 2u);
  const ToolAnswer render = answer_of(lines[1]);
  EXPECT_FALSE(render.is_error) << render.text;
  EXPECT_TRUE(render.image);
  EXPECT_TRUE(render.text.starts_with("iVBORw0KGgo"));
  EXPECT_TRUE(fs::is_empty(read_root()));
}

}  // namespace
