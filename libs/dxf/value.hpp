#pragma once
// The in-memory form of a DXF file: a flat list of groups, each a group code and a typed value.
//
// A drawing may hold a hundred million groups, so a group is kept small: `DxfTag` is 16 bytes.
// Numbers live inline and never allocate; a text of up to 11 bytes lives inline too, and only a
// longer text owns one heap block.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ovik::dxf {

// The value of one group. The kind numbers are fixed: callers test kinds by number.
class DxfValue {
 public:
  enum class Kind : std::uint8_t { Text = 0, Real = 1, Integer = 2, Bool = 3, Binary = 4 };

  // An empty Text value.
  DxfValue() noexcept { clear_to(Kind::Text); }

  // UTF-8 text (escapes already expanded).
  static DxfValue from_text(std::string_view text) { return DxfValue(Kind::Text, text); }
  // The bytes of a binary chunk as hexadecimal digits, two per byte.
  static DxfValue from_binary(std::string_view hex_digits) { return DxfValue(Kind::Binary, hex_digits); }
  static DxfValue from_real(double v) noexcept { DxfValue r(Kind::Real); r.store(v); return r; }
  static DxfValue from_integer(std::int64_t v) noexcept { DxfValue r(Kind::Integer); r.store(v); return r; }
  static DxfValue from_bool(bool v) noexcept { DxfValue r(Kind::Bool); r.store(std::int64_t(v ? 1 : 0)); return r; }

  DxfValue(const DxfValue& other);
  DxfValue(DxfValue&& other) noexcept {
    std::memcpy(raw_, other.raw_, sizeof raw_);
    other.clear_to(Kind::Text);
  }
  DxfValue& operator=(const DxfValue& other);
  DxfValue& operator=(DxfValue&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(raw_, other.raw_, sizeof raw_);
      other.clear_to(Kind::Text);
    }
    return *this;
  }
  ~DxfValue() { release(); }

  Kind kind() const noexcept { return Kind(raw_[0] & kKindMask); }
  // Text and Binary hold characters; Real, Integer and Bool are numbers.
  bool is_text() const noexcept { return kind() == Kind::Text || kind() == Kind::Binary; }

  // The characters of a Text or Binary value; empty for a number. Valid while the value lives
  // unchanged.
  std::string_view text() const noexcept {
    if (!is_text()) return {};
    if (raw_[0] & kHeapBit) {
      const char* block = heap_block();
      std::size_t n;
      std::memcpy(&n, block, sizeof n);
      return {block + sizeof n, n};
    }
    return {reinterpret_cast<const char*>(raw_ + 1), std::size_t(raw_[0] >> kLenShift) & 0x0F};
  }
  // The stored number of a Real / Integer / Bool value; 0 for any other kind.
  double real() const noexcept { return kind() == Kind::Real ? load<double>() : 0.0; }
  std::int64_t integer() const noexcept { return kind() == Kind::Integer ? load<std::int64_t>() : 0; }
  bool boolean() const noexcept { return kind() == Kind::Bool && load<std::int64_t>() != 0; }

  // Same kind and same contents; reals compare by bit pattern, so -0.0 differs from 0.0.
  friend bool operator==(const DxfValue& a, const DxfValue& b) noexcept;

  static constexpr std::size_t kInlineCapacity = 11;

 private:
  // raw_[0]: bits 0-2 the kind, bits 3-6 the inline text length, bit 7 set when the text is on the
  // heap. Text up to 11 bytes sits in raw_[1..11]. Numbers and the heap pointer sit in raw_[4..11].
  // The heap block is the length (std::size_t) followed by the characters.
  static constexpr std::uint8_t kKindMask = 0x07;
  static constexpr int kLenShift = 3;
  static constexpr std::uint8_t kHeapBit = 0x80;

  explicit DxfValue(Kind k) noexcept { clear_to(k); }
  DxfValue(Kind k, std::string_view text);
  void init_text(Kind k, std::string_view text);  // on uninitialised storage

  void clear_to(Kind k) noexcept {
    std::memset(raw_, 0, sizeof raw_);
    raw_[0] = std::uint8_t(k);
  }
  template <class T>
  void store(T v) noexcept { std::memcpy(raw_ + 4, &v, sizeof v); }
  template <class T>
  T load() const noexcept {
    T v;
    std::memcpy(&v, raw_ + 4, sizeof v);
    return v;
  }
  char* heap_block() const noexcept {
    char* p;
    std::memcpy(&p, raw_ + 4, sizeof p);
    return p;
  }
  void release() noexcept;

  alignas(4) std::uint8_t raw_[12];
};

// One group: its value and its code as read or to be written.
struct DxfTag {
  DxfValue value;
  std::int32_t code = 0;

  DxfTag() = default;
  DxfTag(std::int32_t c, DxfValue v) noexcept : value(std::move(v)), code(c) {}

  friend bool operator==(const DxfTag&, const DxfTag&) = default;
};

// The value class of a group code: what a reader stores and how wide it is in binary DXF.
enum class DxfGroupClass : std::uint8_t { Real, Int16, Int32, Int64, Bool, Binary, Text };

DxfGroupClass dxf_group_class(std::int32_t code) noexcept;

// Whether the code is one a DXF file may hold: 0-9, 10-59, 60-79, 90-99, 100-102, 105, 110-149,
// 160-179, 210-239, 270-289, 290-299, 300-369, 370-389, 390-399, 400-409, 410-419, 420-429,
// 430-439, 440-459, 460-469, 470-481, 999 and 1000-1071. Any other code (negative codes, which
// only programs use among themselves, and the gaps) means a damaged or foreign group.
bool dxf_code_in_ranges(std::int32_t code) noexcept;

// Whether the code's text value names an object by its handle (5, 105, 320-369, 390-399, 480,
// 481, 1005).
bool dxf_code_is_handle(std::int32_t code) noexcept;

// The three conversions never fail: a value that is not a usable number reads as 0.
std::int64_t dxf_value_as_i64(const DxfValue& v) noexcept;
double dxf_value_as_f64(const DxfValue& v) noexcept;
std::string dxf_value_to_string(const DxfValue& v);

// The DXF text of a real: shortest round-trip digits, plain between 1e-10 and 1e16 and
// scientific ("1.0E+16") outside; "1.0" for 1; a non-finite value is "0.0".
std::string format_dxf_double(double x);
void append_dxf_double(std::string& out, double x);

}  // namespace ovik::dxf
