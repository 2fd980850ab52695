#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dravelin/src/io/dwg/ac18_header.hpp"
#include "dravelin/src/io/dwg/ac21_header.hpp"
#include "dravelin/src/io/dwg/file_header.hpp"
#include "dravelin/src/io/dwg/reed_solomon.hpp"
#include "dravelin/src/io/dwg/section_extract.hpp"
#include "test_files.hpp"

using namespace dravelin;
using Bytes = std::vector<std::uint8_t>;

namespace sections_test {

namespace fs = std::filesystem;

fs::path corpus_dwg_dir() { return ovik_test::corpus_dxf_dir().parent_path() / "dwg"; }

DwgReader reader_of(Bytes bytes, bool failsafe = true) {
  DwgReader r;
  r.input = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  r.options.failsafe = failsafe;
  return r;
}

void le(Bytes& b, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_le(Bytes& b, std::size_t at, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string text_of(const std::expected<std::vector<std::uint8_t>, CodecError>& r) {
  return r ? std::string("ok") : r.error().text();
}

// ---- release 2004: a file of data pages in the page area, with a hand-made section map ----

// A data page at `pos` of the file: the masked 32-byte header and the data as stored.
void put_ac18_page(Bytes& file, std::uint64_t pos, const Bytes& data, std::uint64_t start,
                   std::int32_t size_override = -1) {
  if (file.size() < pos + 32 + data.size()) file.resize(pos + 32 + data.size());
  const std::uint32_t mask = 0x4164536Bu ^ static_cast<std::uint32_t>(pos);
  const std::uint32_t size = size_override >= 0 ? static_cast<std::uint32_t>(size_override) : data.size();
  put_le(file, pos, 0x4163043B, 4);
  put_le(file, pos + 8, size ^ mask, 4);
  put_le(file, pos + 16, start ^ ((std::uint64_t{mask} << 32) | mask), 8);
  std::copy(data.begin(), data.end(), file.begin() + static_cast<std::ptrdiff_t>(pos + 32));
}

struct Ac18Fixture {
  Bytes file = Bytes(0x100, 0);
  DwgFileHeader header;
  SectionDescriptor section;

  Ac18Fixture(std::int64_t declared, std::int64_t page_size) {
    header.release_2004 = true;
    section.name = "AcDb:Test";
    section.data_size = declared;
    section.max_page_size = page_size;
    section.compression = 1;
  }
  void add_page(std::int32_t id, const Bytes& data, std::uint64_t start, std::int32_t size_override = -1) {
    const std::uint64_t pos = file.size();
    put_ac18_page(file, pos, data, start, size_override);
    header.page_map[id] = PageLocation{static_cast<std::int64_t>(pos), static_cast<std::int64_t>(32 + data.size())};
    SectionPage p;
    p.page_id = id;
    section.pages.push_back(p);
  }
  std::expected<std::vector<std::uint8_t>, CodecError> extract(DwgReader& r) {
    header.sections = {section};
    return extract_section(r, header, section.name);
  }
};

TEST(DwgSectionExtract, Ac18Pages) {
  {  // two pages, the second written first in the file; the result follows the start offsets
    Ac18Fixture f(8, 4);
    f.add_page(2, {5, 6, 7, 8}, 4);
    f.add_page(1, {1, 2, 3, 4}, 0);
    auto r = reader_of(f.file);
    const auto got = f.extract(r);
    ASSERT_TRUE(got.has_value()) << got.error().text();
    EXPECT_EQ(*got, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  }
  {  // the declared size a little beyond the pages: kept, the tail reads as zeros, with a note
    Ac18Fixture f(100, 64);
    f.add_page(1, Bytes(64, 9), 0);
    auto r = reader_of(f.file);
    const auto got = f.extract(r);
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(got->size(), 100u);
    EXPECT_EQ((*got)[63], 9);
    EXPECT_EQ((*got)[64], 0);
    EXPECT_NE(r.notes.entries.back().message.find("slightly larger"), std::string::npos);
  }
  for (const auto& [declared, ok] : std::vector<std::pair<std::int64_t, bool>>{{128, true}, {129, false}}) {
    Ac18Fixture f(declared, 64);
    f.add_page(1, Bytes(64, 9), 0);
    auto r = reader_of(f.file);
    const auto got = f.extract(r);
    EXPECT_EQ(got.has_value(), ok) << declared;
    if (!ok) {
      EXPECT_EQ(got.error().text(),
                "Parse error: AC18 section 'AcDb:Test' size 129 exceeds its 1 page(s) of 64 bytes");
    }
  }
  {  // a page past the declared end contributes nothing; a negative page size fails its check
    Ac18Fixture f(4, 4);
    f.add_page(1, {1, 2, 3, 4}, 0);
    f.add_page(2, {5, 6, 7, 8}, 4);
    auto r = reader_of(f.file);
    EXPECT_EQ(f.extract(r).value(), (Bytes{1, 2, 3, 4}));
    f.section.max_page_size = -1;
    EXPECT_NE(text_of(f.extract(r)).find("AC18 section 'AcDb:Test' page size 18446744073709551615 is outside"),
              std::string::npos);
  }
}

TEST(DwgSectionExtract, Ac18DamagedPages) {
  struct Case {
    const char* what;
    std::int32_t size_override;
    std::int32_t id_in_map;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"data size 0", 0, 1, "Parse error: invalid compressed size 0"},
      {"data size beyond the limit", 10000001, 1, "Parse error: invalid compressed size 10000001"},
      {"page not in the map", -1, 7, "Parse error: AC18 page 1 not found in page records for section 'AcDb:Test'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Ac18Fixture f(8, 4);
    f.add_page(1, {1, 2, 3, 4}, 0, c.size_override);
    f.add_page(2, {5, 6, 7, 8}, 4);
    if (c.id_in_map != 1) f.header.page_map.erase(1);
    auto strict = reader_of(f.file, false);
    EXPECT_EQ(text_of(f.extract(strict)), c.error);
    // Failsafe: the page is skipped with a note and an event; the other page keeps its place.
    auto r = reader_of(f.file);
    const auto got = f.extract(r);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, (Bytes{0, 0, 0, 0, 5, 6, 7, 8}));
    ASSERT_EQ(r.extra_diagnostics.size(), 1u);
    EXPECT_EQ(r.extra_diagnostics[0].code, "section-page-skipped");
    EXPECT_EQ(r.notes.entries.back().message, "Failsafe: 1 of 2 pages skipped in AC18 section 'AcDb:Test'");
  }
  {  // 10000000 bytes of page data are accepted (and then run past this small file)
    Ac18Fixture f(4, 4);
    f.add_page(1, {1, 2, 3, 4}, 0, 10000000);
    auto strict = reader_of(f.file, false);
    EXPECT_EQ(text_of(f.extract(strict)), "IO error: failed to fill whole buffer");
  }
  {  // a huge declared size over one real page is not allocated up front
    Ac18Fixture f(1073741824, 4194304);
    for (int i = 0; i < 256; ++i) f.section.pages.push_back(SectionPage{});
    f.add_page(1, {1, 2, 3, 4}, 0);
    auto r = reader_of(f.file);
    const auto got = f.extract(r);
    ASSERT_TRUE(got.has_value());
    EXPECT_LE(got->size(), 4u);
  }
}

// ---- release 2007: Reed-Solomon coded pages in the page area at 0x480 ----

Bytes rs_coded(const Bytes& data, std::uint64_t k, std::uint16_t poly) {
  const std::uint64_t blocks = std::max<std::uint64_t>(1, (data.size() + k - 1) / k);
  Bytes out(blocks * 255);
  EXPECT_TRUE(rs_encode(data, out, blocks, k, poly).has_value());
  return out;
}

TEST(DwgSectionExtract, Ac21Pages) {
  // Three stored (not compressed) coded pages; the second is missing from the page map.
  Bytes file(0x480, 0);
  DwgFileHeader h;
  SectionDescriptor s;
  s.name = "AcDb:Test";
  s.data_size = 20;
  s.compression = 2;
  const std::vector<Bytes> pages = {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 9, 9, 9, 9, 9, 9, 9}, {10, 11, 12, 13, 14, 15, 16, 17}};
  for (std::int32_t i = 0; i < 3; ++i) {
    const Bytes coded = rs_coded(pages[i], kRsDataBlock, kRsDataPolynomial);
    const auto offset = static_cast<std::int64_t>(file.size() - 0x480);
    file.insert(file.end(), coded.begin(), coded.end());
    if (i != 1) h.page_map[i + 1] = PageLocation{offset, static_cast<std::int64_t>(coded.size())};
    SectionPage p;
    p.page_id = i + 1;
    p.compressed_size = 8;
    p.decompressed_size = 8;
    s.pages.push_back(p);
  }
  h.sections = {s};
  auto strict = reader_of(file, false);
  EXPECT_EQ(text_of(extract_section(strict, h, "AcDb:Test")), "Parse error: Page 2 not found in page map");
  auto r = reader_of(file);
  const auto got = extract_section(r, h, "AcDb:Test");
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(*got, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0, 10, 11, 12, 13}));
  const auto skipped = std::find_if(r.notes.entries.begin(), r.notes.entries.end(), [](const auto& n) {
    return n.message == "Failsafe: skipped corrupt page 2 in section 'AcDb:Test': page 2 not found in page map";
  });
  ASSERT_NE(skipped, r.notes.entries.end());
  EXPECT_EQ(skipped->kind, 3);
  // Not found at all: the text names the layout that was searched.
  EXPECT_EQ(text_of(extract_section(r, h, "AcDb:Other")), "Parse error: Section 'AcDb:Other' not found in file");
  h.release_2004 = true;
  EXPECT_EQ(text_of(extract_section(r, h, "AcDb:Other")), "Parse error: Section 'AcDb:Other' not found in AC18 file");
}

