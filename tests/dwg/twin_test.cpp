// Every corpus DWG against its DXF twin, end to end through the program: `convert` and `info` of
// the DWG must give what they give for the twin, for every kind the DWG read keeps, and name
// what it leaves out. The comparison itself is twin_compare.py beside this file, with ezdxf as
// the independent reader; this test finds the pairs, works out the full list of kinds the
// conversion leaves out (its note names only the first six) and runs it. Skipped without
// python3-ezdxf or the corpus; no corpus file is copied.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "dravelin/src/conversion/dwg_to_dxf.hpp"
#include "dravelin/src/io/dwg/dwg_read.hpp"
#include "dravelin/src/io/dxf/writer/document_writer.hpp"
#include "dravelin/src/io/dxf/writer/sink.hpp"
#include "dwg/bridge.hpp"
#include "test_files.hpp"

namespace dwg_twin_tests {

namespace fs = std::filesystem;

struct Twin {
  fs::path dwg;
  fs::path dxf;
};

// The DWG files of the corpus with their twins, from SOURCES.tsv (columns `file`, `format` and
// `twin`).
std::vector<Twin> corpus_twins(const fs::path& corpus) {
  std::ifstream in(corpus / "SOURCES.tsv");
  std::string line;
  std::vector<std::string> head;
  std::vector<Twin> out;
  const auto split = [](const std::string& s) {
    std::vector<std::string> cells;
    std::stringstream ss(s);
    std::string cell;
    while (std::getline(ss, cell, '\t')) cells.push_back(cell);
    if (!s.empty() && s.back() == '\t') cells.emplace_back();
    return cells;
  };
  const auto column = [&](const char* name) {
    return static_cast<std::size_t>(std::find(head.begin(), head.end(), name) - head.begin());
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto cells = split(line);
    if (head.empty()) {
      head = cells;
      continue;
    }
    const std::size_t file = column("file"), format = column("format"), twin = column("twin");
    if (std::max({file, format, twin}) >= cells.size() || cells[format] != "DWG" || cells[twin].empty()) continue;
    out.push_back({corpus / cells[file], corpus / cells[twin]});
  }
  return out;
}

// The conversion's writer, keeping the whole list of kinds it leaves out.
class KindsSink final : public dravelin::DxfSink {
 public:
  explicit KindsSink(dravelin::SizeLimitedWriter& out) : out_(out) {}
  using DxfSink::write_all;
  std::expected<void, dravelin::IoError> write_all(std::span<const std::uint8_t> bytes) override {
    return out_.write_all(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }

 private:
  dravelin::SizeLimitedWriter& out_;
};

// The kinds the DWG's conversion leaves out with their counts, "KIND\tCOUNT" a line, as the
// conversion itself runs.
std::string left_out_kinds(const std::string& dwg) {
  dravelin::DwgReader reader;
  reader.options.failsafe = true;
  reader.input = std::make_shared<const std::vector<std::uint8_t>>(dwg.begin(), dwg.end());
  auto read = dravelin::read_dwg_document(reader);
  if (!read) return {};
  std::string kinds;
  const auto writer = [&](const dravelin::CadDocument& doc, dravelin::SizeLimitedWriter& sink)
      -> std::expected<std::vector<std::string>, dravelin::CodecError> {
    KindsSink out(sink);
    auto report = dravelin::write_dxf_document(dravelin::DxfWriteRequest{doc}, out);
    if (!report) return std::unexpected(std::move(report.error()));
    for (const auto& [kind, count] : report->left_out.counts) kinds += kind + "\t" + std::to_string(count) + "\n";
    return std::move(report->notes);
  };
  const auto converted = dravelin::convert_read_document(std::move(read->first), read->second, dwg.size(),
                                                         ovik::dwg::kOpenOutputLimit, writer);
  return converted ? kinds : std::string{};
}

TEST(DwgTwins, ConvertAndInfoOfEveryCorpusDwgMatchTheTwin) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  const fs::path corpus = ovik_test::corpus_dxf_dir().parent_path();
  const std::vector<Twin> twins = corpus_twins(corpus);
  if (twins.empty()) GTEST_SKIP() << "no corpus DWG with a twin at " << corpus;

  ovik_test::TempFolder tmp;
  std::string args;
  for (const Twin& t : twins) {
    ASSERT_TRUE(fs::is_regular_file(t.dwg)) << t.dwg;
    ASSERT_TRUE(fs::is_regular_file(t.dxf)) << t.dxf;
    const fs::path kinds = tmp.path() / (t.dwg.stem().string() + ".left-out");
    std::ofstream(kinds, std::ios::binary) << left_out_kinds(ovik_test::read_file_bytes(t.dwg));
    args += " '" + t.dwg.string() + "' '" + t.dxf.string() + "' '" + kinds.string() + "'";
  }
  const fs::path script = fs::path(ovik_test::source_dir()) / "tests" / "dwg" / "twin_compare.py";
  const auto ran = ovik_test::run_shell(py + " '" + script.string() + "' '" + ovik_test::cli_exe() + "' '" +
                                        tmp.path().string() + "'" + args + " 2>&1");
  EXPECT_EQ(ran.status, 0) << ran.output;
  EXPECT_NE(ran.output.find(std::to_string(twins.size()) + " drawings compared"), std::string::npos) << ran.output;
}

}  // namespace dwg_twin_tests
