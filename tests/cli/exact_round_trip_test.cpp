// A drawing read and saved at its own release comes back with every value it held, as the
// independent reader ezdxf (python3-ezdxf) finds them: tests/io/exact_round_trip.py compares the
// two files header variable by variable, table record by table record, block by block and entity
// by entity, and lists in one place the differences a save may show and why. The drawings are
// those of the shared corpus (text and binary, releases 2000 to 2018; R12 to R14 are written at
// 2018, not at their own release) and small drawings made by tests/io/exact_round_trip_fixtures.py,
// each holding values saves used to change (a colour number beside a true colour, multiline text
// widths and mirrored frames, a wipeout that is not square, hatch boundaries of edges, a helix's
// start point, a sheet viewport's view, a line break in a tolerance frame, heavy polylines and
// meshes, header variables).
// Skipped without python3 and ezdxf.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_test_util.hpp"
#include "doc/drawing.hpp"
#include "dxf/release.hpp"
#include "io/open.hpp"
#include "io/save.hpp"
#include "test_files.hpp"
#include "test_paths.hpp"

namespace exact_round_trip_tests {

namespace fs = std::filesystem;
using namespace ovik;

fs::path script(std::string_view name) { return fs::path(ovik_test::source_dir()) / "tests" / "io" / name; }

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Runs the comparison over the pairs; its report on failure.
void expect_exact(const std::string& py, const std::vector<std::pair<fs::path, fs::path>>& pairs,
                  const std::string& options = {}) {
  std::string args;
  for (const auto& [source, output] : pairs) args += " " + quoted(source) + " " + quoted(output);
  const auto ran = ovik_test::run_shell(py + " " + quoted(script("exact_round_trip.py")) + " " + options + args + " 2>&1");
  EXPECT_EQ(ran.status, 0) << ran.output;
}

void write_file(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Saves the drawing of `source` at its own release in the given form, as SAVEAS does.
void save_as_read(const fs::path& source, const fs::path& out, io::DxfFileFormat format) {
  auto read = io::open_drawing(ovik_test::read_file_bytes(source), source.filename().string());
  ASSERT_TRUE(read.has_value()) << source << ": " << read.error().text();
  const auto saved = io::save_dxf_bytes(read->drawing, std::nullopt, format);
  write_file(out, saved.bytes);
}

bool is_binary(const fs::path& p) { return ovik_test::read_file_bytes(p).starts_with("AutoCAD Binary DXF"); }

// What `convert` makes of a drawing (text DXF), and for a binary drawing a binary save too.
void add_saves(const fs::path& input, const fs::path& folder, std::vector<std::pair<fs::path, fs::path>>& pairs) {
  const fs::path text = folder / (input.stem().string() + "_t.dxf");
  const auto r = cli_test::run({"convert", input.string(), text.string()});
  ASSERT_EQ(r.code, 0) << input << ": " << r.err;
  pairs.emplace_back(input, text);
  if (is_binary(input)) {
    const fs::path binary = folder / (input.stem().string() + "_b.dxf");
    save_as_read(input, binary, io::DxfFileFormat::Binary);
    pairs.emplace_back(input, binary);
  }
}

// The fixture drawings, made into `folder`.
void make_fixtures(const std::string& py, const fs::path& folder) {
  const auto made =
      ovik_test::run_shell(py + " " + quoted(script("exact_round_trip_fixtures.py")) + " " + quoted(folder) + " 2>&1");
  ASSERT_EQ(made.status, 0) << made.output;
}

// The release of a corpus file the program writes at its own release (2000 to 2018).
bool written_at_own_release(const fs::path& p) {
  auto read = io::open_drawing(ovik_test::read_file_bytes(p), p.filename().string());
  if (!read || !read->drawing.objects || !read->drawing.objects->source_version) return false;
  return dxf::parse_dxf_version(*read->drawing.objects->source_version).has_value() &&
         *read->drawing.objects->source_version >= "AC1015";
}

TEST(ExactRoundTrip, EveryCorpusDrawingAtItsOwnRelease) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  const auto inputs = ovik_test::corpus_dxf_files();
  if (inputs.empty()) GTEST_SKIP() << "no corpus at " << ovik_test::corpus_dxf_dir();
  ovik_test::TempFolder out;
  std::vector<std::pair<fs::path, fs::path>> pairs;
  for (const auto& input : inputs)
    if (written_at_own_release(input)) add_saves(input, out.path(), pairs);
  ASSERT_GE(pairs.size(), 10u);
  expect_exact(py, pairs);
}

TEST(ExactRoundTrip, DrawingsHoldingValuesSavesUsedToChange) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  ovik_test::TempFolder dir;
  make_fixtures(py, dir.path() / "in");
  std::vector<std::pair<fs::path, fs::path>> pairs;
  for (const auto& e : fs::directory_iterator(dir.path() / "in")) add_saves(e.path(), dir.path(), pairs);
  ASSERT_EQ(pairs.size(), 10u);
  expect_exact(py, pairs);
}

