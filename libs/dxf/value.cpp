#include "dxf/value.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <new>

#include "base/strings.hpp"
#include "dxf/number.hpp"

namespace ovik::dxf {

static_assert(sizeof(DxfValue) == 12);
static_assert(sizeof(DxfTag) == 16);

DxfValue::DxfValue(Kind k, std::string_view text) { init_text(k, text); }

void DxfValue::init_text(Kind k, std::string_view text) {
  clear_to(k);
  if (text.size() <= kInlineCapacity) {
    raw_[0] = std::uint8_t(std::uint8_t(k) | (text.size() << kLenShift));
    // Fixed-size (possibly overlapping) copies instead of a call for a few bytes.
    const std::size_t n = text.size();
    const char* src = text.data();
    if (n >= 8) {
      std::memcpy(raw_ + 1, src, 8);
      std::memcpy(raw_ + 1 + n - 8, src + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(raw_ + 1, src, 4);
      std::memcpy(raw_ + 1 + n - 4, src + n - 4, 4);
    } else {
      for (std::size_t i = 0; i < n; ++i) raw_[1 + i] = std::uint8_t(src[i]);
    }
    return;
  }
  const std::size_t n = text.size();
  char* block = static_cast<char*>(::operator new(sizeof n + n));
  std::memcpy(block, &n, sizeof n);
  std::memcpy(block + sizeof n, text.data(), n);
  raw_[0] = std::uint8_t(std::uint8_t(k) | kHeapBit);
  std::memcpy(raw_ + 4, &block, sizeof block);
}

DxfValue::DxfValue(const DxfValue& other) {
  if (other.raw_[0] & kHeapBit) {
    init_text(other.kind(), other.text());
    return;
  }
  std::memcpy(raw_, other.raw_, sizeof raw_);
}

DxfValue& DxfValue::operator=(const DxfValue& other) {
  if (this != &other) *this = DxfValue(other);
  return *this;
}

void DxfValue::release() noexcept {
  if (raw_[0] & kHeapBit) ::operator delete(heap_block());
}

bool operator==(const DxfValue& a, const DxfValue& b) noexcept {
  if (a.kind() != b.kind()) return false;
  if (a.is_text()) return a.text() == b.text();
  // Numbers: compare the stored bytes (reals by bit pattern).
  return std::memcmp(a.raw_ + 4, b.raw_ + 4, 8) == 0;
}

namespace {

constexpr std::array<DxfGroupClass, 1072> make_class_table() {
  std::array<DxfGroupClass, 1072> t{};
  for (auto& c : t) c = DxfGroupClass::Text;
  auto set = [&](int lo, int hi, DxfGroupClass c) {
    for (int i = lo; i <= hi; ++i) t[std::size_t(i)] = c;
  };
  using C = DxfGroupClass;
  set(10, 59, C::Real); set(110, 149, C::Real); set(210, 239, C::Real); set(460, 469, C::Real);
  set(1010, 1059, C::Real);
  set(60, 79, C::Int16); set(170, 179, C::Int16); set(270, 289, C::Int16); set(370, 389, C::Int16);
  set(400, 409, C::Int16); set(1060, 1070, C::Int16);
  set(90, 99, C::Int32); set(420, 429, C::Int32); set(440, 459, C::Int32); set(1071, 1071, C::Int32);
  set(160, 169, C::Int64);
  set(290, 299, C::Bool);
  set(310, 319, C::Binary); set(1004, 1004, C::Binary);
  return t;
}

constexpr auto kClassTable = make_class_table();

}  // namespace

DxfGroupClass dxf_group_class(std::int32_t code) noexcept {
  if (code < 0 || code >= std::int32_t(kClassTable.size())) return DxfGroupClass::Text;
  return kClassTable[std::size_t(code)];
}

namespace {

constexpr std::array<bool, 1072> make_range_table() {
  std::array<bool, 1072> t{};
  auto set = [&](int lo, int hi) {
    for (int i = lo; i <= hi; ++i) t[std::size_t(i)] = true;
  };
  set(0, 79); set(90, 102); set(105, 105); set(110, 149); set(160, 179); set(210, 239); set(270, 481);
  set(999, 999); set(1000, 1071);
  return t;
}

constexpr auto kRangeTable = make_range_table();

}  // namespace

bool dxf_code_in_ranges(std::int32_t code) noexcept {
  return code >= 0 && code < std::int32_t(kRangeTable.size()) && kRangeTable[std::size_t(code)];
}

bool dxf_code_is_handle(std::int32_t code) noexcept {
  return code == 5 || code == 105 || (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || code == 480 ||
         code == 481 || code == 1005;
}

std::int64_t dxf_value_as_i64(const DxfValue& v) noexcept {
  switch (v.kind()) {
    case DxfValue::Kind::Real: return truncate_dxf_real(v.real());
    case DxfValue::Kind::Integer: return v.integer();
    case DxfValue::Kind::Bool: return v.boolean() ? 1 : 0;
    case DxfValue::Kind::Binary: return 0;
    case DxfValue::Kind::Text: break;
  }
  const std::string_view t = base::trim(v.text());
  if (const auto i = parse_dxf_i64(t)) return *i;
  const auto d = parse_dxf_f64(t);
  return d ? truncate_dxf_real(*d) : 0;
}

double dxf_value_as_f64(const DxfValue& v) noexcept {
  switch (v.kind()) {
    case DxfValue::Kind::Real: return std::isfinite(v.real()) ? v.real() : 0.0;
    case DxfValue::Kind::Integer: return double(v.integer());
    case DxfValue::Kind::Bool: return v.boolean() ? 1.0 : 0.0;
    case DxfValue::Kind::Binary: return 0.0;
    case DxfValue::Kind::Text: break;
  }
  const auto d = parse_dxf_f64(base::trim(v.text()));
  return d && std::isfinite(*d) ? *d : 0.0;
}

std::string dxf_value_to_string(const DxfValue& v) {
  switch (v.kind()) {
    case DxfValue::Kind::Real: return format_dxf_double(v.real());
    case DxfValue::Kind::Integer: return std::to_string(v.integer());
    case DxfValue::Kind::Bool: return v.boolean() ? "1" : "0";
    case DxfValue::Kind::Text:
    case DxfValue::Kind::Binary: break;
  }
  return std::string(v.text());
}

void append_dxf_double(std::string& out, double x) {
  if (!std::isfinite(x)) {
    out += "0.0";
    return;
  }
  // Shortest round-trip digits in scientific form: "-d.ddde+XX".
  char buf[40];
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  const std::string_view sci(buf, std::size_t(res.ptr - buf));
  std::size_t pos = 0;
  const bool negative = sci[0] == '-';
  if (negative) ++pos;
  const std::size_t e_at = sci.find('e');
  char digits[24];
  std::size_t nd = 0;
  for (std::size_t i = pos; i < e_at; ++i)
    if (sci[i] != '.') digits[nd++] = sci[i];
  int exponent = 0;
  std::from_chars(sci.data() + e_at + (sci[e_at + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);

  if (negative) out.push_back('-');
  const double ax = std::fabs(x);
  if (ax == 0.0 || (ax >= 1e-10 && ax < 1e16)) {
    if (exponent >= 0) {
      const std::size_t int_len = std::size_t(exponent) + 1;
      for (std::size_t i = 0; i < int_len; ++i) out.push_back(i < nd ? digits[i] : '0');
      out.push_back('.');
      if (nd > int_len) out.append(digits + int_len, nd - int_len);
      else out.push_back('0');
    } else {
      out += "0.";
      out.append(std::size_t(-exponent - 1), '0');
      out.append(digits, nd);
    }
    return;
  }
  out.push_back(digits[0]);
  out.push_back('.');
  if (nd > 1) out.append(digits + 1, nd - 1);
  else out.push_back('0');
  out.push_back('E');
  out.push_back(exponent < 0 ? '-' : '+');
  const int ae = exponent < 0 ? -exponent : exponent;
  if (ae < 10) out.push_back('0');
  char ebuf[8];
  const auto er = std::to_chars(ebuf, ebuf + sizeof ebuf, ae);
  out.append(ebuf, er.ptr);
}

std::string format_dxf_double(double x) {
  std::string s;
  append_dxf_double(s, x);
  return s;
}

}  // namespace ovik::dxf
