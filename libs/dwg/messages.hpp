#pragma once
// The two messages between the program and its DWG worker process: one request on the worker's
// standard input, one reply on its standard output. Neither has an outer frame: each ends where
// its stream ends. Integers are unsigned little-endian, texts UTF-8 without a terminating zero.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ovik::dwg {

inline constexpr std::uint8_t kProtocolVersion = 2;
inline constexpr std::uint8_t kOpDwgToDxf = 1;
inline constexpr std::uint8_t kOpDxfToDwg = 2;

// The worker reads at most 2 GiB plus 256 bytes of request.
inline constexpr std::uint64_t kRequestReadLimit = 2'147'483'904ULL;
// The reply of a DXF to DWG conversion is read up to 2 GiB.
inline constexpr std::uint64_t kDwgReplyLimit = 2'147'483'648ULL;
// A DWG to DXF reply may pass the output limit by this much (header and notes).
inline constexpr std::uint64_t kReplyHeadroom = 67'108'864ULL;
// The limits a DWG write sends; the worker does not use them.
inline constexpr std::uint64_t kWriteInputLimit = 536'870'912ULL;
inline constexpr std::uint64_t kWriteOutputLimit = 1'073'741'824ULL;

inline constexpr std::string_view kBadRequestText =
    "the DWG worker got a request it can't read (a different bridge version?)";

// The leading bytes of a request: protocol version, operation, both limits and the version text
// (shorter than 256 bytes: the caller sees to it). The payload is sent after them separately.
std::string build_request_head(std::uint8_t operation, std::uint64_t input_limit, std::uint64_t output_limit,
                               std::string_view version_text);

struct WorkerRequest {
  std::uint8_t operation = 0;
  std::uint64_t input_limit = 0;
  std::uint64_t output_limit = 0;
  std::string version_text;
  std::optional<std::string> text_release;  // operation 2; an empty name counts as none
  std::string_view payload;                 // points into the bytes parsed
};

// The request in `bytes`, or nothing when it cannot be read (the caller answers kBadRequestText).
std::optional<WorkerRequest> parse_request(std::string_view bytes);

// The success form: status 0, the notes (a note of 4 GiB or more travels empty), the payload.
// Written in two parts so that a large payload is not copied: the head, then the payload.
std::string encode_success_head(const std::vector<std::string>& notes, std::uint64_t payload_size);
// The error form: status 1 and the text.
std::string encode_error(std::string_view text);

struct ReplyConverted {
  std::string payload;
  std::vector<std::string> notes;
};
struct ReplyError {
  std::string text;
};
struct ReplyMalformed {};
using WorkerReply = std::variant<ReplyConverted, ReplyError, ReplyMalformed>;

// Reads a whole reply. The buffer becomes the payload with the header cut from its front, so a
// large reply is not copied a second time.
WorkerReply parse_reply(std::string bytes);

// Counts of a DXF to DWG conversion as notes: name, TAB, decimal count, names in byte order.
std::vector<std::string> encode_count_notes(const std::map<std::string, std::uint64_t>& counts);
// Back into a map: notes without TAB or with a count that does not read are skipped; a later
// note of the same name wins.
std::map<std::string, std::uint64_t> decode_count_notes(const std::vector<std::string>& notes);

}  // namespace ovik::dwg
