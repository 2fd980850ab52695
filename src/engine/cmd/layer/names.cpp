#include "engine/cmd/layer/names.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "base/real_text.hpp"
#include "base/strings.hpp"
#include "base/utf8.hpp"

namespace ovik::engine {

bool valid_layer_name(std::string_view name) {
  if (name.size() > 255 || !base::is_valid_utf8(name)) return false;
  if (base::trim(name).empty()) return false;
  constexpr std::string_view kForbidden = "<>/\\\":;?*|,=`";
  std::size_t pos = 0;
  while (pos < name.size()) {
    const char32_t c = base::decode_utf8(name, pos);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    if (c < 0x80 && kForbidden.find(static_cast<char>(c)) != std::string_view::npos) return false;
  }
  return true;
}

std::optional<doc::Lineweight> lineweight_keyword(std::string_view text) {
  if (base::iequals_ascii(text, "bylayer")) return doc::LineweightByLayer{};
  if (base::iequals_ascii(text, "byblock")) return doc::LineweightByBlock{};
  if (base::iequals_ascii(text, "default")) return doc::LineweightDefault{};
  return std::nullopt;
}

std::optional<doc::Lineweight> lineweight_from_mm(double mm) {
  if (!std::isfinite(mm) || mm < 0.0) return std::nullopt;
  const double hundredths = std::round(mm * 100.0);
  const double capped = hundredths > 211.0 ? 211.0 : hundredths;
  return doc::LineweightMm100{static_cast<std::uint16_t>(capped)};
}

std::optional<doc::Lineweight> lineweight_from_json(const nlohmann::json& value) {
  if (value.is_number()) return lineweight_from_mm(value.get<double>());
  if (!value.is_string()) return std::nullopt;
  std::string_view text = value.get_ref<const std::string&>();
  if (auto keyword = lineweight_keyword(text)) return keyword;
  while (text.ends_with("mm")) text.remove_suffix(2);
  const std::optional<double> mm = base::parse_real_text(base::trim(text));
  if (!mm) return std::nullopt;
  return lineweight_from_mm(*mm);
}

double snap_lineweight_mm(double mm) {
  static constexpr std::array<int, 24> kStandard{0,  5,  9,  13, 15, 18, 20,  25,  30,  35,  40,  50,
                                                 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  // Hundredths to a millionth, so that a value typed midway (0.11 mm) is a tie and not a hair
  // nearer the thicker weight after binary rounding.
  const double h = std::round(mm * 100.0 * 1e6) / 1e6;
  int best = kStandard[0];
  for (const int s : kStandard)
    if (std::fabs(s - h) < std::fabs(best - h)) best = s;
  return best / 100.0;
}

}  // namespace ovik::engine
