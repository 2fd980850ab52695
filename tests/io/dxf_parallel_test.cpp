// Reading and writing on all cores gives exactly what one thread gives: the same groups, the same
// drawing (handles, order, notes) and the same bytes, on the shared corpus and on a generated
// drawing large enough for every parallel path. The one-thread side runs in a task arena of one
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

std::vector<fs::path> corpus_drawings() {
  std::vector<fs::path> out;
  const fs::path dir = ovik_test::corpus_dxf_dir();
  if (!fs::is_directory(dir)) return out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".dxf") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// ---- groups --------------------------------------------------------------------------------

// The chunked read of a text DXF file at the given chunk size, and the sequential read.
struct TwoReads {
  dxf::DxfReadResult sequential;
  dxf::DxfReadResult chunked;
};

TwoReads read_both(std::string_view bytes, std::size_t chunk_bytes, std::uint64_t limit = 100'000'000) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const std::uint64_t estimate = dxf::estimate_dxf_tag_count(bytes);
  const dxf::DecodedText text = dxf::decode_dxf_text(bytes);
  return TwoReads{dxf::read_text_dxf_tags_sequential(text.view(), limit, estimate),
                  in_arena(kManyThreads, [&] {
                    return dxf::read_text_dxf_tags_in_chunks(text.view(), limit, estimate, chunk_bytes);
                  })};
}

void expect_same_reads(const TwoReads& r, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_EQ(r.sequential.has_value(), r.chunked.has_value());
  if (!r.sequential) {
    EXPECT_EQ(r.sequential.error().message(), r.chunked.error().message());
    return;
  }
  EXPECT_EQ(r.sequential->truncated, r.chunked->truncated);
  EXPECT_EQ(r.sequential->bad_numbers, r.chunked->bad_numbers);
  EXPECT_EQ(r.sequential->first_bad_number, r.chunked->first_bad_number);
  ASSERT_EQ(r.sequential->tags.size(), r.chunked->tags.size());
  for (std::size_t i = 0; i < r.sequential->tags.size(); ++i)
    ASSERT_EQ(r.sequential->tags[i], r.chunked->tags[i]) << "group " << i;
}

TEST(DxfParallelTokenize, ChunkedReadOfEveryCorpusTextEqualsTheSequentialRead) {
  const auto files = corpus_drawings();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  for (const auto& path : files) {
    const std::string bytes = ovik_test::read_file_bytes(path);
    if (dxf::is_binary_dxf(bytes)) continue;
    // Tiny chunks put a cut into nearly every group, so that many guesses are wrong.
    for (std::size_t chunk : {std::size_t(7), std::size_t(61), std::size_t(4096), std::size_t(1) << 20})
      expect_same_reads(read_both(bytes, chunk), path.filename().string() + " chunk " + std::to_string(chunk));
  }
}

TEST(DxfParallelTokenize, AwkwardTextsReadAlike) {
  const std::string body = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"values that look like record starts",
       body + "  0\r\nTEXT\r\n  1\r\n0\r\n  1\r\n  0\r\n  3\r\nLINE\r\n  8\r\n0\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n"},
      {"blank code lines shift the pairing", body + "  0\r\nLINE\r\n\r\n   \r\n  8\r\nA\r\n\r\n 10\r\n1.5\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n"},
      {"lone CR and LF line ends", "  0\rSECTION\n  2\rENTITIES\r\n  0\nLINE\r 10\n2\r  0\nENDSEC\n  0\nEOF\n"},
      {"bad numbers in several places",
       body + "  0\r\nLINE\r\n 10\r\n1.5abc\r\n 20\r\nnan\r\n  0\r\nCIRCLE\r\n 40\r\n\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n"},
      {"no EOF: truncated", body + "  0\r\nLINE\r\n 10\r\n1\r\n"},
      {"a bad code line", body + "  0\r\nLINE\r\nabc\r\n1\r\n  0\r\nEOF\r\n"},
      {"a code without its value", body + "  0\r\nLINE\r\n 10"},
      {"groups after EOF are not read", body + "  0\r\nEOF\r\n  0\r\nLINE\r\nabc\r\n"},
      {"EOF written with an escape and blanks", body + "  0\r\nEOF\\U+0020  \r\n"},
      {"a byte-order mark", "\xEF\xBB\xBF" + body + "  0\r\nEOF\r\n"},
      {"nothing but blank lines", "\r\n\r\n  \r\n"},
  };
  for (const auto& c : cases)
    for (std::size_t chunk : {std::size_t(1), std::size_t(5), std::size_t(13), std::size_t(64)})
      expect_same_reads(read_both(c.text, chunk), std::string(c.name) + " chunk " + std::to_string(chunk));
}

TEST(DxfParallelTokenize, GroupLimitGivesTheSequentialError) {
  std::string text = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
  for (int i = 0; i < 200; ++i) text += "  0\r\nPOINT\r\n 10\r\n1.0\r\n";
  text += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  for (std::uint64_t limit : {std::uint64_t(100), std::uint64_t(404), std::uint64_t(405)}) {
    const TwoReads r = read_both(text, 97, limit);
    expect_same_reads(r, "limit " + std::to_string(limit));
    EXPECT_EQ(r.chunked.has_value(), limit >= 404) << limit;
  }
}

