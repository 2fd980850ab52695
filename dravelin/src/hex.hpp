#pragma once
// Hexadecimal digits as the codec writes handles, checksums and escapes.

#include <cstdint>
#include <string>

namespace dravelin {

// The digits of `value` without prefix or leading zeros ("0" for 0).
std::string hex_digits(std::uint64_t value, bool upper_case = true);

}  // namespace dravelin
