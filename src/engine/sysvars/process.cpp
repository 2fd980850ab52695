#include "engine/sysvars/process.hpp"

#include <atomic>
#include <mutex>

#include "base/strings.hpp"

namespace ovik::engine {
namespace {

struct ProcessSettings {
  std::atomic<std::int32_t> save_time{10};
  std::atomic<bool> save_backup{true};
  std::mutex save_file_path_lock;
  std::string save_file_path;
  std::mutex qnew_template_lock;
  std::string qnew_template;
};

ProcessSettings& process_settings() {
  static ProcessSettings settings;
  return settings;
}

}  // namespace

std::int32_t save_time_minutes() { return process_settings().save_time.load(); }
void set_save_time_minutes(std::int32_t minutes) { process_settings().save_time.store(minutes); }

bool save_backup() { return process_settings().save_backup.load(); }
void set_save_backup(bool on) { process_settings().save_backup.store(on); }

std::string save_file_path() {
  ProcessSettings& s = process_settings();
  std::lock_guard guard(s.save_file_path_lock);
  return s.save_file_path;
}

void set_save_file_path(std::string_view text) {
  std::string value(base::trim(text));
  ProcessSettings& s = process_settings();
  std::lock_guard guard(s.save_file_path_lock);
  s.save_file_path = std::move(value);
}

std::string qnew_template() {
  ProcessSettings& s = process_settings();
  std::lock_guard guard(s.qnew_template_lock);
  return s.qnew_template;
}

void set_qnew_template(std::string_view text) {
  const std::string_view t = base::trim(text);
  std::string value = t == "." ? std::string() : std::string(t);
  ProcessSettings& s = process_settings();
  std::lock_guard guard(s.qnew_template_lock);
  s.qnew_template = std::move(value);
}

}  // namespace ovik::engine
