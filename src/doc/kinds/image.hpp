#pragma once
// Kinds that show a file: raster images and PDF underlays.

#include <cstdint>
#include <string>
#include <vector>

#include "doc/entity.hpp"

namespace ovik::doc {

struct Image {
  Vec3 insert;
  Vec3 u;
  Vec3 v;
  Vec2 size;
  std::string path;
  std::string name;
  std::vector<Vec2> clip;
  bool clipping = false;
  std::uint16_t display = 0;
  std::uint8_t brightness = 0;
  std::uint8_t contrast = 0;
  std::uint8_t fade = 0;
  Vec2 pixelSize;
  std::uint8_t resolutionUnits = 0;
  friend bool operator==(const Image&, const Image&) = default;
};

struct PdfUnderlay {
  Vec3 insert;
  Vec3 u;
  Vec3 v;
  std::string path;
  std::uint32_t page = 0;
  std::string name;
  Vec2 size;
  bool sized = false;
  std::vector<Vec2> clip;
  bool clipping = false;
  bool on = false;
  bool background = false;
  std::uint8_t contrast = 0;
  std::uint8_t fade = 0;
  friend bool operator==(const PdfUnderlay&, const PdfUnderlay&) = default;
};

}  // namespace ovik::doc
