#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dravelin/src/io/dwg/ac18_header.hpp"
#include "dwg_page_coding.hpp"
#include "test_files.hpp"

using namespace dravelin;
using Bytes = std::vector<std::uint8_t>;

namespace {

void le(Bytes& b, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A system page: its 20-byte header and the data, compressed when asked.
Bytes system_page(const Bytes& data, bool compress, std::int32_t decompressed = -1) {
  const Bytes body = compress ? dwg_test::compress_ac18_for_test(data) : data;
  Bytes p;
  le(p, 0x41630E3B, 4);
  le(p, decompressed >= 0 ? static_cast<std::uint32_t>(decompressed) : data.size(), 4);
  le(p, body.size(), 4);
  le(p, compress ? 2 : 0, 4);
  le(p, 0, 4);
  p.insert(p.end(), body.begin(), body.end());
  return p;
}

struct Description {
  std::string name;
  std::vector<std::pair<std::int32_t, std::int32_t>> pages;  // number, compressed size
};

Bytes section_map_data(const std::vector<Description>& descs, std::int32_t count = -1) {
  Bytes d;
  le(d, count >= 0 ? static_cast<std::uint32_t>(count) : descs.size(), 4);
  d.resize(20);
  for (const auto& s : descs) {
    le(d, 0x7400 * s.pages.size(), 8);
    le(d, s.pages.size(), 4);
    le(d, 0x7400, 4);
    le(d, 0, 4);
    le(d, 2, 4);
    le(d, 1, 4);
    le(d, 0, 4);
    Bytes name(64, 0);
    std::copy(s.name.begin(), s.name.end(), name.begin());
    d.insert(d.end(), name.begin(), name.end());
    std::uint64_t offset = 0;
    for (const auto& [n, c] : s.pages) {
      le(d, static_cast<std::uint32_t>(n), 4);
      le(d, static_cast<std::uint32_t>(c), 4);
      le(d, offset, 8);
      offset += 0x7400;
    }
  }
  return d;
}

// A whole file: fixed header, scrambled inner header, the page map as page 1 and the section
// map as page 2 in the page area.
Bytes ac18_file(const Bytes& page_map_page, const Bytes& section_map_page, std::int32_t section_map_id = 2) {
  Bytes f(0x100, 0);
  const std::string v = "AC1018";
  std::copy(v.begin(), v.end(), f.begin());
  Bytes inner(0x6C, 0);
  const std::string id = "AcFssFcAJMB";
  std::copy(id.begin(), id.end(), inner.begin());
  for (int i = 0; i < 8; ++i) inner[0x54 + i] = 0;  // page map at 0 + 0x100
  for (int i = 0; i < 4; ++i) inner[0x5C + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(section_map_id) >> (8 * i));
  const auto& seq = ac18_header_sequence();
  for (std::size_t i = 0; i < inner.size(); ++i)
    if (i < 0x10 || (i >= 0x50 && i < 0x60)) inner[i] ^= seq[i];
  std::copy(inner.begin(), inner.end(), f.begin() + 0x80);
  f.insert(f.end(), page_map_page.begin(), page_map_page.end());
  f.insert(f.end(), section_map_page.begin(), section_map_page.end());
  return f;
}

Bytes page_records(const std::vector<std::pair<std::int32_t, std::int32_t>>& records) {
  Bytes d;
  for (const auto& [n, s] : records) {
    le(d, static_cast<std::uint32_t>(n), 4);
    le(d, static_cast<std::uint32_t>(s), 4);
  }
  return d;
}

DwgReader reader_of_ac18(Bytes bytes) {
  DwgReader r;
  r.input = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  r.position = 0x80;
  return r;
}

std::string describe(const CodecError& e) {
  return std::visit(
      [](const auto& k) -> std::string {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, codec_error::Io>) return "Io: " + k.error.text();
        else if constexpr (requires { k.text; }) return k.text;
        else return "?";
      },
      e.kind());
}

TEST(DwgAc18Header, ScramblingSequence) {
  const auto& s = ac18_header_sequence();
  EXPECT_EQ(Bytes(s.begin(), s.begin() + 8), (Bytes{0x29, 0x23, 0xBE, 0x84, 0xE1, 0x6C, 0xD6, 0xAE}));
  EXPECT_EQ(Bytes(s.begin() + 0x50, s.begin() + 0x58), (Bytes{0xAD, 0x4F, 0x14, 0xF2, 0x44, 0x40, 0x66, 0xD0}));
}

TEST(DwgAc18Header, MapsOfAWholeFile) {
  const Bytes smap = section_map_data({{"AcDb:Header", {{3, 100}}}, {"", {{4, 10}}}, {"AcDb:Classes", {{5, 20}, {6, 30}}}});
  for (const bool compress : {false, true}) {
    SCOPED_TRACE(compress);
    const Bytes smap_page = system_page(smap, compress);
    // The page map's own size must be known before it is built: its data length is fixed.
    Bytes pm_data = page_records({{1, 0}, {2, 0}, {-3, 0x100}, {4, 0}, {3, 0x7400}});
    Bytes pm_page = system_page(pm_data, compress);
    pm_data = page_records({{1, static_cast<std::int32_t>(pm_page.size())}, {2, static_cast<std::int32_t>(smap_page.size())},
                            {-3, 0x100}, {4, 0}, {3, 0x7400}});
    pm_page = system_page(pm_data, compress);
    if (compress) {  // the size fields depend on the compressed length: settle once more
      pm_data = page_records({{1, static_cast<std::int32_t>(pm_page.size())}, {2, static_cast<std::int32_t>(smap_page.size())},
                              {-3, 0x100}, {4, 0}, {3, 0x7400}});
      pm_page = system_page(pm_data, compress);
    }
    auto r = reader_of_ac18(ac18_file(pm_page, smap_page));
    DwgFileHeader h;
    const auto res = read_file_header_ac18(r, h);
    ASSERT_TRUE(res.has_value()) << describe(res.error());
    EXPECT_TRUE(h.release_2004);
    const std::int64_t pm = static_cast<std::int64_t>(pm_page.size());
    const std::int64_t sm = static_cast<std::int64_t>(smap_page.size());
    EXPECT_EQ(h.page_map.at(1), (PageLocation{0x100, pm}));
    EXPECT_EQ(h.page_map.at(2), (PageLocation{0x100 + pm, sm}));
    EXPECT_EQ(h.page_map.count(4), 0u) << "a record of size 0 is skipped";
    EXPECT_EQ(h.page_map.at(3), (PageLocation{0x100 + pm + sm + 0x100, 0x7400})) << "the negative record moves on";
    ASSERT_EQ(h.sections.size(), 2u) << "the nameless description is read and dropped";
    EXPECT_EQ(h.sections[0].name, "AcDb:Header");
    EXPECT_EQ(h.sections[1].name, "AcDb:Classes");
    ASSERT_EQ(h.sections[1].pages.size(), 2u);
    EXPECT_EQ(h.sections[1].pages[1].page_id, 6);
    EXPECT_EQ(h.sections[1].pages[1].compressed_size, 30);
    EXPECT_EQ(h.sections[1].pages[1].offset, 0x7400);
    EXPECT_EQ(h.sections[1].pages[1].decompressed_size, 0x7400);
    ASSERT_GE(r.notes.entries.size(), 3u);
    EXPECT_EQ(r.notes.entries[0].message, "AC18 inner header: page_map_address=0x100, section_map_id=2");
    EXPECT_EQ(r.notes.entries[1].message, "AC18: Read 3 page records from page map");
    EXPECT_EQ(r.notes.entries[2].message, "AC18: Read 2 section descriptors from section map");
  }
}

TEST(DwgAc18Header, Failures) {
  const Bytes good_smap = system_page(section_map_data({{"AcDb:Header", {{3, 100}}}}), false);
  const auto pm_for = [&](const Bytes& smap_page) {
    Bytes pm = system_page(page_records({{1, 0}, {2, 0}}), false);
    return system_page(page_records({{1, static_cast<std::int32_t>(pm.size())}, {2, static_cast<std::int32_t>(smap_page.size())}}), false);
  };
  struct Case {
    const char* name;
    Bytes file;
    std::string error;
  };
  Bytes bad_id = ac18_file(pm_for(good_smap), good_smap);
  bad_id[0x80] ^= 1;
  Bytes zero_compressed = system_page(page_records({{1, 8}}), false);
  zero_compressed[8] = zero_compressed[9] = zero_compressed[10] = zero_compressed[11] = 0;
  Bytes huge_compressed = system_page(page_records({{1, 8}}), false);
  huge_compressed[8] = 0x81; huge_compressed[9] = 0x96; huge_compressed[10] = 0x98; huge_compressed[11] = 0x00;  // 10000001
  Bytes zero_decompressed = system_page(page_records({{1, 8}}), false, 0);
  const Bytes cut_smap_data = [&] {
    Bytes d = section_map_data({{"AcDb:Header", {{3, 100}, {4, 100}}}});
    d.resize(d.size() - 5);
    return d;
  }();
  const Bytes cut_smap = system_page(cut_smap_data, false);
  Bytes short_file(0xEB, 0);
  const std::vector<Case> cases = {
      {"shorter than the inner header", short_file, "Io: failed to fill whole buffer"},
      {"wrong identifier", bad_id, "Invalid AC18 inner file header identifier"},
      {"page map compressed size 0", ac18_file(zero_compressed, good_smap), "Invalid AC18 page map compressed size: 0"},
      {"page map compressed size 10000001", ac18_file(huge_compressed, good_smap),
       "Invalid AC18 page map compressed size: 10000001"},
      {"page map decompressed size 0", ac18_file(zero_decompressed, good_smap),
       "AC18 page map decompressed size 0 is outside the accepted range 1..=16777216 bytes"},
      {"section map page missing", ac18_file(pm_for(good_smap), good_smap, 9),
       "AC18 section map page 9 not found in page records"},
      {"section map ending inside a page entry", ac18_file(pm_for(cut_smap), cut_smap), "Io: failed to fill whole buffer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = reader_of_ac18(c.file);
    DwgFileHeader h;
    const auto res = read_file_header_ac18(r, h);
    ASSERT_FALSE(res.has_value());
    EXPECT_EQ(describe(res.error()), c.error);
  }
}

// The corpus drawings of 2004 and later that keep this layout: both maps decompress and every
// page of the sections the reader needs is in the page map, inside the file.
TEST(DwgAc18Header, CorpusDrawings) {
  namespace fs = std::filesystem;
  const fs::path dir = ovik_test::corpus_dxf_dir().parent_path() / "dwg";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  for (const char* rel : {"2004", "2010", "2013", "2018"}) {
    SCOPED_TRACE(rel);
    const std::string bytes = ovik_test::read_file_bytes(dir / (std::string("ldwg_example_") + rel + ".dwg"));
    ASSERT_FALSE(bytes.empty());
    auto r = reader_of_ac18(Bytes(bytes.begin(), bytes.end()));
    DwgFileHeader h;
    const auto res = read_file_header_ac18(r, h);
    ASSERT_TRUE(res.has_value()) << describe(res.error());
    for (const char* name : {"AcDb:Header", "AcDb:Classes", "AcDb:Handles", "AcDb:AcDbObjects"}) {
      SCOPED_TRACE(name);
      const auto it = std::find_if(h.sections.begin(), h.sections.end(), [&](const auto& s) { return s.name == name; });
      ASSERT_NE(it, h.sections.end());
      EXPECT_FALSE(it->pages.empty());
      for (const auto& p : it->pages) {
        const auto loc = h.page_map.find(static_cast<std::int32_t>(p.page_id));
        ASSERT_NE(loc, h.page_map.end()) << p.page_id;
        EXPECT_LE(loc->second.position + loc->second.size, static_cast<std::int64_t>(bytes.size()));
      }
    }
  }
}

}  // namespace