// Encoding 1: pages stored as they are, their decompressed size each; one cut by the end of the
// file fails without failsafe and reads as zeros with it.
TEST(DwgSectionExtract, Ac21PlainPages) {
  Bytes file(0x480, 0);
  for (std::uint8_t b = 1; b <= 6; ++b) file.push_back(b);
  DwgFileHeader h;
  h.page_map[1] = PageLocation{0, 4};
  h.page_map[2] = PageLocation{4, 4};  // only two of its four bytes are in the file
  SectionDescriptor s;
  s.name = "AcDb:Plain";
  s.data_size = 8;
  s.compression = 1;
  for (std::int64_t id : {1, 2}) {
    SectionPage p;
    p.page_id = id;
    p.decompressed_size = 4;
    p.compressed_size = 4;
    s.pages.push_back(p);
  }
  h.sections = {s};
  auto strict = reader_of(file, false);
  EXPECT_EQ(text_of(extract_section(strict, h, "AcDb:Plain")), "IO error: failed to fill whole buffer");
  auto r = reader_of(file);
  EXPECT_EQ(extract_section(r, h, "AcDb:Plain").value(), (Bytes{1, 2, 3, 4, 0, 0, 0, 0}));
  h.sections[0].data_size = 3;  // cut to the declared size
  EXPECT_EQ(extract_section(r, h, "AcDb:Plain").value(), (Bytes{1, 2, 3}));
}

