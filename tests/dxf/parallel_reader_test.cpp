// Reading DXF groups on all cores gives exactly what the sequential read gives: the same groups,
// the same error, the same notes of numbers that did not read, on the shared corpus and on texts
// and bodies built to put cuts in awkward places.

#include <gtest/gtest.h>

#include <tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dxf/codepage.hpp"
#include "dxf/decode.hpp"
#include "dxf/reader.hpp"
#include "dxf/writer.hpp"
#include "test_files.hpp"

namespace dxf_parallel_reader_tests {

namespace fs = std::filesystem;
namespace dxf = ovik::dxf;

constexpr int kManyThreads = 8;

template <class F>
auto in_arena(int threads, F&& f) {
  tbb::task_arena arena(threads);
  return arena.execute(std::forward<F>(f));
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
  const auto files = ovik_test::corpus_dxf_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  for (const auto& path : files) {
    const std::string bytes = ovik_test::read_file_bytes(path);
    if (dxf::is_binary_dxf(bytes)) continue;
    // Tiny chunks put a cut into nearly every group, so that many guesses are wrong.
    for (std::size_t chunk : {std::size_t(7), std::size_t(61), std::size_t(4096), std::size_t(1) << 20})
      expect_same_reads(read_both(bytes, chunk), path.filename().string() + " chunk " + std::to_string(chunk));
  }
}

struct TextCase {
  const char* name;
  std::string text;
};

// Texts that put the cuts of a chunked read in awkward places.
std::vector<TextCase> awkward_texts() {
  const std::string body = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
  return {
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
}

TEST(DxfParallelTokenize, AwkwardTextsReadAlike) {
  for (const auto& c : awkward_texts())
    for (std::size_t chunk : {std::size_t(1), std::size_t(5), std::size_t(13), std::size_t(64)})
      expect_same_reads(read_both(c.text, chunk), std::string(c.name) + " chunk " + std::to_string(chunk));
}

// The count of a file's groups that sizes the read and checks the group limit: counted in chunks
// on all cores, it is the count of the sequential walk, wherever the cuts fall.
TEST(DxfParallelTokenize, GroupCountInChunksEqualsTheSequentialCount) {
  // What the count itself looks at: a value line "EOF" after the code "0" (even at the start of a
  // chunk), a code "00" that is no end, a vertical tab that is no blank, lines after EOF.
  const struct {
    TextCase text;
    std::uint64_t count;
  } counted[] = {
      {{"EOF right after a cut", "  0\nSECTION\n  0\nEOF\n  0\nLINE\n"}, 2},
      {{"a code 00 is no end", "  0\nSECTION\n00\nEOF\n  8\nA\n  0\nEOF\n"}, 4},
      {{"a vertical tab is a code line", "  0\nSECTION\n\v\nEOF\n  0\nEOF\n"}, 3},
      {{"EOF as a value of another code", "  1\nEOF\n  0\n EOF \n  0\nLINE\n"}, 2},
      {{"a code without its value", "  0\nSECTION\n  8"}, 1},
  };
  std::vector<TextCase> texts = awkward_texts();
  for (const auto& c : counted) {
    EXPECT_EQ(dxf::estimate_dxf_tag_count(c.text.text), c.count) << c.text.name;
    texts.push_back(c.text);
  }
  for (const auto& path : ovik_test::corpus_dxf_files()) {
    std::string bytes = ovik_test::read_file_bytes(path);
    if (!dxf::is_binary_dxf(bytes)) texts.push_back({"corpus", std::move(bytes)});
  }
  for (const auto& c : texts) {
    const std::uint64_t sequential = dxf::estimate_dxf_tag_count(c.text);
    for (std::size_t chunk : {std::size_t(1), std::size_t(3), std::size_t(8), std::size_t(61), std::size_t(4096)}) {
      const std::uint64_t chunked =
          in_arena(kManyThreads, [&] { return dxf::estimate_dxf_tag_count_in_chunks(c.text, chunk); });
      EXPECT_EQ(chunked, sequential) << c.name << " chunk " << chunk;
    }
  }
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
  for (const auto& path : ovik_test::corpus_dxf_files()) {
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

}  // namespace dxf_parallel_reader_tests
