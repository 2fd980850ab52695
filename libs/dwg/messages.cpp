#include "dwg/messages.hpp"

#include <limits>
#include <utility>

#include "base/utf8.hpp"

namespace ovik::dwg {
namespace {

void put_le(std::string& out, std::uint64_t v, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint64_t get_le(std::string_view bytes, std::size_t at, int width) {
  std::uint64_t v = 0;
  for (int i = 0; i < width; ++i) v |= std::uint64_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return v;
}

std::optional<std::uint64_t> parse_count(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

}  // namespace

std::string build_request_head(std::uint8_t operation, std::uint64_t input_limit, std::uint64_t output_limit,
                               std::string_view version_text) {
  std::string out;
  out.reserve(19 + version_text.size());
  out.push_back(static_cast<char>(kProtocolVersion));
  out.push_back(static_cast<char>(operation));
  put_le(out, input_limit, 8);
  put_le(out, output_limit, 8);
  out.push_back(static_cast<char>(version_text.size() & 0xFF));
  out.append(version_text.substr(0, 255));
  return out;
}

std::optional<WorkerRequest> parse_request(std::string_view bytes) {
  if (bytes.size() < 19 || static_cast<std::uint8_t>(bytes[0]) != kProtocolVersion) return std::nullopt;
  WorkerRequest r;
  r.operation = static_cast<std::uint8_t>(bytes[1]);
  if (r.operation != kOpDwgToDxf && r.operation != kOpDxfToDwg) return std::nullopt;
  r.input_limit = get_le(bytes, 2, 8);
  r.output_limit = get_le(bytes, 10, 8);
  const std::size_t n = static_cast<std::uint8_t>(bytes[18]);
  std::size_t at = 19;
  if (bytes.size() - at < n) return std::nullopt;
  const std::string_view version = bytes.substr(at, n);
  if (!base::is_valid_utf8(version)) return std::nullopt;
  r.version_text = std::string(version);
  at += n;
  if (r.operation == kOpDxfToDwg) {
    if (at >= bytes.size()) return std::nullopt;
    const std::size_t m = static_cast<std::uint8_t>(bytes[at]);
    ++at;
    if (bytes.size() - at < m) return std::nullopt;
    const std::string_view name = bytes.substr(at, m);
    if (!base::is_valid_utf8(name)) return std::nullopt;
    if (m > 0) r.text_release = std::string(name);
    at += m;
  }
  r.payload = bytes.substr(at);
  return r;
}

std::string encode_success_head(const std::vector<std::string>& notes, std::uint64_t payload_size) {
  std::string out;
  out.push_back('\0');
  put_le(out, notes.size(), 4);
  for (const std::string& note : notes) {
    if (note.size() > std::numeric_limits<std::uint32_t>::max()) {
      put_le(out, 0, 4);
      continue;
    }
    put_le(out, note.size(), 4);
    out += note;
  }
  put_le(out, payload_size, 8);
  return out;
}

std::string encode_error(std::string_view text) {
  std::string out(1, '\1');
  out += text;
  return out;
}

WorkerReply parse_reply(std::string bytes) {
  if (bytes.empty()) return ReplyMalformed{};
  const auto status = static_cast<std::uint8_t>(bytes[0]);
  if (status == 1) return ReplyError{base::utf8_lossy(std::string_view(bytes).substr(1))};
  if (status != 0 || bytes.size() < 5) return ReplyMalformed{};
  const std::string_view view(bytes);
  const std::uint64_t k = get_le(view, 1, 4);
  std::size_t at = 5;
  ReplyConverted out;
  for (std::uint64_t i = 0; i < k; ++i) {
    if (view.size() - at < 4) return ReplyMalformed{};
    const std::uint64_t len = get_le(view, at, 4);
    at += 4;
    if (view.size() - at < len) return ReplyMalformed{};
    out.notes.push_back(base::utf8_lossy(view.substr(at, len)));
    at += len;
  }
  if (view.size() - at < 8) return ReplyMalformed{};
  const std::uint64_t p = get_le(view, at, 8);
  at += 8;
  if (view.size() - at != p) return ReplyMalformed{};
  bytes.erase(0, at);
  out.payload = std::move(bytes);
  return out;
}

std::vector<std::string> encode_count_notes(const std::map<std::string, std::uint64_t>& counts) {
  std::vector<std::string> out;
  out.reserve(counts.size());
  for (const auto& [name, count] : counts) out.push_back(name + '\t' + std::to_string(count));
  return out;
}

std::map<std::string, std::uint64_t> decode_count_notes(const std::vector<std::string>& notes) {
  std::map<std::string, std::uint64_t> out;
  for (const std::string& note : notes) {
    const std::size_t tab = note.find('\t');
    if (tab == std::string::npos) continue;
    const auto count = parse_count(std::string_view(note).substr(tab + 1));
    if (!count) continue;
    out[note.substr(0, tab)] = *count;
  }
  return out;
}

}  // namespace ovik::dwg
