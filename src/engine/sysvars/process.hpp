#pragma once
// The engine's process-wide settings, shared by every session of the process: the autosave
// interval and backup flag (SAVETIME, ISAVEBAK), the autosave folder (SAVEFILEPATH) and the
// template of a quick new drawing (QNEWTEMPLATE). They start with the process and are never
// saved. The font settings and the settings folder are process-wide too, below the engine
// (sys/settings.hpp).

#include <cstdint>
#include <string>
#include <string_view>

namespace ovik::engine {

// SAVETIME, minutes (10 at start).
std::int32_t save_time_minutes();
void set_save_time_minutes(std::int32_t minutes);
// ISAVEBAK (on at start).
bool save_backup();
void set_save_backup(bool on);

// SAVEFILEPATH: empty until set. The setter trims the text.
std::string save_file_path();
void set_save_file_path(std::string_view text);

// QNEWTEMPLATE: empty until set. The setter trims the text; "." clears it.
std::string qnew_template();
void set_qnew_template(std::string_view text);

}  // namespace ovik::engine
