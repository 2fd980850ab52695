#include "engine/command/gate.hpp"

#include <gtest/gtest.h>

#include <array>

#include "sys/file_access.hpp"
#include "sys/sys_test_util.hpp"

namespace ovik::engine {
namespace {

using sys_test::TempDir;
using sys_test::policy_of;
using sys::ScopedFileAccessPolicy;

std::string refusal(const base::Result<void>& r) { return r ? std::string("(allowed)") : r.error().message; }

TEST(CommandGate, WithoutAPolicyEverythingRuns) {
  ASSERT_EQ(sys::current_file_access_policy(), nullptr);
  EXPECT_TRUE(authorize_command("drawingrecovery", {}));
}

TEST(CommandGate, RefusesWhatIsNotClassifiedUnderAPolicy) {
  TempDir tmp;
  constexpr std::array<std::string_view, 2> checks = {"open", "saveas"};
  constexpr std::array<std::string_view, 2> fileless = {"line", "circle"};
  const CommandClassification lists{checks, fileless};
  ScopedFileAccessPolicy scope(policy_of(tmp.path(), std::nullopt));
  EXPECT_TRUE(authorize_command("line", lists));
  EXPECT_TRUE(authorize_command("open", lists));
  EXPECT_EQ(refusal(authorize_command("drawingrecovery", lists)),
            "automation command refused: it works on the autosave folder (SAVEFILEPATH), which is the server's own");
  EXPECT_EQ(refusal(authorize_command("blocklibraries", lists)),
            "automation command refused: it keeps its list of libraries in the settings folder, which is the server's own");
  EXPECT_EQ(refusal(authorize_command("frobnicate", lists)),
            "automation command refused: it is not classified for the automation roots");
  EXPECT_FALSE(authorize_command("LINE", lists));  // ids compare byte for byte
}

}  // namespace
}  // namespace ovik::engine
