// The request and reply between the program and its DWG worker, byte by byte.

#include <gtest/gtest.h>

#include <string>

#include "dwg/messages.hpp"

namespace ovik::dwg {
namespace {

std::string le(std::uint64_t v, int width) {
  std::string out;
  for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}

// A request built byte by byte: version byte, operation, limits, version text.
std::string raw_request(std::uint8_t protocol, std::uint8_t op, std::string_view version) {
  std::string r;
  r.push_back(static_cast<char>(protocol));
  r.push_back(static_cast<char>(op));
  r += le(10, 8);
  r += le(20, 8);
  r.push_back(static_cast<char>(version.size()));
  r += version;
  return r;
}

TEST(WorkerRequest, HeadLaysOutLimitsAndVersionLittleEndian) {
  const std::string head = build_request_head(kOpDxfToDwg, 0x0102030405060708ULL, 1, "AC1032");
  ASSERT_EQ(head.size(), 19u + 6u);
  EXPECT_EQ(head[0], 2);
  EXPECT_EQ(head[1], 2);
  EXPECT_EQ(head.substr(2, 8), le(0x0102030405060708ULL, 8));
  EXPECT_EQ(head.substr(10, 8), le(1, 8));
  EXPECT_EQ(head[18], 6);
  EXPECT_EQ(head.substr(19), "AC1032");
}

TEST(WorkerRequest, ReadableRequests) {
  // Exactly 19 bytes, operation 1: valid, empty payload.
  // The payload is a view into the bytes read, which must outlive it.
  const std::string empty_payload = raw_request(2, 1, "");
  auto r = parse_request(empty_payload);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->operation, 1);
  EXPECT_EQ(r->input_limit, 10u);
  EXPECT_EQ(r->output_limit, 20u);
  EXPECT_TRUE(r->payload.empty());

  // Operation 1: everything after the version text is payload, also a byte that looks like m.
  const std::string op1 = raw_request(2, 1, "x") + "\x03" "DWGDATA";
  r = parse_request(op1);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->version_text, "x");
  EXPECT_EQ(r->payload, "\x03" "DWGDATA");

  // Operation 2 with m = 0: no text release; the rest is payload.
  const std::string op2 = raw_request(2, 2, "AC1024") + std::string(1, '\0') + "  0\r\nEOF\r\n";
  r = parse_request(op2);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->version_text, "AC1024");
  EXPECT_FALSE(r->text_release);
  EXPECT_EQ(r->payload, "  0\r\nEOF\r\n");

  // Operation 2 with a text release.
  const std::string op2_release = raw_request(2, 2, "AC1015") + "\x06" "AC1009" "P";
  r = parse_request(op2_release);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text_release, "AC1009");
  EXPECT_EQ(r->payload, "P");
}

TEST(WorkerRequest, UnreadableRequests) {
  const std::string nineteen = raw_request(2, 1, "");
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"18 bytes", nineteen.substr(0, 18)},
      {"protocol 1", raw_request(1, 1, "")},
      {"protocol 3", raw_request(3, 1, "")},
      {"operation 0", raw_request(2, 0, "")},
      {"operation 3", raw_request(2, 3, "")},
      {"operation 255", raw_request(2, 255, "")},
      {"version text cut short", raw_request(2, 1, "AC1032").substr(0, 22)},
      {"version text not UTF-8", raw_request(2, 1, "\xff\xfe")},
      {"operation 2 without m", raw_request(2, 2, "AC1032")},
      {"operation 2 with the name cut short", raw_request(2, 2, "AC1032") + "\x06" "AC10"},
      {"operation 2 with a name not UTF-8", raw_request(2, 2, "AC1032") + "\x02\xc3\x28"},
      {"operation 2 with a version not UTF-8", raw_request(2, 2, "\xc0\xaf") + std::string(1, '\0')},
  };
  for (const Case& c : cases) EXPECT_FALSE(parse_request(c.bytes)) << c.what;
}

TEST(WorkerReply, SuccessRoundTripsNotesAndPayload) {
  const std::vector<std::string> notes{"DWG: first", "", "DWG: \xc3\xa9"};
  const std::string payload = "  0\r\nEOF\r\n";
  const auto reply = parse_reply(encode_success_head(notes, payload.size()) + payload);
  const auto* c = std::get_if<ReplyConverted>(&reply);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->notes, notes);
  EXPECT_EQ(c->payload, payload);
}

TEST(WorkerReply, Forms) {
  const std::string empty_success = encode_success_head({}, 0);
  ASSERT_EQ(empty_success.size(), 13u);
  {
    const auto r = parse_reply(empty_success);
    ASSERT_TRUE(std::holds_alternative<ReplyConverted>(r));
    EXPECT_TRUE(std::get<ReplyConverted>(r).payload.empty());
    EXPECT_TRUE(std::get<ReplyConverted>(r).notes.empty());
  }
  const std::string three = encode_success_head({"n"}, 3);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case malformed[] = {
      {"empty", ""},
      {"status 2", "\x02"},
      {"status 0 too short for a count", std::string("\0\0\0", 3)},
      {"one byte after the payload", three + "abcd"},
      {"one byte short of the payload", three + "ab"},
      {"note longer than what is left", std::string("\0\1\0\0\0\x09\0\0\0abc", 12)},
      {"no payload length", std::string("\0\0\0\0\0\0\0", 7)},
  };
  for (const Case& c : malformed) EXPECT_TRUE(std::holds_alternative<ReplyMalformed>(parse_reply(c.bytes))) << c.what;

  const auto err = parse_reply(encode_error("DWG: bad \xff file"));
  ASSERT_TRUE(std::holds_alternative<ReplyError>(err));
  EXPECT_EQ(std::get<ReplyError>(err).text, "DWG: bad \xef\xbf\xbd file");
}

TEST(WorkerReply, CountNotes) {
  EXPECT_EQ(encode_count_notes({{"b", 1}, {"a", 20}}), (std::vector<std::string>{"a\t20", "b\t1"}));
  const std::vector<std::string> notes{
      "seven\t7", "plus\t+7",  "minus\t-7", "suffix\t7x", "empty\t", "lone plus\t+", "no tab",
      "a\tb\t5",  "twice\t2",  "twice\t5",  "max\t18446744073709551615", "over\t18446744073709551616",
      "\t3",
  };
  const std::map<std::string, std::uint64_t> want{
      {"", 3}, {"max", 18446744073709551615ULL}, {"plus", 7}, {"seven", 7}, {"twice", 5}};
  EXPECT_EQ(decode_count_notes(notes), want);
}

}  // namespace
}  // namespace ovik::dwg
