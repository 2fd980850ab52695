#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dravelin/src/io/code_page.hpp"
#include "dravelin/src/io/dwg/common_data.hpp"
#include "dravelin/src/io/dwg/dwg_read.hpp"
#include "dravelin/src/io/dwg/table_records.hpp"
#include "dravelin/src/io/dxf/reader/version_names.hpp"
#include "dravelin/src/io/dwg/handle_map.hpp"
#include "dravelin/src/io/dwg/object_dispatch.hpp"
#include "dravelin/src/io/dwg/section_extract.hpp"
#include "test_files.hpp"

using namespace dravelin;
using Bytes = std::vector<std::uint8_t>;

namespace read_test {

namespace fs = std::filesystem;

fs::path corpus_dir() { return ovik_test::corpus_dxf_dir().parent_path(); }

DwgReader reader_of(Bytes bytes, bool failsafe = true) {
  DwgReader r;
  r.input = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  r.options.failsafe = failsafe;
  return r;
}

Bytes file_bytes(const fs::path& p) {
  const std::string s = ovik_test::read_file_bytes(p);
  return Bytes(s.begin(), s.end());
}

// The group-code pairs of a text DXF, enough to compare a few values with a DWG read.
struct TwinDxf {
  std::vector<std::pair<int, std::string>> pairs;

  explicit TwinDxf(const std::string& text) {
    std::istringstream in(text);
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value)) {
      auto trim = [](std::string& s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
        s.erase(0, s.find_first_not_of(' '));
      };
      trim(code);
      trim(value);
      pairs.emplace_back(std::atoi(code.c_str()), value);
    }
  }
  // The values of a header variable, by group code.
  std::map<int, std::string> header(const std::string& name) const {
    std::map<int, std::string> out;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      if (pairs[i].first != 9 || pairs[i].second != name) continue;
      for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 9 && pairs[j].first != 0; ++j)
        out[pairs[j].first] = pairs[j].second;
      break;
    }
    return out;
  }
  std::string section_of(std::size_t i) const {
    std::string s;
    for (std::size_t j = 0; j < i; ++j)
      if (pairs[j].first == 2 && j > 0 && pairs[j - 1].first == 0 && pairs[j - 1].second == "SECTION") s = pairs[j].second;
    return s;
  }
};

