// Feeds arbitrary text to the command line of a session with a new drawing, as a script: typed
// commands, points, keywords and selections. Nothing may crash; a failing command leaves the
// drawing as it was.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/cmd/families.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/session/session.hpp"

// The command families, as the program installs them at start-up.
[[maybe_unused]] static const bool kFamiliesInstalled = ovik::engine::install_command_families();

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ovik::engine;
  Session s = new_session();
  start_new_drawing(s, false);
  (void)run_script(s, std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