TEST(DwgSectionExtract, Ac21PageSizes) {
  EXPECT_EQ(ac21_aligned_page_size(1, 3).value(), 24u);
  EXPECT_EQ(ac21_aligned_page_size(1, 1).value(), 8u);
  EXPECT_EQ(ac21_aligned_page_size(5, 0).error().text(),
            "Invalid file format: Invalid page buffer size: 0 (compressed=5, factor=0, aligned=8)");
  // A factor from the file that would overflow the product is refused, not wrapped.
  EXPECT_FALSE(ac21_aligned_page_size(16, std::uint64_t{1} << 61).has_value());
  EXPECT_FALSE(ac21_aligned_page_size(UINT64_MAX, 1).has_value());
  EXPECT_FALSE(ac21_aligned_page_size(100000008, 1).has_value());
}

// A whole release-2007 file structure: the coded header block, a page map and a section map.
struct Ac21File {
  Bytes page_map_data;
  Bytes section_map_data;
  std::int32_t header_length = -272;
  std::uint64_t page_map_factor = 1;

  Bytes build() const {
    Bytes area;
    auto add_page = [&](const Bytes& data) {
      const std::uint64_t n = (data.size() + 7) / 8 * 8;
      Bytes padded = data;
      padded.resize(n);
      const Bytes coded = rs_coded(padded, kRsSystemBlock, kRsSystemPolynomial);
      const std::uint64_t at = area.size();
      area.insert(area.end(), coded.begin(), coded.end());
      return at;
    };
    const std::uint64_t pm_at = add_page(page_map_data);
    const std::uint64_t sm_at = add_page(section_map_data);
    Bytes meta(272, 0);
    put_le(meta, 0x18, page_map_factor, 8);
    put_le(meta, 0x38, pm_at, 8);
    put_le(meta, 0x50, page_map_data.size(), 8);
    put_le(meta, 0x58, page_map_data.size(), 8);
    put_le(meta, 0xC0, 2, 8);
    put_le(meta, 0xB0, section_map_data.size(), 8);
    put_le(meta, 0xC8, section_map_data.size(), 8);
    put_le(meta, 0xD8, 1, 8);
    put_le(meta, 0x108, 0x1122334455667788ull, 8);
    (void)sm_at;
    Bytes data(717, 0);
    put_le(data, 0, 0xABCDull, 8);
    put_le(data, 0x18, static_cast<std::uint32_t>(header_length), 4);
    std::copy(meta.begin(), meta.end(), data.begin() + 0x20);
    Bytes words(765);
    EXPECT_TRUE(rs_encode(data, words, 3, kRsSystemBlock, kRsSystemPolynomial).has_value());
    Bytes file(0x480 + area.size(), 0);
    std::copy(words.begin(), words.end(), file.begin() + 0x80);
    std::copy(area.begin(), area.end(), file.begin() + 0x480);
    return file;
  }
};

