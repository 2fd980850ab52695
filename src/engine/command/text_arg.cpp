#include "engine/command/text_arg.hpp"

#include <fmt/core.h>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "sys/file_access.hpp"
#include "sys/files.hpp"

namespace ovik::engine {

CommandResult<std::optional<TextArg>> text_or_path_arg(std::string_view action, const nlohmann::json& args,
                                                       std::string_view path_key, std::string_view text_key) {
  using Out = std::optional<TextArg>;
  if (!args.is_object()) return Out{};
  if (const auto it = args.find(text_key); it != args.end() && it->is_string()) {
    const auto& text = it->get_ref<const std::string&>();
    if (text.size() > kSupportFileLimit) {
      return std::unexpected(invalid_params_string(action, fmt::format("`{}` is larger than 8 MB", text_key)));
    }
    return Out{TextArg{text, "the given text"}};
  }
  const auto it = args.find(path_key);
  if (it == args.end() || it->is_null()) return Out{};
  if (!it->is_string()) {
    return std::unexpected(invalid_params_string(action, fmt::format("`{}` must be a file path", path_key)));
  }
  const std::string& path = it->get_ref<const std::string&>();
  sys::UniqueFd file;
  if (const auto policy = sys::current_file_access_policy()) {
    auto auth = sys::authorize_resolved(*policy, path, sys::AccessKind::Read);
    if (!auth) return std::unexpected(invalid_params(action, auth.error().message));
    auto opened = sys::open_authorized_read(*auth);
    if (!opened) return std::unexpected(invalid_params_string(action, fmt::format("{}: {}", path, opened.error().message)));
    file = std::move(*opened);
  } else {
    auto opened = sys::open_for_reading(path);
    if (!opened) return std::unexpected(invalid_params_string(action, fmt::format("{}: {}", path, opened.error().message)));
    file = std::move(*opened);
  }
  auto r = sys::read_open_file_bounded(file.get(), kSupportFileLimit);
  if (!r) {
    switch (r.error().kind) {
      case sys::ReadFailure::Kind::TooLarge:
        return std::unexpected(invalid_params_string(action, fmt::format("{}: larger than 8 MB", path)));
      case sys::ReadFailure::Kind::NotRegular:
        return std::unexpected(invalid_params_string(action, fmt::format("{}: not a regular file", path)));
      case sys::ReadFailure::Kind::System:
        return std::unexpected(invalid_params_string(action, fmt::format("{}: {}", path, sys::errno_text(r.error().code))));
    }
  }
  return Out{TextArg{base::utf8_lossy(*r), path}};
}

}  // namespace ovik::engine