double num(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

void expect_real(double got, const std::string& want, const char* what) {
  const double w = num(want);
  EXPECT_LE(std::abs(got - w), 1e-9 * std::max(1.0, std::abs(w))) << what << ": " << got << " vs " << want;
}

std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(DwgRead, CorpusAgainstTwins) {
  if (!fs::is_directory(corpus_dir() / "dwg")) GTEST_SKIP() << "no corpus";
  for (const char* rel : {"r13", "r14", "2000", "2004", "2007", "2010", "2013", "2018"}) {
    SCOPED_TRACE(rel);
    const std::string stem = std::string("ldwg_example_") + rel;
    auto reader = reader_of(file_bytes(corpus_dir() / "dwg" / (stem + ".dwg")));
    auto result = read_dwg_document(reader);
    ASSERT_TRUE(result.has_value()) << result.error().text();
    const auto& [doc, summary] = *result;
    for (const auto& d : summary.diagnostics) {
      EXPECT_FALSE(d.code.ends_with("-failed")) << d.code << ": " << d.message;
    }
    const TwinDxf twin(ovik_test::read_file_bytes(corpus_dir() / "dxf" / (stem + ".dxf")));
    const HeaderVariables& h = doc.header;
    auto hv = [&](const char* name) { return twin.header(name); };
    expect_real(h.LIMMIN.x, hv("$LIMMIN")[10], "LIMMIN.x");
    expect_real(h.LIMMIN.y, hv("$LIMMIN")[20], "LIMMIN.y");
    expect_real(h.LIMMAX.x, hv("$LIMMAX")[10], "LIMMAX.x");
    expect_real(h.LIMMAX.y, hv("$LIMMAX")[20], "LIMMAX.y");
    expect_real(h.INSBASE.x, hv("$INSBASE")[10], "INSBASE.x");
    expect_real(h.INSBASE.y, hv("$INSBASE")[20], "INSBASE.y");
    expect_real(h.INSBASE.z, hv("$INSBASE")[30], "INSBASE.z");
    expect_real(h.LTSCALE, hv("$LTSCALE")[40], "LTSCALE");
    expect_real(h.TEXTSIZE, hv("$TEXTSIZE")[40], "TEXTSIZE");
    expect_real(h.DIMSCALE, hv("$DIMSCALE")[40], "DIMSCALE");
    expect_real(h.DIMASZ, hv("$DIMASZ")[40], "DIMASZ");
    // The file keeps one creation date, in universal time: the twin's $TDUCREATE. Its $TDCREATE
    // is that date moved by its writer's own time zone: whole hours, give or take a second.
    if (const auto u = hv("$TDUCREATE"); u.contains(40)) expect_real(h.TDCREATE, u.at(40), "TDCREATE");
    const double hours = (num(hv("$TDCREATE")[40]) - h.TDCREATE) * 24.0;
    EXPECT_NEAR(hours, std::round(hours), 1.0 / 3600) << "TDCREATE";
    EXPECT_EQ(h.LUNITS, std::atoi(hv("$LUNITS")[70].c_str()));
    EXPECT_EQ(h.LUPREC, std::atoi(hv("$LUPREC")[70].c_str()));
    EXPECT_EQ(h.AUNITS, std::atoi(hv("$AUNITS")[70].c_str()));
    EXPECT_EQ(h.MAXACTVP, std::atoi(hv("$MAXACTVP")[70].c_str()));
    EXPECT_EQ(h.TILEMODE, std::atoi(hv("$TILEMODE")[70].c_str()));
    EXPECT_EQ(upper(h.DWGCODEPAGE), upper(hv("$DWGCODEPAGE")[3]));

    // The twin's classes, in its order, appear in the read list in the same order; the twin's
    // writer drops or renames a few, so the read list may hold more.
    std::vector<std::pair<std::string, bool>> twin_classes;
    for (std::size_t i = 0; i + 1 < twin.pairs.size(); ++i) {
      if (twin.pairs[i].first != 0 || twin.pairs[i].second != "CLASS") continue;
      std::string name;
      bool entity = false;
      for (std::size_t j = i + 1; j < twin.pairs.size() && twin.pairs[j].first != 0; ++j) {
        if (twin.pairs[j].first == 1) name = twin.pairs[j].second;
        if (twin.pairs[j].first == 281) entity = twin.pairs[j].second == "1";
      }
      twin_classes.emplace_back(name, entity);
    }
    std::size_t at = 0;
    std::size_t matched = 0;
    for (const auto& [name, entity] : twin_classes) {
      const auto it = std::find_if(doc.classes.begin() + static_cast<std::ptrdiff_t>(at), doc.classes.end(),
                                   [&](const DxfClass& c) { return c.dxf_name == name; });
      if (it == doc.classes.end()) continue;
      EXPECT_EQ(it->is_an_entity, entity) << name;
      at = static_cast<std::size_t>(it - doc.classes.begin()) + 1;
      ++matched;
    }
    EXPECT_GE(matched + 3, twin_classes.size()) << "classes of the twin found in order";
    EXPECT_GT(summary.counts.records_and_failures, 100u);
    EXPECT_EQ(doc.version, summary.version == "AC1032" ? CadVersion::AC1032 : doc.version);
  }
}

// Every entity handle of the twin is listed in the handle map at a record of the object data.
// (The R13 twin was written with new handles, from 0x1FB3 on past the file's $HANDSEED 0x1FAF:
// its handles say nothing about the DWG's; its map is checked against the seed alone.)
TEST(DwgRead, CorpusHandleMaps) {
  if (!fs::is_directory(corpus_dir() / "dwg")) GTEST_SKIP() << "no corpus";
  for (const char* rel : {"r13", "r14", "2000", "2004", "2007", "2010", "2013", "2018"}) {
    SCOPED_TRACE(rel);
    const std::string stem = std::string("ldwg_example_") + rel;
    const Bytes bytes = file_bytes(corpus_dir() / "dwg" / (stem + ".dwg"));
    auto reader = reader_of(bytes);
    const auto vc = version_class_of_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), 6));
    ASSERT_TRUE(vc.has_value());
    reader.position = 6;
    const auto fh = read_dwg_file_header(reader, *vc);
    ASSERT_TRUE(fh.has_value()) << fh.error().text();
    auto handles = read_handle_map(extract_section(reader, *fh, "AcDb:Handles").value());
    const auto objects = extract_section(reader, *fh, "AcDb:AcDbObjects").value();
    auto full = reader_of(bytes);
    const auto read = read_dwg_document(full);
    ASSERT_TRUE(read.has_value());
    const Handle seed = read->first.header.HANDSEED;
    EXPECT_EQ(read->second.counts.records_and_failures, handles.size());
    for (const auto& [h, offset] : handles) {
      EXPECT_LT(h, seed);
      EXPECT_GE(offset - fh->object_data_offset, 0);
      EXPECT_LT(static_cast<std::uint64_t>(offset - fh->object_data_offset), objects.size());
    }
    if (std::string(rel) == "r13") continue;
    const TwinDxf twin(ovik_test::read_file_bytes(corpus_dir() / "dxf" / (stem + ".dxf")));
    std::size_t checked = 0;
    std::string section;
    for (std::size_t i = 1; i < twin.pairs.size(); ++i) {
      const auto& [code, value] = twin.pairs[i];
      if (code == 2 && twin.pairs[i - 1].first == 0 && twin.pairs[i - 1].second == "SECTION") section = value;
      if (section != "ENTITIES" || code != 5 || twin.pairs[i - 1].first != 0) continue;
      const std::uint64_t h = std::strtoull(value.c_str(), nullptr, 16);
      const auto it = handles.find(h);
      ASSERT_NE(it, handles.end()) << value;
      const std::int64_t offset = it->second - fh->object_data_offset;
      ASSERT_GE(offset, 0) << value;
      ASSERT_LT(static_cast<std::uint64_t>(offset), objects.size()) << value;
      ++checked;
    }
    EXPECT_GT(checked, 10u);
  }
}

