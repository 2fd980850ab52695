#include "mcp/render_args.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <array>

#include "base/strings.hpp"
#include "doc/drawing.hpp"

namespace ovik::mcp {
namespace {

constexpr std::array<std::string_view, 5> kBuiltinTables{"default.ctb", "monochrome.ctb", "grayscale.ctb",
                                                          "default.stb", "monochrome.stb"};
constexpr std::size_t kQuotedChars = 40;
constexpr std::size_t kListedDrawingTables = 10;

bool is_builtin_name(std::string_view name) {
  for (const std::string_view b : kBuiltinTables)
    if (base::iequals_ascii(name, b)) return true;
  return false;
}

std::string table_choices(const doc::Drawing& drawing) {
  std::string out;
  for (const std::string_view b : kBuiltinTables) out += (out.empty() ? "" : ", ") + std::string(b);
  std::size_t listed = 0, more = 0;
  for (const doc::PlotStyleTable& t : drawing.plot_style_tables) {
    if (is_builtin_name(t.name)) continue;
    if (listed == kListedDrawingTables) {
      ++more;
      continue;
    }
    out += ", " + std::string(base::utf8_prefix(t.name, kQuotedChars));
    ++listed;
  }
  if (more > 0) out += fmt::format(" and {} more of the drawing's", more);
  return out;
}

}  // namespace

std::optional<colour::Rgb> parse_background(std::string_view text) {
  const std::string t = base::to_ascii_lower(base::trim(text));
  if (t == "white" || t == "paper") return kWhiteBackground;
  if (t == "dark") return kDarkBackground;
  if (t.starts_with("#")) return colour::parse_hex_color(t);
  return std::nullopt;
}

doc::PlotStyleTable none_plot_style_table() {
  doc::PlotStyleTable t;
  t.name = "None";
  return t;
}

std::expected<RenderArgs, std::string> parse_render_args(const doc::Drawing& drawing, const nlohmann::json& params) {
  RenderArgs args;
  bool named_table = false;
  const auto member = [&](const char* key) -> const nlohmann::json* {
    if (!params.is_object()) return nullptr;
    const auto it = params.find(key);
    return it == params.end() || it->is_null() ? nullptr : &*it;
  };
  if (const nlohmann::json* style = member("plot_style")) {
    if (!style->is_string()) return std::unexpected(std::string("`plot_style` must be a string"));
    const std::string& given = style->get_ref<const std::string&>();
    const std::string_view name = base::trim(given);
    if (name.empty() || base::iequals_ascii(name, "none")) {
      args.plot_style = std::make_shared<const doc::PlotStyleTable>(none_plot_style_table());
    } else if (std::optional<doc::PlotStyleTable> table = doc::find_plot_style_table(drawing, name)) {
      args.plot_style = std::make_shared<const doc::PlotStyleTable>(std::move(*table));
      named_table = true;
    } else {
      return std::unexpected(fmt::format("unknown plot style table `{}`: use none or one of {}",
                                         base::utf8_prefix(given, kQuotedChars), table_choices(drawing)));
    }
  }
  args.background = named_table ? kWhiteBackground : kDarkBackground;
  if (const nlohmann::json* background = member("background")) {
    if (!background->is_string()) return std::unexpected(std::string("`background` must be a string"));
    const std::string& given = background->get_ref<const std::string&>();
    const std::optional<colour::Rgb> rgb = parse_background(given);
    if (!rgb) {
      return std::unexpected(fmt::format(
          "unknown background `{}`: use \"dark\" (the default without a plot style), \"white\" (the default with one), "
          "\"paper\" or \"#rrggbb\"",
          base::utf8_prefix(given, kQuotedChars)));
    }
    args.background = *rgb;
  }
  return args;
}

}  // namespace ovik::mcp
