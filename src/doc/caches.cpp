#include "doc/caches.hpp"

#include <algorithm>
#include <optional>

#include "base/strings.hpp"
#include "doc/kinds/image.hpp"

namespace ovik::doc {
namespace {

int hex_digit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends the bytes of a text of hexadecimal digit pairs (trimmed first); false on a character
// that is no hexadecimal digit or an odd number of digits.
bool hex_append(std::vector<std::uint8_t>& out, std::string_view text) {
  const std::string_view t = base::trim(text);
  if (t.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < t.size(); i += 2) {
    const int hi = hex_digit(t[i]);
    const int lo = hex_digit(t[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return true;
}

// An unsigned decimal, "+" allowed.
std::optional<std::uint64_t> parse_size(std::string_view text) {
  std::string_view t = base::trim(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

// Graphics larger than this are cut to it.
constexpr std::uint64_t kMaxGraphicsBytes = 16'777'216;

struct SizeGroup {
  std::size_t position;
  std::uint64_t bytes;
};

bool is_size_code(std::int32_t code) noexcept { return code == 92 || code == 160; }

std::optional<SizeGroup> find_graphics_size_group(std::string_view type, std::span<const DxfGroup> g) {
  std::size_t start = 0;
  bool bounded = false;
  if (base::iequals_ascii(type, "ACAD_PROXY_ENTITY")) {
    for (std::size_t i = 0; i < g.size(); ++i) {
      if (g[i].code == 100 && base::trim(g[i].value) == "AcDbProxyEntity") {
        start = i + 1;
        break;
      }
    }
  } else {
    std::size_t i = 0;
    while (i < g.size() && !(g[i].code == 100 && base::trim(g[i].value) == "AcDbEntity")) ++i;
    if (i == g.size()) return std::nullopt;
    start = i + 1;
    bounded = true;
  }
  for (std::size_t i = start; i < g.size(); ++i) {
    if (bounded && g[i].code == 100) return std::nullopt;
    if (is_size_code(g[i].code)) {
      auto n = parse_size(g[i].value);
      if (!n) return std::nullopt;
      return SizeGroup{i, *n};
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<RgbaRaster> rgba_raster_new(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels) {
  // Two 32-bit factors never overflow 64 bits.
  const std::uint64_t count = std::uint64_t{width} * height;
  if (count == 0 || count >= (std::uint64_t{1} << 62) || pixels.size() != count * 4) return std::nullopt;
  bool opaque = true;
  for (std::size_t i = 3; i < pixels.size(); i += 4)
    if (pixels[i] != 255) {
      opaque = false;
      break;
    }
  return RgbaRaster{std::move(pixels), width, height, opaque};
}

std::optional<GraphicsSizeGroup> graphics_size_group(std::string_view type, std::span<const DxfGroup> groups) {
  const auto g = find_graphics_size_group(type, groups);
  if (!g) return std::nullopt;
  return GraphicsSizeGroup{g->position, std::min<std::uint64_t>(g->bytes, kMaxGraphicsBytes)};
}

bool append_hex_chunk(std::vector<std::uint8_t>& out, std::string_view text) { return hex_append(out, text); }

std::shared_ptr<const DecodedImage> image_cache_get(const ImageCache& cache, std::string_view key) {
  return cache.get(key);
}

void image_cache_insert(ImageCache& cache, std::string_view key, std::shared_ptr<const DecodedImage> value) {
  cache.insert(key, std::move(value));
}

std::string underlay_page_key(const PdfUnderlay& underlay) {
  std::string key(base::trim(underlay.path));
  key += '#';
  key += std::to_string(underlay.page == 0 ? 1u : underlay.page);
  return key;
}

std::shared_ptr<const UnderlayPage> underlay_cache_lookup(const UnderlayCache& cache, const PdfUnderlay& underlay) {
  return cache.get(underlay_page_key(underlay));
}

std::vector<std::uint8_t> record_graphics_bytes(std::string_view type, std::span<const DxfGroup> groups) {
  const auto size = find_graphics_size_group(type, groups);
  if (!size) return {};
  // The declared size comes from the file: bytes are only ever appended as the groups supply
  // them, never reserved from it.
  const std::uint64_t declared = std::min<std::uint64_t>(size->bytes, kMaxGraphicsBytes);
  std::vector<std::uint8_t> out;
  for (std::size_t i = size->position + 1; i < groups.size(); ++i) {
    if (out.size() >= declared) break;
    const DxfGroup& g = groups[i];
    if (g.code != 310) break;
    if (!hex_append(out, g.value)) return {};
  }
  if (out.size() > declared) out.resize(static_cast<std::size_t>(declared));
  return out;
}

std::vector<std::uint8_t> kept_record_graphics(const KeptRecord& record) {
  return record_graphics_bytes(record.type, record.groups);
}

}  // namespace ovik::doc