TEST(DwgRead, ShortAndUnknownFiles) {
  for (bool failsafe : {true, false}) {
    auto r = reader_of({'A', 'C', '1', '0', '1'}, failsafe);
    const auto got = read_dwg_document(r);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().text(), "IO error: failed to fill whole buffer");
  }
  Bytes unknown(0x200, 0);
  std::copy_n("AC1099", 6, unknown.begin());
  {
    auto r = reader_of(unknown);
    const auto got = read_dwg_document(r);
    ASSERT_TRUE(got.has_value());
    const auto& [doc, summary] = *got;
    ASSERT_EQ(summary.diagnostics.size(), 1u);
    EXPECT_EQ(summary.diagnostics[0].code, "file-header-read-failed");
    EXPECT_TRUE(summary.diagnostics[0].message.ends_with("\"AC1099\"")) << summary.diagnostics[0].message;
    EXPECT_EQ(doc.entity_count(), 0u);
    const auto counts = from_read_counts(summary.counts);
    EXPECT_TRUE(counts.failsafe);
    EXPECT_FALSE(counts.complete);
    EXPECT_FALSE(counts.objects_built);
    EXPECT_EQ(summary.error_count, 1u);
  }
  {
    auto r = reader_of(unknown, false);
    const auto got = read_dwg_document(r);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind_index(), CodecError(codec_error::UnsupportedVersion{""}).kind_index());
  }
}

