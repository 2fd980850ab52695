// The open action: its argument errors, and the answer while no file formats are installed.

#include "engine/cmd/file/open.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/command/actions.hpp"
#include "engine/command/hooks.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"

namespace open_action_tests {

using namespace ovik::engine;
using nlohmann::json;

TEST(OpenAction, WithoutFileFormatsTheBuildSaysSo) {
  if (file_format_hooks()) GTEST_SKIP() << "file formats are installed in this process";
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "ovik-open-action-test.dxf";
  { std::ofstream(file) << "  0\nEOF\n"; }
  Session s = new_session();
  const auto by_path = execute_action(s, "open", json{{"path", file.string()}});
  std::filesystem::remove(file);
  ASSERT_FALSE(by_path.has_value());
  EXPECT_EQ(by_path.error().to_string(), "invalid parameters for `open`: file formats are not available in this build");
  const auto by_data = execute_action(s, "open", json{{"data", "AAAA"}});
  ASSERT_FALSE(by_data.has_value());
  EXPECT_EQ(by_data.error().to_string(), "invalid parameters for `open`: file formats are not available in this build");
  EXPECT_TRUE(s.documents.empty());
}

// A drawing over the size limit is refused by its size, before anything is read, and the
// message states the limit once.
TEST(OpenAction, DrawingsOverTheLimitAreRefusedByTheirSize) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ovik-open-size-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct Case { std::string name; std::uintmax_t size; std::string message; };
  const Case cases[] = {
      {"big.dxf", 3ull << 30, "the drawing is larger than the 1024 MB limit for DXF drawings"},
      {"big.DWG", 600ull << 20, "the drawing is larger than the 512 MB limit for DWG drawings"},
  };
  for (const Case& c : cases) {
    const std::filesystem::path file = dir / c.name;
    { std::ofstream(file) << "  0\nEOF\n"; }
    std::filesystem::resize_file(file, c.size);  // sparse: nothing is written to the disk
    const auto read = read_drawing_file(file.string());
    ASSERT_FALSE(read.has_value()) << c.name;
    EXPECT_EQ(read.error().message, file.string() + ": " + c.message);
  }
  std::filesystem::remove_all(dir);
}

TEST(OpenAction, PdfWithoutItsImporterTheBuildSaysSo) {
  if (pdf_import_hook()) GTEST_SKIP() << "PDF import is installed in this process";
  Session s = new_session();
  // "%PDF-1.4" in Base64, under a drawing's name: the content decides.
  const auto r = execute_action(s, "open", json{{"data", "JVBERi0xLjQ="}, {"name", "plan.dxf"}});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().to_string(), "invalid parameters for `open`: PDF import is not available in this build");
}

TEST(OpenAction, ArgumentErrors) {
  Session s = new_session();
  struct Case {
    json args;
    std::string error;
  };
  const Case cases[] = {
      {json::object(), "invalid parameters for `open`: `path` or `data` (base64) is required"},
      {json{{"path", 5}}, "invalid parameters for `open`: `path` or `data` (base64) is required"},
      {json{{"data", "a*b"}}, "invalid parameters for `open`: invalid base64"},
  };
  for (const Case& c : cases) {
    const auto r = execute_action(s, "open", c.args);
    ASSERT_FALSE(r.has_value()) << c.args.dump();
    EXPECT_EQ(r.error().to_string(), c.error) << c.args.dump();
  }
  const auto missing = execute_action(s, "open", json{{"path", "/nonexistent/ovik/x.dxf"}});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().to_string(), "invalid parameters for `open`: /nonexistent/ovik/x.dxf: No such file or directory");
}

TEST(OpenAction, LenientBase64) {
  EXPECT_EQ(decode_base64_lenient("aGVsbG8="), "hello");
  EXPECT_EQ(decode_base64_lenient("aGVs\nbG8"), "hello");
  EXPECT_EQ(decode_base64_lenient("-_-_"), std::string("\xfb\xff\xbf\xff").substr(0, 3));
  EXPECT_EQ(decode_base64_lenient("aGVsbG8*"), std::nullopt);
  EXPECT_EQ(decode_base64_lenient(""), "");
}

}  // namespace open_action_tests
