// Whether a TrueType face may be embedded: the outline tables and the OS/2 embedding bits, on
// font files made here table directory by table directory.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dxf/font_embedding.hpp"

namespace {

using ovik::dxf::font_embedding_permission;
using ovik::dxf::FontEmbedding;

void put32(std::vector<std::uint8_t>& d, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) d.push_back(static_cast<std::uint8_t>(v >> s));
}
void put16(std::vector<std::uint8_t>& d, std::uint16_t v) {
  d.push_back(static_cast<std::uint8_t>(v >> 8));
  d.push_back(static_cast<std::uint8_t>(v));
}

// One face: an sfnt header with the given version and tables (tag, contents).
std::vector<std::uint8_t> face(std::uint32_t version, const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& tables,
                               std::size_t base = 0) {
  std::vector<std::uint8_t> d;
  put32(d, version);
  put16(d, static_cast<std::uint16_t>(tables.size()));
  put16(d, 0), put16(d, 0), put16(d, 0);
  std::size_t offset = base + 12 + tables.size() * 16;
  for (const auto& [tag, bytes] : tables) {
    for (char c : tag) d.push_back(static_cast<std::uint8_t>(c));
    put32(d, 0);
    put32(d, static_cast<std::uint32_t>(offset));
    put32(d, static_cast<std::uint32_t>(bytes.size()));
    offset += bytes.size();
  }
  for (const auto& [tag, bytes] : tables) d.insert(d.end(), bytes.begin(), bytes.end());
  return d;
}

std::vector<std::uint8_t> os2(std::uint16_t fs_type, std::size_t length = 96) {
  std::vector<std::uint8_t> t(length, 0);
  if (length >= 10) {
    t[8] = static_cast<std::uint8_t>(fs_type >> 8);
    t[9] = static_cast<std::uint8_t>(fs_type);
  }
  return t;
}

std::vector<std::uint8_t> truetype(std::vector<std::uint8_t> os2_table, bool with_os2 = true) {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> tables{
      {"glyf", std::vector<std::uint8_t>(8)}, {"head", std::vector<std::uint8_t>(54)}, {"loca", std::vector<std::uint8_t>(4)}};
  if (with_os2) tables.emplace_back("OS/2", std::move(os2_table));
  return face(0x00010000u, tables);
}

TEST(FontEmbedding, TheEmbeddingBitsDecideInTheirOrder) {
  struct Case {
    std::uint16_t fs_type;
    FontEmbedding answer;
  };
  for (const Case& c : {Case{0x0000, FontEmbedding::Allowed}, Case{0x0008, FontEmbedding::Allowed},
                        Case{0x0004, FontEmbedding::Allowed}, Case{0x0002, FontEmbedding::Restricted},
                        Case{0x0202, FontEmbedding::BitmapOnly}, Case{0x0100, FontEmbedding::NoSubsetting},
                        Case{0x0104, FontEmbedding::NoSubsetting}, Case{0x0200, FontEmbedding::BitmapOnly}}) {
    EXPECT_EQ(font_embedding_permission(truetype(os2(c.fs_type)), 0), c.answer) << std::hex << c.fs_type;
  }
}

TEST(FontEmbedding, AFaceThatStatesNothingMayBeEmbedded) {
  EXPECT_EQ(font_embedding_permission(truetype({}, false), 0), FontEmbedding::Allowed);
  EXPECT_EQ(font_embedding_permission(truetype(os2(0x0002, 8)), 0), FontEmbedding::Allowed);
}

TEST(FontEmbedding, FacesWithoutTrueTypeOutlinesOrThatDoNotReadAreRefused) {
  // PostScript outlines: no glyf table, whatever fsType says.
  const auto cff = face(0x4F54544Fu, {{"CFF ", std::vector<std::uint8_t>(16)}, {"head", std::vector<std::uint8_t>(54)},
                                      {"OS/2", os2(0)}});
  EXPECT_EQ(font_embedding_permission(cff, 0), FontEmbedding::NotTrueType);
  const std::string text = "not a font at all";
  EXPECT_EQ(font_embedding_permission(std::vector<std::uint8_t>(text.begin(), text.end()), 0), FontEmbedding::NotTrueType);
  EXPECT_EQ(font_embedding_permission({}, 0), FontEmbedding::NotTrueType);
  // A table that runs past the end of the data.
  std::vector<std::uint8_t> cut = truetype(os2(0));
  cut.resize(cut.size() - 10);
  EXPECT_EQ(font_embedding_permission(cut, 0), FontEmbedding::NotTrueType);
  // A single face has only face 0.
  EXPECT_EQ(font_embedding_permission(truetype(os2(0)), 1), FontEmbedding::NotTrueType);
}

TEST(FontEmbedding, CollectionsAreReadFaceByFace) {
  // ttcf header, two faces: the first allows embedding, the second is restricted.
  std::vector<std::uint8_t> d;
  put32(d, 0x74746366u);
  put32(d, 0x00010000u);
  put32(d, 2);
  const std::size_t offsets_at = d.size();
  put32(d, 0), put32(d, 0);
  const std::size_t first = d.size();
  auto a = face(0x00010000u, {{"glyf", std::vector<std::uint8_t>(8)}, {"head", std::vector<std::uint8_t>(54)},
                              {"loca", std::vector<std::uint8_t>(4)}, {"OS/2", os2(0)}}, first);
  d.insert(d.end(), a.begin(), a.end());
  const std::size_t second = d.size();
  auto b = face(0x00010000u, {{"glyf", std::vector<std::uint8_t>(8)}, {"head", std::vector<std::uint8_t>(54)},
                              {"loca", std::vector<std::uint8_t>(4)}, {"OS/2", os2(2)}}, second);
  d.insert(d.end(), b.begin(), b.end());
  for (int i = 0; i < 4; ++i) d[offsets_at + i] = static_cast<std::uint8_t>(first >> (24 - 8 * i));
  for (int i = 0; i < 4; ++i) d[offsets_at + 4 + i] = static_cast<std::uint8_t>(second >> (24 - 8 * i));
  EXPECT_EQ(font_embedding_permission(d, 0), FontEmbedding::Allowed);
  EXPECT_EQ(font_embedding_permission(d, 1), FontEmbedding::Restricted);
  EXPECT_EQ(font_embedding_permission(d, 2), FontEmbedding::NotTrueType);
}

}  // namespace
