#include "engine/document/units.hpp"

#include "base/real_text.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <vector>

#include "base/numeric.hpp"
#include "base/strings.hpp"

namespace ovik::engine {
namespace {

// Feet-and-inches and fraction styles fall back to plain fixed-point text at this scaled size.
constexpr double kLargestScaled = 9e18;
constexpr double kGradDegrees = 0.9;
// In the radians style only angles this close below the full circle wrap to zero.
constexpr double kRadiansWrapLimit = 1e-6;

int clamp_precision(std::int64_t p) { return static_cast<int>(std::clamp<std::int64_t>(p, 0, 8)); }

// Correctly rounded fixed-point text of the exact binary value (exact ties to even).
std::string fixed(double v, int decimals) { return fmt::format("{:.{}f}", v, decimals); }

// Rounds half away from zero to a whole number.
double round_half_away(double v) { return std::round(v); }

std::uint64_t pow10_u64(int n) {
  std::uint64_t r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}

// The 15 significant digits of |v| and the power of ten of the first one.
struct Digits15 {
  std::string digits;  // exactly 15 characters '0'..'9'
  int exponent = 0;
};

Digits15 digits15(double v) {
  // "d.dddddddddddddde+XX"
  const std::string s = fmt::format("{:.14e}", std::fabs(v));
  Digits15 out;
  out.digits.reserve(15);
  std::size_t i = 0;
  for (; i < s.size() && s[i] != 'e'; ++i) {
    if (s[i] != '.') out.digits.push_back(s[i]);
  }
  int e = 0;
  if (i < s.size()) {
    const char* first = s.data() + i + 1;
    if (*first == '+') ++first;
    std::from_chars(first, s.data() + s.size(), e);
  }
  out.exponent = e;
  return out;
}

// Mantissa and decimal exponent of the value's 15-digit exponent form (sign kept on the mantissa).
void split_exponent_form(double v, double& mantissa, int& exponent) {
  const std::string s = fmt::format("{:.14e}", v);
  const auto epos = s.find('e');
  mantissa = 0.0;
  exponent = 0;
  std::from_chars(s.data(), s.data() + epos, mantissa);
  const char* first = s.data() + epos + 1;
  if (*first == '+') ++first;
  std::from_chars(first, s.data() + s.size(), exponent);
}

// The feet-and-inches style's fall-back for values too large to split.
std::string plain_fixed(double value, int p) { return fixed(value, p); }

std::string binary_fraction_text(std::uint64_t remainder, std::uint64_t denominator) {
  if (remainder == 0) return {};
  const std::uint64_t g = std::gcd(remainder, denominator);
  return fmt::format(" {}/{}", remainder / g, denominator / g);
}

std::string format_scientific(double value, int p) {
  double m = 0.0;
  int e = 0;
  split_exponent_form(value, m, e);
  std::string text = format_decimal(m, p);
  std::string_view unsigned_text = text;
  if (!unsigned_text.empty() && unsigned_text.front() == '-') unsigned_text.remove_prefix(1);
  if (unsigned_text.starts_with("10")) {
    text = format_decimal(m / 10.0, p);
    e += 1;
  }
  return fmt::format("{}E{}{:02}", text, e < 0 ? '-' : '+', std::abs(e));
}

std::string format_engineering(double value, int p, std::string_view sign) {
  const double scale = std::pow(10.0, p);
  const double a = std::fabs(value);
  double h = round_half_away(a * scale) / scale;
  if (!std::isfinite(h)) h = a;
  const double feet = std::floor(h / 12.0);
  if (feet >= kLargestScaled) return plain_fixed(value, p);
  const double inches = h - 12.0 * feet;
  return fmt::format("{}{}'-{}\"", sign, base::saturating_cast<std::int64_t>(feet), fixed(inches, p));
}

// Architectural (with feet) and fractional (without) styles.
std::string format_binary_fraction(double value, int p, std::string_view sign, bool with_feet) {
  const std::uint64_t d = std::uint64_t{1} << p;
  const double scaled = round_half_away(std::fabs(value) * static_cast<double>(d));
  if (scaled >= kLargestScaled) return plain_fixed(value, p);
  std::uint64_t n = base::saturating_cast<std::uint64_t>(scaled);
  if (!with_feet) {
    return fmt::format("{}{}{}", sign, n / d, binary_fraction_text(n % d, d));
  }
  const std::uint64_t feet = n / (12 * d);
  n -= 12 * d * feet;
  return fmt::format("{}{}'-{}{}\"", sign, feet, n / d, binary_fraction_text(n % d, d));
}


// Splits at runs of Unicode white space.
std::vector<std::string_view> split_words(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t pos = 0, start = 0;
  bool in_word = false;
  while (pos < s.size()) {
    std::size_t next = pos;
    const char32_t c = base::decode_utf8(s, next);
    if (base::is_unicode_space(c)) {
      if (in_word) words.push_back(s.substr(start, pos - start));
      in_word = false;
    } else if (!in_word) {
      in_word = true;
      start = pos;
    }
    pos = next;
  }
  if (in_word) words.push_back(s.substr(start));
  return words;
}

bool begins_with_sign(std::string_view s) { return !s.empty() && (s.front() == '+' || s.front() == '-'); }

std::string_view strip_trailing(std::string_view s, char c) {
  while (!s.empty() && s.back() == c) s.remove_suffix(1);
  return s;
}

std::string_view strip_leading(std::string_view s, char c) {
  while (!s.empty() && s.front() == c) s.remove_prefix(1);
  return s;
}

// Inches: a number, a fraction, or a number and a fraction.
std::optional<double> parse_inches(std::string_view s) {
  const auto words = split_words(s);
  if (words.size() == 1) return parse_fraction(words[0]);
  if (words.size() != 2) return std::nullopt;
  const std::string_view frac = words[1];
  const auto slash = frac.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  if (begins_with_sign(base::trim(frac.substr(0, slash))) || begins_with_sign(base::trim(frac.substr(slash + 1)))) {
    return std::nullopt;
  }
  const auto whole = parse_f64(words[0]);
  if (!whole) return std::nullopt;
  const auto f = parse_fraction(frac);
  if (!f) return std::nullopt;
  return *whole + *f;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Formatting

std::string format_decimal(double value, int decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const int d = std::clamp(decimals, 0, 8);
  const Digits15 f = digits15(value);
  const long k = static_cast<long>(f.exponent) + d + 1;

  std::string kept;
  if (k > 0) {
    kept.reserve(static_cast<std::size_t>(k));
    for (long i = 0; i < k; ++i) kept.push_back(i < 15 ? f.digits[static_cast<std::size_t>(i)] : '0');
  }
  if (k >= 0 && k < 15 && f.digits[static_cast<std::size_t>(k)] >= '5') {
    long i = static_cast<long>(kept.size()) - 1;
    for (; i >= 0; --i) {
      auto& c = kept[static_cast<std::size_t>(i)];
      if (c == '9') {
        c = '0';
      } else {
        ++c;
        break;
      }
    }
    if (i < 0) kept.insert(kept.begin(), '1');
  }

  const auto first_nonzero = kept.find_first_not_of('0');
  std::string digits = first_nonzero == std::string::npos ? std::string() : kept.substr(first_nonzero);
  if (digits.size() < static_cast<std::size_t>(d + 1)) digits.insert(0, static_cast<std::size_t>(d + 1) - digits.size(), '0');

  const bool nonzero = digits.find_first_not_of('0') != std::string::npos;
  std::string out;
  if (value < 0 && nonzero) out.push_back('-');
  const std::size_t int_len = digits.size() - static_cast<std::size_t>(d);
  out.append(digits, 0, int_len);
  if (d > 0) {
    out.push_back('.');
    out.append(digits, int_len, std::string::npos);
  }
  return out;
}

std::string format_distance(double value, std::int64_t lunits, std::int64_t luprec) {
  if (!std::isfinite(value)) return "0";
  const int p = clamp_precision(luprec);
  const std::string_view sign = value < 0 ? "-" : "";
  switch (lunits) {
    case 1: return format_scientific(value, p);
    case 3: return format_engineering(value, p, sign);
    case 4: return format_binary_fraction(value, p, sign, true);
    case 5: return format_binary_fraction(value, p, sign, false);
    default: return format_decimal(value, p);
  }
}

double wrap_full_circle(double value, double full, int decimals) {
  const std::string full_text = fixed(full, decimals);
  const auto read_back = parse_f64(full_text);
  if ((read_back && *read_back == full) || full - value < kRadiansWrapLimit) {
    if (fixed(value, decimals) == full_text) return 0.0;
  }
  return value;
}

std::string format_dms(double degrees, int precision) {
  const int p = std::clamp(precision, 0, 8);
  const int s = p > 4 ? p - 4 : 0;
  const std::uint64_t b = pow10_u64(s);
  std::uint64_t step = 1;  // in units of 1/b second
  if (p == 0) step = 3600 * b;
  else if (p <= 2) step = 60 * b;
  else if (p <= 4) step = b;
  const double units = degrees * 3600.0 * static_cast<double>(b);
  const double steps = round_half_away(units / static_cast<double>(step));
  const std::uint64_t circle = 1296000 * b;
  std::uint64_t u = base::saturating_cast<std::uint64_t>(steps) * step;
  u %= circle;
  const std::uint64_t deg = u / (3600 * b);
  const std::uint64_t min = (u / (60 * b)) % 60;
  const double sec = static_cast<double>(u % (60 * b)) / static_cast<double>(b);
  if (p == 0) return fmt::format("{}d", deg);
  if (p <= 2) return fmt::format("{}d{}'", deg, min);
  return fmt::format("{}d{}'{}\"", deg, min, fixed(sec, s));
}

std::string format_angle(double radians, std::int64_t aunits, std::int64_t auprec) {
  const int p = clamp_precision(auprec);
  double a = 0.0;
  if (std::isfinite(radians)) {
    a = std::fmod(radians, kFullCircle);
    if (a < 0) a += kFullCircle;
    if (a >= kFullCircle) a = 0.0;
    a += 0.0;  // a remainder of -0 shows as 0
  }
  const double degrees = a * kDegreesPerRadian;
  switch (aunits) {
    case 1: return format_dms(degrees, p);
    case 2: return fixed(wrap_full_circle(degrees / kGradDegrees, 400.0, p), p) + "g";
    case 3: return fixed(wrap_full_circle(a, kFullCircle, p), p) + "r";
    case 4: {
      char first = 'N', last = 'E';
      double angle = 0.0;
      if (degrees <= 90.0) { first = 'N'; last = 'E'; angle = 90.0 - degrees; }
      else if (degrees <= 180.0) { first = 'N'; last = 'W'; angle = degrees - 90.0; }
      else if (degrees <= 270.0) { first = 'S'; last = 'W'; angle = 270.0 - degrees; }
      else { first = 'S'; last = 'E'; angle = degrees - 270.0; }
      const std::string text = format_dms(angle, p);
      if (auprec > 0) {
        if (text == format_dms(0.0, p)) return std::string(1, first);
        if (text == format_dms(90.0, p)) return std::string(1, last);
      }
      return fmt::format("{} {} {}", first, text, last);
    }
    default: return fixed(wrap_full_circle(degrees, 360.0, p), p);
  }
}

// ---------------------------------------------------------------------------------------------
// Parsing

std::optional<double> parse_f64(std::string_view text) { return base::parse_real_text(text); }

std::optional<double> parse_fraction(std::string_view text) {
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) return parse_f64(text);
  const auto num = parse_f64(text.substr(0, slash));
  const auto den = parse_f64(text.substr(slash + 1));
  if (!num || !den || *den == 0.0) return std::nullopt;
  return *num / *den;
}

std::optional<double> parse_distance(std::string_view text) {
  std::string_view s = base::trim(text);
  if (s.empty()) return std::nullopt;

  std::optional<double> value = parse_f64(s);
  bool negative = false;
  if (!value) {
    if (s.front() == '-') {
      negative = true;
      s = base::trim(s.substr(1));
      if (begins_with_sign(s)) return std::nullopt;
    }
    const auto apostrophe = s.find('\'');
    if (apostrophe != std::string_view::npos) {
      const auto feet = parse_f64(base::trim(s.substr(0, apostrophe)));
      if (!feet) return std::nullopt;
      std::string_view rest = strip_leading(s.substr(apostrophe + 1), '-');
      rest = base::trim(strip_trailing(base::trim(rest), '"'));
      if (rest.empty()) {
        value = 12.0 * *feet;
      } else {
        const auto inches = parse_inches(rest);
        if (!inches) return std::nullopt;
        value = 12.0 * *feet + *inches;
      }
    } else {
      s = base::trim(strip_trailing(s, '"'));
      if (s.empty()) return std::nullopt;
      value = parse_inches(s);
      if (!value) return std::nullopt;
    }
  }
  double v = negative ? -*value : *value;
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<double> parse_dms(std::string_view text) {
  std::string_view s = base::trim(text);
  bool negative = false;
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s = base::trim(s.substr(1));
  }
  const auto dpos = s.find('d');
  const auto degrees = parse_f64(base::trim(s.substr(0, dpos)));
  if (!degrees) return std::nullopt;
  double value = *degrees;
  if (dpos != std::string_view::npos) {
    const std::string_view rest = base::trim(s.substr(dpos + 1));
    if (!rest.empty()) {
      const auto apostrophe = rest.find('\'');
      const std::string_view minutes_text = base::trim(rest.substr(0, apostrophe));
      if (!minutes_text.empty()) {
        const auto minutes = parse_f64(minutes_text);
        if (!minutes || !(*minutes >= 0.0 && *minutes <= 60.0)) return std::nullopt;
        value += *minutes / 60.0;
      }
      if (apostrophe != std::string_view::npos) {
        const std::string_view seconds_text = strip_trailing(base::trim(rest.substr(apostrophe + 1)), '"');
        if (!seconds_text.empty()) {
          const auto seconds = parse_f64(base::trim(seconds_text));
          if (!seconds || !(*seconds >= 0.0 && *seconds <= 60.0)) return std::nullopt;
          value += *seconds / 3600.0;
        }
      }
    }
  }
  if (!std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

std::optional<AngleEntry> parse_angle(std::string_view text, std::int64_t aunits) {
  const std::string s = base::to_ascii_lower(base::trim(text));
  if (s.empty()) return std::nullopt;
  const std::string_view sv = s;

  auto finish = [](double radians, AngleEntry::Kind kind) -> std::optional<AngleEntry> {
    if (!std::isfinite(radians)) return std::nullopt;
    return AngleEntry{radians, kind};
  };
  auto from_degrees = [&](double degrees, AngleEntry::Kind kind) { return finish(degrees * kRadiansPerDegree, kind); };

  const char last = sv.back();
  if (last == 'g') {
    const auto g = parse_f64(base::trim(sv.substr(0, sv.size() - 1)));
    if (!g) return std::nullopt;
    return from_degrees(*g * kGradDegrees, AngleEntry::Kind::Plain);
  }
  if (last == 'r') {
    const auto r = parse_f64(base::trim(sv.substr(0, sv.size() - 1)));
    if (!r) return std::nullopt;
    return finish(*r, AngleEntry::Kind::Plain);
  }
  if (sv.size() == 1) {
    switch (sv[0]) {
      case 'e': return AngleEntry{0.0, AngleEntry::Kind::Bearing};
      case 'n': return AngleEntry{1.5707963267948966, AngleEntry::Kind::Bearing};
      case 'w': return AngleEntry{3.141592653589793, AngleEntry::Kind::Bearing};
      case 's': return AngleEntry{4.71238898038469, AngleEntry::Kind::Bearing};
      default: break;
    }
  }
  const char first = sv.front();
  if (sv.size() >= 2 && (first == 'n' || first == 's') && (last == 'e' || last == 'w')) {
    const auto v = parse_dms(base::trim(sv.substr(1, sv.size() - 2)));
    if (v && *v >= 0.0 && *v <= 90.0) {
      double direction = 0.0;
      if (first == 'n') direction = last == 'e' ? 90.0 - *v : 90.0 + *v;
      else direction = last == 'e' ? 270.0 + *v : 270.0 - *v;
      return from_degrees(direction, AngleEntry::Kind::Bearing);
    }
  }
  if (const auto x = parse_f64(sv)) {
    if (aunits == 2) return from_degrees(*x * kGradDegrees, AngleEntry::Kind::Plain);
    if (aunits == 3) return finish(*x, AngleEntry::Kind::Plain);
    return from_degrees(*x, AngleEntry::Kind::Plain);
  }
  const auto degrees = parse_dms(sv);
  if (!degrees) return std::nullopt;
  return from_degrees(*degrees, AngleEntry::Kind::Plain);
}

}  // namespace ovik::engine