TEST(DwgRead, Release12IsNotAvailable) {
  for (const char* v : {"AC1009", "AD1009"}) {
    Bytes file(0x100, 0);
    std::copy_n(v, 6, file.begin());
    auto r = reader_of(file);
    const auto got = read_dwg_document(r);
    ASSERT_TRUE(got.has_value());
    const auto& summary = got->second;
    ASSERT_EQ(summary.diagnostics.size(), 1u);
    EXPECT_EQ(summary.diagnostics[0].code, "legacy-read-failed");
    EXPECT_EQ(summary.diagnostics[0].message,
              "Failsafe: legacy AC1009 read failed: Not implemented: release-12 DWG reading is not available in this build");
    // Nothing was built, and the summary says so.
    EXPECT_FALSE(from_read_counts(summary.counts).objects_built);
    EXPECT_EQ(from_read_counts(summary.counts).records_failed, 1u);
    auto strict = reader_of(file, false);
    EXPECT_FALSE(read_dwg_document(strict).has_value());
  }
}

}  // namespace read_test

namespace read_damage_test {

using read_test::corpus_dir;
using read_test::file_bytes;
using read_test::reader_of;
namespace fs = std::filesystem;

// Damaged copies of real files read to a document with diagnostics: cut short, or with bits
// flipped at seeded places. Under the sanitizers this also shows that nothing reads out of
// bounds or allocates what the damage claims.
TEST(DwgRead, DamagedCorpusFiles) {
  if (!fs::is_directory(corpus_dir() / "dwg")) GTEST_SKIP() << "no corpus";
  for (const char* rel : {"2000", "2004", "2007", "2018"}) {
    SCOPED_TRACE(rel);
    const Bytes whole = file_bytes(corpus_dir() / "dwg" / (std::string("ldwg_example_") + rel + ".dwg"));
    {
      Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 6 / 10));
      auto r = reader_of(cut);
      const auto got = read_dwg_document(r);
      ASSERT_TRUE(got.has_value()) << got.error().text();
      EXPECT_FALSE(got->second.diagnostics.empty());
    }
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int round = 0; round < 4; ++round) {
      Bytes flipped = whole;
      for (int i = 0; i < 200; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const std::uint64_t bit = (state >> 11) % (flipped.size() * 8);
        flipped[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
      }
      auto r = reader_of(flipped);
      const auto got = read_dwg_document(r);
      EXPECT_TRUE(got.has_value()) << got.error().text();
      auto strict = reader_of(flipped, false);
      (void)read_dwg_document(strict);  // an error or a document, nothing else
    }
  }
}

// Progress in its fixed steps, and with PERF set (even empty) the three timing lines of the read
// and one line per extracted section.
TEST(DwgRead, ProgressAndTimingLines) {
  if (!fs::is_directory(corpus_dir() / "dwg")) GTEST_SKIP() << "no corpus";
  auto r = reader_of(file_bytes(corpus_dir() / "dwg" / "ldwg_example_2004.dwg"));
  std::vector<std::uint16_t> steps;
  r.progress = [&steps](std::uint16_t v) { steps.push_back(v); };
  const char* old = std::getenv("PERF");
  const std::string saved = old ? old : "";
  setenv("PERF", "", 1);
  testing::internal::CaptureStderr();
  const auto got = read_dwg_document(r);
  const std::string err = testing::internal::GetCapturedStderr();
  if (old) setenv("PERF", saved.c_str(), 1);
  else unsetenv("PERF");
  ASSERT_TRUE(got.has_value());
  // The builder's own steps run between the handle map (50) and the end of the object stage.
  EXPECT_EQ(steps, (std::vector<std::uint16_t>{0, 20, 30, 40, 50, 55, 75, 110, 870, 875, 925, 930, 970, 1000}));
  // The build's ten lines, in phase order.
  std::size_t at = 0;
  for (const char* phase : {"catalog=", "pass1=", "pass2=", "post=", "ownership=", "annotative=", "eed=",
                            "acis-order=", "repair=", "tail="}) {
    const std::size_t found = err.find(std::string("[perf] dwg-build ") + phase, at);
    ASSERT_NE(found, std::string::npos) << phase << "\n" << err;
    at = found;
  }
  for (const char* line : {"[perf] dwg-read header=", "[perf] dwg-read objects=", "[perf] dwg-read total=",
                           "[perf] dwg-section name=AcDb:Classes format=ac18 time="})
    EXPECT_NE(err.find(line), std::string::npos) << line << "\n" << err;
  EXPECT_NE(err.find(" handles=" + std::to_string(got->second.counts.records_and_failures) + " "), std::string::npos);
}

