#pragma once
// Builds DWG bit streams for tests: fields are appended most significant bit first, as the
// format stores them.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace dwg_test {

class BitWriter {
 public:
  BitWriter& bits(std::uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bit(((v >> i) & 1) != 0);
    return *this;
  }
  BitWriter& bit(bool b) {
    if (used_ % 8 == 0) bytes_.push_back(0);
    if (b) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (used_ % 8));
    ++used_;
    return *this;
  }
  BitWriter& rc(std::uint8_t v) { return bits(v, 8); }
  BitWriter& rs(std::uint16_t v) { return rc(v & 0xFF).rc(v >> 8); }
  BitWriter& rl(std::uint32_t v) { return rs(v & 0xFFFF).rs(v >> 16); }
  BitWriter& rd(double d) {
    std::uint64_t v;
    std::memcpy(&v, &d, 8);
    for (int i = 0; i < 8; ++i) rc(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  BitWriter& bs(std::uint16_t v) { return bits(0, 2).rs(v); }
  BitWriter& bl(std::uint32_t v) { return bits(0, 2).rl(v); }
  BitWriter& bd(double d) { return bits(0, 2).rd(d); }
  BitWriter& tv(const std::string& s) {
    bs(static_cast<std::uint16_t>(s.size()));
    for (char c : s) rc(static_cast<std::uint8_t>(c));
    return *this;
  }
  BitWriter& tu(const std::u16string& s) {
    bs(static_cast<std::uint16_t>(s.size()));
    for (char16_t c : s) rs(static_cast<std::uint16_t>(c));
    return *this;
  }
  std::uint64_t size_bits() const { return used_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t used_ = 0;
};

}  // namespace dwg_test
