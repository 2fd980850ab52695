#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "dravelin/src/io/dxf/writer/binary_writer.hpp"
#include "dravelin/src/io/dxf/writer/colors.hpp"
#include "dravelin/src/io/dxf/writer/context.hpp"
#include "dravelin/src/io/dxf/writer/flags.hpp"
#include "dravelin/src/io/dxf/writer/group_value_type.hpp"
#include "dravelin/src/io/dxf/writer/text_writer.hpp"

using namespace dravelin;

namespace {

std::string text_of(const DxfBufferSink& sink) {
  return std::string(sink.bytes().begin(), sink.bytes().end());
}

std::vector<std::uint8_t> bytes_of(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// The bytes after the sentinel.
std::vector<std::uint8_t> body(const DxfBufferSink& sink) {
  return {sink.bytes().begin() + 22, sink.bytes().end()};
}

TEST(DxfTextWriter, DoublesTakeTheShortestFormOrTheSixteenDigitExponent) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {2.0, "2.0"},
      {1.5, "1.5"},
      {0.1, "0.1"},
      {1e-15, "0.000000000000001"},
      {9e-16, "9.0000000000000003e-16"},
      {5e-16, "5.0000000000000004e-16"},
      {-2e20, "-2.0000000000000000e20"},
      {1e15, "1.0000000000000000e15"},
      {1e14, "100000000000000.0"},
      {1e-10, "0.0000000001"},
      {std::nan(""), "0.0"},
      {std::numeric_limits<double>::infinity(), "0.0"},
      {-std::numeric_limits<double>::infinity(), "0.0"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_dxf_double(c.value), c.text) << c.value;
    DxfBufferSink sink;
    DxfTextWriter w(sink, std::nullopt);
    ASSERT_TRUE(w.write_double(40, c.value));
    EXPECT_EQ(text_of(sink), std::string(" 40\r\n") + c.text + "\r\n");
  }
}

TEST(DxfTextWriter, CodeLinesAndIntegersArePaddedAsTheFormatWants) {
  DxfBufferSink sink;
  DxfTextWriter w(sink, std::nullopt);
  ASSERT_TRUE(w.write_string(0, "SECTION"));
  ASSERT_TRUE(w.write_bool(290, true));
  ASSERT_TRUE(w.write_i16(10, 70));
  ASSERT_TRUE(w.write_i16(100, -32768));
  ASSERT_TRUE(w.write_i32(1071, 123456));
  ASSERT_TRUE(w.write_byte(-1, 0));
  ASSERT_TRUE(w.write_i64(160, -5));
  ASSERT_TRUE(w.write_handle(5, 0));
  ASSERT_TRUE(w.write_handle(5, 255));
  ASSERT_TRUE(w.write_handle(5, std::numeric_limits<Handle>::max()));
  ASSERT_TRUE(w.write_binary(310, bytes_of({0, 171, 15})));
  ASSERT_TRUE(w.write_binary(310, {}));
  EXPECT_EQ(text_of(sink),
            "  0\r\nSECTION\r\n"
            "290\r\n     1\r\n"
            " 10\r\n    70\r\n"
            "100\r\n-32768\r\n"
            "1071\r\n123456\r\n"
            " -1\r\n0\r\n"
            "160\r\n-5\r\n"
            "  5\r\n0\r\n"
            "  5\r\nFF\r\n"
            "  5\r\nFFFFFFFFFFFFFFFF\r\n"
            "310\r\n00AB0F\r\n"
            "310\r\n\r\n");
}