// A missing handles section: no object stage, no diagnostic of it, nothing built.
TEST(DwgRead, MissingHandleSection) {
  if (!fs::is_directory(corpus_dir() / "dwg")) GTEST_SKIP() << "no corpus";
  Bytes file = file_bytes(corpus_dir() / "dwg" / "ldwg_example_2000.dwg");
  // The release-2000 locators start at 0x19, nine bytes each: renumber the handles record (2)
  // as an unknown one.
  for (std::size_t i = 0; i < 6; ++i)
    if (file[0x19 + 9 * i] == 2) file[0x19 + 9 * i] = 9;
  auto r = reader_of(file);
  const auto got = read_dwg_document(r);
  ASSERT_TRUE(got.has_value());
  std::vector<std::string> codes;
  for (const auto& d : got->second.diagnostics) codes.push_back(d.code);
  EXPECT_EQ(codes, std::vector<std::string>{"handles-extract-failed"});
  EXPECT_FALSE(from_read_counts(got->second.counts).objects_built);
  EXPECT_EQ(from_read_counts(got->second.counts).sections_found, 0u);
  EXPECT_EQ(got->first.entity_count(), 0u);
}

// A header section that cannot be decoded: an error without failsafe; with it, the default
// header variables, but the code page still set from the file header.
TEST(DwgRead, UndecodableHeaderSection) {
  if (!fs::is_directory(corpus_dir() / "dwg")) GTEST_SKIP() << "no corpus";
  Bytes file = file_bytes(corpus_dir() / "dwg" / "ldwg_example_2000.dwg");
  // The header section's start sentinel, at its locator's offset.
  std::int64_t at = -1;
  for (std::size_t i = 0; i < 6; ++i)
    if (file[0x19 + 9 * i] == 0)
      at = file[0x1A + 9 * i] | (file[0x1B + 9 * i] << 8) | (file[0x1C + 9 * i] << 16) | (file[0x1D + 9 * i] << 24);
  ASSERT_GT(at, 0);
  file[static_cast<std::size_t>(at)] ^= 0xFF;
  auto strict = reader_of(file, false);
  const auto failed = read_dwg_document(strict);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().text(), "Invalid sentinel: Header section start sentinel mismatch");
  auto r = reader_of(file);
  const auto got = read_dwg_document(r);
  ASSERT_TRUE(got.has_value());
  const auto& diags = got->second.diagnostics;
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_EQ(diags[0].code, "header-decode-failed");
  EXPECT_EQ(got->first.header.LTSCALE, default_header_variables().LTSCALE);
  EXPECT_EQ(got->first.header.DWGCODEPAGE, "ANSI_1252");
}

}  // namespace read_damage_test