Bytes utf16(const std::string& s) {
  Bytes b;
  for (char c : s) le(b, static_cast<std::uint8_t>(c), 2);
  return b;
}

TEST(DwgAc21Header, MapsOfAWholeFile) {
  Ac21File f;
  // Page map: the two system pages (the second with a negative id), an end record, then junk.
  const std::uint64_t pm_coded = 255, sm_coded = 255 * 2;
  le(f.page_map_data, pm_coded, 8);
  le(f.page_map_data, 1, 8);
  le(f.page_map_data, sm_coded, 8);
  le(f.page_map_data, static_cast<std::uint64_t>(-2), 8);
  le(f.page_map_data, 0, 8);
  le(f.page_map_data, 0, 8);
  le(f.page_map_data, 77, 8);
  le(f.page_map_data, 9, 8);
  // Section map: "AcDb:Header" with two trailing NULs and one page; a nameless section; the
  // start of a header that the data cannot hold.
  auto section = [&](const std::string& name, std::int64_t pages, std::uint64_t encoding) {
    const Bytes n = utf16(name);
    le(f.section_map_data, 100, 8);
    le(f.section_map_data, 0x7400, 8);
    le(f.section_map_data, 0, 8);
    le(f.section_map_data, 0, 8);
    le(f.section_map_data, n.size(), 8);
    le(f.section_map_data, 0, 8);
    le(f.section_map_data, encoding, 8);
    le(f.section_map_data, static_cast<std::uint64_t>(pages), 8);
    f.section_map_data.insert(f.section_map_data.end(), n.begin(), n.end());
  };
  section(std::string("AcDb:Header") + '\0' + '\0', 1, 4);
  for (std::uint64_t v : {0ull, 1000ull, 5ull, 100ull, 60ull, 0xCCull, 0xEEull}) le(f.section_map_data, v, 8);
  section("", 0, 1);
  f.section_map_data.resize(f.section_map_data.size() + 70, 0);
  // Within the 239 × 2 bytes of its coded page: the section map's two blocks.
  ASSERT_LE(f.section_map_data.size(), 2 * 239u);

  auto r = reader_of(f.build());
  r.position = 0x80;
  DwgFileHeader h;
  const auto res = read_file_header_ac21(r, h);
  ASSERT_TRUE(res.has_value()) << res.error().text();
  EXPECT_EQ(h.ac21_crc, 0xABCDu);
  ASSERT_TRUE(h.ac21_header_data.has_value());
  EXPECT_EQ(ac21_header_field(*h.ac21_header_data, 0x108), 0x1122334455667788u);
  ASSERT_EQ(h.page_map.size(), 2u);
  EXPECT_EQ(h.page_map.at(1), (PageLocation{0, 255}));
  EXPECT_EQ(h.page_map.at(2), (PageLocation{255, 510}));
  ASSERT_EQ(h.sections.size(), 1u);
  EXPECT_EQ(h.sections[0].name, "AcDb:Header");
  EXPECT_EQ(h.sections[0].compression, 4);
  ASSERT_EQ(h.sections[0].pages.size(), 1u);
  EXPECT_EQ(h.sections[0].pages[0], (SectionPage{5, 0, 1000, 100, 60, 0xCC, 0xEE}));
  EXPECT_FALSE(h.release_2004);
  const auto& notes = r.notes.entries;
  EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const auto& n) {
    return n.message == "AC1021 Header CRC-64 extracted: 0x1122334455667788";
  }));
  EXPECT_EQ(notes.back().message, "AC1021: Read 1 section descriptors from section map");
}

