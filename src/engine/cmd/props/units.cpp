#include "engine/cmd/props/units.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "base/real_text.hpp"
#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/input/point.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

std::int64_t units_header_clamped(const doc::Drawing& d, std::string_view name, std::int64_t fallback,
                                  std::int64_t lo, std::int64_t hi) {
  const doc::HeaderValue* v = doc::header_var(d.header, name);
  const std::optional<std::int64_t> n = v ? doc::header_value_as_int(*v) : std::nullopt;
  return n ? std::clamp(*n, lo, hi) : fallback;
}

// A JSON integer (signed or unsigned) clamped to lo..hi; none for every other value.
std::optional<std::int64_t> units_int_arg(const json& args, std::string_view key, std::int64_t lo, std::int64_t hi) {
  if (!args.is_object()) return std::nullopt;
  const auto it = args.find(key);
  if (it == args.end()) return std::nullopt;
  if (it->is_number_unsigned()) {
    const auto u = it->get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(hi) ? hi : std::max(static_cast<std::int64_t>(u), lo);
  }
  if (it->is_number_integer()) return std::clamp(it->get<std::int64_t>(), lo, hi);
  return std::nullopt;
}

// An angle shown at the prompts and in the direction table: negated first when clockwise.
std::string units_angle_text(const UnitsSettings& u, double radians) {
  return format_angle(u.clockwise ? -radians : radians, u.aunits, u.auprec);
}

constexpr std::string_view kDenominatorLine = "Enter denominator of smallest fraction to display";

class UnitsMachine final : public CommandMachine {
 public:
  std::string machine_name() const override { return "-UNITS"; }

  StepResult machine_start(Session& session) override {
    for (std::string_view line : {
             "Report formats:      (Examples)",
             "  1.  Scientific      1.55E+01",
             "  2.  Decimal         15.50",
             "  3.  Engineering     1'-3.50\"",
             "  4.  Architectural   1'-3 1/2\"",
             "  5.  Fractional      15 1/2",
             "With the exception of Engineering and Architectural formats,",
             "these formats can be used with any basic unit of measurement.",
             "For example, Decimal mode is perfect for metric units as well",
             "as decimal English units.",
         }) {
      print_str(session, line);
    }
    return Step::Continue;
  }

  Prompt machine_prompt(const Session& session) const override {
    const UnitsSettings u = read_units_settings(session);
    const PromptAccepts number{.number = true, .text = true, .enter = true};
    switch (step_) {
      case 0:
        return Prompt("Enter choice, 1 to 5", number).with_default_string(std::to_string(u.lunits));
      case 1:
        if (u.lunits == 4 || u.lunits == 5) {
          return Prompt("(1, 2, 4, 8, 16, 32, 64, 128, or 256)", number)
              .with_default_string(std::to_string(std::int64_t{1} << u.luprec));
        }
        return Prompt("Enter number of digits to right of decimal point (0 to 8)", number)
            .with_default_string(std::to_string(u.luprec));
      case 2:
        return Prompt("Enter choice, 1 to 5", number).with_default_string(std::to_string(u.aunits + 1));
      case 3:
        return Prompt("Enter number of fractional places for display of angles (0 to 8)", number)
            .with_default_string(std::to_string(u.auprec));
      case 4:
        return Prompt("Enter direction for angle " + units_angle_text(u, 0.0), PromptAccepts{.text = true, .enter = true})
            .with_default_string(units_angle_text(u, u.angbase));
      default:
        return Prompt("Measure angles clockwise?", PromptAccepts{.text = true, .enter = true})
            .with_keywords({"Yes", "No"})
            .with_default(u.clockwise ? "Y" : "N");
    }
  }

