#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dravelin/src/io/dwg/classes_reader.hpp"
#include "dravelin/src/io/dwg/dwg_read.hpp"
#include "dravelin/src/io/dwg/header_reader.hpp"
#include "dravelin/src/io/dwg/section_extract.hpp"
#include "dravelin/src/io/dxf/reader/version_names.hpp"
#include "test_files.hpp"

using namespace dravelin;
using Bytes = std::vector<std::uint8_t>;

namespace header_vars_test {

const Bytes kStart = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9, 0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};

Bytes framed(std::uint32_t size, std::size_t total) {
  Bytes s = kStart;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
  s.resize(total, 0);
  return s;
}

TEST(DwgHeaderVariables, Framing) {
  const TextEncoding cp = TextEncoding::standard(StandardEncoding::Windows1252);
  Bytes wrong = framed(0, 40);
  wrong[0] = 0;
  struct Case {
    const char* what;
    Bytes section;
    CadVersion version;
    std::uint8_t maintenance;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"35 bytes", framed(0, 35), CadVersion::AC1015, 0, "Parse error: Header section too short"},
      {"sentinel", wrong, CadVersion::AC1015, 0, "Invalid sentinel: Header section start sentinel mismatch"},
      {"negative size", framed(0x80000000u, 40), CadVersion::AC1015, 0, "Parse error: Header section has a negative size"},
      {"past the input", framed(17, 36), CadVersion::AC1015, 0,
       "Parse error: Header section extends past input: offset=20, size=17, data_len=36"},
      {"second size word of 2010 (maintenance 4)", framed(13, 36), CadVersion::AC1024, 4,
       "Parse error: Header section extends past input: offset=24, size=13, data_len=36"},
      {"no data: the first read finds no bits", framed(0, 36), CadVersion::AC1015, 0,
       "Parse error: Truncated DWG stream at bit 0: requested 2 bits, 0 remain"},
      {"unknown release", framed(0, 36), CadVersion::UNKNOWN, 0, "Unsupported CAD version: \"Unknown\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = read_dwg_header_section(c.section, c.version, c.maintenance, cp);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().text(), c.error);
  }
}

TEST(DwgHeaderVariables, LineWeightIndex) {
  const std::vector<std::pair<std::uint8_t, std::int16_t>> cases = {
      {0, 0}, {5, 18}, {23, 211}, {24, -3}, {27, -3}, {28, -1}, {29, -1}, {30, -2}, {31, -3}};
  for (const auto& [i, w] : cases) EXPECT_EQ(line_weight_from_index(i), w) << int(i);
}

// A real header read whole, then cut one byte short of its data: the cut header fails as a
// whole, nothing of it is returned.
TEST(DwgHeaderVariables, CorpusHeaderCutShort) {
  namespace fs = std::filesystem;
  const fs::path dir = ovik_test::corpus_dxf_dir().parent_path() / "dwg";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus";
  for (const char* rel : {"r14", "2000", "2007", "2018"}) {
    SCOPED_TRACE(rel);
    const std::string s = ovik_test::read_file_bytes(dir / (std::string("ldwg_example_") + rel + ".dwg"));
    DwgReader r;
    r.input = std::make_shared<const std::vector<std::uint8_t>>(s.begin(), s.end());
    r.position = 6;
    const auto vc = version_class_of_text(s.substr(0, 6));
    const auto fh = read_dwg_file_header(r, *vc);
    ASSERT_TRUE(fh.has_value());
    Bytes header = extract_section(r, *fh, "AcDb:Header").value();
    const CadVersion v = *parse_acad_version(s.substr(0, 6));
    const auto cp = TextEncoding::standard(StandardEncoding::Windows1252);
    const auto whole = read_dwg_header_section(header, v, fh->maintenance_version, cp);
    ASSERT_TRUE(whole.has_value()) << whole.error().text();
    // Bytes after the data change nothing.
    Bytes tail = header;
    tail.insert(tail.end(), 64, 0xA5);
    EXPECT_EQ(read_dwg_header_section(tail, v, fh->maintenance_version, cp)->LIMMAX, whole->LIMMAX);
    const std::size_t at = dwg_section_data_offset(v, fh->maintenance_version);
    const std::uint32_t size = header[16] | (header[17] << 8) | (header[18] << 16) | (header[19] << 24);
    // From 2007 the data's first word points at the streams at its end: only the earlier
    // releases are cut here.
    if (v >= CadVersion::AC1021) continue;
    auto with_size = [&](std::uint32_t n) {
      Bytes h = header;
      for (int i = 0; i < 4; ++i) h[16 + i] = static_cast<std::uint8_t>(n >> (8 * i));
      h.resize(at + n);
      return read_dwg_header_section(h, v, fh->maintenance_version, cp);
    };
    if (v == CadVersion::AC1014) {
      // The four trailing shorts of R14 are read only when their bits are there: without the
      // last 9 bytes the header still reads, the same.
      const auto short_tail = with_size(size - 9);
      ASSERT_TRUE(short_tail.has_value()) << short_tail.error().text();
      EXPECT_EQ(short_tail->HANDSEED, whole->HANDSEED);
    } else {
      // From R2000 they are ordinary reads: one byte less fails.
      EXPECT_FALSE(with_size(size - 1).has_value());
    }
    // Forty bytes short: the whole header fails, nothing of it is returned.
    const auto cut = with_size(size - 40);
    ASSERT_FALSE(cut.has_value());
    EXPECT_NE(cut.error().text().find("Truncated DWG stream"), std::string::npos) << cut.error().text();
  }
}

}  // namespace header_vars_test
