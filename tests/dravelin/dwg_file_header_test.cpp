#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dravelin/src/io/dwg/file_header.hpp"
#include "dravelin/src/io/dwg/section_extract.hpp"
#include "dravelin/src/io/dwg/size_check.hpp"
#include "test_files.hpp"

using namespace dravelin;
using Bytes = std::vector<std::uint8_t>;

namespace {

struct Locator {
  std::uint8_t number;
  std::int32_t offset;
  std::int32_t size;
};

void put32(Bytes& b, std::size_t at, std::int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// A release-2000 header with the count as given and the records that follow it, then filler.
Bytes ac15_file(std::int32_t count, const std::vector<Locator>& records, std::size_t total = 0x2000) {
  Bytes b(std::max<std::size_t>(total, 0x19 + 9 * records.size()));
  const std::string v = "AC1015";
  std::copy(v.begin(), v.end(), b.begin());
  b[0x0B] = 7;
  put32(b, 0x0D, 0x1234);
  b[0x13] = 30;
  put32(b, 0x15, count);
  for (std::size_t i = 0; i < records.size(); ++i) {
    b[0x19 + 9 * i] = records[i].number;
    put32(b, 0x19 + 9 * i + 1, records[i].offset);
    put32(b, 0x19 + 9 * i + 5, records[i].size);
  }
  for (std::size_t i = 0x19 + 9 * records.size(); i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i);
  return b;
}

DwgReader reader_over(Bytes bytes, bool failsafe = true) {
  DwgReader r;
  r.options.failsafe = failsafe;
  r.input = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  r.position = 6;
  return r;
}

std::string error_text(const CodecError& e) {
  return std::visit(
      [](const auto& k) -> std::string {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, codec_error::Io>) return "Io: " + k.error.text();
        else if constexpr (requires { k.text; }) return k.text;
        else return "?";
      },
      e.kind());
}

std::string last_note(const DwgReader& r) { return r.notes.entries.empty() ? "" : r.notes.entries.back().message; }

TEST(DwgFileHeader, Release2000Locators) {
  const std::vector<Locator> six = {{0, 0x80, 0x40}, {1, 0x100, 0x200}, {2, 0x1000, 0x100},
                                    {3, 0x1100, 0x35}, {4, 0x1140, 0x04}, {5, 0x1150, 0x60}};
  struct Case {
    const char* name;
    std::int32_t count;
    std::vector<Locator> records;
    std::optional<SectionLocator> objects;
    std::string note;
  };
  std::vector<Locator> nine = six;
  nine.push_back({6, 1, 1});
  nine.push_back({7, 2, 2});
  nine.push_back({8, 3, 3});
  const std::vector<Case> cases = {
      {"six records, objects between classes and handles", 6, six, SectionLocator{0x300, 0xD00},
       "AC15 file header: 6 locator records, objects at offset 768, size 3328"},
      {"a count of 9 reads six", 9, nine, SectionLocator{0x300, 0xD00},
       "AC15 file header: 9 locator records, objects at offset 768, size 3328"},
      {"no records", 0, {}, std::nullopt, "AC15 file header: 0 locator records, objects at offset 97, size -97"},
      {"negative count", -3, six, std::nullopt, "AC15 file header: -3 locator records, objects at offset 97, size -97"},
      {"classes past the handles fall back to the auxiliary header", 4,
       {{0, 0x80, 0x40}, {1, 0x100, 0x2000}, {2, 0x1000, 0x100}, {5, 0x400, 0x10}}, SectionLocator{0x410, 0xBF0},
       "AC15 file header: 4 locator records, objects at offset 1040, size 3056"},
      {"no auxiliary header: 97 plus the sizes", 3, {{0, 0x80, 0x40}, {1, 0x1000, 0x200}, {2, 0x1100, 0x100}},
       SectionLocator{97 + 0x40 + 0x200, 0x1100 - 97 - 0x40 - 0x200},
       "AC15 file header: 3 locator records, objects at offset 673, size 3679"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = reader_over(ac15_file(c.count, c.records));
    DwgFileHeader h;
    ASSERT_TRUE(read_file_header_ac15(r, h).has_value());
    EXPECT_EQ(h.maintenance_version, 7);
    EXPECT_EQ(h.preview_address, 0x1234);
    EXPECT_EQ(h.code_page, 30);
    const auto it = h.locators.find("AcDb:AcDbObjects");
    EXPECT_EQ(it == h.locators.end() ? std::nullopt : std::optional(it->second), c.objects);
    EXPECT_EQ(h.object_data_offset, c.objects ? c.objects->offset : 0);
    EXPECT_EQ(last_note(r), c.note);
    EXPECT_EQ(h.locators.count("Unknown"), 0u) << "records past the sixth are never read";
    if (c.count >= 6) {
      EXPECT_EQ(r.position, 0x19u + 54);
    }
  }
  {
    auto r = reader_over(ac15_file(2, {{9, 10, 20}, {12, 30, 40}}));
    DwgFileHeader h;
    ASSERT_TRUE(read_file_header_ac15(r, h).has_value());
    EXPECT_EQ(h.locators.at("Unknown"), (SectionLocator{30, 40}));
  }
}

TEST(DwgFileHeader, ShortFiles) {
  const auto io = std::string("Io: failed to fill whole buffer");
  {
    auto r = reader_over(Bytes{'A', 'C', '1', '0', '1'});
    DwgFileHeader h;
    const auto res = read_file_header_ac15(r, h);
    ASSERT_FALSE(res.has_value());
    EXPECT_EQ(error_text(res.error()), io);
    EXPECT_EQ(r.position, 5u);
  }
  {
    // Three records announced, two present.
    Bytes b = ac15_file(3, {{0, 1, 2}, {1, 3, 4}}, 0);
    b.resize(0x19 + 9 * 2 + 4);
    auto r = reader_over(b);
    DwgFileHeader h;
    const auto res = read_file_header_ac15(r, h);
    ASSERT_FALSE(res.has_value());
    EXPECT_EQ(error_text(res.error()), io);
    EXPECT_EQ(r.position, b.size());
  }
  for (const std::size_t size : {std::size_t{0x7F}, std::size_t{0x80}}) {
    SCOPED_TRACE(size);
    Bytes b(size, 0);
    const std::string v = "AC1018";
    std::copy(v.begin(), v.end(), b.begin());
    b[0x11] = 0x21;
    b[0x13] = 39;
    put32(b, 0x20, 0x5000);
    auto r = reader_over(b);
    DwgFileHeader h;
    const auto res = read_file_header_prefix(r, h);
    EXPECT_EQ(res.has_value(), size == 0x80);
    if (res) {
      EXPECT_EQ(r.position, 0x80u);
      EXPECT_EQ(h.app_version, 0x21);
      EXPECT_EQ(h.summary_info_address, 0x5000);
      EXPECT_EQ(dwg_code_page_name(h.code_page), "GB2312");
    } else {
      EXPECT_EQ(error_text(res.error()), io);
    }
  }
}

TEST(DwgFileHeader, CodePageNames) {
  const std::vector<std::pair<std::uint16_t, std::string_view>> cases = {
      {0, "ANSI_1252"}, {30, "ANSI_1252"}, {45, "ANSI_1252"}, {39, "GB2312"},   {1, "ASCII"},
      {23, "MAC-ROMAN"}, {43, "UTF-8"},    {44, "ANSI_1258"}, {11, "DOS437"}, {65535, "ANSI_1252"},
  };
  for (const auto& [n, name] : cases) EXPECT_EQ(dwg_code_page_name(n), name) << n;
}

TEST(DwgSizeCheck, Ranges) {
  const SizeRange page_map{1, 16777216, false};
  const auto text = [](const auto& r) { return r.has_value() ? std::string("ok") : error_text(r.error()); };
  EXPECT_EQ(text(check_size_range("AC18 page map decompressed size", std::int32_t{0}, page_map)),
            "AC18 page map decompressed size 0 is outside the accepted range 1..=16777216 bytes");
  EXPECT_EQ(text(check_size_range("AC18 page map decompressed size", std::int32_t{16777217}, page_map)),
            "AC18 page map decompressed size 16777217 is outside the accepted range 1..=16777216 bytes");
  EXPECT_EQ(check_size_range("x", std::int32_t{1}, page_map).value(), 1u);
  EXPECT_EQ(check_size_range("x", std::int32_t{16777216}, page_map).value(), 16777216u);
  EXPECT_EQ(text(check_size_range("s", std::int32_t{-1}, SizeRange{0, 100, false})),
            "s -1 is outside the accepted range 0..=100 bytes");
  EXPECT_EQ(text(check_size_range("AC21 section 'AcDb:Header' size", static_cast<std::uint64_t>(-1),
                                  SizeRange{0, 1073741824, false})),
            "AC21 section 'AcDb:Header' size 18446744073709551615 is outside the accepted range 0..=1073741824 bytes");
  EXPECT_FALSE(check_size_range("x", std::uint64_t{10}, SizeRange{0, 10, true}).has_value());
}

TEST(DwgSectionExtract, Release2000Ranges) {
  const Bytes file = ac15_file(3, {{0, 0x80, 0x10}, {1, 0x1FF0, 0x20}, {2, 0x9000, 0x10}, {4, 0x90, 0}}, 0x2000);
  const auto header_of = [](DwgReader& r) {
    DwgFileHeader h;
    EXPECT_TRUE(read_file_header_ac15(r, h).has_value());
    return h;
  };
  {
    auto r = reader_over(file);
    const auto h = header_of(r);
    const auto s = extract_section(r, h, "AcDb:Header");
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(*s, Bytes(file.begin() + 0x80, file.begin() + 0x90));
    EXPECT_EQ(error_text(extract_section(r, h, "AcDb:Template").error()),
              "Section 'AcDb:Template' not found in AC15 locator records");
  }
  {
    auto r = reader_over(ac15_file(4, {{0, 0x80, 0x10}, {1, 0x100, 0x20}, {2, 0x200, 0x10}, {4, 0x90, 0}}));
    const auto h = header_of(r);
    EXPECT_EQ(error_text(extract_section(r, h, "AcDb:Template").error()),
              "Section 'AcDb:Template' has invalid locator offset/size (144, 0)");
  }
  {
    // Cut by the end of the file: an error without failsafe mode, what exists with it.
    auto strict = reader_over(file, false);
    const auto h = header_of(strict);
    EXPECT_EQ(error_text(extract_section(strict, h, "AcDb:Classes").error()),
              "Section 'AcDb:Classes' size 32 runs past the end of the file");
    auto r = reader_over(file, true);
    const auto s = extract_section(r, h, "AcDb:Classes");
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(*s, Bytes(file.begin() + 0x1FF0, file.end()));
    EXPECT_EQ(last_note(r),
              "Failsafe: truncated AC15 section 'AcDb:Classes' at byte 8192: unexpected end of file after 16 of 32 bytes");
    ASSERT_EQ(r.extra_diagnostics.size(), 1u);
    EXPECT_EQ(r.extra_diagnostics[0].code, "section-read-truncated");
    EXPECT_EQ(r.extra_diagnostics[0].offset, std::optional<std::uint64_t>(0x2000));

    const auto beyond = extract_section(r, h, "AcDb:Handles");
    ASSERT_TRUE(beyond.has_value());
    EXPECT_TRUE(beyond->empty());
    ASSERT_EQ(r.extra_diagnostics.size(), 2u);
    EXPECT_EQ(r.extra_diagnostics[1].offset, std::optional<std::uint64_t>(0x9000));
    EXPECT_EQ(r.extra_diagnostics[1].message,
              "AC15 section read stopped after 0 of 16 bytes: unexpected end of file after 0 of 16 bytes");
  }
  {
    auto r = reader_over(ac15_file(0, {}));
    const auto h = header_of(r);
    EXPECT_EQ(error_text(extract_section(r, h, "AcDb:Header").error()), "Section 'AcDb:Header' not found in file");
  }
}

// The corpus drawings: the fixed header of every release, and the release-2000 family's
// sections, which must lie inside the file and match the twin DXF's code page.
TEST(DwgFileHeader, CorpusDrawings) {
  namespace fs = std::filesystem;
  const fs::path dir = ovik_test::corpus_dxf_dir().parent_path() / "dwg";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  const std::vector<std::pair<std::string, bool>> files = {
      {"r13", true}, {"r14", true}, {"2000", true}, {"2004", false},
      {"2007", false}, {"2010", false}, {"2013", false}, {"2018", false},
  };
  for (const auto& [rel, ac15] : files) {
    SCOPED_TRACE(rel);
    const std::string bytes = ovik_test::read_file_bytes(dir / ("ldwg_example_" + rel + ".dwg"));
    ASSERT_GT(bytes.size(), 0x80u);
    const std::string twin = ovik_test::read_file_bytes(dir.parent_path() / "dxf" / ("ldwg_example_" + rel + ".dxf"));
    auto r = reader_over(Bytes(bytes.begin(), bytes.end()), false);
    DwgFileHeader h;
    ASSERT_TRUE((ac15 ? read_file_header_ac15(r, h) : read_file_header_prefix(r, h)).has_value());
    // $DWGCODEPAGE of the twin, up to case.
    const auto at = twin.find("$DWGCODEPAGE");
    ASSERT_NE(at, std::string::npos);
    std::string value = twin.substr(at);
    for (int line = 0; line < 2; ++line) value = value.substr(value.find('\n') + 1);
    value = value.substr(0, value.find_first_of("\r\n"));
    std::string name(dwg_code_page_name(h.code_page));
    for (auto& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(name, value);
    if (!ac15) continue;
    for (const char* section : {"AcDb:Header", "AcDb:Classes", "AcDb:Handles", "AcDb:AcDbObjects"}) {
      SCOPED_TRACE(section);
      const auto s = extract_section(r, h, section);
      ASSERT_TRUE(s.has_value()) << error_text(s.error());
      EXPECT_FALSE(s->empty());
    }
    EXPECT_GT(h.object_data_offset, 0);
    EXPECT_TRUE(r.extra_diagnostics.empty());
  }
}

}  // namespace
