// The texts of the DWG conversion: release names, megabytes, the capped sink, the header
// completion, the pair cursor, the MTEXT rewrite and the notes of left-out records.

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "dravelin/src/conversion/conversion_notes.hpp"
#include "dravelin/src/conversion/dxf_text_utils.hpp"
#include "dravelin/src/conversion/mtext_rewrite.hpp"
#include "dravelin/src/conversion/release_names.hpp"
#include "dravelin/src/conversion/size_limited_writer.hpp"

namespace dravelin {
namespace {

TEST(BridgeTexts, Megabytes) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0.0 MB"},
      {1'048'576, "1.0 MB"},
      {104'857'599, "100.0 MB"},
      {104'857'600, "100 MB"},
      {104'805'172, "100.0 MB"},  // 99.950001: one decimal is chosen before rounding
      {104'805'171, "99.9 MB"},
      {105'381'888, "100 MB"},  // exactly 100.5: ties go to the even digit
      {106'430'464, "102 MB"},  // exactly 101.5
      {1'073'741'824, "1024 MB"},
      {12'939'427, "12.3 MB"},
      {629'145'600, "600 MB"},
  };
  for (const auto& [bytes, want] : cases) EXPECT_EQ(format_megabytes(bytes), want) << bytes;
}

TEST(BridgeTexts, ReleaseNames) {
  const std::pair<const char*, CadVersion> accepted[] = {
      {" ac1024 ", CadVersion::AC1024}, {"AC1024\t", CadVersion::AC1024},     {"ac1032", CadVersion::AC1032},
      {"AC1032 ", CadVersion::AC1032},  {"\u2003AC1032", CadVersion::AC1032}, {"AC1015", CadVersion::AC1015},
      {"ac1018", CadVersion::AC1018},   {"AC1021", CadVersion::AC1021},       {"AC1027", CadVersion::AC1027},
  };
  for (const auto& [text, want] : accepted) {
    const auto v = parse_dwg_version(text);
    ASSERT_TRUE(v) << text;
    EXPECT_EQ(*v, want) << text;
  }
  for (const char* refused : {"AC 1024", "2010", "R2018", "AC1009", "AC1014", ""}) {
    const auto v = parse_dwg_version(refused);
    ASSERT_FALSE(v) << refused;
    EXPECT_EQ(v.error(), std::string("DWG version `") + refused +
                             "` can't be written (this bridge writes 2000, 2004, 2007, 2010, 2013, 2018)");
  }
}

TEST(BridgeTexts, SizeLimitedSink) {
  SizeLimitedWriter sink(10);
  EXPECT_TRUE(sink.write_all("abcd"));
  EXPECT_TRUE(sink.write_all("efghij"));
  EXPECT_TRUE(sink.write_all(""));
  const auto refused = sink.write_all("k");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "DXF size limit reached");
  EXPECT_TRUE(sink.overflow());
  EXPECT_EQ(sink.buffer(), "abcdefghij");
  EXPECT_TRUE(sink.write_all(""));  // nothing to refuse

  SizeLimitedWriter whole(10);
  EXPECT_FALSE(whole.write_all("0123456789A"));
  EXPECT_EQ(whole.buffer(), "");  // a refused write leaves nothing behind
  EXPECT_FALSE(whole.write_all("0"));  // once over, always over
  EXPECT_EQ(whole.buffer(), "");

  SizeLimitedWriter none(0);
  EXPECT_FALSE(none.write_all("x"));
}

constexpr std::string_view kHeadStart = "  0\r\nSECTION\r\n  2\r\nHEADER\r\n";
constexpr std::string_view kTail = "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n";

TEST(BridgeTexts, HeaderCompletionAddsWhatIsMissingBeforeEndsec) {
  HeaderVariables h;
  h.ANGBASE = std::numbers::pi / 2;
  h.ANGDIR = -1;
  h.FILLETRAD = 0.5;
  h.CHAMFERA = 2;
  h.CHAMFERB = 1e-7;
  h.ELEVATION = -3.25;
  h.THICKNESS = std::numeric_limits<double>::quiet_NaN();
  const std::string has_angbase = std::string(kHeadStart) + "  9\r\n$ANGBASE\r\n 50\r\n0\r\n" + std::string(kTail);
  const std::string out = complete_dxf_header(has_angbase, h);
  EXPECT_EQ(out, std::string(kHeadStart) + "  9\r\n$ANGBASE\r\n 50\r\n0\r\n" +
                     "  9\r\n$ANGDIR\r\n 70\r\n-1\r\n"
                     "  9\r\n$FILLETRAD\r\n 40\r\n0.5\r\n"
                     "  9\r\n$CHAMFERA\r\n 40\r\n2\r\n"
                     "  9\r\n$CHAMFERB\r\n 40\r\n0.0000001\r\n"
                     "  9\r\n$ELEVATION\r\n 40\r\n-3.25\r\n" +
                     std::string(kTail));

  h.ANGBASE = std::numbers::pi;
  const std::string bare = std::string(kHeadStart) + std::string(kTail);
  EXPECT_NE(complete_dxf_header(bare, h).find("  9\r\n$ANGBASE\r\n 50\r\n180\r\n"), std::string::npos);
  // A name that only starts like a variable does not count as that variable.
  const std::string longer = std::string(kHeadStart) + "  9\r\n$ANGDIRX\r\n 70\r\n0\r\n" + std::string(kTail);
  EXPECT_NE(complete_dxf_header(longer, h).find("$ANGDIR\r\n"), std::string::npos);
}

