// Opening files by kind, the reader's errors and its notes.

#include <gtest/gtest.h>

#include <cstdlib>

#include "dxf/reader.hpp"
#include "dxf_read_test_util.hpp"

namespace dxf_read_open_tests {

using namespace dxf_read_test;
using ovik::io::OpenError;

std::string minimal_dxf() {
  Dxf d;
  d.section("ENTITIES").add(line("2A", "0", 0, 0, 1, 1)).endsec().eof();
  return d.text();
}

std::string error_text(std::string_view bytes) {
  auto r = ovik::io::read_dxf_document(bytes);
  return r ? std::string("(no error)") : r.error().text();
}

TEST(DxfReadErrors, EveryMalformedInputGivesItsMessage) {
  struct Case {
    std::string bytes;
    std::string message;
  };
  const std::string sentinel_message =
      "binary DXF: the file must start with the 22 bytes `AutoCAD Binary DXF\\r\\n\\x1a\\0`";
  const Case cases[] = {
      {"", "not a DXF file"},
      {"abc\nLINE\n", "line 1: bad group code `abc`"},
      {"  0\nSECTION\n  2\nENTITIES\n 1x\nfoo\n", "line 5: bad group code `1x`"},
      {"  0\nSECTION\n  2\n", "unexpected end of file"},
      {"  0\nEOF\n", "no sections found"},
      {"999\ncomment only\n", "no sections found"},
      {std::string("AutoCAD Binary DXF\r\n\x1a\x01", 22) + "rest", sentinel_message},
      {"AutoCAD Binary DXF and more text", sentinel_message},
      {"AutoCAD Binary DXF", sentinel_message},
  };
  for (const auto& c : cases) EXPECT_EQ(error_text(c.bytes), c.message) << c.bytes;
  // 17 bytes are never taken for a cut sentinel: the tokenizer has the word.
  EXPECT_EQ(error_text("AutoCAD Binary DX"), "line 1: bad group code `AutoCAD Binary DX`");
}

TEST(DxfReadErrors, GroupLimitFromTheEnvironment) {
  const std::string bytes = minimal_dxf();
  ::setenv("OVIK_MAX_DXF_TAGS", "1_0", 1);
  EXPECT_EQ(ovik::dxf::dxf_tag_limit_from_env(), 10u);
  const std::string message = error_text(bytes);
  ::unsetenv("OVIK_MAX_DXF_TAGS");
  EXPECT_TRUE(message.starts_with("drawing too large: ")) << message;
  EXPECT_NE(message.find("more than the 10 "), std::string::npos) << message;
  for (const char* bad : {"0", "-5", " 10", "ten"}) {
    ::setenv("OVIK_MAX_DXF_TAGS", bad, 1);
    EXPECT_EQ(ovik::dxf::dxf_tag_limit_from_env(), 100'000'000u) << bad;
  }
  ::unsetenv("OVIK_MAX_DXF_TAGS");
  EXPECT_TRUE(ovik::io::read_dxf_document(bytes).has_value());
}

TEST(DxfReadNotes, TruncatedFileOpensWithTheTruncationNoteLast) {
  Dxf d;
  d.section("TABLES").add({T(0, "LTYPE"), T(5, "14"), T(2, "LONG")});
  for (int i = 0; i < 300; ++i) d.add({R(49, 0.5)});
  d.endsec().section("ENTITIES").add(line("2A", "0", 0, 0, 1, 1)).add({T(0, "VERTEX"), T(8, "0")});
  auto r = ovik::io::read_dxf_document(d.text());
  ASSERT_TRUE(r.has_value());
  const auto& notes = r->notes;
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0], "DXF: 1 linetype has more than 256 dash elements; only its first 256 were read.");
  EXPECT_EQ(notes[1], "DXF: 1 record was not read (in ENTITIES).");
  EXPECT_EQ(notes[2],
            "DXF: the file ends without its EOF record, so it looks truncated; the drawing shows what could be read.");
  EXPECT_EQ(r->drawing.model_space.size(), 1u);
  ASSERT_TRUE(r->drawing.linetypes.find("LONG"));
  EXPECT_EQ(r->drawing.linetypes.find("LONG")->pattern.size(), 256u);
}

TEST(DxfReadNotes, LowerCaseEofCountsAsComplete) {
  Dxf d;
  d.section("ENTITIES").add(line("2A", "0", 0, 0, 1, 1)).endsec().add({T(0, "eof")});
  auto r = ovik::io::read_dxf_document(d.text());
  ASSERT_TRUE(r.has_value());
  // Not truncated; the lower-case record itself stands outside every section.
  EXPECT_EQ(r->notes, std::vector<std::string>{"DXF: 1 record was not read (outside any section)."});
}

