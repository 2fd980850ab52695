#pragma once
// Object identities. 0 names nothing; handles are shown and read as upper-case hexadecimal.

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ovik::doc {

struct Handle {
  std::uint64_t value = 0;

  constexpr Handle() = default;
  constexpr explicit Handle(std::uint64_t v) : value(v) {}
  constexpr bool is_null() const noexcept { return value == 0; }
  constexpr explicit operator bool() const noexcept { return value != 0; }
  friend constexpr auto operator<=>(Handle, Handle) = default;
};

// Upper-case hexadecimal without leading zeros ("1A2"); 0 gives "0".
std::string handle_hex(Handle h);
// Reads hexadecimal digits (either case, surrounding white space allowed); none when empty,
// not hexadecimal or too large for 64 bits.
std::optional<Handle> parse_handle_hex(std::string_view text);
// The debug text used in store errors: "Handle(256)".
std::string handle_debug(Handle h);

}  // namespace ovik::doc

template <>
struct std::hash<ovik::doc::Handle> {
  std::size_t operator()(ovik::doc::Handle h) const noexcept { return std::hash<std::uint64_t>{}(h.value); }
};