// The body of a binary file read in runs of `run_groups` groups, and read sequentially.
TwoReads read_binary_both(std::string_view bytes, std::uint64_t run_groups, std::uint64_t limit = 100'000'000) {
  const std::string_view body = bytes.substr(dxf::BINARY_DXF_SENTINEL.size());
  return TwoReads{dxf::read_binary_dxf_tags_sequential(body, limit), in_arena(kManyThreads, [&] {
                    return dxf::read_binary_dxf_tags_in_runs(body, limit, run_groups);
                  })};
}

TEST(DxfParallelTokenize, BinaryReadInRunsEqualsTheSequentialRead) {
  std::vector<std::pair<std::string, std::string>> bodies;
  for (const auto& path : corpus_drawings()) {
    const std::string bytes = ovik_test::read_file_bytes(path);
    if (dxf::is_binary_dxf(bytes)) {
      bodies.emplace_back(path.filename().string(), bytes);
      continue;
    }
    // The text drawings, written as binary groups as they were read.
    const auto tokens = dxf::tokenize_dxf(bytes, 100'000'000);
    if (tokens) bodies.emplace_back(path.filename().string() + " as binary",
                                    dxf::dxf_tags_to_binary(tokens->tags, dxf::DxfTextTarget{dxf::DxfTextTarget::Utf8{}}));
  }
  if (bodies.empty()) GTEST_SKIP() << "no corpus";

  // Bodies written by hand: a code page named in the header, a value in it, a value that is
  // UTF-8 (read again with the page), a real that is no number, a cut-short end, a group cut in
  // half, and groups after EOF.
  const auto le16 = [](int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
  const auto text = [&](int code, std::string_view v) { return le16(code) + std::string(v) + std::string(1, '\0'); };
  const auto real = [&](int code, double d) {
    std::string b(8, '\0');
    std::memcpy(b.data(), &d, 8);
    return le16(code) + b;
  };
  const std::string sentinel(dxf::BINARY_DXF_SENTINEL);
  const std::string head = text(0, "SECTION") + text(2, "HEADER") + text(9, "$ACADVER") + text(1, "AC1015") +
                           text(9, "$DWGCODEPAGE") + text(3, "ANSI_932") + text(0, "ENDSEC") + text(0, "SECTION") +
                           text(2, "ENTITIES");
  std::string points;
  for (int i = 0; i < 40; ++i) points += text(0, "TEXT") + text(1, i == 17 ? "\x82\xA0" : "plain") + real(10, i == 23 ? NAN : i);
  const std::string tail = text(0, "ENDSEC") + text(0, "EOF");
  bodies.emplace_back("code page", sentinel + head + points + tail);
  bodies.emplace_back("code page and UTF-8", sentinel + head + points + text(1, "\xC3\xA9") + tail);
  bodies.emplace_back("cut short", sentinel + head + points);
  bodies.emplace_back("a group cut in half", sentinel + head + points + le16(10) + "\x01\x02");
  bodies.emplace_back("groups after EOF", sentinel + head + tail + points);

  for (const auto& [name, bytes] : bodies)
    for (std::uint64_t run : {std::uint64_t(1), std::uint64_t(7), std::uint64_t(1000)})
      expect_same_reads(read_binary_both(bytes, run), name + " runs of " + std::to_string(run));
  // 131 groups up to EOF.
  const std::string counted = sentinel + head + points + tail;
  for (std::uint64_t limit : {std::uint64_t(100), std::uint64_t(130), std::uint64_t(131)}) {
    const TwoReads r = read_binary_both(counted, 3, limit);
    expect_same_reads(r, "limit " + std::to_string(limit));
    EXPECT_EQ(r.chunked.has_value(), limit >= 131) << limit;
  }
}

// ---- drawings ------------------------------------------------------------------------------

// A drawing of many kinds and awkward records: sequences, a block, hatches, repeated handles,
// records without handles, values that are no numbers, and no EOF when `cut_short`.
std::string generated_drawing(int entities, bool cut_short) {
  std::string s;
  const auto g = [&s](int code, const std::string& value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%3d", code);
    s += buf;
    s += "\r\n";
    s += value;
    s += "\r\n";
  };
  const auto hex = [](int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", v);
    return std::string(buf);
  };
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
  const auto one = in_arena(1, [&] { return io::open_drawing(bytes, name); });
  const auto many = in_arena(kManyThreads, [&] { return io::open_drawing(bytes, name); });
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
  const auto files = corpus_drawings();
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

void expect_same_save(const doc::Drawing& d, const std::string& what) {
  for (const auto format : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
    for (const auto release : {std::optional<dxf::DxfVersion>{}, std::optional{dxf::DxfVersion::AC1015}}) {
      const auto one = in_arena(1, [&] { return io::save_dxf_bytes(d, release, format); });
      const auto many = in_arena(kManyThreads, [&] { return io::save_dxf_bytes(d, release, format); });
      EXPECT_TRUE(one.bytes == many.bytes) << what << (format == io::DxfFileFormat::Text ? " text" : " binary")
                                           << (release ? " AC1015" : "");
      EXPECT_EQ(one.notes, many.notes) << what;
    }
  }
}

TEST(DxfParallelSave, ManyThreadsWriteTheBytesOneWrites) {
  const auto opened = in_arena(1, [&] { return io::open_drawing(generated_drawing(60'000, false), "generated.dxf"); });
  ASSERT_TRUE(opened.has_value());
  expect_same_save(opened->drawing, "generated");
  for (const auto& path : corpus_drawings()) {
    const auto r = io::open_drawing(ovik_test::read_file_bytes(path), path.filename().string());
    if (r) expect_same_save(r->drawing, path.filename().string());
  }
}

}  // namespace dxf_parallel_tests
