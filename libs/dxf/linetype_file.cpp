#include "dxf/linetype_file.hpp"

#include <cmath>
#include <numbers>
#include <unordered_set>

#include <fmt/format.h>

#include "base/strings.hpp"
#include "dxf/number.hpp"

namespace ovik::dxf {

namespace {

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < s.size(); ++n) base::decode_utf8(s, pos);
  return n;
}

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool has_control(std::string_view s) {
  for (std::size_t pos = 0; pos < s.size();)
    if (is_control(base::decode_utf8(s, pos))) return true;
  return false;
}

// Without control characters, cut to its first `limit` characters.
std::string clean_description(std::string_view s, std::size_t limit) {
  std::string out;
  std::size_t kept = 0;
  for (std::size_t pos = 0; pos < s.size() && kept < limit;) {
    const std::size_t start = pos;
    const char32_t c = base::decode_utf8(s, pos);
    if (is_control(c)) continue;
    out.append(s.substr(start, pos - start));
    ++kept;
  }
  return out;
}

std::string_view trimmed(std::string_view s) { return base::trim(s); }

// The pattern line's fields, or the error.
std::optional<std::vector<std::string_view>> split_fields(std::string_view line, std::string& error) {
  std::vector<std::string_view> fields;
  bool quoted = false;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      if (depth == 0) {
        error = "a ] without its [";
        return std::nullopt;
      }
      --depth;
    } else if (c == ',' && depth == 0) {
      fields.push_back(trimmed(line.substr(start, i - start)));
      start = i + 1;
      if (fields.size() > kPatternFieldLimit) {
        error = fmt::format("more than {} elements", kLinetypeElementLimit);
        return std::nullopt;
      }
    }
  }
  if (quoted || depth > 0) {
    error = "an unclosed [ or \"";
    return std::nullopt;
  }
  fields.push_back(trimmed(line.substr(start)));
  return fields;
}

// A text element's inner text applied to the elements read so far; false with the error.
bool read_text_element(std::string_view inner, std::vector<LinetypeElement>& elements, std::string& error) {
  const std::size_t close = inner.find('"', 1);
  if (close == std::string_view::npos) {
    error = "unclosed text quote";
    return false;
  }
  const std::string_view text = inner.substr(1, close - 1);
  if (char_count(text) > 255 || has_control(text)) {
    error = "embedded text that is too long or has control characters";
    return false;
  }
  const std::string_view rest = inner.substr(close + 1);
  const std::size_t comma = rest.find(',');
  if (comma == std::string_view::npos) {
    error = trimmed(rest).empty() ? "text element: the text style is missing" : "text element: expected a comma after the text";
    return false;
  }
  if (!trimmed(rest.substr(0, comma)).empty()) {
    error = "text element: expected a comma after the text";
    return false;
  }
  const std::vector<std::string_view> parts = base::split(rest.substr(comma + 1), ',');
  const std::string_view style = trimmed(parts.front());
  if (style.empty() || style.find('=') != std::string_view::npos) {
    error = "text element: the text style is missing";
    return false;
  }
  LinetypeElement carried;
  carried.text = std::string(text);
  carried.style = std::string(style);
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::string_view part = trimmed(parts[i]);
    if (part.empty()) continue;
    const std::size_t eq = part.find('=');
    if (eq == std::string_view::npos) {
      error = fmt::format("text element: `{}` is not key=value", part);
      return false;
    }
    const std::string key = base::to_ascii_upper(trimmed(part.substr(0, eq)));
    const std::string_view value = part.substr(eq + 1);
    const char k = key.size() == 1 ? key[0] : '\0';
    if (k == 'A' || k == 'R' || k == 'U') {
      const auto angle = parse_lin_angle(value);
      if (!angle) {
        error = fmt::format("text element: bad rotation `{}`", value);
        return false;
      }
      carried.rotation = *angle;
      carried.absolute_rotation = k == 'A';
    } else if (k == 'S') {
      const auto v = parse_bounded_real(value);
      if (!v || !(*v > 0.0)) {
        error = fmt::format("text element: bad scale `{}`", value);
        return false;
      }
      carried.scale = *v;
    } else if (k == 'X' || k == 'Y') {
      const auto v = parse_bounded_real(value);
      if (!v) {
        error = fmt::format("text element: bad {} offset `{}`", k, value);
        return false;
      }
      (k == 'X' ? carried.x_offset : carried.y_offset) = *v;
    } else {
      error = fmt::format("text element: unknown option `{}`", key);
      return false;
    }
  }
  if (elements.empty() || elements.back().text) elements.push_back(LinetypeElement{});
  carried.length = elements.back().length;
  elements.back() = std::move(carried);
  return true;
}

struct Pending {
  DefinitionHeader header;
  std::size_t line = 0;
};

