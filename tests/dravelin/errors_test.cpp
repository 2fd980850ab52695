#include <gtest/gtest.h>

#include <string>

#include "dravelin/src/error/codec_error.hpp"
#include "dravelin/src/io/dxf/reader/diagnostics.hpp"
#include "dravelin/src/io/dxf/reader/version_names.hpp"

using namespace dravelin;

TEST(CodecError, DisplayTexts) {
  struct Case {
    CodecError error;
    const char* text;
  };
  const Case cases[] = {
      {codec_error::InvalidHandle{0}, "Invalid handle: 0x0"},
      {codec_error::InvalidHandle{255}, "Invalid handle: 0xFF"},
      {codec_error::ObjectNotFound{6699}, "Object not found: handle 0x1A2B"},
      {codec_error::ChecksumMismatch{48879, 0}, "CRC checksum mismatch: expected 0xBEEF, got 0x0"},
      {codec_error::InvalidDxfCode{-1}, "Invalid DXF code: -1"},
      {codec_error::UnsupportedVersion{"AC1099"}, "Unsupported CAD version: \"AC1099\""},
      {codec_error::UnsupportedVersion{"say \"hi\"\nback\\slash\ttab"},
       "Unsupported CAD version: \"say \\\"hi\\\"\\nback\\\\slash\\ttab\""},
      {codec_error::UnsupportedVersion{std::string("nul\0bell\x07", 9) + "\u200b\u00e9"},
       "Unsupported CAD version: \"nul\\0bell\\u{7}\\u{200b}\u00e9\""},
      {codec_error::Custom{"exactly this"}, "exactly this"},
      {codec_error::Custom{""}, ""},
      {codec_error::InvalidHeader{"x"}, "Invalid file header: x"},
      {codec_error::InvalidFormat{"x"}, "Invalid file format: x"},
      {codec_error::Parse{"bad"}, "Parse error: bad"},
      {codec_error::Compression{"c"}, "Compression error: c"},
      {codec_error::InvalidEntityType{"e"}, "Invalid entity type: e"},
      {codec_error::RecoveryFailed{"r"}, "Recovery failed: r"},
      {codec_error::InvalidSentinel{"s"}, "Invalid sentinel: s"},
      {codec_error::Decompression{"d"}, "Decompression error: d"},
      {codec_error::Decryption{"d"}, "Decryption error: d"},
      {codec_error::Encoding{"e"}, "Encoding error: e"},
      {codec_error::NotImplemented{"n"}, "Not implemented: n"},
      {IoError{{}, "unexpected end of file"}, "IO error: unexpected end of file"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error.text(), c.text) << c.error.debug();
}

TEST(CodecError, DebugForms) {
  EXPECT_EQ(CodecError(codec_error::ChecksumMismatch{48879, 0}).debug(),
            "ChecksumMismatch { expected: 48879, actual: 0 }");
  EXPECT_EQ(CodecError(codec_error::ChecksumMismatch{1, 2}).debug(true),
            "ChecksumMismatch {\n    expected: 1,\n    actual: 2,\n}");
  EXPECT_EQ(CodecError(codec_error::InvalidHandle{255}).debug(), "InvalidHandle(255)");
  EXPECT_EQ(CodecError(codec_error::Parse{"a\"b"}).debug(), "Parse(\"a\\\"b\")");
  EXPECT_EQ(CodecError(codec_error::Custom{"x"}).debug(true), "Custom(\n    \"x\",\n)");
  const CodecError io = IoError{std::make_error_code(std::errc::no_such_file_or_directory), ""};
  EXPECT_EQ(io.text(), "IO error: " + std::make_error_code(std::errc::no_such_file_or_directory).message());
  EXPECT_TRUE(io.debug().starts_with("Io(IoError { code: "));
}

TEST(ReaderNotes, MessagesAreBoundedByCharacters) {
  const std::string suffix = "\u2026 [message truncated]";
  EXPECT_EQ(suffix.size(), 23u);
  const std::string whole(2000, 'a');
  EXPECT_EQ(bound_diagnostic_message(whole), whole);
  EXPECT_EQ(bound_diagnostic_message(whole + "b"), whole + suffix);
  std::string wide;
  for (int i = 0; i < 2000; ++i) wide += "\u00e9";  // two bytes each
  EXPECT_EQ(bound_diagnostic_message(wide), wide);
  EXPECT_EQ(bound_diagnostic_message(wide + "\u00e9"), wide + suffix);
  EXPECT_EQ(truncate_diagnostic_message("\u00e9\u00e9\u00e9", 2), "\u00e9\u00e9");

  const ReaderDiagnostic d = make_reader_diagnostic("record-read-failed", DiagnosticStage::records, whole + "b");
  EXPECT_EQ(d.message, whole + suffix);
  EXPECT_FALSE(d.offset || d.line || d.handle || d.section || d.offset_unit || d.object_type);
}

TEST(ReaderNotes, DiagnosticsStopAtTheLimitEntry) {
  std::vector<ReaderDiagnostic> diagnostics;
  for (int i = 0; i < 1500; ++i) {
    push_reader_diagnostic(diagnostics, make_reader_diagnostic("record-read-failed", DiagnosticStage::records,
                                                               std::to_string(i)));
  }
  ASSERT_EQ(diagnostics.size(), 1000u);
  EXPECT_EQ(diagnostics[998].message, "998");
  EXPECT_EQ(diagnostics[999].code, "diagnostic-limit-reached");
  EXPECT_EQ(diagnostics[999].stage, DiagnosticStage::records);
  EXPECT_EQ(diagnostics[999].message, "Additional reader diagnostics were omitted after the safety limit");
}

TEST(ReaderNotes, NotificationsCountWhatDoesNotFit) {
  Notifications errors;
  for (int i = 0; i < 1005; ++i) add_reader_notification(errors, 3, "note " + std::to_string(i));
  EXPECT_EQ(errors.entries.size(), 1000u);
  EXPECT_EQ(errors.entries.back().message, "note 999");
  EXPECT_EQ(errors.omitted, 5u);
  EXPECT_EQ(errors.omitted_errors, 5u);

  Notifications plain;
  for (int i = 0; i < 1005; ++i) add_reader_notification_text(plain, 0, "note");
  EXPECT_EQ(plain.omitted, 5u);
  EXPECT_EQ(plain.omitted_errors, 0u);

  plain.omitted = std::numeric_limits<std::uint64_t>::max();
  add_reader_notification_text(plain, 3, "one more");
  EXPECT_EQ(plain.omitted, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(plain.omitted_errors, 1u);
}

TEST(VersionNames, ExactNamesOnly) {
  struct Case {
    const char* name;
    std::optional<CadVersion> version;
    std::uint8_t version_class;
  };
  const Case cases[] = {
      {"AC1015", CadVersion::AC1015, 2},  {"AD1015", CadVersion::AC1015, 2}, {"ac1015", std::nullopt, 255},
      {" AC1015", std::nullopt, 255},      {"AC1015 ", std::nullopt, 255},   {"AC1006", std::nullopt, 255},
      {"AC1040", std::nullopt, 255},       {"AC1009", CadVersion::AC1009, 0}, {"AC1014", CadVersion::AC1014, 1},
      {"AC1018", CadVersion::AC1018, 3},  {"AD1021", CadVersion::AC1021, 4}, {"AC1024", CadVersion::AC1024, 5},
      {"AC1027", CadVersion::AC1027, 5},  {"AC1032", CadVersion::AC1032, 5}, {"", std::nullopt, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_acad_version(c.name), c.version) << c.name;
    EXPECT_EQ(parse_acad_version_or_unknown(c.name), c.version.value_or(CadVersion::UNKNOWN)) << c.name;
    EXPECT_EQ(acad_version_class(c.name), c.version_class) << c.name;
  }
  EXPECT_EQ(version_byte(CadVersion::AC1015), 4);
  EXPECT_EQ(version_name(CadVersion::AC1032), "AC1032");
  EXPECT_EQ(version_name(CadVersion::UNKNOWN), "Unknown");
}
