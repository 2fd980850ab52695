#pragma once
// Drawings made in code for the render tests, and a small PNG reader (zlib inflate and the five
// row filters) that checks pictures pixel by pixel.

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "colour/color.hpp"
#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/header.hpp"
#include "doc/kinds/all.hpp"
#include "doc/store.hpp"
#include "doc/tables.hpp"

namespace render_test {

using namespace ovik;

struct Adder {
  doc::Drawing& d;
  std::uint64_t next = 0x100;
  // Appends the kind with the given colour and layer; gives the new handle.
  template <class K>
  doc::Handle add(K kind, colour::Color c = colour::ByLayer{}, std::string layer = "0") {
    doc::Entity e = doc::entity_from_kind(doc::make_kind(std::move(kind)), doc::Handle{next++});
    e.common.color = c;
    e.common.layer = std::move(layer);
    const doc::Handle h = e.handle;
    (void)doc::store_insert(d.model_space, std::move(e));
    return h;
  }
};

inline void add_layer(doc::Drawing& d, std::string name, colour::Color c, bool on = true, bool frozen = false) {
  doc::Layer l;
  l.name = std::move(name);
  l.color = c;
  l.on = on;
  l.frozen = frozen;
  d.layers.push_back(std::move(l));
}

struct Image {
  std::uint32_t width = 0, height = 0;
  int bit_depth = 0, colour_type = 0;
  std::vector<std::uint8_t> rgba;  // straight
  const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const { return &rgba[(std::size_t{y} * width + x) * 4]; }
};

inline std::uint32_t be32(const std::string& s, std::size_t at) {
  return (std::uint32_t(std::uint8_t(s[at])) << 24) | (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(s[at + 2])) << 8) | std::uint32_t(std::uint8_t(s[at + 3]));
}

// Reads an 8-bit RGBA, non-interlaced PNG; none when the file is not one or a CRC, the zlib
// stream or a filter byte is wrong.
inline std::optional<Image> read_png(const std::string& bytes) {
  static const std::string kSig("\x89PNG\r\n\x1a\n", 8);
  if (bytes.compare(0, 8, kSig) != 0) return std::nullopt;
  Image img;
  std::string idat;
  bool end = false;
  for (std::size_t at = 8; at + 12 <= bytes.size() && !end;) {
    const std::uint32_t len = be32(bytes, at);
    if (at + 12 + len > bytes.size()) return std::nullopt;
    const std::string type = bytes.substr(at + 4, 4);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + at + 4), len + 4);
    if (crc != be32(bytes, at + 8 + len)) return std::nullopt;
    const std::string data = bytes.substr(at + 8, len);
    if (type == "IHDR") {
      img.width = be32(data, 0);
      img.height = be32(data, 4);
      img.bit_depth = std::uint8_t(data[8]);
      img.colour_type = std::uint8_t(data[9]);
    } else if (type == "IDAT") {
      idat += data;
    } else if (type == "IEND") {
      end = true;
    }
    at += 12 + len;
  }
  if (!end || img.bit_depth != 8 || img.colour_type != 6) return std::nullopt;
  const std::size_t row = std::size_t{img.width} * 4;
  std::vector<std::uint8_t> raw((row + 1) * img.height);
  uLongf raw_len = raw.size();
  if (uncompress(raw.data(), &raw_len, reinterpret_cast<const Bytef*>(idat.data()), idat.size()) != Z_OK ||
      raw_len != raw.size())
    return std::nullopt;
  img.rgba.resize(row * img.height);
  for (std::uint32_t y = 0; y < img.height; ++y) {
    const std::uint8_t f = raw[y * (row + 1)];
    const std::uint8_t* src = &raw[y * (row + 1) + 1];
    std::uint8_t* dst = &img.rgba[y * row];
    const std::uint8_t* up = y > 0 ? &img.rgba[(y - 1) * row] : nullptr;
    for (std::size_t i = 0; i < row; ++i) {
      const int a = i >= 4 ? dst[i - 4] : 0, b = up ? up[i] : 0, c = (up && i >= 4) ? up[i - 4] : 0;
      int pred = 0;
      switch (f) {
        case 0: break;
        case 1: pred = a; break;
        case 2: pred = b; break;
        case 3: pred = (a + b) / 2; break;
        case 4: {
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          pred = pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
          break;
        }
        default: return std::nullopt;
      }
      dst[i] = static_cast<std::uint8_t>(src[i] + pred);
    }
  }
  return img;
}

// Whether the pixel differs from the background by more than a faint anti-aliasing fringe.
inline bool inked(const Image& img, std::uint32_t x, std::uint32_t y, const std::uint8_t bg[3] = nullptr) {
  static const std::uint8_t kScreen[3] = {33, 40, 48};
  const std::uint8_t* b = bg ? bg : kScreen;
  const std::uint8_t* p = img.at(x, y);
  return std::abs(p[0] - b[0]) + std::abs(p[1] - b[1]) + std::abs(p[2] - b[2]) > 60;
}

}  // namespace render_test
