// The DWG to DXF conversion from the read on, with a hand-built document and stand-in writers:
// the outcome of the read, the order of the notes, the capped write, the MTEXT rewrite and the
// header completion, and every error sentence.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "dravelin/src/conversion/dwg_to_dxf.hpp"

namespace dravelin {
namespace {

ReaderDiagnostic located_at(std::string type) {
  ReaderDiagnostic d = make_reader_diagnostic("record-failed", DiagnosticStage::records, "bad record");
  d.offset = 64;
  d.object_type = std::move(type);
  return d;
}

ReadSummary read_with_objects(std::uint64_t read, std::uint64_t failed) {
  ReadSummary s;
  s.counts.any_section_read = true;
  s.counts.records_read = read;
  s.counts.failures = failed;
  s.counts.records_and_failures = read + failed;
  return s;
}

CadDocument document_with_mtext(std::string text) {
  CadDocument doc;
  MText m;
  m.common.handle = 0x1A;
  m.value = std::move(text);
  std::vector<EntityEntry> batch{EntityEntry(EntityType(Boxed<MText>(std::move(m))))};
  EXPECT_TRUE(doc.insert_entities(batch));
  return doc;
}

DxfDocumentWriter writing(std::string text) {
  return [text](const CadDocument&, SizeLimitedWriter& sink) -> std::expected<std::vector<std::string>, CodecError> {
    if (auto w = sink.write_all(text); !w) return std::unexpected(CodecError(w.error()));
    return std::vector<std::string>{};
  };
}

const std::string kWritten =
    "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1032\r\n  0\r\nENDSEC\r\n"
    "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nMTEXT\r\n  5\r\n1A\r\n  1\r\nold\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n";

TEST(DwgToDxfPipeline, WrittenTextIsRewrittenAndCompleted) {
  ReadSummary summary = read_with_objects(10, 2);
  summary.diagnostics = {located_at("19"), located_at("19")};
  CadDocument doc = document_with_mtext("a\tb");
  doc.header.ANGBASE = 0;
  const auto r = convert_read_document(std::move(doc), summary, 1000, 1 << 20, writing(kWritten));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->notes, std::vector<std::string>{"DWG: 2 of 12 object records couldn't be read and were left out "
                                               "(LINE \u00d7 2); saving over the original file would lose them"});
  EXPECT_EQ(r->dxf,
            "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1032\r\n"
            "  9\r\n$ANGBASE\r\n 50\r\n0\r\n  9\r\n$ANGDIR\r\n 70\r\n0\r\n  9\r\n$FILLETRAD\r\n 40\r\n0\r\n"
            "  9\r\n$CHAMFERA\r\n 40\r\n0\r\n  9\r\n$CHAMFERB\r\n 40\r\n0\r\n  9\r\n$ELEVATION\r\n 40\r\n0\r\n"
            "  9\r\n$THICKNESS\r\n 40\r\n0\r\n  0\r\nENDSEC\r\n"
            "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nMTEXT\r\n  5\r\n1A\r\n  1\r\na^Ib\r\n  0\r\nENDSEC\r\n"
            "  0\r\nEOF\r\n");
}

TEST(DwgToDxfPipeline, ErrorSentences) {
  const auto throwing = [](const CadDocument&, SizeLimitedWriter&) -> std::expected<std::vector<std::string>, CodecError> {
    throw std::logic_error("writer check failed");
  };
  const auto failing = [](const CadDocument&, SizeLimitedWriter&) -> std::expected<std::vector<std::string>, CodecError> {
    return std::unexpected(CodecError(codec_error::Parse{"no such record"}));
  };
  ReadSummary no_objects;
  ReadSummary failsafe = no_objects;
  failsafe.diagnostics = {make_reader_diagnostic("x", DiagnosticStage::objects,
                                                 "Failsafe: Failsafe: objects section missing (Failsafe: kept)")};
  struct Case {
    const char* what;
    ReadSummary summary;
    std::uint64_t limit;
    DxfDocumentWriter writer;
    std::string want;
  };
  const Case cases[] = {
      {"objects not built, with a diagnostic", failsafe, 1 << 20, writing(kWritten),
       "DWG: objects section missing (Failsafe: kept)"},
      {"objects not built, no diagnostic", no_objects, 1 << 20, writing(kWritten),
       "DWG: the file's objects couldn't be read"},
      {"every decoded record failed", read_with_objects(0, 3), 1 << 20, writing(kWritten),
       "DWG: the file's objects couldn't be read"},
      {"writer error", read_with_objects(1, 0), 1 << 20, failing, "DWG\u2192DXF: Parse error: no such record"},
      {"writer crash", read_with_objects(1, 0), 1 << 20, throwing, "the DWG\u2192DXF conversion failed on this file"},
      {"output over the limit", read_with_objects(1, 0), 10, writing(kWritten),
       "DWG: converting this 12.3 MB file produced more than 0.0 MB of drawing data (the limit); the file is "
       "probably damaged, or uses objects the DWG reader misreads"},
      // The written text fits exactly; the rewritten text is one byte longer.
      {"rewrite over the limit", read_with_objects(1, 0), kWritten.size(), writing(kWritten),
       "DWG: converting this 12.3 MB file produced more than 0.0 MB of drawing data (the limit); the file is "
       "probably damaged, or uses objects the DWG reader misreads"},
      {"rewrite of an incomplete pair", read_with_objects(1, 0), 1 << 20,
       writing("  0\r\nMTEXT\r\n  5\r\n1A\r\n  1\r\n"), "DWG\u2192DXF: IO error: incomplete DWG bridge DXF pair"},
  };
  for (const Case& c : cases) {
    const auto r = convert_read_document(document_with_mtext("a\tb"), c.summary, 12'939'427, c.limit, c.writer);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error(), c.want) << c.what;
  }
}

TEST(DwgToDxfPipeline, SizeCheckComesFirst) {
  const std::string dwg(12'939'428, 'A');  // 12.34 MiB
  EXPECT_EQ(convert_dwg_to_dxf(dwg, 10u << 20, 1 << 20).error(),
            "DWG: the file is 12.3 MB, larger than the 10.0 MB accepted by this bridge");
  // Exactly the limit is read (and fails as the bytes deserve).
  EXPECT_EQ(convert_dwg_to_dxf(dwg, dwg.size(), 1 << 20).error(),
            "DWG: file header read failed, returning partial document: Unsupported CAD version: \"AAAAAA\"");
}

TEST(DwgToDxfPipeline, ReaderCrashesBecomeParseErrors) {
  using Read = std::expected<std::pair<CadDocument, ReadSummary>, CodecError>;
  const auto silent = read_containing_crashes([]() -> Read { throw std::runtime_error(""); });
  ASSERT_FALSE(silent);
  EXPECT_EQ("DWG: " + silent.error().text(), "DWG: Parse error: DWG reader failed: Record decoder failed");
  const auto loud = read_containing_crashes([]() -> Read { throw std::out_of_range("handle 0x2A out of range"); });
  EXPECT_EQ(loud.error().text(), "Parse error: DWG reader failed: handle 0x2A out of range");
  const auto other = read_containing_crashes([]() -> Read { throw 7; });
  EXPECT_EQ(other.error().text(), "Parse error: DWG reader failed: Record decoder failed");
}

}  // namespace
}  // namespace dravelin