// The elements of one pattern line; false with the error. Shape elements are left out with a
// warning of their own.
bool read_pattern(std::string_view line, std::size_t number, const std::string& name,
                  std::vector<LinetypeElement>& elements, std::vector<std::string>& warnings, std::string& error) {
  auto fields = split_fields(line, error);
  if (!fields) return false;
  std::size_t first = 0;
  const std::string_view head = fields->front();
  if (head == "A" || head == "a") {
    first = 1;
  } else if (!parse_bounded_real(head) && !head.starts_with('[')) {
    error = fmt::format("unknown alignment `{}` (expected A)", head);
    return false;
  }
  for (std::size_t i = first; i < fields->size(); ++i) {
    const std::string_view field = (*fields)[i];
    if (field.empty()) continue;
    if (elements.size() >= kLinetypeElementLimit) {
      error = fmt::format("more than {} elements", kLinetypeElementLimit);
      return false;
    }
    if (!field.starts_with('[')) {
      const auto length = parse_bounded_real(field);
      if (!length) {
        error = fmt::format("`{}` is not a dash length", field);
        return false;
      }
      elements.push_back(LinetypeElement{.length = *length});
      continue;
    }
    if (field.size() < 2 || !field.ends_with(']')) {
      error = fmt::format("`{}` is not a complete [ ] element", field);
      return false;
    }
    const std::string_view inner = trimmed(field.substr(1, field.size() - 2));
    if (inner.empty() || inner.front() != '"') {
      const std::string_view shape = trimmed(inner.substr(0, inner.find(',')));
      push_file_warning(warnings, number,
                        fmt::format("linetype {}: shape {} needs an SHX shape file, which is not supported here; left out",
                                    name, shape));
      continue;
    }
    if (!read_text_element(inner, elements, error)) return false;
  }
  if (elements.empty()) {
    error = "no dashes";
    return false;
  }
  if (std::all_of(elements.begin(), elements.end(), [](const LinetypeElement& e) { return e.length == 0.0 && !e.text; })) {
    error = "every element has zero length";
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::pair<std::size_t, std::string_view>> file_lines(std::string_view text) {
  static constexpr std::string_view kBom = "\xEF\xBB\xBF";
  while (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  std::vector<std::pair<std::size_t, std::string_view>> out;
  std::size_t number = 1;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    out.emplace_back(number++, line);
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return out;
}

std::optional<DefinitionHeader> parse_definition_header(std::string_view rest, std::string& error) {
  const std::size_t comma = rest.find(',');
  const std::string_view name = trimmed(rest.substr(0, comma));
  if (name.empty()) {
    error = "a definition without a name";
    return std::nullopt;
  }
  if (char_count(name) >= 256 || has_control(name)) {
    error = "a definition name that is too long or has control characters";
    return std::nullopt;
  }
  DefinitionHeader out;
  out.name = std::string(name);
  if (comma != std::string_view::npos) out.description = clean_description(trimmed(rest.substr(comma + 1)), 255);
  return out;
}

void push_file_warning(std::vector<std::string>& warnings, std::size_t line, std::string_view message) {
  if (warnings.size() < kFileWarningLimit) warnings.push_back(fmt::format("line {}: {}", line, message));
  else if (warnings.size() == kFileWarningLimit) warnings.emplace_back("more problems not listed");
}

std::optional<double> parse_bounded_real(std::string_view text) {
  const auto v = parse_dxf_f64(trimmed(text));
  if (!v || !std::isfinite(*v) || std::fabs(*v) > kPatternNumberLimit) return std::nullopt;
  return v;
}

std::optional<double> parse_lin_angle(std::string_view text) {
  std::string value = base::to_ascii_lower(trimmed(text));
  char unit = 'd';
  if (!value.empty() && (value.back() == 'd' || value.back() == 'g' || value.back() == 'r')) {
    unit = value.back();
    value.pop_back();
  }
  const auto v = parse_dxf_f64(trimmed(value));
  if (!v || !std::isfinite(*v) || std::fabs(*v) > kPatternAngleLimit) return std::nullopt;
  if (unit == 'g') return *v * std::numbers::pi / 200.0;
  if (unit == 'r') return *v;
  return *v * std::numbers::pi / 180.0;
}

LinetypeFile parse_linetype_file(std::string_view text) {
  LinetypeFile out;
  std::optional<Pending> pending;
  std::unordered_set<std::string> names;
  const auto no_pattern = [&](const Pending& p) {
    push_file_warning(out.warnings, p.line, fmt::format("linetype {} has no pattern line; skipped", p.header.name));
  };
  for (const auto& [number, raw] : file_lines(text)) {
    const std::string_view line = trimmed(raw);
    if (line.empty() || line.front() == ';') continue;
    if (char_count(line) > kPatternLineLimit) {
      push_file_warning(out.warnings, number, "line too long; skipped");
      continue;
    }
    if (line.front() == '*') {
      if (pending) no_pattern(*pending);
      pending.reset();
      std::string error;
      if (auto header = parse_definition_header(line.substr(1), error)) {
        pending = Pending{std::move(*header), number};
      } else {
        push_file_warning(out.warnings, number, fmt::format("{}; skipped", error));
      }
      continue;
    }
    if (!pending) {
      push_file_warning(out.warnings, number, "pattern line without a *NAME line before it; skipped");
      continue;
    }
    const Pending definition = std::move(*pending);
    pending.reset();
    if (out.linetypes.size() >= kLinetypeFileLimit) {
      push_file_warning(out.warnings, number, fmt::format("more than {} linetypes; the rest are skipped", kLinetypeFileLimit));
      return out;
    }
    const std::string key = base::to_ascii_lower(definition.header.name);
    if (names.contains(key)) {
      push_file_warning(out.warnings, number,
                        fmt::format("linetype {} is defined twice; the first definition is kept", definition.header.name));
      continue;
    }
    std::vector<LinetypeElement> elements;
    std::string error;
    if (!read_pattern(line, number, definition.header.name, elements, out.warnings, error)) {
      push_file_warning(out.warnings, number, fmt::format("linetype {}: {}; skipped", definition.header.name, error));
      continue;
    }
    names.insert(key);
    out.linetypes.push_back(
        LinetypeDefinition{definition.header.name, definition.header.description, std::move(elements)});
  }
  if (pending) no_pattern(*pending);
  return out;
}

}  // namespace ovik::dxf
