#include <gtest/gtest.h>

#include "doc/drawing.hpp"
#include "doc/kinds/image.hpp"

using namespace ovik::doc;

namespace {

std::shared_ptr<const DecodedImage> image(std::uint32_t w) {
  auto img = std::make_shared<DecodedImage>();
  img->width = w;
  return img;
}

KeptRecord record(const char* type, std::vector<DxfGroup> groups) { return KeptRecord{type, std::move(groups), Handle{1}}; }

using Bytes = std::vector<std::uint8_t>;

}  // namespace

TEST(ImageCache, InsertAndShareWithCopies) {
  Drawing d = new_drawing();
  image_cache_insert(d.image_cache, "a.png", image(1));
  const Drawing undo = d;
  EXPECT_TRUE(undo.image_cache.shares_with(d.image_cache));
  image_cache_insert(d.image_cache, "b.png", image(2));
  EXPECT_FALSE(undo.image_cache.shares_with(d.image_cache));
  EXPECT_EQ(image_cache_get(undo.image_cache, "b.png"), nullptr);
  EXPECT_EQ(image_cache_get(undo.image_cache, "a.png")->width, 1u);
  EXPECT_EQ(image_cache_get(d.image_cache, "b.png")->width, 2u);
  // The same key twice keeps one entry with the second value.
  image_cache_insert(d.image_cache, "a.png", image(3));
  EXPECT_EQ(d.image_cache.size(), 2u);
  EXPECT_EQ(image_cache_get(d.image_cache, "a.png")->width, 3u);
  EXPECT_EQ(image_cache_get(undo.image_cache, "a.png")->width, 1u);
  EXPECT_EQ(image_cache_get(d.image_cache, "a.pn"), nullptr);
}

TEST(UnderlayCache, PageKeys) {
  PdfUnderlay u;
  u.path = "  a.pdf ";
  u.page = 0;
  EXPECT_EQ(underlay_page_key(u), "a.pdf#1");
  u.page = 3;
  EXPECT_EQ(underlay_page_key(u), "a.pdf#3");

  UnderlayCache cache;
  auto page = std::make_shared<UnderlayPage>();
  page->width = 612;
  cache.insert("a.pdf#3", page);
  EXPECT_EQ(underlay_cache_lookup(cache, u), page);
  u.page = 1;
  EXPECT_EQ(underlay_cache_lookup(cache, u), nullptr);
}

TEST(KeptRecordGraphics, Bytes) {
  auto entity_record = [](const char* size, std::vector<DxfGroup> data) {
    std::vector<DxfGroup> g{{100, "AcDbEntity"}, {8, "0"}, {92, size}};
    g.insert(g.end(), data.begin(), data.end());
    return record("ACAD_ZOMBIE", std::move(g));
  };
  EXPECT_EQ(kept_record_graphics(entity_record("2", {{310, "0A0B"}, {310, "0C"}})), (Bytes{0x0A, 0x0B}));
  EXPECT_EQ(kept_record_graphics(entity_record("8", {{310, "0A0B"}, {310, "0C"}})), (Bytes{0x0A, 0x0B, 0x0C}));
  EXPECT_EQ(kept_record_graphics(entity_record("+3", {{310, " 0a0b "}, {310, "0c"}})), (Bytes{0x0A, 0x0B, 0x0C}));
  EXPECT_EQ(kept_record_graphics(entity_record("8", {{310, "0A"}, {310, "0G"}})), Bytes{});
  EXPECT_EQ(kept_record_graphics(entity_record("8", {{310, "0A0"}})), Bytes{});
  // The run of 310 groups ends at the first other group.
  EXPECT_EQ(kept_record_graphics(entity_record("8", {{310, "01"}, {330, "1F"}, {310, "02"}})), (Bytes{0x01}));
  EXPECT_EQ(kept_record_graphics(entity_record("x", {{310, "01"}})), Bytes{});
  // A huge declared size reserves nothing; the groups decide what is read.
  EXPECT_EQ(kept_record_graphics(entity_record("18446744073709551615", {{310, "01"}})), (Bytes{0x01}));
  EXPECT_EQ(kept_record_graphics(entity_record("18446744073709551616", {{310, "01"}})), Bytes{});

  // The size group must come after AcDbEntity and before the next subclass marker.
  EXPECT_EQ(kept_record_graphics(record("X", {{92, "1"}, {310, "01"}})), Bytes{});
  EXPECT_EQ(kept_record_graphics(record("X", {{100, "AcDbEntity"}, {100, "AcDbOther"}, {92, "1"}, {310, "01"}})),
            Bytes{});
  EXPECT_EQ(kept_record_graphics(record("X", {{100, "AcDbEntity"}, {160, "1"}, {310, "01"}})), (Bytes{0x01}));

  // Proxy entities: after AcDbProxyEntity, or from the first group without it.
  EXPECT_EQ(kept_record_graphics(record("acad_proxy_entity", {{92, "1"}, {310, "05"}})), (Bytes{0x05}));
  EXPECT_EQ(kept_record_graphics(record("ACAD_PROXY_ENTITY", {{92, "1"}, {310, "05"}, {100, "AcDbProxyEntity"},
                                                                {100, "AcDbMore"}, {92, "1"}, {310, "06"}})),
            (Bytes{0x06}));
  EXPECT_EQ(kept_record_graphics(record("ACAD_PROXY_ENTITY", {{100, "AcDbProxyEntity"}, {90, "1"}})), Bytes{});
}

TEST(RgbaRaster, FourBytesPerPixel) {
  const Bytes opaque_pixels(16, 255);
  const auto r = rgba_raster_new(2, 2, opaque_pixels);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->opaque);
  EXPECT_EQ(r->width, 2u);
  EXPECT_EQ(r->pixels, opaque_pixels);
  Bytes see_through = opaque_pixels;
  see_through[15] = 254;
  EXPECT_FALSE(rgba_raster_new(2, 2, see_through)->opaque);
  EXPECT_FALSE(rgba_raster_new(2, 2, Bytes(15, 255)));
  EXPECT_FALSE(rgba_raster_new(2, 2, Bytes(17, 255)));
  EXPECT_FALSE(rgba_raster_new(0, 2, Bytes{}));
  // 2^62 pixels or more are refused before any size is compared.
  EXPECT_FALSE(rgba_raster_new(0xFFFFFFFFu, 0xFFFFFFFFu, Bytes(4, 255)));
}