// Moving one object at the command line changes that object (and the model-space extents) and
// nothing else; the moved line keeps the colour number it was read with.
TEST(ExactRoundTrip, AnEditChangesOnlyTheEditedObject) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  ovik_test::TempFolder dir;
  make_fixtures(py, dir.path() / "in");
  std::vector<fs::path> sources{dir.path() / "in" / "colour_beside_true_colour.dxf",
                                dir.path() / "in" / "mtext_width_height_flow_and_mirror.dxf"};
  const fs::path text = ovik_test::corpus_dxf_dir() / "ezdxf_text.dxf";
  if (fs::exists(text)) sources.push_back(text);
  for (const auto& source : sources) {
    auto read = io::open_drawing(ovik_test::read_file_bytes(source), source.filename().string());
    ASSERT_TRUE(read.has_value());
    // "Last" selects the last object of model space.
    std::string last;
    for (const auto& e : read->drawing.model_space) last = doc::handle_hex(e.handle);
    ASSERT_FALSE(last.empty());
    const fs::path out = dir.path() / (source.stem().string() + "_moved.dxf");
    const auto r = cli_test::run({"run", source.string(), "--script", "move l  0,0 10,10", "--save", out.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    expect_exact(py, {{source, out}}, "--edited=" + last);
  }
}

// An R14 file by another program: its BLOCKS section holds the dimension arrow blocks and "_None"
// with no block records of their own in TABLES. They are the drawing's blocks: `info` lists them
// and `convert` writes each with its entities.
TEST(ExactRoundTrip, ArrowBlocksWithoutBlockRecordsAreKept) {
  const std::string py = ovik_test::python_with_ezdxf();
  constexpr std::string_view kR14 =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1014\n9\n$HANDSEED\n5\n200\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n5\n1\n70\n2\n"
      "0\nBLOCK_RECORD\n5\n10\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n2\n*MODEL_SPACE\n"
      "0\nBLOCK_RECORD\n5\n11\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n2\n*PAPER_SPACE\n"
      "0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nBLOCKS\n"
      "0\nBLOCK\n5\n20\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockBegin\n2\n*MODEL_SPACE\n70\n0\n10\n0\n20\n0\n30\n0\n3\n*MODEL_SPACE\n"
      "0\nENDBLK\n5\n21\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockEnd\n"
      "0\nBLOCK\n5\n22\n100\nAcDbEntity\n67\n1\n8\n0\n100\nAcDbBlockBegin\n2\n*PAPER_SPACE\n70\n0\n10\n0\n20\n0\n30\n0\n3\n*PAPER_SPACE\n"
      "0\nENDBLK\n5\n23\n100\nAcDbEntity\n67\n1\n8\n0\n100\nAcDbBlockEnd\n"
      "0\nBLOCK\n5\n30\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockBegin\n2\n_ARCHTICK\n70\n0\n10\n0\n20\n0\n30\n0\n3\n_ARCHTICK\n"
      "0\nLWPOLYLINE\n5\n31\n100\nAcDbEntity\n8\n0\n62\n0\n100\nAcDbPolyline\n90\n2\n70\n0\n43\n0.15\n"
      "10\n-0.5\n20\n-0.5\n10\n0.5\n20\n0.5\n"
      "0\nENDBLK\n5\n32\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockEnd\n"
      "0\nBLOCK\n5\n40\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockBegin\n2\n_OPEN30\n70\n0\n10\n0\n20\n0\n30\n0\n3\n_OPEN30\n"
      "0\nLINE\n5\n41\n100\nAcDbEntity\n8\n0\n62\n0\n100\nAcDbLine\n10\n-1\n20\n0.26794919\n30\n0\n11\n0\n21\n0\n31\n0\n"
      "0\nLINE\n5\n42\n100\nAcDbEntity\n8\n0\n62\n0\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n11\n-1\n21\n-0.26794919\n31\n0\n"
      "0\nENDBLK\n5\n43\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockEnd\n"
      "0\nBLOCK\n5\n50\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockBegin\n2\n_NONE\n70\n0\n10\n0\n20\n0\n30\n0\n3\n_NONE\n"
      "0\nENDBLK\n5\n51\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockEnd\n"
      "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n5\n60\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n11\n5\n21\n5\n31\n0\n"
      "0\nENDSEC\n0\nEOF\n";
  ovik_test::TempFolder dir;
  const fs::path in = dir.path() / "arrows_r14.dxf";
  write_file(in, kR14);

  const auto info = cli_test::run({"info", in.string()});
  ASSERT_EQ(info.code, 0) << info.err;
  const auto json = nlohmann::json::parse(info.out);
  std::vector<std::string> names;
  for (const auto& b : json.at("blocks")) names.push_back(b.is_string() ? b.get<std::string>() : b.at("name").get<std::string>());
  for (const char* want : {"_ARCHTICK", "_OPEN30", "_NONE"})
    EXPECT_NE(std::find(names.begin(), names.end(), want), names.end()) << want << " is not listed";

  const fs::path out = dir.path() / "arrows.dxf";
  const auto r = cli_test::run({"convert", in.string(), out.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  auto back = io::open_drawing(ovik_test::read_file_bytes(out), "arrows.dxf");
  ASSERT_TRUE(back.has_value());
  ASSERT_NE(back->drawing.blocks.find("_ARCHTICK"), nullptr);
  EXPECT_EQ(back->drawing.blocks.find("_ARCHTICK")->entities.size(), 1u);
  ASSERT_NE(back->drawing.blocks.find("_OPEN30"), nullptr);
  EXPECT_EQ(back->drawing.blocks.find("_OPEN30")->entities.size(), 2u);
  ASSERT_NE(back->drawing.blocks.find("_NONE"), nullptr);
  EXPECT_TRUE(back->drawing.blocks.find("_NONE")->entities.empty());
  if (py.empty()) return;
  const auto checked = ovik_test::run_shell(
      py + " -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
           "print(sorted((b.name, len(b)) for b in d.blocks if not b.name.startswith('*')))\" " + quoted(out) + " 2>&1");
  EXPECT_EQ(checked.output, "[('_ARCHTICK', 1), ('_NONE', 0), ('_OPEN30', 2)]\n");
}

}  // namespace exact_round_trip_tests
