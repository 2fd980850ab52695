#include "dravelin/src/hex.hpp"

#include <charconv>

namespace dravelin {

std::string hex_digits(std::uint64_t value, bool upper_case) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
  std::string out(digits, end);
  if (upper_case) {
    for (char& c : out) {
      if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return out;
}

}  // namespace dravelin