TEST(BridgeTexts, HeaderCompletionLeavesOtherTextAlone) {
  const HeaderVariables h;
  for (std::string text : {std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), std::string("999\r\nmade by\r\n") +
                                                                                  std::string(kHeadStart) +
                                                                                  std::string(kTail),
                           std::string(kHeadStart) + "  9\r\n$ACADVER\r\n  1\r\nAC1032\r\n", std::string("short")})
    EXPECT_EQ(complete_dxf_header(text, h), text);
}

TEST(BridgeTexts, FindHeaderValue) {
  const std::string dxf = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n  AC1032 \n  9\n$EMPTY\n  9\n$NEXT\n"
                          " 70\n5\n  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n  9\n$LATE\n  1\nX\n";
  const auto v = find_header_value(dxf, "$ACADVER");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->value, "AC1032");
  EXPECT_EQ(dxf.substr(v->offset, 6), "AC1032");
  EXPECT_FALSE(find_header_value(dxf, "$acadver"));  // case matters
  EXPECT_FALSE(find_header_value(dxf, "$EMPTY"));    // followed directly by another variable
  EXPECT_TRUE(find_header_value(dxf, "$NEXT"));
  EXPECT_FALSE(find_header_value(dxf, "$LATE"));  // past the first ENDSEC
  EXPECT_FALSE(find_header_value("  0\nSECTION\n  2\nTABLES\n  0\nENDSEC\n  9\n$ACADVER\n  1\nAC1032\n", "$ACADVER"));
}

