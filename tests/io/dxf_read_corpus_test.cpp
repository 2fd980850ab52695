// Every drawing of the shared corpus opens, with sensible counts. The corpus is read where it
// lies (OVIK_CORPUS_DIR, else beside the source tree); the tests are skipped without it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dxf/reader.hpp"
#include "dxf/sections.hpp"
#include "doc/placement.hpp"
#include "dxf_read_test_util.hpp"
#include "test_files.hpp"

namespace dxf_read_corpus_tests {

using namespace dxf_read_test;
namespace doc = ovik::doc;
namespace fs = std::filesystem;

using ovik_test::read_file_bytes;

// LINE records of the ENTITIES section that are not in paper space (by flag or owner name).
std::size_t model_space_line_records(const std::string& bytes) {
  auto tokens = ovik::dxf::tokenize_dxf(bytes, 100'000'000);
  if (!tokens) return 0;
  std::size_t n = 0;
  for (const auto& s : ovik::dxf::split_dxf_sections(tokens->tags)) {
    if (s.name != "ENTITIES") continue;
    for (const auto& r : ovik::dxf::split_dxf_records(s.tags)) {
      if (r.kind != "LINE") continue;
      bool paper = false;
      for (const auto& t : r.tags)
        if (t.code == 67 && ovik::dxf::dxf_value_as_i64(t.value) == 1) paper = true;
      if (!paper) ++n;
    }
  }
  return n;
}

TEST(DxfReadCorpus, EveryDrawingOpens) {
  const fs::path dir = ovik_test::corpus_dxf_dir();
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".dxf") continue;
    ++files;
    const std::string bytes = read_file_bytes(entry.path());
    const auto r = ovik::io::open_drawing(bytes, entry.path().filename().string());
    ASSERT_TRUE(r.has_value()) << entry.path() << ": " << r.error().text();
    const doc::Drawing& d = r->drawing;
    SCOPED_TRACE(entry.path().filename().string());
    std::size_t entities = d.model_space.size();
    for (const auto& l : d.layouts) entities += l.entities.size();
    EXPECT_GT(entities + d.blocks.size(), 0u);
    EXPECT_FALSE(d.layouts.empty());
    EXPECT_NE(d.layers.find("0"), nullptr);
    // Every layer an entity uses exists.
    for (const auto& e : d.model_space) EXPECT_NE(d.layers.find(e.common.layer), nullptr) << e.common.layer;
    // Every model-space LINE record of the ENTITIES section is a Line of model space.
    EXPECT_GE(count_kind(d.model_space, doc::KindIndex::Line), model_space_line_records(bytes));
    // Handles are unique across the spaces and blocks, and the seed is past them all.
    std::set<std::uint64_t> handles;
    const auto collect = [&](const doc::EntityStore& s) {
      for (const auto& e : s) {
        EXPECT_TRUE(handles.insert(e.handle.value).second) << doc::handle_hex(e.handle);
        if (e.handle.value < doc::kReservedHandleStart) {
          EXPECT_LT(e.handle.value, d.handle_seed);
        }
      }
    };
    collect(d.model_space);
    for (const auto& l : d.layouts) collect(l.entities);
    for (const auto& [name, b] : d.blocks) collect(b->entities);
    for (const auto& note : r->notes) EXPECT_TRUE(note.starts_with("DXF: ")) << note;
  }
  EXPECT_GT(files, 0u);
}

TEST(DxfReadCorpus, TextAndBinaryCopiesOfOneDrawingAgree) {
  const fs::path dir = ovik_test::corpus_dxf_dir();
  const fs::path text = dir / "ldwg_example_2000.dxf";
  const fs::path binary = dir / "ldwg_example_2000_binary.dxf";
  if (!fs::exists(text) || !fs::exists(binary)) GTEST_SKIP() << "no corpus at " << dir;
  const auto a = read_ok(read_file_bytes(text));
  const auto b = read_ok(read_file_bytes(binary));
  std::vector<std::size_t> kinds_a(doc::kKindCount), kinds_b(doc::kKindCount);
  for (const auto& e : a.drawing.model_space) ++kinds_a[std::size_t(e.kind.index())];
  for (const auto& e : b.drawing.model_space) ++kinds_b[std::size_t(e.kind.index())];
  EXPECT_EQ(kinds_a, kinds_b);
  EXPECT_EQ(a.drawing.layers.size(), b.drawing.layers.size());
  EXPECT_EQ(a.drawing.layouts.size(), b.drawing.layouts.size());
  EXPECT_EQ(a.drawing.blocks.size(), b.drawing.blocks.size());
}

}  // namespace
