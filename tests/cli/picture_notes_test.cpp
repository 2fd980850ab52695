// The notes of a picture (PNG, SVG, PDF): what it could not draw is named once, in one list with
// one wording, and references left out for their nesting say so and why.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cli_test_util.hpp"
#include "test_files.hpp"

namespace picture_notes_tests {

namespace fs = std::filesystem;

std::string block(const std::string& name, const std::string& body) {
  return "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n30\n0\n3\n" + name + "\n" + body + "0\nENDBLK\n8\n0\n";
}
std::string insert(const std::string& name, int x = 0) {
  return "0\nINSERT\n8\n0\n2\n" + name + "\n10\n" + std::to_string(x) + "\n20\n0\n30\n0\n";
}
const std::string kLine = "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n10\n31\n0\n";

TEST(PictureNotes, ReferencesLeftOutForTheirNestingAreNamedWithWhy) {
  std::string dxf = "0\nSECTION\n2\nBLOCKS\n";
  for (int i = 1; i <= 16; ++i) dxf += block("B" + std::to_string(i), insert("B" + std::to_string(i + 1)));
  dxf += block("B17", kLine);
  dxf += block("S", kLine + insert("S", 20));
  dxf += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + insert("B1") + insert("S") + "0\nENDSEC\n0\nEOF\n";
  ovik_test::TempFolder dir;
  const fs::path in = dir.path() / "nested.dxf";
  std::ofstream(in, std::ios::binary) << dxf;
  for (const char* ext : {"png", "svg", "pdf"}) {
    SCOPED_TRACE(ext);
    const fs::path out = dir.path() / (std::string("nested.") + ext);
    const auto r = cli_test::run_exe({"convert", in.string(), out.string()}, {{"OVIK_LOCALE", "en"}});
    ASSERT_EQ(r.code, 0) << r.err;
    std::string kind = ext;
    for (char& c : kind) c = char(std::toupper(c));
    EXPECT_NE(r.err.find(kind + ": block `B17` is nested deeper than 16 levels: its references there were not drawn\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(kind + ": block `S` inserts itself: its references nested deeper than 16 levels were not drawn\n"),
              std::string::npos)
        << r.err;
  }
}

TEST(PictureNotes, WhatIsNotDrawnIsOneList) {
  const fs::path corpus = ovik_test::corpus_dxf_dir() / "ldwg_example_2018.dxf";
  if (!fs::exists(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  ovik_test::TempFolder dir;
  for (const char* ext : {"png", "svg", "pdf"}) {
    SCOPED_TRACE(ext);
    const fs::path out = dir.path() / (std::string("x.") + ext);
    const auto r = cli_test::run_exe({"convert", corpus.string(), out.string()}, {{"OVIK_LOCALE", "en"}});
    ASSERT_EQ(r.code, 0) << r.err;
    std::size_t lists = 0;
    for (std::size_t at = r.err.find("not drawn"); at != std::string::npos; at = r.err.find("not drawn", at + 1)) ++lists;
    EXPECT_EQ(lists, 1u) << r.err;
    // The one list names the kinds the reader kept whole as well as those it modelled.
    const std::size_t list = r.err.find(": not drawn yet: ");
    ASSERT_NE(list, std::string::npos) << r.err;
    const std::string line = r.err.substr(list, r.err.find('\n', list) - list);
    for (const char* kind : {"MLINE", "3DSOLID", "REGION"}) EXPECT_NE(line.find(kind), std::string::npos) << line;
  }
}

}  // namespace picture_notes_tests
