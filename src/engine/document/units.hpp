#pragma once
// Lengths and angles as text in the drawing's unit styles, and typed lengths and angles read
// back. Everything here is a pure function of its arguments: callers read LUNITS/LUPREC and
// AUNITS/AUPREC from the drawing (2, 4, 0 and 0 when missing) and pass them in.
//
// Linear styles (LUNITS): 1 scientific, 2 decimal, 3 engineering (feet and decimal inches),
// 4 architectural (feet, inches and binary fractions), 5 fractional; anything else is decimal.
// Angular styles (AUNITS): 0 decimal degrees, 1 degrees-minutes-seconds, 2 grads, 3 radians,
// 4 surveyor's bearings; anything else is decimal degrees. Angles are radians in and out.
// The parsers return nothing for text they cannot read in full; callers word their own errors.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ovik::engine {

inline constexpr double kFullCircle = 6.283185307179586;
inline constexpr double kDegreesPerRadian = 57.29577951308232;
inline constexpr double kRadiansPerDegree = 0.017453292519943295;

// A length in the given style; the precision is clamped to 0..8. A non-finite value prints "0".
std::string format_distance(double value, std::int64_t lunits, std::int64_t luprec);

// Decimal text with `decimals` (0..8) places, rounded half away from zero on the value's
// 15-significant-digit decimal form (2.675 -> "2.68"). A rounded zero has no sign.
std::string format_decimal(double value, int decimals);

// An angle (radians, counter-clockwise from +X) in the given style; precision clamped to 0..8.
std::string format_angle(double radians, std::int64_t aunits, std::int64_t auprec);

// Degrees (0 to under 360) as degrees-minutes-seconds ("45d30'0\"") at a precision of 0..8.
std::string format_dms(double degrees, int precision);

// The value, or 0 when it prints (at `decimals` places) like the full circle `full`.
double wrap_full_circle(double value, double full, int decimals);

// A decimal floating-point literal: optional sign, digits with an optional point, an optional
// exponent, or inf / infinity / nan in any case; no surrounding blanks. Out-of-range literals
// give infinity or zero as the nearest value does.
std::optional<double> parse_f64(std::string_view text);

// A typed length: a number, a fraction ("3/4"), a whole number and a fraction ("6 1/2"), or
// feet and inches ("5'-6\"", "5' 6 1/2\""). Only finite results.
std::optional<double> parse_distance(std::string_view text);

// A number, or a quotient "a/b" of two numbers with b not zero; not necessarily finite.
std::optional<double> parse_fraction(std::string_view text);

struct AngleEntry {
  enum class Kind {
    Plain,    // a number or degrees-minutes-seconds text
    Bearing,  // a compass letter or a surveyor's bearing: already an absolute direction
  };
  double radians = 0.0;  // always finite
  Kind kind = Kind::Plain;

  friend bool operator==(const AngleEntry&, const AngleEntry&) = default;
};

// A typed angle: "100g", "1.5r", "45d30'15\"", "n", "N45dE", or a plain number in the unit
// AUNITS names. ASCII letters in any case.
std::optional<AngleEntry> parse_angle(std::string_view text, std::int64_t aunits);

// Degrees-minutes-seconds text ("45d30'15\"", "-45d30'", "45") as degrees; finite only.
std::optional<double> parse_dms(std::string_view text);

}  // namespace ovik::engine