TEST(DwgAc21Header, Failures) {
  const Bytes short_file(0x80 + 1023, 0);
  auto r = reader_of(short_file);
  r.position = 0x80;
  DwgFileHeader h;
  EXPECT_EQ(read_file_header_ac21(r, h).error().text(), "IO error: failed to fill whole buffer");
  EXPECT_EQ(r.position, short_file.size());

  struct Case {
    const char* what;
    std::uint64_t factor;
    std::vector<std::pair<std::int64_t, std::int64_t>> records;  // size, id
    const char* error;
  };
  const std::vector<Case> cases = {
      {"factor 0", 0, {{255, 1}}, "Invalid file format: Invalid page buffer size: 0 (compressed=16, factor=0, aligned=16)"},
      {"no section map page", 1, {{255, 1}}, "Invalid file format: Section map page ID 2 not found in page records"},
      {"page id without a 32-bit key", 1, {{255, INT64_MIN}}, "Invalid file format: AC21 page id -9223372036854775808 is out of range"},
      {"running offset overflow", 1, {{INT64_MAX, 1}, {INT64_MAX, 3}}, "Invalid file format: AC21 page map offset overflows after page 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Ac21File f;
    f.page_map_factor = c.factor;
    for (const auto& [size, id] : c.records) {
      le(f.page_map_data, static_cast<std::uint64_t>(size), 8);
      le(f.page_map_data, static_cast<std::uint64_t>(id), 8);
    }
    f.section_map_data = Bytes(8, 0);
    auto rr = reader_of(f.build());
    rr.position = 0x80;
    DwgFileHeader hh;
    const auto res = read_file_header_ac21(rr, hh);
    ASSERT_FALSE(res.has_value());
    EXPECT_EQ(res.error().text(), c.error);
  }
}

// ---- the corpus: every section the read needs comes out whole, with its own sentinel ----

const std::uint8_t kHeaderSentinel[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                          0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
const std::uint8_t kClassesSentinel[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                           0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};

TEST(DwgSectionExtract, CorpusSections) {
  const fs::path dir = corpus_dwg_dir();
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  for (const char* rel : {"r13", "r14", "2000", "2004", "2007", "2010", "2013", "2018"}) {
    SCOPED_TRACE(rel);
    const std::string bytes = ovik_test::read_file_bytes(dir / (std::string("ldwg_example_") + rel + ".dwg"));
    ASSERT_FALSE(bytes.empty());
    auto r = reader_of(Bytes(bytes.begin(), bytes.end()), false);
    DwgFileHeader h;
    const std::string v = bytes.substr(0, 6);
    if (v == "AC1012" || v == "AC1014" || v == "AC1015") {
      ASSERT_TRUE(read_file_header_ac15(r, h).has_value());
    } else {
      ASSERT_TRUE(read_file_header_prefix(r, h).has_value());
      const auto res = v == "AC1021" ? read_file_header_ac21(r, h) : read_file_header_ac18(r, h);
      ASSERT_TRUE(res.has_value()) << res.error().text();
    }
    const auto header = extract_section(r, h, "AcDb:Header");
    ASSERT_TRUE(header.has_value()) << header.error().text();
    ASSERT_GE(header->size(), 16u);
    EXPECT_TRUE(std::equal(kHeaderSentinel, kHeaderSentinel + 16, header->begin()));
    const auto classes = extract_section(r, h, "AcDb:Classes");
    ASSERT_TRUE(classes.has_value()) << classes.error().text();
    ASSERT_GE(classes->size(), 16u);
    EXPECT_TRUE(std::equal(kClassesSentinel, kClassesSentinel + 16, classes->begin()));
    for (const char* name : {"AcDb:Handles", "AcDb:AcDbObjects"}) {
      const auto s = extract_section(r, h, name);
      ASSERT_TRUE(s.has_value()) << name << ": " << s.error().text();
      EXPECT_GT(s->size(), 100u) << name;
    }
    EXPECT_TRUE(r.extra_diagnostics.empty());
  }
}

}  // namespace sections_test
