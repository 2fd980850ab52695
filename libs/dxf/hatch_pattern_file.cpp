#include "dxf/hatch_pattern_file.hpp"

#include <cmath>
#include <expected>

#include <fmt/format.h>

#include "base/strings.hpp"
#include "dxf/linetype_file.hpp"

namespace ovik::dxf {

namespace {

// Five values, then the dashes.
constexpr std::size_t kFamilyValueLimit = 5 + kFamilyDashLimit;

// The family of one line, or the reason it cannot be used.
std::expected<PatternLineFamily, std::string> read_family(std::string_view line) {
  std::vector<double> values;
  std::size_t index = 0;
  for (const std::string_view raw : base::split(line, ',')) {
    if (values.size() == kFamilyValueLimit) {
      return std::unexpected(fmt::format("more than {} dashes in a line family", kFamilyDashLimit));
    }
    const std::string_view field = base::trim(raw);
    const bool required = index++ < 5;
    if (!required && field.empty()) continue;
    const auto value = parse_bounded_real(field);
    if (!value) return std::unexpected(fmt::format("`{}` is not a number", field));
    values.push_back(*value);
  }
  if (values.size() < 5) return std::unexpected(std::string("a line family needs angle, x, y, delta-x and delta-y"));
  if (std::fabs(values[4]) < 1e-9) return std::unexpected(std::string("a line family with zero spacing (delta-y)"));
  PatternLineFamily family{values[0], values[1], values[2], values[3], values[4], {}};
  family.dashes.assign(values.begin() + 5, values.end());
  return family;
}

}  // namespace

void finish_hatch_pattern(std::optional<PendingHatchPattern>& current, HatchPatternFile& file) {
  if (!current) return;
  PendingHatchPattern pattern = std::move(*current);
  current.reset();
  if (pattern.rejected) return;
  if (pattern.families.empty()) {
    push_file_warning(file.warnings, pattern.line, fmt::format("pattern {} has no line families; skipped", pattern.name));
    return;
  }
  if (file.patterns.size() >= kHatchPatternFileLimit) {
    push_file_warning(file.warnings, pattern.line,
                      fmt::format("more than {} patterns; {} skipped", kHatchPatternFileLimit, pattern.name));
    return;
  }
  // Names are stored with their ASCII letters upper-cased, so equal bytes mean equal names. The
  // pattern limit bounds this scan.
  for (const HatchPatternDefinition& stored : file.patterns) {
    if (stored.name == pattern.name) {
      push_file_warning(file.warnings, pattern.line,
                        fmt::format("pattern {} is defined twice; the first definition is kept", pattern.name));
      return;
    }
  }
  file.patterns.push_back(
      HatchPatternDefinition{std::move(pattern.name), std::move(pattern.description), std::move(pattern.families)});
}

HatchPatternFile parse_hatch_pattern_file(std::string_view text) {
  HatchPatternFile out;
  std::optional<PendingHatchPattern> current;
  for (const auto& [number, raw] : file_lines(text)) {
    const std::string_view line = base::trim(raw.substr(0, raw.find(';')));
    if (line.empty()) continue;
    if (base::utf8_prefix(line, kPatternLineLimit).size() < line.size()) {
      push_file_warning(out.warnings, number, "line too long; skipped");
      continue;
    }
    if (line.front() == '*') {
      finish_hatch_pattern(current, out);
      std::string error;
      if (auto header = parse_definition_header(line.substr(1), error)) {
        current = PendingHatchPattern{base::to_ascii_upper(header->name), std::move(header->description), {}, number, false};
      } else {
        push_file_warning(out.warnings, number, fmt::format("{}; skipped", error));
      }
      continue;
    }
    if (!current) {
      push_file_warning(out.warnings, number, "line family without a *NAME line before it; skipped");
      continue;
    }
    if (current->rejected) continue;
    if (current->families.size() >= kPatternFamilyLimit) {
      push_file_warning(out.warnings, number,
                        fmt::format("pattern {}: more than {} line families; skipped", current->name, kPatternFamilyLimit));
      current->rejected = true;
      continue;
    }
    auto family = read_family(line);
    if (!family) {
      push_file_warning(out.warnings, number, fmt::format("pattern {}: {}; skipped", current->name, family.error()));
      current->rejected = true;
      continue;
    }
    current->families.push_back(std::move(*family));
  }
  finish_hatch_pattern(current, out);
  return out;
}

}  // namespace ovik::dxf
