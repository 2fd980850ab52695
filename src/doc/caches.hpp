#pragma once
// The drawing's caches of decoded raster images and PDF underlay pages, and the records kept
// from a DXF file that the document does not model, with the graphics bytes they carry.
//
// A cache is an ordered map from a text key to a shared value, itself held behind a shared
// reference count: copies of a drawing (undo snapshots, previews) share it until one of them
// inserts, and then see it as it was when they were taken.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity.hpp"
#include "doc/handle.hpp"

namespace ovik::doc {

// A decoded raster image: rows of RGBA pixels, top row first.
struct DecodedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// Pixels as imported images bring them: four bytes per pixel (red, green, blue, alpha), row
// after row, and whether every alpha byte is 255.
struct RgbaRaster {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool opaque = false;
  friend bool operator==(const RgbaRaster&, const RgbaRaster&) = default;
};

// The raster of width × height pixels holding the bytes; none (the bytes dropped) when the
// pixel count is 0 or 2^62 or more, or the bytes are not exactly four per pixel.
std::optional<RgbaRaster> rgba_raster_new(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels);

// One rendered page of a PDF underlay: its size in points and its drawing as entities.
struct UnderlayPage {
  double width = 0.0;
  double height = 0.0;
  std::vector<Entity> graphics;
};

template <class V>
class SharedCache {
 public:
  using Map = std::map<std::string, std::shared_ptr<const V>, std::less<>>;

  SharedCache() : map_(std::make_shared<Map>()) {}

  const Map& map() const noexcept { return *map_; }
  std::size_t size() const noexcept { return map_->size(); }
  // True while this cache and the other are the very same shared map.
  bool shares_with(const SharedCache& o) const noexcept { return map_ == o.map_; }

  std::shared_ptr<const V> get(std::string_view key) const {
    auto it = map_->find(key);
    return it == map_->end() ? nullptr : it->second;
  }

  // Inserts or replaces; the map is copied first when another drawing shares it.
  void insert(std::string_view key, std::shared_ptr<const V> value) {
    std::string k(key);
    if (map_.use_count() != 1) map_ = std::make_shared<Map>(*map_);
    map_->insert_or_assign(std::move(k), std::move(value));
  }

 private:
  // Never changed while another cache shares it.
  std::shared_ptr<Map> map_;
};

using ImageCache = SharedCache<DecodedImage>;
using UnderlayCache = SharedCache<UnderlayPage>;

std::shared_ptr<const DecodedImage> image_cache_get(const ImageCache& cache, std::string_view key);
void image_cache_insert(ImageCache& cache, std::string_view key, std::shared_ptr<const DecodedImage> value);

// The underlay's path trimmed of white space, "#", and its page in decimal (page 0 counts as 1).
std::string underlay_page_key(const PdfUnderlay& underlay);
std::shared_ptr<const UnderlayPage> underlay_cache_lookup(const UnderlayCache& cache, const PdfUnderlay& underlay);

// A record kept from a DXF file: its type, its groups (without the leading group 0), its handle.
struct KeptRecord {
  std::string type;
  std::vector<DxfGroup> groups;
  Handle handle;
  friend bool operator==(const KeptRecord&, const KeptRecord&) = default;
};
using KeptObjectRecord = KeptRecord;

// The graphics bytes of a record of this type: the hexadecimal 310 groups right after its
// graphics size group (92 or 160; an ACAD_PROXY_ENTITY's in its AcDbProxyEntity data, any other
// record's in its AcDbEntity data), up to the declared size and at most 16 MiB; empty when there
// is no size group or a 310 group holds anything but pairs of hexadecimal digits.
std::vector<std::uint8_t> record_graphics_bytes(std::string_view type, std::span<const DxfGroup> groups);
// Where those bytes start: the position of the size group and the declared size (capped).
struct GraphicsSizeGroup {
  std::size_t position = 0;
  std::uint64_t bytes = 0;
};
std::optional<GraphicsSizeGroup> graphics_size_group(std::string_view type, std::span<const DxfGroup> groups);
// Appends the bytes of one 310 group's hexadecimal pairs; false (after the valid pairs before it)
// on any other character or an odd count.
bool append_hex_chunk(std::vector<std::uint8_t>& out, std::string_view text);
std::vector<std::uint8_t> kept_record_graphics(const KeptRecord& record);

}  // namespace ovik::doc