namespace read_records_test {

using read_test::upper;
using read_test::corpus_dir;
using read_test::file_bytes;
using read_test::reader_of;
using read_test::TwinDxf;
namespace fs = std::filesystem;

struct OpenedFile {
  DwgFileHeader header;
  DwgReadContext context;
};

OpenedFile open_file(const Bytes& bytes) {
  auto reader = reader_of(bytes);
  reader.position = 6;
  const auto vc = version_class_of_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), 6));
  auto fh = read_dwg_file_header(reader, *vc);
  EXPECT_TRUE(fh.has_value());
  std::unordered_map<std::uint64_t, std::uint64_t> map;
  for (const auto& [h, offset] : read_handle_map(extract_section(reader, *fh, "AcDb:Handles").value()))
    map.emplace(h, static_cast<std::uint64_t>(offset - fh->object_data_offset));
  auto objects = extract_section(reader, *fh, "AcDb:AcDbObjects").value();
  const CadVersion v = parse_acad_version_or_unknown(fh->version_text);
  auto context = new_read_context_with_code_page(std::move(objects), v, std::move(map),
                                                 encoding_of_code_page_index(fh->code_page));
  return OpenedFile{std::move(*fh), std::move(*context)};
}

// Every entity of the twin's drawing opens at its place in the object data and reads its
// common data with its own handle; the LAYER, STYLE, APPID and block records read the twin's
// names, to the end of their streams without an error.
TEST(DwgRead, CorpusRecordsOpen) {
  if (!fs::is_directory(corpus_dir() / "dwg")) GTEST_SKIP() << "no corpus";
  // The R13 twin was written with new handles (see CorpusHandleMaps).
  for (const char* rel : {"r14", "2000", "2004", "2007", "2010", "2013", "2018"}) {
    SCOPED_TRACE(rel);
    const std::string stem = std::string("ldwg_example_") + rel;
    const OpenedFile f = open_file(file_bytes(corpus_dir() / "dwg" / (stem + ".dwg")));
    const DwgReadContext& c = f.context;
    const TwinDxf twin(ovik_test::read_file_bytes(corpus_dir() / "dxf" / (stem + ".dxf")));
    std::string section;
    std::size_t entities = 0, tables = 0;
    for (std::size_t i = 1; i + 1 < twin.pairs.size(); ++i) {
      const auto& [code, value] = twin.pairs[i];
      if (code == 2 && twin.pairs[i - 1] == std::pair<int, std::string>{0, "SECTION"}) section = value;
      if (code != 5 || twin.pairs[i - 1].first != 0) continue;
      const std::string kind = twin.pairs[i - 1].second;
      const std::uint64_t h = std::strtoull(value.c_str(), nullptr, 16);
      const bool table = section == "TABLES" && (kind == "LAYER" || kind == "STYLE" || kind == "APPID" ||
                                                  kind == "BLOCK_RECORD");
      if (section != "ENTITIES" && !table) continue;
      SCOPED_TRACE(kind + " " + value);
      const auto at = c.handle_map.find(h);
      // The twins' writer adds a few table records of its own: names are compared for the
      // handles both files hold.
      if (table && at == c.handle_map.end()) continue;
      ASSERT_NE(at, c.handle_map.end());
      auto opened = open_object_record_at(c, at->second);
      ASSERT_TRUE(opened.has_value()) << opened.error().text();
      auto& [type, r] = *opened;
      if (!table) {
        const auto common = read_common_entity_data(c, r, type);
        EXPECT_EQ(common.prefix.handle, h);
        EXPECT_FALSE(r.first_stream_error().has_value()) << r.first_stream_error()->text();
        ++entities;
        continue;
      }
      const auto common = read_common_object_data(c, r, type);
      EXPECT_EQ(common.prefix.handle, h);
      std::string name;
      for (std::size_t j = i + 1; j < twin.pairs.size() && twin.pairs[j].first != 0; ++j)
        if (twin.pairs[j].first == 2) name = twin.pairs[j].second;
      if (kind == "LAYER") {
        EXPECT_EQ(type, 51);
        EXPECT_EQ(read_dwg_layer_record(r, c.version_class, c.version).name, name);
      } else if (kind == "STYLE") {
        EXPECT_EQ(type, 53);
        EXPECT_EQ(read_dwg_style_record(r, c.version_class).name, name);
      } else if (kind == "BLOCK_RECORD") {
        EXPECT_EQ(type, 49);
        // Anonymous blocks are stored as "*D", "*T" ... and numbered by whoever writes them out;
        // the twins' writer also names the model space "*U" in one file.
        const std::string got = upper(read_dwg_block_header_record(r, c.version_class).name);
        if (name.starts_with("*") && name != "*U") {
          EXPECT_TRUE(upper(name).starts_with(got)) << got << " / " << name;
        } else if (name != "*U") {
          EXPECT_EQ(got, upper(name));
        }
      } else {
        EXPECT_EQ(type, 67);
        // The R14 twin upper-cases and shortens a few application names.
        const std::string got = read_dwg_appid_record(r, c.version_class).name;
        if (std::string(rel) == "r14") {
          EXPECT_TRUE(!name.empty() && upper(got).starts_with(upper(name))) << got << " / " << name;
        } else {
          EXPECT_EQ(got, name);
        }
      }
      EXPECT_FALSE(r.first_stream_error().has_value()) << r.first_stream_error()->text();
      ++tables;
    }
    EXPECT_GT(entities, 10u);
    EXPECT_GT(tables, 3u);
  }
}

}  // namespace read_records_test

