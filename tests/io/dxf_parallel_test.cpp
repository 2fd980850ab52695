// Reading and writing on all cores gives exactly what one thread gives: the same drawing
// (handles, order, notes) and the same bytes, on the shared corpus and on a generated drawing
// large enough for every parallel path (the groups themselves: tests/dxf/parallel_reader_test). The one-thread side runs in a task arena of one
// thread, where every reader and writer takes its sequential path.

#include <gtest/gtest.h>

#include <tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"
#include "doc/store.hpp"
#include "dxf/codepage.hpp"
#include "dxf/decode.hpp"
#include "dxf/reader.hpp"
#include "dxf/writer.hpp"
#include "io/open.hpp"
#include "io/save.hpp"
#include "test_files.hpp"

namespace dxf_parallel_tests {

namespace fs = std::filesystem;
namespace dxf = ovik::dxf;
namespace doc = ovik::doc;
namespace io = ovik::io;

constexpr int kManyThreads = 8;

template <class F>
auto in_arena(int threads, F&& f) {
  tbb::task_arena arena(threads);
  return arena.execute(std::forward<F>(f));
}

// ---- drawings ------------------------------------------------------------------------------

// One group of a text DXF: the code right-aligned in three columns, CR LF line ends.
void append_group(std::string& s, int code, const std::string& value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%3d", code);
  s += buf;
  s += "\r\n";
  s += value;
  s += "\r\n";
}

std::string hex(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", v);
  return std::string(buf);
}

// A drawing of many kinds and awkward records: sequences, a block, hatches, repeated handles,
// records without handles, values that are no numbers, and no EOF when `cut_short`.
std::string generated_drawing(int entities, bool cut_short) {
  std::string s;
  const auto g = [&s](int code, const std::string& value) { append_group(s, code, value); };
  g(0, "SECTION"), g(2, "HEADER"), g(9, "$ACADVER"), g(1, "AC1032"), g(0, "ENDSEC");
  g(0, "SECTION"), g(2, "BLOCKS");
  g(0, "BLOCK"), g(5, "20"), g(8, "0"), g(2, "PART"), g(70, "0"), g(10, "0"), g(20, "0"), g(30, "0");
  int h = 0x1000;
  for (int i = 0; i < entities / 8; ++i) {
    g(0, i % 2 ? "LINE" : "CIRCLE"), g(5, hex(h++)), g(8, "L" + std::to_string(i % 5));
    g(10, std::to_string(i)), g(20, "1"), g(30, "0");
    if (i % 2) g(11, "3"), g(21, "4"), g(31, "0");
    else g(40, "2.5");
  }
  g(0, "ENDBLK"), g(5, "21"), g(8, "0");
  g(0, "ENDSEC");
  g(0, "SECTION"), g(2, "ENTITIES");
  for (int i = 0; i < entities; ++i) {
    const std::string handle = i % 997 == 5 ? hex(0x1000 + i / 2) : hex(h++);  // some handles repeat
    switch (i % 9) {
      case 0: g(0, "LINE"), g(5, handle), g(8, "WALLS"), g(10, std::to_string(i)), g(20, "2"), g(11, "5"), g(21, "6"); break;
      case 1:
        g(0, "CIRCLE"), g(100, "AcDbEntity"), g(8, "HOLES"), g(62, "3"), g(380, "1"), g(100, "AcDbCircle");
        g(10, "1"), g(20, "2"), g(40, i % 101 ? "1.5" : "1.5abc");
        break;
      case 2: g(0, "ARC"), g(5, handle), g(8, "0"), g(6, "DASHED"), g(10, "1"), g(20, "2"), g(40, "3"), g(50, "10"), g(51, "200"); break;
      case 3: g(0, "TEXT"), g(5, handle), g(8, "NOTES"), g(10, "0"), g(20, "0"), g(40, "2.5"), g(1, "Note " + std::to_string(i)); break;
      case 4:
        g(0, "LWPOLYLINE"), g(5, handle), g(8, "0"), g(90, "3"), g(70, "1");
        g(10, "0"), g(20, "0"), g(42, "0.5"), g(10, "4"), g(20, "0"), g(10, "4"), g(20, "3");
        break;
      case 5:
        g(0, "POLYLINE"), g(5, handle), g(8, "0"), g(66, "1"), g(70, "0");
        for (int v = 0; v < 3; ++v) g(0, "VERTEX"), g(5, hex(h++)), g(8, "0"), g(10, std::to_string(v)), g(20, "1");
        g(0, "SEQEND"), g(5, hex(h++)), g(8, "0");
        break;
      case 6:
        g(0, "INSERT"), g(5, handle), g(8, "0"), g(66, "1"), g(2, "PART"), g(10, "5"), g(20, "5");
        g(0, "ATTRIB"), g(5, hex(h++)), g(8, "0"), g(10, "5"), g(20, "5"), g(40, "1"), g(1, "V"), g(2, "TAG"), g(70, "0");
        g(0, "SEQEND"), g(5, hex(h++)), g(8, "0");
        break;
      case 7:
        g(0, "HATCH"), g(5, handle), g(8, "0"), g(100, "AcDbHatch"), g(10, "0"), g(20, "0"), g(30, "0"), g(2, "SOLID");
        g(70, "1"), g(71, "0"), g(91, "1"), g(92, "2"), g(72, "0"), g(73, "1"), g(93, "3");
        g(10, "0"), g(20, "0"), g(10, "3"), g(20, "0"), g(10, "3"), g(20, "3"), g(97, "0"), g(75, "0"), g(76, "1"), g(98, "0");
        break;
      default: g(0, "POINT"), g(5, handle), g(8, "0"), g(10, "1"), g(20, "1"), g(1001, "SOMEAPP"), g(1000, "kept"); break;
    }
  }
  g(0, "ENDSEC");
  if (!cut_short) g(0, "EOF");
  return s;
}

void expect_same_store(const doc::EntityStore& a, const doc::EntityStore& b, const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  auto ib = b.begin();
  std::size_t i = 0;
  for (const doc::Entity& e : a) {
    ASSERT_TRUE(e == *ib) << what << ": entity " << i << " (handle " << e.handle.value << ")";
    ++ib;
    ++i;
  }
}

void expect_same_open(const std::string& bytes, const std::string& name) {
  SCOPED_TRACE(name);
  // The read on many threads is also handed the bytes, which it lets go before building the
  // drawing: that must change nothing either.
  const auto one = in_arena(1, [&] { return io::open_drawing(std::string_view(bytes), name); });
  const auto many = in_arena(kManyThreads, [&] { return io::open_drawing(std::string(bytes), name); });
  ASSERT_EQ(one.has_value(), many.has_value());
  if (!one) {
    EXPECT_EQ(one.error().text(), many.error().text());
    return;
  }
  EXPECT_EQ(one->notes, many->notes);
  EXPECT_EQ(one->unread_counts, many->unread_counts);
  const doc::Drawing& a = one->drawing;
  const doc::Drawing& b = many->drawing;
  EXPECT_EQ(a.handle_seed, b.handle_seed);
  expect_same_store(a.model_space, b.model_space, "model space");
  ASSERT_EQ(a.layouts.size(), b.layouts.size());
  for (std::size_t i = 0; i < a.layouts.size(); ++i)
    expect_same_store(a.layouts[i].entities, b.layouts[i].entities, "layout " + a.layouts[i].name);
  ASSERT_EQ(a.blocks.size(), b.blocks.size());
  for (auto ia = a.blocks.begin(), ib = b.blocks.begin(); ia != a.blocks.end(); ++ia, ++ib) {
    ASSERT_EQ(ia->first, ib->first);
    expect_same_store(ia->second->entities, ib->second->entities, "block " + ia->first);
  }
  // Everything else the drawing holds, as its saved bytes.
  const auto saved = [](const doc::Drawing& d) {
    return in_arena(1, [&] { return io::save_dxf_bytes(d, std::nullopt, io::DxfFileFormat::Text).bytes; });
  };
  EXPECT_TRUE(saved(a) == saved(b));
}

TEST(DxfParallelOpen, ManyThreadsOpenEveryCorpusDrawingAsOneDoes) {
  const auto files = ovik_test::corpus_dxf_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  for (const auto& path : files) expect_same_open(ovik_test::read_file_bytes(path), path.filename().string());
}

TEST(DxfParallelOpen, ManyThreadsOpenAGeneratedDrawingAsOneDoes) {
  // Over 4 MB of text, so that the text is read in chunks as well.
  const std::string text = generated_drawing(60'000, false);
  ASSERT_GT(text.size(), std::size_t(4) << 20);
  expect_same_open(text, "generated.dxf");
  expect_same_open(generated_drawing(20'000, true), "cut-short.dxf");

  const auto opened = in_arena(1, [&] { return io::open_drawing(text, "generated.dxf"); });
  ASSERT_TRUE(opened.has_value());
  // The awkward records did what they are there for.
  bool renumbered = false, bad_number = false;
  for (const auto& n : opened->notes) {
    renumbered |= n.find("already in use") != std::string::npos;
    bad_number |= n.find("could not be read as numbers") != std::string::npos;
  }
  EXPECT_TRUE(renumbered);
  EXPECT_TRUE(bad_number);
  std::size_t by_block = 0;
  for (const doc::Entity& e : opened->drawing.model_space) by_block += e.common.plotStyle == "ByBlock" ? 1 : 0;
  EXPECT_GT(by_block, 0u);
  const std::string binary =
      in_arena(1, [&] { return io::save_dxf_bytes(opened->drawing, std::nullopt, io::DxfFileFormat::Binary).bytes; });
  expect_same_open(binary, "generated-binary.dxf");
}

// ---- writing -------------------------------------------------------------------------------

// The bytes of a streamed save, joined; the count of pieces the sink took.
struct Streamed {
  std::string bytes;
  std::size_t pieces = 0;
  std::vector<std::string> notes;
};

Streamed streamed_save(const doc::Drawing& d, std::optional<dxf::DxfVersion> release, io::DxfFileFormat format) {
  const io::DxfSaveStream s = io::save_dxf_stream(d, release, format);
  Streamed out;
  out.notes = s.notes;
  EXPECT_TRUE(s.write_into([&](std::string_view piece) {
    out.bytes += piece;
    ++out.pieces;
    return true;
  }));
  return out;
}

// Held whole or streamed, on one thread or many: the same bytes and notes.
void expect_same_save(const doc::Drawing& d, const std::string& what) {
  for (const auto format : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
    for (const auto release : {std::optional<dxf::DxfVersion>{}, std::optional{dxf::DxfVersion::AC1015}}) {
      const std::string label =
          what + (format == io::DxfFileFormat::Text ? " text" : " binary") + (release ? " AC1015" : "");
      const auto one = in_arena(1, [&] { return io::save_dxf_bytes(d, release, format); });
      const auto many = in_arena(kManyThreads, [&] { return io::save_dxf_bytes(d, release, format); });
      EXPECT_TRUE(one.bytes == many.bytes) << label;
      EXPECT_EQ(one.notes, many.notes) << label;
      for (const int threads : {1, kManyThreads}) {
        const Streamed s = in_arena(threads, [&] { return streamed_save(d, release, format); });
        EXPECT_TRUE(s.bytes == one.bytes) << label << ", streamed on " << threads << " threads";
        EXPECT_EQ(s.notes, one.notes) << label;
      }
    }
  }
}

TEST(DxfParallelSave, ManyThreadsWriteTheBytesOneWrites) {
  const auto opened = in_arena(1, [&] { return io::open_drawing(generated_drawing(60'000, false), "generated.dxf"); });
  ASSERT_TRUE(opened.has_value());
  expect_same_save(opened->drawing, "generated");
  for (const auto& path : ovik_test::corpus_dxf_files()) {
    const auto r = io::open_drawing(ovik_test::read_file_bytes(path), path.filename().string());
    if (r) expect_same_save(r->drawing, path.filename().string());
  }
}

// Long runs of plain records (written on any core) around a few records that draw handles of
// their own (written in order): sequences in the middle, and an associative hatch whose boundary
// line, far from it, carries the hatch in its reactors.
std::string plain_runs_drawing(int entities) {
  std::string s;
  const auto g = [&s](int code, const std::string& value) { append_group(s, code, value); };
  g(0, "SECTION"), g(2, "HEADER"), g(9, "$ACADVER"), g(1, "AC1032"), g(0, "ENDSEC");
  g(0, "SECTION"), g(2, "BLOCKS");
  g(0, "BLOCK"), g(5, "20"), g(8, "0"), g(2, "PART"), g(70, "0"), g(10, "0"), g(20, "0"), g(30, "0");
  g(0, "ENDBLK"), g(5, "21"), g(8, "0");
  g(0, "ENDSEC");
  g(0, "SECTION"), g(2, "ENTITIES");
  const int boundary = 0x1000 + entities / 3;
  int h = 0x1000;
  for (int i = 0; i < entities; ++i) {
    const std::string handle = hex(h++);
    if (i == entities / 2) {
      g(0, "POLYLINE"), g(5, handle), g(8, "0"), g(66, "1"), g(70, "0");
      for (int v = 0; v < 3; ++v) g(0, "VERTEX"), g(5, hex(0x100000 + v)), g(8, "0"), g(10, std::to_string(v)), g(20, "1");
      g(0, "SEQEND"), g(5, hex(0x100010)), g(8, "0");
      g(0, "INSERT"), g(5, hex(0x100020)), g(8, "0"), g(66, "1"), g(2, "PART"), g(10, "5"), g(20, "5");
      g(0, "ATTRIB"), g(5, hex(0x100021)), g(8, "0"), g(10, "5"), g(20, "5"), g(40, "1"), g(1, "V"), g(2, "TAG"), g(70, "0");
      g(0, "SEQEND"), g(5, hex(0x100022)), g(8, "0");
      g(0, "HATCH"), g(5, hex(0x100030)), g(8, "0"), g(100, "AcDbHatch"), g(10, "0"), g(20, "0"), g(30, "0"), g(2, "SOLID");
      g(70, "1"), g(71, "1"), g(91, "1"), g(92, "1"), g(93, "1"), g(72, "1");
      g(10, "0"), g(20, "0"), g(11, "9"), g(21, "0"), g(97, "1"), g(330, hex(boundary)), g(75, "0"), g(76, "1"), g(98, "0");
    }
    switch (i % 5) {
      case 0: g(0, "LINE"), g(5, handle), g(8, "WALLS"), g(10, std::to_string(i)), g(20, "2"), g(11, "5"), g(21, "6"); break;
      case 1: g(0, "CIRCLE"), g(5, handle), g(8, "HOLES"), g(62, "3"), g(10, "1"), g(20, std::to_string(-i)), g(40, "1.5"); break;
      case 2: g(0, "ARC"), g(5, handle), g(8, "0"), g(6, "DASHED"), g(10, "1"), g(20, "2"), g(40, "3"), g(50, "10"), g(51, "200"); break;
      case 3: g(0, "TEXT"), g(5, handle), g(8, "NOTES"), g(10, "0"), g(20, "0"), g(40, "2.5"), g(1, "Note " + std::to_string(i)); break;
      default:
        g(0, "LWPOLYLINE"), g(5, handle), g(8, "0"), g(90, "2"), g(70, "0"), g(10, "0"), g(20, "0"), g(10, "4"), g(20, "0");
        break;
    }
  }
  g(0, "ENDSEC");
  g(0, "EOF");
  return s;
}

TEST(DxfParallelSave, PlainRecordsWrittenOnManyCoresKeepTheHandlesAndReactorsOfOnePass) {
  const auto opened = in_arena(1, [&] { return io::open_drawing(plain_runs_drawing(60'000), "plain-runs.dxf"); });
  ASSERT_TRUE(opened.has_value());
  expect_same_save(opened->drawing, "plain runs");
  // The records that make the case are there: the boundary's reactor and the sequences.
  const std::string text =
      in_arena(kManyThreads, [&] { return io::save_dxf_bytes(opened->drawing, std::nullopt, io::DxfFileFormat::Text).bytes; });
  EXPECT_NE(text.find("{ACAD_REACTORS"), std::string::npos);
  EXPECT_NE(text.find("\r\nSEQEND\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nATTRIB\r\n"), std::string::npos);
}

TEST(DxfParallelSave, AStreamedSaveStopsAtTheFirstPieceRefused) {
  const auto opened = in_arena(1, [&] { return io::open_drawing(generated_drawing(60'000, false), "generated.dxf"); });
  ASSERT_TRUE(opened.has_value());
  for (const int threads : {1, kManyThreads}) {
    for (const auto format : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
      const io::DxfSaveStream s = io::save_dxf_stream(opened->drawing, std::nullopt, format);
      // Large enough to come in many pieces, of which the sink takes two and refuses the third.
      std::size_t offered = 0;
      const bool done = in_arena(threads, [&] {
        return s.write_into([&](std::string_view) { return ++offered < 3; });
      });
      EXPECT_FALSE(done) << threads;
      EXPECT_EQ(offered, 3u) << threads << ": nothing is offered after a refusal";
      // The stream can be written again, whole.
      const Streamed again = in_arena(threads, [&] { return streamed_save(opened->drawing, std::nullopt, format); });
      EXPECT_GT(again.pieces, 3u);
    }
  }
}

// A drawing too large for one core to gather its plot-style names, some entities naming styles
// far apart: every name once, in the order the entities are met, whatever the spelling.
TEST(DxfParallelSave, PlotStyleNamesOfManyEntitiesComeInEntityOrder) {
  doc::Drawing d = doc::new_imperial_drawing();
  doc::Layer& layer0 = d.layers.records_mut().front();
  layer0.plotStyle = "FromLayer";
  // Names in the order entities carry them; repeats and the names that are no style come between.
  const std::vector<std::string> named{"Late", " Padded ", "ByBlock", "late", "Second", "", "BYLAYER", "Third", "FromLayer"};
  constexpr int kEntities = 100'000;
  for (int i = 0; i < kEntities; ++i) {
    doc::EntityCommon common;
    if (i % 9'000 == 4'000) common.plotStyle = named[static_cast<std::size_t>(i / 9'000) % named.size()];
    ASSERT_TRUE(doc::add_entity(d, doc::SpaceRef::model(), common,
                                doc::make_kind(doc::Line{{double(i), 0, 0}, {double(i), 1, 0}})).has_value());
  }
  expect_same_save(d, "plot styles");
  const std::string text =
      in_arena(kManyThreads, [&] { return io::save_dxf_bytes(d, std::nullopt, io::DxfFileFormat::Text).bytes; });
  // The dictionary of plot-style names: "Normal", the layer's, then the entities' in their order.
  const std::size_t dict = text.find("\r\n  0\r\nACDBDICTIONARYWDFLT\r\n");
  ASSERT_NE(dict, std::string::npos);
  const std::size_t end = text.find("\r\n100\r\nAcDbDictionaryWithDefault\r\n", dict);
  std::vector<std::string> entries;
  for (std::size_t at = text.find("\r\n  3\r\n", dict); at < end; at = text.find("\r\n  3\r\n", at + 1)) {
    const std::size_t from = at + 7;
    entries.push_back(text.substr(from, text.find("\r\n", from) - from));
  }
  EXPECT_EQ(entries, (std::vector<std::string>{"Normal", "FromLayer", "Late", "Padded", "Second", "Third"}));
}

}  // namespace dxf_parallel_tests
