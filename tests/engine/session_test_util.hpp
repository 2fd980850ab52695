#pragma once
// Test commands and helpers for the session, command line and action tests. The commands are
// registered once for the whole test executable (see test_commands.cpp); every id starts with
// "t" or "cmd" so they never meet a real command.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/output.hpp"
#include "engine/session/session.hpp"

namespace engine_test {

// What the test commands saw, in order ("cmda:1", "tselact:2").
std::vector<std::string>& command_log();

// A session with one new imperial drawing, and an empty command log.
inline ovik::engine::Session session_with_drawing() {
  command_log().clear();
  ovik::engine::Session s = ovik::engine::new_session();
  ovik::engine::start_new_drawing(s, false);
  return s;
}

inline std::size_t model_count(const ovik::engine::Session& s) {
  const ovik::doc::Drawing* d = ovik::engine::active_drawing(s);
  return d ? d->model_space.size() : 0;
}

inline bool printed(const ovik::engine::Session& s, std::string_view line) {
  return std::find(s.output->lines.begin(), s.output->lines.end(), line) != s.output->lines.end();
}

// Runs the script and gives the lines it printed, without the "Command:" lines.
inline std::vector<std::string> script_output(ovik::engine::Session& s, std::string_view script) {
  const std::size_t before = s.output->lines.size();
  (void)ovik::engine::run_script(s, script);
  std::vector<std::string> out;
  for (std::size_t i = before; i < s.output->lines.size(); ++i)
    if (!s.output->lines[i].starts_with("Command:")) out.push_back(s.output->lines[i]);
  return out;
}

// Adds a point entity to the active drawing's model space; its handle.
ovik::doc::Handle add_test_point(ovik::engine::Session& s, double x, double y);

}  // namespace engine_test