TEST(BridgeTexts, PairCursor) {
  const auto pairs = [](std::string_view bytes) {
    DxfPairCursor c(bytes);
    std::vector<std::string> out;
    for (int i = 0; i < 10; ++i) {
      const DxfPairStep s = next_dxf_pair(c);
      if (std::holds_alternative<DxfPairsEnd>(s)) {
        out.push_back("end");
        break;
      }
      if (std::holds_alternative<DxfPairMalformed>(s)) {
        out.push_back("malformed");
        break;
      }
      const auto& p = std::get<DxfPair>(s);
      out.push_back(std::to_string(p.code) + "=" + p.value);
    }
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(pairs("  1\r\n^ J\r\n  1\r\n^J\r\n  1\r\nA^IB\r\n"), (V{"1=^J", "1=\n", "1=A\tB", "end"}));
  EXPECT_EQ(pairs("  0"), (V{"malformed"}));
  EXPECT_EQ(pairs("  0\n"), (V{"0=", "end"}));
  EXPECT_EQ(pairs("  0\nEOF"), (V{"0=EOF", "end"}));
  EXPECT_EQ(pairs("  \n"), (V{"malformed"}));  // an empty code line with a value line after it
  EXPECT_EQ(pairs(" \t "), (V{"end"}));
  EXPECT_EQ(pairs("x1\nA\n"), (V{"malformed"}));
  EXPECT_EQ(pairs("2147483648\nA\n"), (V{"malformed"}));
  EXPECT_EQ(pairs("-2147483648\nA\n"), (V{"-2147483648=A", "end"}));
  EXPECT_EQ(pairs("\u00a0+7\u00a0\nA\n"), (V{"7=A", "end"}));  // Unicode white space around the code
  // Not UTF-8: byte by byte, then the escapes are expanded.
  EXPECT_EQ(pairs("  1\n\\U+00E9t\xe9\n"), (V{"1=\xc3\xa9t\xc3\xa9", "end"}));
  EXPECT_EQ(pairs("  1\n\\U+00E9\n"), (V{"1=\xc3\xa9", "end"}));
}

TEST(BridgeTexts, TrimmedOrDefault) {
  EXPECT_EQ(trimmed_or_default(" \u3000a b\u00a0", "d"), "a b");
  EXPECT_EQ(trimmed_or_default("\v\u0085 ", "d"), "d");
}

std::string repeat_text(std::size_t n, bool with_lf) {
  std::string t;
  for (std::size_t i = 0; i < n; ++i) t.push_back(static_cast<char>('a' + i % 26));
  if (with_lf) t[10] = '\n';
  return t;
}

std::string rewritten(const std::map<std::uint64_t, std::string>& replacements, std::string_view dxf,
                      std::uint64_t limit = 1 << 20) {
  SizeLimitedWriter sink(limit);
  EXPECT_TRUE(sink.write_all(dxf));
  const auto r = rewrite_mtext_pairs(replacements, std::nullopt, sink);
  if (!r) return "error: " + r.error().text();
  return sink.buffer();
}

TEST(MtextRewrite, LongTextIsCutIntoGroupsOf125) {
  const std::string text = repeat_text(300, true);
  const std::string dxf = "  0\r\nMTEXT\r\n  5\r\n00a1\r\n  3\r\nold\r\n  1\r\nold\r\n 10\r\n0\r\n  0\r\nEOF\r\n";
  std::string want_text = text;
  want_text.replace(10, 1, "^J");
  const std::string want = "  0\r\nMTEXT\r\n  5\r\n00a1\r\n  3\r\n" + want_text.substr(0, 126) + "\r\n  3\r\n" +
                           want_text.substr(126, 125) + "\r\n  1\r\n" + want_text.substr(251) +
                           "\r\n 10\r\n0\r\n  0\r\nEOF\r\n";
  EXPECT_EQ(rewritten({{0xA1, text}}, dxf), want);
}

TEST(MtextRewrite, CasesOfWhatIsRewritten) {
  const std::string t125 = std::string(124, 'x') + "^";
  const std::string t126 = std::string(125, 'x') + "\t";
  struct Case {
    const char* what;
    std::map<std::uint64_t, std::string> replacements;
    std::string dxf;
    std::string want;
  };
  const Case cases[] = {
      {"125 characters: one group 1", {{1, t125}}, "  0\nMTEXT\n  5\n1\n  1\nold\n",
       "  0\nMTEXT\n  5\n1\n  1\r\n" + std::string(124, 'x') + "^ \r\n"},
      {"126 characters: group 3 then group 1", {{1, t126}}, "  0\nMTEXT\n  5\n1\n  1\nold\n",
       "  0\nMTEXT\n  5\n1\n  3\r\n" + std::string(125, 'x') + "\r\n  1\r\n^I\r\n"},
      {"other MTEXT kept byte for byte", {{1, "a\tb"}}, "  0\nMTEXT\n  5\n2\n  1\nkeep\n",
       "  0\nMTEXT\n  5\n2\n  1\nkeep\n"},
      {"not MTEXT", {{1, "a\tb"}}, "  0\nTEXT\n  5\n1\n  1\nkeep\n", "  0\nTEXT\n  5\n1\n  1\nkeep\n"},
      {"after group 101 the text groups stay", {{1, "a\tb"}},
       "  0\nMTEXT\n  5\n1\n  1\nold\n101\nEmbedded Object\n  1\nembedded\n",
       "  0\nMTEXT\n  5\n1\n  1\r\na^Ib\r\n101\nEmbedded Object\n  1\nembedded\n"},
      {"handle with leading zeros and lower case", {{0xAB, "^"}}, "  0\nMTEXT\n  5\n+00ab\n  1\nold\n",
       "  0\nMTEXT\n  5\n+00ab\n  1\r\n^ \r\n"},
      {"handle with a minus sign", {{0xAB, "^"}}, "  0\nMTEXT\n  5\n-ab\n  1\nold\n",
       "  0\nMTEXT\n  5\n-ab\n  1\nold\n"},
      {"value line without its line end is complete", {{1, "a\nb"}}, "  0\nMTEXT\n  5\n1\n  1\nold",
       "  0\nMTEXT\n  5\n1\n  1\r\na^Jb\r\n"},
      {"code line without a value", {{1, "a\nb"}}, "  0\nMTEXT\n  5\n1\n  1\n",
       "error: IO error: incomplete DWG bridge DXF pair"},
      {"CR LF in the text", {{1, "a\r\nb\rc"}}, "  0\nMTEXT\n  5\n1\n  1\nold\n",
       "  0\nMTEXT\n  5\n1\n  1\r\na^M^Jb^Mc\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(rewritten(c.replacements, c.dxf), c.want) << c.what;
}

TEST(MtextRewrite, RewriteKeepsTheSinkLimit) {
  SizeLimitedWriter sink(40);
  ASSERT_TRUE(sink.write_all("  0\nMTEXT\n  5\n1\n  1\nold\n"));
  const auto r = rewrite_mtext_pairs({{1, std::string(30, '\t')}}, std::nullopt, sink);
  ASSERT_FALSE(r);
  EXPECT_TRUE(sink.overflow());
}

TEST(MtextRewrite, DocumentTextsSharingAHandleAreNotRewritten) {
  CadDocument doc;
  const auto add = [&](std::uint64_t handle, std::string text) {
    MText m;
    m.common.handle = handle;
    m.value = std::move(text);
    std::vector<EntityEntry> batch{EntityEntry(EntityType(Boxed<MText>(std::move(m))))};
    (void)doc.insert_entities(batch);
  };
  add(0x10, "a\tb");
  add(0x11, "plain");
  add(0x12, "a^b");
  add(0x13, "one\tof two");
  add(0x13, "two\nof two");
  const auto map = mtext_replacements(doc);
  EXPECT_EQ(map, (std::map<std::uint64_t, std::string>{{0x10, "a\tb"}, {0x12, "a^b"}}));
}

ReaderDiagnostic located(std::optional<std::string> type) {
  ReaderDiagnostic d = make_reader_diagnostic("record-failed", DiagnosticStage::records, "bad record");
  d.offset = 100;
  d.object_type = std::move(type);
  return d;
}

TEST(ConversionNotes, DwgTypeNames) {
  const std::pair<std::optional<std::string>, const char*> cases[] = {
      {"19", "LINE"},        {"12", "VERTEX"},        {"23", "DIMENSION"}, {"-3", "type -3"},
      {"499", "type 499"},   {"abc", "abc"},          {" 19", " 19"},      {std::nullopt, "unknown"},
      {"", ""},              {"+44", "MTEXT"},        {"0", "type 0"},     {"32768", "32768"},
      {"-32768", "type -32768"}, {"49", "BLOCK_RECORD"}, {"82", "LAYOUT"},   {"81", "type 81"},
  };
  for (const auto& [text, want] : cases) {
    std::optional<std::string_view> view;
    if (text) view = *text;
    EXPECT_EQ(dwg_type_name(view), want) << text.value_or("(none)");
  }
}

TEST(ConversionNotes, UnreadableRecords) {
  ReaderDiagnostic unlocated = make_reader_diagnostic("x", DiagnosticStage::objects, "no place");
  unlocated.object_type = "19";
  const std::vector<ReaderDiagnostic> three{located("19"), located("499"), located("19"), unlocated};
  EXPECT_EQ(unreadable_records_note(three, 3, 250),
            "DWG: 3 of 250 object records couldn't be read and were left out (LINE \u00d7 2, type 499 \u00d7 1); "
            "saving over the original file would lose them");
  EXPECT_FALSE(unreadable_records_note(three, 0, 250));
  EXPECT_EQ(unreadable_records_note({}, 1, 0),
            "DWG: 1 object record couldn't be read and was left out; saving over the original file would lose it");
  EXPECT_EQ(unreadable_records_note({}, 1, 90),
            "DWG: 1 of 90 object records couldn't be read and was left out; saving over the original file would "
            "lose it");
  // Equal counts in name order; past six names the rest are counted.
  std::vector<ReaderDiagnostic> eight;
  for (const char* t : {"19", "17", "18", "1", "7", "27", "44", "77"}) eight.push_back(located(t));
  EXPECT_EQ(unreadable_records_note(eight, 8, 0),
            "DWG: 8 object records couldn't be read and were left out (ARC \u00d7 1, CIRCLE \u00d7 1, INSERT \u00d7 "
            "1, LINE \u00d7 1, LWPOLYLINE \u00d7 1, MTEXT \u00d7 1, 2 more types); saving over the original file "
            "would lose them");
  eight.pop_back();
  EXPECT_NE(unreadable_records_note(eight, 7, 0)->find(", 1 more types)"), std::string::npos);
}

TEST(ConversionNotes, ApplicationObjects) {
  EXPECT_FALSE(application_objects_note({}));
  const std::string seventy(70, 'C');
  EXPECT_EQ(application_objects_note({{seventy, 1}}),
            "DWG: 1 objects of types this bridge can't preserve were left out (" + std::string(60, 'C') +
                " \u00d7 1); saving over the original file would lose them");
  EXPECT_EQ(application_objects_note({{"B", 2}, {"A", 1}, {"C", 1}, {"D", 1}, {"E", 1}, {"F", 1}, {"G", 1}}),
            "DWG: 8 objects of types this bridge can't preserve were left out (A \u00d7 1, B \u00d7 2, C \u00d7 1, "
            "D \u00d7 1, E \u00d7 1, F \u00d7 1, 1 more types); saving over the original file would lose them");
}

}  // namespace
}  // namespace dravelin
