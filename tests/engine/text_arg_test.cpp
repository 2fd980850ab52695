#include "engine/command/text_arg.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "sys/file_access.hpp"
#include "sys/sys_test_util.hpp"

namespace ovik::engine {
namespace {

using nlohmann::json;
using sys_test::TempDir;
using sys_test::policy_of;
using sys_test::write_text;
using sys::ScopedFileAccessPolicy;

TEST(TextOrPathArg, InlineTextOrAFile) {
  TempDir tmp;
  write_text(tmp / "lt.lin", "*DASHED\nA,.5,-.25\n");
  write_text(tmp / "bad.lin", "ok \xE2\x82 end \xFF");
  const std::string lin = tmp.str("lt.lin");

  auto both = text_or_path_arg("linetype", json{{"file", lin}, {"text", "inline"}}, "file", "text");
  ASSERT_TRUE(both && *both);
  EXPECT_EQ((*both)->content, "inline");
  EXPECT_EQ((*both)->source, "the given text");

  auto by_path = text_or_path_arg("linetype", json{{"file", lin}, {"text", 5}}, "file", "text");
  ASSERT_TRUE(by_path && *by_path);
  EXPECT_EQ((*by_path)->content, "*DASHED\nA,.5,-.25\n");
  EXPECT_EQ((*by_path)->source, lin);

  for (const json& args : {json{{"file", nullptr}}, json::object(), json("text"), json{{"patternFile", lin}}}) {
    auto none = text_or_path_arg("linetype", args, "file", "text");
    ASSERT_TRUE(none) << args;
    EXPECT_EQ(*none, std::nullopt) << args;
  }

  auto lossy = text_or_path_arg("hatch", json{{"patternFile", tmp.str("bad.lin")}}, "patternFile", "patternText");
  ASSERT_TRUE(lossy && *lossy);
  EXPECT_EQ((*lossy)->content, "ok \xEF\xBF\xBD end \xEF\xBF\xBD");

  struct Bad { json args; std::string message; };
  const std::string missing = tmp.str("missing.lin");
  const Bad bad[] = {
      {json{{"file", 3}}, "`file` must be a file path"},
      {json{{"file", missing}}, missing + ": No such file or directory"},
      {json{{"file", tmp.str()}}, tmp.str() + ": not a regular file"},
      {json{{"text", std::string(kSupportFileLimit + 1, 'x')}}, "`text` is larger than 8 MB"},
  };
  for (const auto& b : bad) {
    auto r = text_or_path_arg("linetype", b.args, "file", "text");
    ASSERT_FALSE(r) << b.message;
    EXPECT_EQ(r.error(), invalid_params("linetype", b.message));
  }
  EXPECT_TRUE(text_or_path_arg("linetype", json{{"text", std::string(kSupportFileLimit, 'x')}}, "file", "text"));

  write_text(tmp / "huge.lin", std::string(kSupportFileLimit + 1, 'x'));
  EXPECT_EQ(text_or_path_arg("linetype", json{{"file", tmp.str("huge.lin")}}, "file", "text").error(),
            invalid_params("linetype", tmp.str("huge.lin") + ": larger than 8 MB"));

  // Under a policy the refusal is the message, unchanged.
  ScopedFileAccessPolicy scope(policy_of(tmp / "R", std::nullopt));
  EXPECT_EQ(text_or_path_arg("linetype", json{{"file", lin}}, "file", "text").error(),
            invalid_params("linetype", "automation path rejected: outside the read root (or the write root): " + lin));
}

}  // namespace
}  // namespace ovik::engine
