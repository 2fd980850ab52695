// The DXF written for each corpus DWG: the drawing's release and settings, read back by ezdxf
// with an audit free of errors.

#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dravelin/src/conversion/dxf_repairs.hpp"
#include "dravelin/src/io/dwg/dwg_read.hpp"
#include "dravelin/src/io/dxf/writer/document_writer.hpp"
#include "test_files.hpp"

using namespace dravelin;

namespace writer_corpus_test {

namespace fs = std::filesystem;

constexpr const char* kReleases[] = {"r13", "r14", "2000", "2004", "2007", "2010", "2013", "2018"};

fs::path corpus_dir() { return ovik_test::corpus_dxf_dir().parent_path(); }

std::vector<std::pair<int, std::string>> pairs_of(const std::string& text) {
  std::vector<std::pair<int, std::string>> out;
  std::istringstream in(text);
  std::string code, value;
  while (std::getline(in, code) && std::getline(in, value)) {
    if (!code.empty() && code.back() == '\r') code.pop_back();
    if (!value.empty() && value.back() == '\r') value.pop_back();
    out.emplace_back(std::stoi(code), value);
  }
  return out;
}

// The values of a header variable, as text.
std::vector<std::string> header_values(const std::vector<std::pair<int, std::string>>& pairs, std::string_view name) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].first == 9 && pairs[i].second == name) {
      for (std::size_t k = i + 1; k < pairs.size() && pairs[k].first != 9 && pairs[k].first != 0; ++k) {
        out.push_back(pairs[k].second);
      }
      break;
    }
    if (pairs[i] == std::pair<int, std::string>{0, "ENDSEC"}) break;
  }
  return out;
}

// Numbers compare as numbers, texts without regard to case.
bool same_value(const std::string& a, const std::string& b) {
  char* ea = nullptr;
  char* eb = nullptr;
  const double x = std::strtod(a.c_str(), &ea);
  const double y = std::strtod(b.c_str(), &eb);
  if (!a.empty() && !b.empty() && *ea == '\0' && *eb == '\0') return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

struct Written {
  bool tables_built = false;  // the reader built the drawing's tables, not only its header
  bool dim_styles_built = false;  // ... and the dimension style the header names
  std::string name;
  std::string dxf;
  std::string twin;
};

std::vector<Written> write_corpus() {
  std::vector<Written> out;
  for (const char* rel : kReleases) {
    const std::string stem = std::string("ldwg_example_") + rel;
    const std::string bytes = ovik_test::read_file_bytes(corpus_dir() / "dwg" / (stem + ".dwg"));
    DwgReader reader;
    reader.input = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    reader.options.failsafe = true;
    auto read = read_dwg_document(reader);
    EXPECT_TRUE(read.has_value()) << rel;
    if (!read) continue;
    // The header names its styles by handle; the conversion settles their names before writing.
    set_header_style_names(read->first);
    auto written = write_dxf_to_bytes({read->first, 255, false});
    EXPECT_TRUE(written.has_value()) << rel << ": " << (written ? "" : written.error().text());
    if (!written) continue;
    const CadDocument& doc = read->first;
    const bool dim_styles = std::ranges::any_of(doc.dim_styles.records(), [&](const DimStyleRecord& d) {
      return d.handle != 0 && d.handle == doc.header.current_dim_style_handle;
    });
    out.push_back({read->first.layers.size() > 1, dim_styles, rel, std::string(written->bytes.begin(), written->bytes.end()),
                   ovik_test::read_file_bytes(corpus_dir() / "dxf" / (stem + ".dxf"))});
  }
  return out;
}

TEST(DxfWriterCorpus, HeaderOfEveryDwgEqualsItsTwin) {
  if (!fs::is_directory(corpus_dir() / "dwg")) GTEST_SKIP() << "no corpus";
  for (const Written& w : write_corpus()) {
    SCOPED_TRACE(w.name);
    EXPECT_TRUE(w.dxf.ends_with("  0\r\nEOF\r\n"));
    const auto ours = pairs_of(w.dxf);
    const auto twin = pairs_of(w.twin);
    // $CLAYER and $DIMSTYLE name table records, which the DWG stores by handle: they can be
    // compared once the reader builds the tables.
    std::vector<const char*> names = {"$ACADVER", "$DWGCODEPAGE", "$LIMMAX",   "$TEXTSIZE", "$TEXTSTYLE",
                                      "$CELTYPE", "$LUNITS",      "$LUPREC",   "$INSUNITS", "$DIMASZ",
                                      "$DIMTXT",  "$LTSCALE",     "$ORTHOMODE", "$PDMODE",  "$DIMSCALE",
                                      "$DIMDEC"};
    // The seed is above every handle the file holds.
    const auto seed = header_values(ours, "$HANDSEED");
    ASSERT_EQ(seed.size(), 1u);
    const auto limit = std::stoull(seed[0], nullptr, 16);
    bool in_header = true;
    for (const auto& [code, value] : ours) {
      if (code == 0 && value == "ENDSEC") in_header = false;
      if (!in_header && (code == 5 || code == 105)) EXPECT_LT(std::stoull(value, nullptr, 16), limit) << value;
    }
    if (w.tables_built) names.push_back("$CLAYER");
    if (w.dim_styles_built) names.push_back("$DIMSTYLE");
    for (const char* name : names) {
      const auto a = header_values(ours, name);
      const auto b = header_values(twin, name);
      if (b.empty()) continue;
      ASSERT_EQ(a.size(), b.size()) << name;
      for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(same_value(a[i], b[i])) << name << ": " << a[i] << " vs " << b[i];
    }
  }
}

TEST(DxfWriterCorpus, EzdxfReadsEveryConversionWithoutAuditErrors) {
  if (!fs::is_directory(corpus_dir() / "dwg")) GTEST_SKIP() << "no corpus";
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  const ovik_test::TempFolder dir;
  std::string files;
  for (const Written& w : write_corpus()) {
    const auto path = dir.path() / (w.name + ".dxf");
    std::ofstream(path, std::ios::binary) << w.dxf;
    files += " '" + path.string() + "'";
  }
  const auto script = dir.path() / "check.py";
  std::ofstream(script) << R"(import sys, ezdxf
bad = 0
for f in sys.argv[1:]:
    doc = ezdxf.readfile(f)
    audit = doc.audit()
    if audit.has_errors:
        bad += 1
        print(f, [str(e.message) for e in audit.errors])
sys.exit(1 if bad else 0)
)";
  const auto ran = ovik_test::run_shell(py + " '" + script.string() + "'" + files + " 2>&1");
  EXPECT_EQ(ran.status, 0) << ran.output;
}

}  // namespace writer_corpus_test