namespace read_dispatch_test {

using read_records_test::open_file;
using read_test::corpus_dir;
using read_test::file_bytes;
using read_test::TwinDxf;
namespace fs = std::filesystem;

// Every entity record of the twin's drawing goes through the dispatch: one entity with its own
// handle, its layer named through the layer records, its record kept whole.
TEST(DwgRead, CorpusRecordDispatch) {
  if (!fs::is_directory(corpus_dir() / "dwg")) GTEST_SKIP() << "no corpus";
  for (const char* rel : {"2000", "2007", "2018"}) {
    SCOPED_TRACE(rel);
    const std::string stem = std::string("ldwg_example_") + rel;
    const Bytes bytes = file_bytes(corpus_dir() / "dwg" / (stem + ".dwg"));
    const auto f = open_file(bytes);
    const DwgReadContext& c = f.context;
    const TwinDxf twin(ovik_test::read_file_bytes(corpus_dir() / "dxf" / (stem + ".dxf")));
    // The classes: entity classes take the entity branch.
    auto reader = read_test::reader_of(bytes);
    const auto read = read_dwg_document(reader);
    ASSERT_TRUE(read.has_value());
    DwgClassMaps classes;
    for (const DxfClass& k : read->first.classes) {
      const auto n = static_cast<std::uint16_t>(k.class_number);
      if (k.is_an_entity) classes.entity_class_numbers.insert(n);
      classes.dxf_names[n] = k.dxf_name;
      classes.class_names[n] = k.class_name;
    }
    // The layer names by handle, from the layer records.
    DwgHandleNames names;
    for (const auto& [h, offset] : c.handle_map) {
      auto opened = open_object_record_at(c, offset);
      if (!opened || opened->first != 51) continue;
      auto& r = opened->second;
      (void)read_common_object_data(c, r, 51);
      names.layers[h] = read_dwg_layer_record(r, c.version_class, c.version).name;
    }
    ASSERT_FALSE(names.layers.empty());
    std::string section;
    std::size_t checked = 0;
    for (std::size_t i = 1; i + 1 < twin.pairs.size(); ++i) {
      const auto& [code, value] = twin.pairs[i];
      if (code == 2 && twin.pairs[i - 1] == std::pair<int, std::string>{0, "SECTION"}) section = value;
      if (section != "ENTITIES" || code != 5 || twin.pairs[i - 1].first != 0) continue;
      std::string layer;
      for (std::size_t j = i + 1; j < twin.pairs.size() && twin.pairs[j].first != 0; ++j)
        if (twin.pairs[j].first == 8) layer = twin.pairs[j].second;
      const std::uint64_t h = std::strtoull(value.c_str(), nullptr, 16);
      auto opened = open_object_record_at(c, c.handle_map.at(h));
      ASSERT_TRUE(opened.has_value());
      DwgRecordBatch batch;
      auto& [type, r] = *opened;
      read_dwg_object(c, h, type, type, r, batch, names, classes);
      ASSERT_FALSE(r.first_stream_error().has_value()) << value << ": " << r.first_stream_error()->text();
      // One record gives one entity, or one entry of the lists the builder joins later.
      std::size_t side_entries = batch.pending_polylines.size() + batch.seqend_owners.size();
      for (const auto& [owner, list] : batch.attributes) side_entries += list.size();
      for (const auto& [owner, list] : batch.vertices) side_entries += list.size();
      ASSERT_EQ(batch.entities.size() + side_entries, 1u) << value;
      const CadEntityCommon* common = nullptr;
      if (!batch.entities.empty()) {
        const EntityType& e = *batch.entities[0];
        if (e.kind() == EntityKind::UNKNOWN && type >= 500) {
          EXPECT_EQ(std::get<UnknownEntity>(e.record()).name, classes.dxf_names.at(type));
        }
        common = &e.common();
      } else if (!batch.pending_polylines.empty()) {
        common = &batch.pending_polylines[0].entity->common();
      } else if (!batch.attributes.empty()) {
        common = &batch.attributes.begin()->second.at(0).common;
      }
      if (common) {
        EXPECT_EQ(common->handle, h);
        EXPECT_EQ(common->layer, layer) << value;
        ASSERT_TRUE(common->raw_record);
        EXPECT_EQ(common->raw_record->data.size(), static_cast<std::size_t>(r.main.length()));
      }
      // R2000 records their entity chain; later releases do not.
      EXPECT_EQ(batch.entity_chain.size(), std::string(rel) == "2000" ? 1u : 0u);
      ++checked;
      // The same record under another handle is refused as a whole.
      auto again = open_object_record_at(c, c.handle_map.at(h));
      DwgRecordBatch other;
      read_dwg_object(c, h + 1, again->first, again->first, again->second, other, names, classes);
      EXPECT_TRUE(other.entities.empty());
      EXPECT_EQ(again->second.first_stream_error()->text(), "Parse error: DWG entity handle disagrees with handle map");
    }
    EXPECT_GT(checked, 10u);
  }
}

TEST(DwgRead, RecordBranches) {
  DwgClassMaps classes;
  classes.entity_class_numbers = {500};
  const std::vector<std::pair<std::uint16_t, DwgRecordBranch>> cases = {
      {1, DwgRecordBranch::entity},    {9, DwgRecordBranch::entity},     {42, DwgRecordBranch::object},
      {48, DwgRecordBranch::table},    {71, DwgRecordBranch::table},     {72, DwgRecordBranch::object},
      {77, DwgRecordBranch::entity},   {498, DwgRecordBranch::entity},   {499, DwgRecordBranch::object},
      {500, DwgRecordBranch::entity},  {501, DwgRecordBranch::object},   {0xFFE4, DwgRecordBranch::entity},
      {0xFFE3, DwgRecordBranch::object}};
  for (const auto& [code, branch] : cases) EXPECT_EQ(dwg_record_branch(code, classes), branch) << code;
  EXPECT_EQ(line_weight_of_dwg_index(28), LineWeight::by_layer());
  EXPECT_EQ(line_weight_of_dwg_index(30), LineWeight::by_block());
  EXPECT_EQ(line_weight_of_dwg_index(24), LineWeight::standard());
  EXPECT_EQ(line_weight_of_dwg_index(23), LineWeight::hundredths(211));
}

}  // namespace read_dispatch_test