TEST(DxfTextWriter, TextValuesEscapeCaretsAndLineBreaks) {
  const struct {
    const char* in;
    const char* string_form;
    const char* caret_form;
  } cases[] = {
      {"a^b\r\nc", "a^ b\\Pc", "a^ b^M^Jc"},
      {"a^ b", "a^ b", "a^  b"},
      {"end^", "end^ ", "end^ "},
      {"x\ry\nz", "x\\Py\\Pz", "x^My^Jz"},
      {"tab\there", "tab\there", "tab^Ihere"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    DxfBufferSink a, b;
    DxfTextWriter wa(a, std::nullopt), wb(b, std::nullopt);
    ASSERT_TRUE(wa.write_string(1, c.in));
    ASSERT_TRUE(wb.write_caret_text(1, c.in));
    EXPECT_EQ(text_of(a), std::string("  1\r\n") + c.string_form + "\r\n") << c.in;
    EXPECT_EQ(text_of(b), std::string("  1\r\n") + c.caret_form + "\r\n") << c.in;
  }
}

TEST(DxfTextWriter, CharactersOutsideTheCodePageBecomeUnicodeEscapes) {
  DxfBufferSink sink;
  DxfTextWriter w(sink, TextEncoding::standard(StandardEncoding::Windows1252));
  ASSERT_TRUE(w.write_string(1, "\xCE\xA9 \xC3\xA9"));  // Ω é
  EXPECT_EQ(text_of(sink), "  1\r\n\\U+03A9 \xE9\r\n");
  DxfBufferSink utf8;
  DxfTextWriter u(utf8, std::nullopt);
  ASSERT_TRUE(u.write_string(1, "\xCE\xA9"));
  EXPECT_EQ(text_of(utf8), "  1\r\n\xCE\xA9\r\n");
}

TEST(DxfTextWriter, ColoursBecomeTheirNumbers) {
  const struct {
    CadColor color;
    std::int16_t number;
  } cases[] = {
      {CadColor::rgb(255, 0, 0), 1},     {CadColor::rgb(254, 0, 0), 1},   {CadColor::rgb(0, 0, 0), 18},
      {CadColor::rgb(255, 255, 255), 7}, {CadColor::rgb(128, 128, 128), 8}, {CadColor::by_layer(), 256},
      {CadColor::by_block(), 0},         {CadColor::by_entity(), 257},    {CadColor::index(5), 5},
  };
  for (const auto& c : cases) EXPECT_EQ(color_to_index(c.color), c.number) << c.number;
  const auto& p = dxf_color_palette();
  EXPECT_EQ(p[11], (PaletteRgb{255, 127, 127}));
  EXPECT_EQ(p[20], (PaletteRgb{255, 63, 0}));
  EXPECT_EQ(p[249], (PaletteRgb{76, 38, 47}));
  EXPECT_EQ(p[251], (PaletteRgb{91, 91, 91}));
  EXPECT_EQ(p[254], (PaletteRgb{214, 214, 214}));
}

TEST(DxfTextWriter, SizeLimitRefusesWholeAppendsAndEverythingAfter) {
  DxfSizeLimitedSink sink(12);
  DxfTextWriter w(sink, std::nullopt);
  ASSERT_TRUE(w.write_string(0, "LINE"));  // 5 + 6 bytes
  const auto r = w.write_string(8, "0");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "IO error: DXF size limit reached");
  EXPECT_EQ(sink.bytes().size(), 11u);
  EXPECT_TRUE(sink.overflowed());
  // A later append that would fit is still refused; an empty one passes.
  EXPECT_FALSE(sink.write_all(std::string_view("x")));
  EXPECT_TRUE(sink.write_all(std::string_view()));
}

TEST(DxfBinaryWriter, SentinelThenCodeAndValueWidthsFollowTheCode) {
  DxfBufferSink sink;
  auto w = DxfBinaryWriter::create(sink);
  ASSERT_TRUE(w);
  ASSERT_EQ(sink.bytes().size(), 22u);
  EXPECT_EQ(std::string(sink.bytes().begin(), sink.bytes().end()), std::string(kBinaryDxfSentinel));
  ASSERT_TRUE(w->write_i16(70, -2));
  EXPECT_EQ(body(sink), bytes_of({70, 0, 0xFE, 0xFF}));

  const struct {
    std::int32_t code;
    std::size_t value_bytes;
  } widths[] = {{280, 2}, {290, 1}, {40, 8}, {90, 4}, {160, 8}, {1071, 4}, {1070, 2}};
  for (const auto& c : widths) {
    DxfBufferSink s;
    auto b = DxfBinaryWriter::create(s);
    ASSERT_TRUE(b->write_i16(c.code, 1));
    EXPECT_EQ(s.bytes().size(), 22 + 2 + c.value_bytes) << c.code;
  }
  DxfBufferSink s;
  auto b = DxfBinaryWriter::create(s);
  ASSERT_TRUE(b->write_bool(70, true));
  EXPECT_EQ(body(s), bytes_of({70, 0, 1, 0}));
}