  StepResult machine_on_input(Session& session, CommandInput input) override {
    std::optional<std::string> text;
    if (const auto* t = input.get_if<CommandInput::Text>()) text = t->text;
    else if (const auto* k = input.get_if<CommandInput::Keyword>()) text = k->keyword;
    else if (!input.is<CommandInput::Enter>()) return Step::Continue;

    CommandResult<doc::Drawing*> taken = active_drawing_mut(session);
    if (!taken) return std::unexpected(std::move(taken.error()));
    doc::Drawing& d = **taken;
    const UnitsSettings u = read_units_settings(&d);

    switch (step_) {
      case 0: {
        if (text) {
          const base::Result<std::int64_t> choice = parse_int_in_range(*text, 1, 5);
          if (!choice) return std::unexpected(failed(choice.error().message));
          if (*choice != u.lunits) {
            doc::set_header_int(d.header, "LUNITS", *choice);
            doc::set_header_int(d.header, "LUPREC", 4);
          }
        }
        step_ = 1;
        const std::int64_t lunits = read_units_settings(&d).lunits;
        if (lunits == 4 || lunits == 5) print_str(session, kDenominatorLine);
        return Step::Continue;
      }
      case 1: {
        std::int64_t luprec = u.luprec;
        if (text && (u.lunits == 4 || u.lunits == 5)) {
          const std::optional<std::int64_t> n = base::parse_int_text(base::trim(*text));
          const bool power = n && *n >= 1 && *n <= 256 && (*n & (*n - 1)) == 0;
          if (!power) {
            print_str(session, "Invalid choice.");
            print_str(session, kDenominatorLine);
            return Step::Continue;
          }
          luprec = std::countr_zero(static_cast<std::uint64_t>(*n));
        } else if (text) {
          const base::Result<std::int64_t> digits = parse_int_in_range(*text, 0, 8);
          if (!digits) return std::unexpected(failed(digits.error().message));
          luprec = *digits;
        }
        doc::set_header_int(d.header, "LUPREC", luprec);
        step_ = 2;
        for (std::string_view line : {
                 "Systems of angle measure:      (Examples)",
                 "  1.  Decimal degrees           45.0000",
                 "  2.  Degrees/minutes/seconds   45d0'0\"",
                 "  3.  Grads                     50.0000g",
                 "  4.  Radians                   0.7854r",
                 "  5.  Surveyor's units          N 45d0'0\" E",
             }) {
          print_str(session, line);
        }
        return Step::Continue;
      }
      case 2: {
        if (text) {
          const base::Result<std::int64_t> choice = parse_int_in_range(*text, 1, 5);
          if (!choice) return std::unexpected(failed(choice.error().message));
          if (*choice - 1 != u.aunits) {
            doc::set_header_int(d.header, "AUNITS", *choice - 1);
            doc::set_header_int(d.header, "AUPREC", 4);
          }
        }
        step_ = 3;
        return Step::Continue;
      }
      case 3: {
        std::int64_t auprec = u.auprec;
        if (text) {
          const base::Result<std::int64_t> places = parse_int_in_range(*text, 0, 8);
          if (!places) return std::unexpected(failed(places.error().message));
          auprec = *places;
        }
        doc::set_header_int(d.header, "AUPREC", auprec);
        step_ = 4;
        const UnitsSettings now = read_units_settings(&d);
        print_line(session, fmt::format("Direction for angle {}:", units_angle_text(now, 0.0)));
        constexpr double kPi = kFullCircle / 2.0;
        const std::pair<std::string_view, double> compass[] = {
            {"East    3", 0.0}, {"North  12", kPi / 2.0}, {"West    9", kPi}, {"South   6", 3.0 * kPi / 2.0}};
        for (const auto& [label, angle] : compass) {
          print_line(session, fmt::format("   {} o'clock  =  {}", label, units_angle_text(now, angle)));
        }
        return Step::Continue;
      }
      case 4: {
        if (text) {
          const std::optional<AngleEntry> angle = parse_angle(*text, u.aunits);
          if (!angle || !std::isfinite(angle->radians)) {
            return std::unexpected(failed("Requires valid numeric angle or two points."));
          }
          double base = u.clockwise ? -angle->radians : angle->radians;
          base = std::fmod(base, kFullCircle);
          if (base < 0.0) base += kFullCircle;
          doc::set_header_real(d.header, "ANGBASE", base);
        }
        step_ = 5;
        return Step::Continue;
      }
      default: {
        bool clockwise = u.clockwise;
        if (text) {
          std::string_view word = *text;
          while (word.starts_with('_')) word.remove_prefix(1);
          const std::string lower = base::to_ascii_lower(word);
          if (lower == "y" || lower == "yes") clockwise = true;
          else if (lower == "n" || lower == "no") clockwise = false;
          else return std::unexpected(failed("Invalid option keyword."));
        }
        doc::set_header_int(d.header, "ANGDIR", clockwise ? 1 : 0);
        return Step::Done;
      }
    }
  }

 private:
  int step_ = 0;
};

}  // namespace

UnitsSettings read_units_settings(const doc::Drawing* drawing) {
  UnitsSettings u;
  if (drawing == nullptr) return u;
  u.lunits = units_header_clamped(*drawing, "LUNITS", 2, 1, 5);
  u.luprec = units_header_clamped(*drawing, "LUPREC", 4, 0, 8);
  u.aunits = units_header_clamped(*drawing, "AUNITS", 0, 0, 4);
  u.auprec = units_header_clamped(*drawing, "AUPREC", 0, 0, 8);
  const AngleSettings angles = read_angle_settings(drawing);
  u.angbase = angles.base;
  u.clockwise = angles.clockwise;
  return u;
}

UnitsSettings read_units_settings(const Session& session) { return read_units_settings(active_drawing(session)); }

base::Result<std::int64_t> parse_int_in_range(std::string_view text, std::int64_t min, std::int64_t max) {
  const std::optional<std::int64_t> n = base::parse_int_text(base::trim(text));
  if (!n) return base::fail("Requires an integer value.");
  if (*n < min || *n > max) return base::fail(fmt::format("Requires an integer between {} and {}.", min, max));
  return *n;
}

CommandResult<json> units_tool(Session& session, const json& args) {
  CommandResult<doc::Drawing*> taken = active_drawing_mut(session);
  if (!taken) return std::unexpected(std::move(taken.error()));
  doc::Drawing& d = **taken;
  struct Key {
    std::string_view key, variable;
    std::int64_t lo, hi, fallback;
  };
  static constexpr Key kKeys[] = {{"lunits", "LUNITS", 1, 5, 2},
                                  {"luprec", "LUPREC", 0, 8, 4},
                                  {"aunits", "AUNITS", 0, 4, 0},
                                  {"auprec", "AUPREC", 0, 8, 0},
                                  {"insunits", "INSUNITS", 0, 24, 1}};
  for (const Key& k : kKeys) {
    if (const auto v = units_int_arg(args, k.key, k.lo, k.hi)) doc::set_header_int(d.header, k.variable, *v);
  }
  json out = json::object();
  for (const Key& k : kKeys) out[std::string(k.key)] = doc::header_int(d.header, k.variable, k.fallback);
  return out;
}

CommandResult<MachinePtr> new_units_machine(Session&) { return std::make_unique<UnitsMachine>(); }

}  // namespace ovik::engine
