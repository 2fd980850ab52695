#pragma once
// Colour, line weight and transparency as the codec keeps them for entities, table records and
// header variables.

#include <array>
#include <cstdint>

namespace dravelin {

// A kind byte and three data bytes.
struct CadColor {
  enum class Kind : std::uint8_t {
    ByLayer = 0,   // DXF colour number 256
    ByEntity = 1,  // DXF colour number 257: the colour the entity itself gives
    ByBlock = 2,   // DXF colour number 0
    Index = 3,     // palette index 1-255 in the first byte
    Rgb = 4,       // red, green, blue
  };

  Kind kind = Kind::ByLayer;
  std::array<std::uint8_t, 3> bytes{};

  static constexpr CadColor by_layer() noexcept { return {Kind::ByLayer, {}}; }
  static constexpr CadColor by_entity() noexcept { return {Kind::ByEntity, {}}; }
  static constexpr CadColor by_block() noexcept { return {Kind::ByBlock, {}}; }
  static constexpr CadColor index(std::uint8_t i) noexcept { return {Kind::Index, {i, 0, 0}}; }
  static constexpr CadColor rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) noexcept {
    return {Kind::Rgb, {r, g, b}};
  }

  friend constexpr bool operator==(const CadColor&, const CadColor&) = default;
};

// Hundredths of a millimetre, used by the explicit kind only.
struct LineWeight {
  enum class Kind : std::uint16_t {
    ByLayer = 0,   // DXF -1
    ByBlock = 1,   // DXF -2
    Default = 2,   // DXF -3
    Explicit = 3,  // the value itself
  };

  Kind kind = Kind::ByLayer;
  std::int16_t value = 0;

  static constexpr LineWeight by_layer() noexcept { return {Kind::ByLayer, 0}; }
  static constexpr LineWeight by_block() noexcept { return {Kind::ByBlock, 0}; }
  static constexpr LineWeight standard() noexcept { return {Kind::Default, 0}; }
  static constexpr LineWeight hundredths(std::int16_t v) noexcept { return {Kind::Explicit, v}; }

  friend constexpr bool operator==(const LineWeight&, const LineWeight&) = default;
};

// An explicit level L is stored in files as the alpha 255 - L, so level 0 is opaque.
struct Transparency {
  enum class Kind : std::uint8_t {
    ByLayer = 0,
    ByBlock = 1,
    Amount = 2,
  };

  Kind kind = Kind::ByLayer;
  std::uint8_t amount = 0;

  static constexpr Transparency by_layer() noexcept { return {Kind::ByLayer, 0}; }
  static constexpr Transparency by_block() noexcept { return {Kind::ByBlock, 0}; }
  static constexpr Transparency level(std::uint8_t amount) noexcept { return {Kind::Amount, amount}; }

  friend constexpr bool operator==(const Transparency&, const Transparency&) = default;
};

}  // namespace dravelin
