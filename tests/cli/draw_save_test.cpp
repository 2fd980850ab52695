// A drawing made with the draw commands, typed and run as actions, saved as DXF and read back
// holds the same entities at every release, as text and as binary.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../io/drawing_compare.hpp"
#include "doc/entity.hpp"
#include "engine/cmd/families.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/session.hpp"
#include "io/open.hpp"
#include "io/save.hpp"

namespace draw_save_tests {

namespace doc = ovik::doc;
namespace engine = ovik::engine;
namespace io = ovik::io;
using ovik::dxf::DxfVersion;

// The program installs the command families at start-up; these tests run commands without it.
[[maybe_unused]] const bool kFamiliesInstalled = engine::install_command_families();

TEST(DrawAndSave, DrawingMadeWithTheDrawCommandsReadsBackTheSame) {
  engine::Session s = engine::new_session();
  engine::start_new_drawing(s, false);
  ASSERT_TRUE(engine::run_script(s, "line 0,0 10,0 10,10 c\ncircle 2,3 4\ncircle 2p 20,0 30,0\n"));
  const auto arc = engine::execute_action(
      s, "arc", nlohmann::json::parse(R"({"center":[5,5],"radius":2,"start":0,"end":90})"));
  ASSERT_TRUE(arc) << arc.error().to_string();
  const auto pline = engine::execute_action(
      s, "line", nlohmann::json::parse(R"({"points":[[0,20],[5,25],[10,20]],"closed":true})"));
  ASSERT_TRUE(pline) << pline.error().to_string();

  const doc::Drawing* d = engine::active_drawing(s);
  ASSERT_NE(d, nullptr);
  std::size_t lines = 0, circles = 0, arcs = 0;
  for (const doc::Entity& e : d->model_space) {
    lines += doc::kind_if<doc::Line>(e.kind) != nullptr;
    circles += doc::kind_if<doc::Circle>(e.kind) != nullptr;
    arcs += doc::kind_if<doc::Arc>(e.kind) != nullptr;
  }
  EXPECT_EQ(lines, 6u);
  EXPECT_EQ(circles, 2u);
  EXPECT_EQ(arcs, 1u);

  for (DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1018, DxfVersion::AC1021, DxfVersion::AC1024,
                       DxfVersion::AC1027, DxfVersion::AC1032}) {
    for (auto f : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
      SCOPED_TRACE(fmt::format("{} {}", ovik::dxf::dxf_version_ac_name(v), f == io::DxfFileFormat::Text ? "text" : "binary"));
      const io::DxfSaveResult saved = io::save_dxf_bytes(*d, v, f);
      EXPECT_TRUE(saved.warnings.empty());
      auto read = io::open_drawing(saved.bytes, "drawn.dxf");
      ASSERT_TRUE(read) << read.error().text();
      drawing_compare::Options options;
      options.left_out = &saved.warnings;
      const auto report = drawing_compare::compare_drawings(*d, read->drawing, options);
      EXPECT_TRUE(report.empty()) << report.text();
    }
  }
}

}  // namespace draw_save_tests