TEST(DxfBinaryWriter, RefusesCodesWithoutANumberTypeAndCodesBeyondSixteenBits) {
  for (const std::int32_t code : {1, 5, 310, -5, 1100}) {
    DxfBufferSink s;
    auto b = DxfBinaryWriter::create(s);
    const auto r = b->write_i16(code, 1);
    ASSERT_FALSE(r) << code;
    EXPECT_EQ(r.error(), CodecError(codec_error::InvalidDxfCode{code}));
    EXPECT_EQ(s.bytes().size(), 22u);
  }
  // 65536 + 70 would read back as 70 if the code were cut to 16 bits.
  for (const auto write : {+[](DxfBinaryWriter& b) { return b.write_double(65536 + 10, 1.0); },
                           +[](DxfBinaryWriter& b) { return b.write_handle(65536 + 5, 1); },
                           +[](DxfBinaryWriter& b) { return b.write_string(65536 + 1, "x"); }}) {
    DxfBufferSink s;
    auto b = DxfBinaryWriter::create(s);
    const auto r = write(*b);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind_index(), CodecError(codec_error::InvalidDxfCode{0}).kind_index());
    EXPECT_EQ(s.bytes().size(), 22u);
  }
}

TEST(DxfBinaryWriter, TextForNumericCodesIsConverted) {
  const auto le_double = [](double d) {
    std::vector<std::uint8_t> out;
    const auto bits = std::bit_cast<std::uint64_t>(d);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return out;
  };
  const struct {
    std::int32_t code;
    const char* text;
    std::vector<std::uint8_t> value;  // after the two code bytes; empty means refused
  } cases[] = {
      {70, " 12 ", bytes_of({12, 0})},
      {70, "+7", bytes_of({7, 0})},
      {70, "12a", {}},
      {70, "", {}},
      {70, "-", {}},
      {70, "+-5", {}},
      {70, "-12", bytes_of({0xF4, 0xFF})},
      {70, "40000", {}},
      {290, "5", bytes_of({1})},
      {40, "1e3", le_double(1000.0)},
      {40, "abc", {}},
      {40, "1e999", le_double(std::numeric_limits<double>::infinity())},
      {40, "-1e999", le_double(-std::numeric_limits<double>::infinity())},
      {40, ".5", le_double(0.5)},
      {40, ".", {}},
      {40, "0x10", {}},
      {310, "0aFF", bytes_of({2, 10, 255})},
      {310, "0aF", {}},
      {310, "0g", {}},
  };
  for (const auto& c : cases) {
    DxfBufferSink s;
    auto b = DxfBinaryWriter::create(s);
    const auto r = b->write_string(c.code, c.text);
    if (c.value.empty()) {
      ASSERT_FALSE(r) << c.code << " " << c.text;
      EXPECT_EQ(r.error().text(), "Parse error: Invalid text value for binary DXF group " + std::to_string(c.code));
      EXPECT_EQ(s.bytes().size(), 22u);
    } else {
      ASSERT_TRUE(r) << c.code << " " << c.text;
      std::vector<std::uint8_t> want = bytes_of({c.code & 0xFF, c.code >> 8});
      want.insert(want.end(), c.value.begin(), c.value.end());
      EXPECT_EQ(body(s), want) << c.code << " " << c.text;
    }
  }
}

TEST(DxfBinaryWriter, TextsHandlesAndBinaryChunks) {
  DxfBufferSink s;
  auto b = DxfBinaryWriter::create(s);
  ASSERT_TRUE(b->write_string(1, std::string("a\r\nb\0c", 6)));
  ASSERT_TRUE(b->write_caret_text(1, "x\ty\r\n"));
  ASSERT_TRUE(b->write_string(1, ""));
  ASSERT_TRUE(b->write_handle(5, 0x2A));
  ASSERT_TRUE(b->write_handle(5, 0));
  const std::string expected_text = std::string("\x01\x00", 2) + "a\\Pbc" + '\0' + std::string("\x01\x00", 2) +
                                    "x\ty\r\n" + '\0' + std::string("\x01\x00\x00", 3) + std::string("\x05\x00", 2) +
                                    "2A" + '\0' + std::string("\x05\x00", 2) + "0" + '\0';
  const auto got = body(s);
  EXPECT_EQ(std::string(got.begin(), got.end()), expected_text);

  DxfBufferSink big;
  auto bb = DxfBinaryWriter::create(big);
  ASSERT_TRUE(bb->write_binary(310, std::vector<std::uint8_t>(600, 7)));
  const auto& all = big.bytes();
  ASSERT_EQ(all.size(), 22u + 3 * 3 + 600);
  EXPECT_EQ(all[22 + 2], 255);
  EXPECT_EQ(all[22 + 3 + 255 + 2], 255);
  EXPECT_EQ(all[22 + 2 * (3 + 255) + 2], 90);
  DxfBufferSink none;
  auto bn = DxfBinaryWriter::create(none);
  ASSERT_TRUE(bn->write_binary(310, {}));
  EXPECT_EQ(body(none), bytes_of({0x36, 1, 0}));
}