TEST(DxfReadNotes, RecordsOutsideSectionsAndSkippedRecordsAreCounted) {
  Dxf d;
  d.add({T(0, "JUNK"), T(0, "JUNK")})
      .section("BLOCKS")
      .add({T(0, "BLOCK"), T(2, "A"), T(0, "ENDBLK"), T(0, "LINE"), T(8, "0"), T(0, "BLOCK"), T(2, "B"), T(0, "ENDBLK")})
      .endsec()
      .add({T(0, "STRAY")})
      .section("ENTITIES")
      .add({T(0, "ATTRIB"), T(8, "0"), T(0, "SEQEND")})
      .endsec()
      .eof();
  auto r = read_ok(d.text());
  EXPECT_EQ(r.unread_counts, (std::map<std::string, std::uint64_t, std::less<>>{
                                 {"(no section)", 3}, {"BLOCKS", 1}, {"ENTITIES", 1}}));
  ASSERT_EQ(r.notes.size(), 1u);
  EXPECT_EQ(r.notes[0], "DXF: 5 records were not read: 3 outside any section, 1 in BLOCKS, 1 in ENTITIES.");
}

TEST(OpenDrawing, ChoosesTheRouteByContentThenExtension) {
  const std::string kNoDwgWorker =
      "DWG: no worker is configured, so this file was not converted; call use_worker or use_own_worker at "
      "startup, or allow_in_process for input that is trusted";
  const std::string kNotDwg = "not a DWG file: it does not begin with a DWG version such as AC1032";
  const std::string dxf = minimal_dxf();
  const auto text_of = [](const ovik::io::OpenResult& r) { return r ? std::string("ok") : r.error().text(); };
  struct Case {
    std::string bytes;
    std::string path;
    std::string result;
  };
  const Case cases[] = {
      {dxf, "plan.dxf", "ok"},
      {dxf, "plan.DXF", "ok"},
      {dxf, "drawing", "ok"},
      {dxf, "dir/.dxf", "ok"},
      {dxf, ".hidden", "ok"},
      {dxf, "x.pdf", "ok"},
      {dxf, "x.png", "ok"},
      {"garbage!", "x.pdf", "unsupported file type `pdf`"},
      {"", "x.dwg", "the file is empty, not a DWG file"},
      {"", "x.DWT", "the file is empty, not a DWG file"},
      {"abc", "x.dwg", kNotDwg},
      {"AC1032", "plan.dwg", kNotDwg},
      {"AC1O32xxxxxxxx", "plan.dwg", kNotDwg},
      {"ac1032xxxxxxxx", "plan.dwg", kNotDwg},
      {"garbage!", "plan.dwt", kNotDwg},
      {dxf, "plan.dwg", "ok"},
      {"", "x.pdf", "unsupported file type `pdf`"},
      // DWG by content, whatever the name: this test program configures no DWG worker.
      {"AC1032xyzw", "plan.dxf", kNoDwgWorker},
      {"AC1018xxxxxxxx", "plan.dwg", kNoDwgWorker},
      {"<svg/>", "a.svg", "SVG files are not available in this build"},
      {"<svg/>", "a.SVGZ", "SVG files are not available in this build"},
      {"nonsense", "plan.dxf", "line 1: bad group code `nonsense`"},
      {"nonsense", "plan", "line 1: bad group code `nonsense`"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(ovik::io::open_drawing(c.bytes, c.path)), c.result) << c.path;
}

TEST(OpenDrawing, ExtensionsAndFormats) {
  using ovik::io::FileFormat;
  using ovik::io::file_format_from_extension;
  using ovik::io::lowercase_extension;
  EXPECT_EQ(lowercase_extension("a/b/Plan.DwG"), "dwg");
  EXPECT_EQ(lowercase_extension("a.b/plan"), "");
  EXPECT_EQ(lowercase_extension(".hidden"), "");
  EXPECT_EQ(lowercase_extension(".."), "");
  EXPECT_EQ(lowercase_extension("x/"), "");
  EXPECT_EQ(lowercase_extension("archive.tar.GZ"), "gz");
  EXPECT_EQ(file_format_from_extension("a.svgz"), FileFormat::Svgz);
  EXPECT_EQ(file_format_from_extension("a.wmf"), FileFormat::Wmf);
  EXPECT_EQ(file_format_from_extension("a.txt"), FileFormat::Other);
  EXPECT_EQ(file_format_from_extension("noext"), FileFormat::Dxf);
  EXPECT_EQ(OpenError::unsupported("png").text(), "unsupported file type `png`");
}

}  // namespace
