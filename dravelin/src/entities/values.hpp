#pragma once
// Colour, line weight and transparency as the codec keeps them for entities, table records and
// header variables.

#include <array>
#include <cstdint>
#include <optional>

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

// DXF group 62: 256 by layer, 257 by entity, 0 by block, else the palette index. None for a true
// colour, whose group 62 is the nearest palette index that the writer picks.
constexpr std::optional<std::int16_t> dxf_color_number(const CadColor& c) noexcept {
  switch (c.kind) {
    case CadColor::Kind::ByLayer:
      return 256;
    case CadColor::Kind::ByEntity:
      return 257;
    case CadColor::Kind::ByBlock:
      return 0;
    case CadColor::Kind::Index:
      return c.bytes[0];
    case CadColor::Kind::Rgb:
      break;
  }
  return std::nullopt;
}

// DXF group 420 of a true colour: red·65536 + green·256 + blue.
constexpr std::int32_t dxf_true_color(const CadColor& c) noexcept {
  return (std::int32_t{c.bytes[0]} << 16) | (std::int32_t{c.bytes[1]} << 8) | std::int32_t{c.bytes[2]};
}

// DXF group 370: −1 by layer, −2 by block, −3 default, else the value.
constexpr std::int16_t dxf_line_weight(const LineWeight& w) noexcept {
  switch (w.kind) {
    case LineWeight::Kind::ByLayer:
      return -1;
    case LineWeight::Kind::ByBlock:
      return -2;
    case LineWeight::Kind::Default:
      return -3;
    case LineWeight::Kind::Explicit:
      break;
  }
  return w.value;
}

constexpr LineWeight line_weight_from_dxf(std::int16_t v) noexcept {
  switch (v) {
    case -1:
      return LineWeight::by_layer();
    case -2:
      return LineWeight::by_block();
    case -3:
      return LineWeight::standard();
    default:
      return LineWeight::hundredths(v);
  }
}

// DXF group 440: 0x1000000 by block, 0x2000000 + alpha (255 − amount) for an amount; none by
// layer, which is not written.
constexpr std::optional<std::int32_t> dxf_transparency(const Transparency& t) noexcept {
  switch (t.kind) {
    case Transparency::Kind::ByLayer:
      return std::nullopt;
    case Transparency::Kind::ByBlock:
      return 0x1000000;
    case Transparency::Kind::Amount:
      break;
  }
  return 0x2000000 + (255 - t.amount);
}

constexpr Transparency transparency_from_dxf(std::int32_t v) noexcept {
  if (v >= 0x2000000 && v <= 0x3ffffff) return Transparency::level(static_cast<std::uint8_t>(255 - (v & 0xff)));
  return (v >> 24) == 1 ? Transparency::by_block() : Transparency::by_layer();
}

}  // namespace dravelin