TEST(DxfBinaryWriter, ASinkThatRefusesTheSentinelGivesNoWriter) {
  DxfSizeLimitedSink s(10);
  const auto b = DxfBinaryWriter::create(s);
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().text(), "IO error: DXF size limit reached");
  EXPECT_TRUE(s.bytes().empty());
}

TEST(GroupValueType, RangesOfTheFormat) {
  const struct {
    std::int32_t code;
    std::optional<GroupValueType> type;
  } cases[] = {
      {0, GroupValueType::Text},     {9, GroupValueType::Text},     {10, GroupValueType::Double},
      {59, GroupValueType::Double},  {60, GroupValueType::Int16},   {90, GroupValueType::Int32},
      {100, GroupValueType::Text},   {105, GroupValueType::Text},   {110, GroupValueType::Double},
      {160, GroupValueType::Int64},  {170, GroupValueType::Int16},  {280, GroupValueType::Int8},
      {290, GroupValueType::Flag},   {310, GroupValueType::Binary}, {320, GroupValueType::Handle},
      {370, GroupValueType::Int16},  {390, GroupValueType::Handle}, {420, GroupValueType::Int32},
      {430, GroupValueType::Text},   {440, GroupValueType::Int32},  {460, GroupValueType::Double},
      {480, GroupValueType::Handle}, {999, GroupValueType::Text},   {1004, GroupValueType::Binary},
      {1005, GroupValueType::Handle}, {1010, GroupValueType::Double}, {1071, GroupValueType::Int32},
      {-1, std::nullopt},            {150, std::nullopt},           {482, std::nullopt},
      {1072, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(group_value_type(c.code), c.type) << c.code;
}

TEST(DxfRecordHelpers, LineWeightsSplineAndPlotFlags) {
  for (const std::int16_t w : {0, 25, 105, 106, 109, 211}) EXPECT_TRUE(is_valid_lineweight(w)) << w;
  for (const std::int16_t w : {-1, 1, 107, 212, 300}) EXPECT_FALSE(is_valid_lineweight(w)) << w;

  SplineFlagInputs fit_only;
  fit_only.knot_parameterization = 2;
  fit_only.fit_point_count = 4;
  fit_only.planar = true;
  fit_only.raw_flags = 0x0800;
  EXPECT_EQ(spline_flags(fit_only), 0x0800 + 128 + 1024 + 8);
  SplineFlagInputs chord;
  chord.fit_point_count = 3;
  EXPECT_EQ(spline_flags(chord), 1024 + 32);
  chord.control_point_count = 5;
  EXPECT_EQ(spline_flags(chord), 0);

  PlotSettingsFlagInputs plot;
  plot.raw_flags = 0x8101;
  EXPECT_EQ(plot_settings_flags(plot), 0x8100u);
  plot.model_type = true;
  EXPECT_EQ(plot_settings_flags(plot), 0x8100u | 1024u);

  PolylineFlagInputs pf;
  pf.closed = pf.polyface_mesh = true;
  EXPECT_EQ(pack_polyline_flags(pf), 65);
  bool vp[18] = {};
  vp[1] = true;
  EXPECT_EQ(pack_viewport_status_flags(vp), 131072u);
  vp[1] = false;
  vp[2] = true;
  EXPECT_EQ(pack_viewport_status_flags(vp), 32768u);
}

TEST(DxfRecordHelpers, ColourWordsReferenceListsAndProxies) {
  EXPECT_EQ(color_word(CadColor::by_layer()), -1073741824);
  EXPECT_EQ(color_word(CadColor::by_block()), -1056964608);
  EXPECT_EQ(color_word(CadColor::by_entity()), -939524096);
  EXPECT_EQ(color_word(CadColor::index(7)), static_cast<std::int32_t>(0xC3000007u));
  EXPECT_EQ(color_word(CadColor::rgb(1, 2, 3)), static_cast<std::int32_t>(0xC2010203u));

  DxfBufferSink sink;
  DxfTextWriter w(sink, std::nullopt);
  DxfWriterContext ctx(w, 0x10, 0x20);
  ASSERT_TRUE(write_handle_reference_list(ctx, {}));
  EXPECT_TRUE(sink.bytes().empty());
  const ObjectReference one[] = {{0x2A, 2}};
  ASSERT_TRUE(write_handle_reference_list(ctx, one));
  EXPECT_EQ(text_of(sink), "360\r\n2A\r\n 94\r\n     0\r\n");

  // The same proxy at AC1032 and at AC1018.
  ProxyPayload proxy;
  proxy.format_version = 27;
  proxy.maintenance_version = 3;
  proxy.graphics = Bytes(300, 1);
  proxy.data.total_bits = 12;
  proxy.data.runs.push_back({0, Bytes{0xFF, 0xFF}});
  const auto groups = [&](CadVersion v) {
    DxfBufferSink s;
    DxfTextWriter tw(s, std::nullopt);
    DxfWriterContext c(tw, 1, 2);
    EXPECT_TRUE(write_proxy_payload(c, v, proxy));
    std::vector<std::string> codes;
    std::string all = text_of(s);
    for (std::size_t at = 0, line = 0; at < all.size(); ++line) {
      const auto end = all.find("\r\n", at);
      if (line % 2 == 0) codes.push_back(all.substr(at, end - at));
      at = end + 2;
    }
    return std::pair{codes, all};
  };
  const auto [new_codes, new_text] = groups(CadVersion::AC1032);
  EXPECT_EQ(new_codes, (std::vector<std::string>{" 90", " 91", " 71", " 97", " 70", "160", "310", "310", "310", "162",
                                                 "161", "310", " 94"}));
  EXPECT_NE(new_text.find("161\r\n12\r\n310\r\nFFF0\r\n"), std::string::npos);
  const auto [old_codes, old_text] = groups(CadVersion::AC1018);
  EXPECT_EQ(old_codes,
            (std::vector<std::string>{" 90", " 91", " 95", " 70", " 92", "310", "310", "310", " 93", "310", " 94"}));
  EXPECT_NE(old_text.find(" 95\r\n" + std::to_string(3 * 65536 + 27) + "\r\n"), std::string::npos);

  // A damaged bit count does not make the payload grow past the bytes it has.
  BitStream damaged;
  damaged.total_bits = 0xFFFFFFF0u;
  damaged.runs.push_back({0, Bytes{1, 2, 3}});
  EXPECT_EQ(bit_stream_to_bytes(damaged), (Bytes{1, 2, 3}));
}

TEST(DxfRecordHelpers, HandlesPastTheReservedEndAreRefused) {
  DxfBufferSink sink;
  DxfTextWriter w(sink, std::nullopt);
  DxfWriterContext ctx(w, 0x100, 0x102);
  EXPECT_EQ(ctx.allocate_handle().value(), 0x100u);
  EXPECT_EQ(ctx.allocate_handle().value(), 0x101u);
  const auto past = ctx.allocate_handle();
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error(), CodecError(codec_error::InvalidHandle{0x102}));
}

TEST(DxfRecordHelpers, LeftOutNoteNamesSixKindsByCount) {
  DxfLeftOut none;
  EXPECT_FALSE(left_out_note(none));
  DxfLeftOut some;
  some.add("LINE", 2);
  some.add("HATCH", 1);
  EXPECT_EQ(*left_out_note(some),
            "DWG: 3 records of kinds this build can't write to DXF yet were left out (LINE \xC3\x97 2, HATCH \xC3\x97 1); "
            "saving over the original file would lose them");
  DxfLeftOut many;
  for (const char* k : {"A", "B", "C", "D", "E", "F", "G", "H"}) many.add(k);
  many.add("H", 4);
  const std::string note = *left_out_note(many);
  EXPECT_NE(note.find("(H \xC3\x97 5, A \xC3\x97 1, B \xC3\x97 1, C \xC3\x97 1, D \xC3\x97 1, E \xC3\x97 1, 2 more types)"),
            std::string::npos);
  EXPECT_EQ(note.rfind("DWG: 12 records", 0), 0u);
}

}  // namespace
