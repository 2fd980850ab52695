// The text DXF reader: lines in pairs, a group code and its value.
//
// This is the hot path of opening a drawing, so the line cutter looks at 16 bytes at a time and
// the common ASCII case of trimming and number parsing never leaves this file.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "base/strings.hpp"
#include "dxf/codepage.hpp"
#include "dxf/number.hpp"
#include "dxf/reader.hpp"
#include "dxf/reader_common.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ovik::dxf {

namespace {

// The first CR or LF at or after p, or end.
inline const char* find_line_end(const char* p, const char* end) noexcept {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int m = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    if (m != 0) return p + __builtin_ctz(unsigned(m));
    p += 16;
  }
#endif
  while (p < end && *p != '\r' && *p != '\n') ++p;
  return p;
}

// Cuts text into lines: CR LF is one line end, a lone CR or LF another; text after the last line
// end is a last line, and a text ending in a line end has no empty line after it.
struct LineCursor {
  const char* p;
  const char* end;
  std::uint64_t index = 0;  // lines returned so far

  bool next(std::string_view& line) noexcept {
    if (p >= end) return false;
    const char* e = find_line_end(p, end);
    line = std::string_view(p, std::size_t(e - p));
    if (e < end) {
      p = e + ((*e == '\r' && e + 1 < end && e[1] == '\n') ? 2 : 1);
    } else {
      p = end;
    }
    ++index;
    return true;
  }
};

// White space around a code or value line (the line ends are already cut off).
constexpr bool is_value_space(char c) noexcept { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Unicode white space off both ends; ASCII stays in this fast loop.
inline std::string_view trim_value(std::string_view s) noexcept {
  std::size_t b = 0, e = s.size();
  while (b < e && is_value_space(s[b])) ++b;
  while (e > b && is_value_space(s[e - 1])) --e;
  if (b < e && (std::uint8_t(s[b]) >= 0x80 || std::uint8_t(s[e - 1]) >= 0x80)) return base::trim(s.substr(b, e - b));
  return s.substr(b, e - b);
}

// Group codes are almost always one to four plain digits.
inline std::optional<std::int32_t> parse_code(std::string_view s) noexcept {
  if (!s.empty() && s.size() <= 4) {
    std::int32_t v = 0;
    std::size_t i = 0;
    for (; i < s.size(); ++i) {
      const unsigned d = unsigned(s[i]) - '0';
      if (d > 9) break;
      v = v * 10 + std::int32_t(d);
    }
    if (i == s.size()) return v;
  }
  return parse_dxf_i32(s);
}

inline std::int64_t clamp_to_class(std::int64_t v, DxfGroupClass c) noexcept {
  switch (c) {
    case DxfGroupClass::Int16: return std::clamp<std::int64_t>(v, -32768, 65535);
    case DxfGroupClass::Int32: return std::clamp<std::int64_t>(v, -2147483648LL, 4294967295LL);
    default: return v;
  }
}

// The value of a group; `bad_number` is set when a number group's value does not read as a
// finite number and 0 (or false) stands in for it.
DxfValue make_value(DxfGroupClass cls, std::string_view line, bool& bad_number) {
  switch (cls) {
    case DxfGroupClass::Real: {
      const auto d = parse_dxf_f64(trim_value(line));
      if (d && std::isfinite(*d)) return DxfValue::from_real(*d);
      bad_number = true;
      return DxfValue::from_real(0.0);
    }
    case DxfGroupClass::Int16:
    case DxfGroupClass::Int32:
    case DxfGroupClass::Int64: {
      const std::string_view t = trim_value(line);
      if (const auto i = parse_dxf_i64(t)) return DxfValue::from_integer(*i);
      const auto d = parse_dxf_f64(t);
      if (!d || !std::isfinite(*d)) {
        bad_number = true;
        return DxfValue::from_integer(0);
      }
      return DxfValue::from_integer(clamp_to_class(truncate_dxf_real(*d), cls));
    }
    case DxfGroupClass::Bool: {
      const auto i = parse_dxf_i64(trim_value(line));
      bad_number = !i;
      return DxfValue::from_bool(i && *i != 0);
    }
    case DxfGroupClass::Binary: {
      const std::string_view t = trim_value(line);
      if (t.size() % 2 == 0) return DxfValue::from_binary(t);
      std::string even(t);
      even.push_back('0');
      return DxfValue::from_binary(even);
    }
    case DxfGroupClass::Text: break;
  }
  if (has_dxf_escape(line)) return DxfValue::from_text(expand_dxf_escapes(line));
  return DxfValue::from_text(line);
}

DxfReadResult fail(DxfReadError::NotDxf e) { return std::unexpected(DxfReadError{e}); }
DxfReadResult fail(DxfReadError::Syntax e) { return std::unexpected(DxfReadError{std::move(e)}); }
DxfReadResult fail(DxfReadError::UnexpectedEof e) { return std::unexpected(DxfReadError{e}); }
DxfReadResult fail(DxfReadError::TooManyTags e) { return std::unexpected(DxfReadError{e}); }
DxfReadResult fail(DxfReadError::NoMemory e) { return std::unexpected(DxfReadError{e}); }

}  // namespace

std::optional<std::pair<std::string_view, std::uint64_t>> next_dxf_line(std::string_view& rest, std::uint64_t& index) noexcept {
  LineCursor c{rest.data(), rest.data() + rest.size(), index};
  std::string_view line;
  if (!c.next(line)) return std::nullopt;
  rest = std::string_view(c.p, std::size_t(c.end - c.p));
  const std::uint64_t i = index;
  index = c.index;
  return std::pair{line, i};
}

namespace {

// White space a count of the groups trims off code and value lines.
std::string_view trim_for_count(std::string_view s) noexcept {
  while (!s.empty() && (is_value_space(s.front()) && s.front() != '\v')) s.remove_prefix(1);
  while (!s.empty() && (is_value_space(s.back()) && s.back() != '\v')) s.remove_suffix(1);
  return s;
}

// Where the count of the groups stands between two lines: the next line is a code line, or the
// value line of a code, of the code "0" in particular (whose value "EOF" ends the file).
enum class CountState : std::uint8_t { Code, Value, ValueAfterZero };

struct CountRun {
  std::uint64_t count = 0;
  CountState state = CountState::Code;
  bool eof = false;
};

// Counts the groups of whole lines [p, end) from the given state: a non-blank code line and the
// line after it (whatever it holds) are one group.
CountRun count_groups(const char* p, const char* end, CountState state) noexcept {
  LineCursor c{p, end};
  CountRun r;
  std::string_view line;
  while (c.next(line)) {
    if (state == CountState::Code) {
      const std::string_view code = trim_for_count(line);
      if (code.empty()) continue;
      state = code == "0" ? CountState::ValueAfterZero : CountState::Value;
      continue;
    }
    ++r.count;
    if (state == CountState::ValueAfterZero && trim_for_count(line) == "EOF") {
      r.eof = true;
      break;
    }
    state = CountState::Code;
  }
  r.state = state;
  return r;
}

// The start of the line after the next LF at or after `p`, or end. Cutting after an LF never
// splits a CR LF pair, so lines cut there are those of the whole text.
const char* after_next_lf(const char* p, const char* end) noexcept {
  const void* lf = std::memchr(p, '\n', std::size_t(end - p));
  return lf ? static_cast<const char*>(lf) + 1 : end;
}

// Below this size the groups are counted on the calling thread alone.
constexpr std::size_t kParallelCountFrom = std::size_t(4) << 20;
constexpr std::size_t kCountChunkBytes = std::size_t(2) << 20;

}  // namespace

std::uint64_t estimate_dxf_tag_count(std::string_view bytes) noexcept {
  if (bytes.size() >= kParallelCountFrom && tbb::this_task_arena::max_concurrency() > 1)
    return estimate_dxf_tag_count_in_chunks(bytes, kCountChunkBytes);
  return count_groups(bytes.data(), bytes.data() + bytes.size(), CountState::Code).count;
}

std::uint64_t estimate_dxf_tag_count_in_chunks(std::string_view bytes, std::size_t chunk_bytes) noexcept {
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  chunk_bytes = std::max<std::size_t>(chunk_bytes, 1);
  // A chunk may start on a code line or on a value line: each is counted both ways at once, and
  // the chunks are chained in order afterwards. The two ways differ only when the chunk begins
  // with a value line, so a value line of "EOF" after the code "0" is checked when chaining.
  struct Chunk {
    const char* from;
    const char* to;
    CountRun as_code, as_value;
    bool first_line_eof = false;
  };
  std::vector<Chunk> chunks;
  try {
    for (const char* at = begin; at < end;) {
      const char* to = std::size_t(end - at) <= chunk_bytes ? end : after_next_lf(at + chunk_bytes, end);
      chunks.push_back(Chunk{at, to, {}, {}});
      at = to;
    }
    tbb::parallel_for(std::size_t{0}, chunks.size(), [&](std::size_t i) {
      Chunk& k = chunks[i];
      k.as_code = count_groups(k.from, k.to, CountState::Code);
      k.as_value = count_groups(k.from, k.to, CountState::Value);
      LineCursor c{k.from, k.to};
      std::string_view first;
      k.first_line_eof = c.next(first) && trim_for_count(first) == "EOF";
    });
  } catch (...) {
    return count_groups(begin, end, CountState::Code).count;
  }
  std::uint64_t count = 0;
  CountState state = CountState::Code;
  for (const Chunk& k : chunks) {
    if (state == CountState::ValueAfterZero && k.first_line_eof) return count + 1;
    const CountRun& r = state == CountState::Code ? k.as_code : k.as_value;
    count += r.count;
    if (r.eof) return count;
    state = r.state;
  }
  return count;
}

bool has_dxf_escape(std::string_view text) noexcept {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const void* hit = std::memchr(p, '\\', std::size_t(end - p));
    if (!hit) return false;
    const char* b = static_cast<const char*>(hit);
    if (end - b >= 3 && (b[1] == 'U' || b[1] == 'M') && b[2] == '+') return true;
    p = b + 1;
  }
  return false;
}

std::optional<std::pair<char32_t, std::size_t>> parse_mbcs_escape(std::string_view s, std::size_t pos) {
  if (pos + 8 > s.size() || s[pos] != '\\' || s[pos + 1] != 'M' || s[pos + 2] != '+') return std::nullopt;
  const auto code = detail::hex4_at(s, pos + 4);
  if (!code) return std::nullopt;
  const auto c = decode_mbcs_pair(s[pos + 3], *code);
  if (!c) return std::nullopt;
  return std::pair{*c, std::size_t(8)};
}

std::optional<std::pair<char32_t, std::size_t>> parse_unicode_escape(std::string_view s, std::size_t pos) {
  auto one = [&](std::size_t at) -> std::optional<std::uint16_t> {
    if (at + 7 > s.size() || s[at] != '\\' || s[at + 1] != 'U' || s[at + 2] != '+') return std::nullopt;
    return detail::hex4_at(s, at + 3);
  };
  const auto u = one(pos);
  if (!u) return std::nullopt;
  if (*u < 0xD800 || *u > 0xDFFF) return std::pair{char32_t(*u), std::size_t(7)};
  if (*u > 0xDBFF) return std::nullopt;  // a low surrogate first
  const auto low = one(pos + 7);
  if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
  return std::pair{char32_t(0x10000 + (char32_t(*u) - 0xD800) * 0x400 + (char32_t(*low) - 0xDC00)), std::size_t(14)};
}

std::string expand_dxf_escapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t bs = text.find('\\', pos);
    if (bs == std::string_view::npos) {
      out.append(text.substr(pos));
      break;
    }
    out.append(text.substr(pos, bs - pos));
    auto esc = parse_mbcs_escape(text, bs);
    if (!esc) esc = parse_unicode_escape(text, bs);
    if (esc) {
      base::append_utf8(out, esc->first);
      pos = bs + esc->second;
    } else {
      out.push_back('\\');
      pos = bs + 1;
    }
  }
  return out;
}

namespace {

// Texts from this size on are cut into chunks read on all cores; below it, threads do not pay.
constexpr std::size_t kParallelTextFrom = std::size_t(4) << 20;
constexpr std::size_t kTextChunkBytes = std::size_t(1) << 20;

// What the group walk of one stretch of text met.
struct GroupWalk {
  const char* stop_at = nullptr;  // where the walk stopped: a line start at or past its bound
  std::uint64_t groups = 0;
  std::uint64_t lines = 0;
  bool eof = false;    // it stopped at the 0/EOF group
  bool fault = false;  // a bad code line, or a code line without its value line
};

// Walks the groups from `from` (where a code line is expected) as the sequential reader does,
// until the next code line would start at or after `bound`, at the end of the text, or after
// the 0/EOF group; calls `group(code, value_line, line_index)` for each.
template <class OnGroup>
GroupWalk walk_groups(const char* from, const char* bound, const char* end, OnGroup&& group) {
  LineCursor lines{from, end};
  GroupWalk w;
  std::string_view line, value_line;
  while (lines.p < bound) {
    if (!lines.next(line)) break;
    const std::string_view code_text = trim_value(line);
    if (code_text.empty()) continue;
    const auto code = parse_code(code_text);
    // A code no DXF file holds is left out by the sequential read, which counts it.
    if (!code || !dxf_code_in_ranges(*code) || !lines.next(value_line)) {
      w.fault = true;
      break;
    }
    ++w.groups;
    if (group(*code, value_line, lines.index)) {
      w.eof = true;
      break;
    }
  }
  w.stop_at = lines.p;
  w.lines = lines.index;
  return w;
}

// Whether a code 0 group with this value line ends the file.
bool is_eof_line(std::int32_t code, std::string_view value_line) {
  if (code != 0) return false;
  if (has_dxf_escape(value_line)) return base::trim_end(expand_dxf_escapes(value_line)) == "EOF";
  return base::trim_end(value_line) == "EOF";
}

// A likely start of a code line at or after `p`: the line after the next line end, moved on to a
// "0" line followed by a record name when one comes soon. Only a guess: the reader checks it.
const char* guess_group_start(const char* p, const char* end) noexcept {
  const auto next_line = [end](const char* q) {
    q = find_line_end(q, end);
    if (q < end) q += (*q == '\r' && q + 1 < end && q[1] == '\n') ? 2 : 1;
    return q;
  };
  const char* first = next_line(p);
  const char* q = first;
  for (int tries = 0; tries < 64 && q < end; ++tries) {
    const char* value = next_line(q);
    const std::string_view code_text = trim_value(std::string_view(q, std::size_t(find_line_end(q, end) - q)));
    if (code_text == "0" && value < end && *value >= 'A' && *value <= 'Z') return q;
    q = value;
  }
  return first;
}

}  // namespace

namespace {

// Room for `groups` groups (at most the limit) in the memory available.
bool memory_allows_groups(std::uint64_t groups, std::uint64_t limit) {
  const std::uint64_t reserve = std::min(limit, groups);
  return reserve <= std::numeric_limits<std::uint64_t>::max() / detail::kBytesPerGroupEstimate &&
         detail::memory_allows(reserve * detail::kBytesPerGroupEstimate);
}

// Counted first: too many groups are refused before anything is read.
DxfReadResult read_counted_text(std::string_view text, std::uint64_t limit, std::uint64_t estimate) {
  if (estimate > limit) return fail(DxfReadError::TooManyTags{estimate, limit});
  return read_text_dxf_tags_sequential(text, limit, estimate);
}

}  // namespace

DxfReadResult read_text_dxf_bytes(std::string_view bytes, std::uint64_t limit) {
  // A large text counts its groups as it is cut into chunks: counting it once more first would
  // read it all once more.
  if (bytes.size() >= kParallelTextFrom && tbb::this_task_arena::max_concurrency() > 1) {
    const DecodedText text = decode_dxf_text(bytes);
    return read_text_dxf_tags_in_chunks(text.view(), limit, std::nullopt, kTextChunkBytes);
  }
  const std::uint64_t estimate = estimate_dxf_tag_count(bytes);
  if (estimate > limit) return fail(DxfReadError::TooManyTags{estimate, limit});
  const DecodedText text = decode_dxf_text(bytes);
  return read_text_dxf_tags(text.view(), limit, estimate);
}

DxfReadResult read_text_dxf_tags_in_chunks(std::string_view text, std::uint64_t limit,
                                           std::optional<std::uint64_t> estimate, std::size_t chunk_bytes) {
  if (estimate && !memory_allows_groups(*estimate, limit)) return fail(DxfReadError::NoMemory{*estimate});
  // What the sequential read gets when the chunks give up: the estimate, counted now if need be.
  const auto sequential = [&] {
    return estimate ? read_text_dxf_tags_sequential(text, limit, *estimate)
                    : read_counted_text(text, limit, estimate_dxf_tag_count(text));
  };
  std::string_view body = text;
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  const char* const begin = body.data();
  const char* const end = begin + body.size();

  // Cut points: guessed group starts about `chunk_bytes` apart.
  chunk_bytes = std::max<std::size_t>(chunk_bytes, 1);
  std::vector<const char*> cuts{begin};
  for (std::size_t at = chunk_bytes; at < body.size(); at += chunk_bytes) {
    const char* c = guess_group_start(begin + at, end);
    if (c >= end) break;
    if (c > cuts.back()) cuts.push_back(c);
    at = std::max(at, std::size_t(c - begin));
  }
  const std::size_t n = cuts.size();
  const auto bound = [&](std::size_t i) { return i + 1 < n ? cuts[i + 1] : end; };

  // Counting walks from every guessed start at once; a chunk whose guess proves wrong (the walk
  // before it stopped elsewhere) is walked again from where that walk stopped.
  const auto count_only = [](std::int32_t code, std::string_view value, std::uint64_t) { return is_eof_line(code, value); };
  std::vector<GroupWalk> walks(n);
  tbb::parallel_for(std::size_t{0}, n, [&](std::size_t i) { walks[i] = walk_groups(cuts[i], bound(i), end, count_only); });
  std::vector<const char*> starts(n, nullptr);
  std::vector<std::uint64_t> first_tag(n, 0), first_line(n, 0);
  std::uint64_t groups = 0, lines = 0;
  std::size_t used = 0;
  const char* at = begin;
  bool ended = false;
  for (std::size_t i = 0; i < n && !ended; ++i) {
    if (at >= bound(i)) continue;  // the walk before ran past this whole chunk
    if (at != cuts[i]) walks[i] = walk_groups(at, bound(i), end, count_only);
    const GroupWalk& w = walks[i];
    // A fault, or more groups than allowed: the sequential read gives the exact error.
    if (w.fault) return sequential();
    starts[i] = at;
    first_tag[i] = groups;
    first_line[i] = lines;
    groups += w.groups;
    lines += w.lines;
    at = w.stop_at;
    used = i + 1;
    ended = w.eof;
  }
  if (groups == 0 || groups > limit) return sequential();
  if (!estimate && !memory_allows_groups(groups, limit)) return fail(DxfReadError::NoMemory{groups});

  DxfTokens out;
  if (!detail::size_tags(out.tags, std::size_t(groups))) return fail(DxfReadError::NoMemory{groups});
  struct BadNumbers {
    std::uint64_t count = 0;
    std::uint64_t first_line = 0;
  };
  std::vector<BadNumbers> bad(used);
  tbb::parallel_for(std::size_t{0}, used, [&](std::size_t i) {
    if (!starts[i]) return;
    DxfTag* slot = out.tags.data() + first_tag[i];
    BadNumbers& b = bad[i];
    walk_groups(starts[i], bound(i), end, [&](std::int32_t code, std::string_view value_line, std::uint64_t line) {
      bool bad_number = false;
      *slot = DxfTag(code, make_value(dxf_group_class(code), value_line, bad_number));
      if (bad_number && b.count++ == 0) b.first_line = first_line[i] + line;
      return detail::is_eof_tag(code, (slot++)->value);
    });
  });
  for (const BadNumbers& b : bad) {
    if (b.count > 0 && out.bad_numbers == 0) out.first_bad_number = b.first_line;
    out.bad_numbers += b.count;
  }
  out.truncated = !ended;
  return out;
}

DxfReadResult read_text_dxf_tags(std::string_view text, std::uint64_t limit, std::uint64_t estimate) {
  if (text.size() >= kParallelTextFrom && tbb::this_task_arena::max_concurrency() > 1)
    return read_text_dxf_tags_in_chunks(text, limit, estimate, kTextChunkBytes);
  return read_text_dxf_tags_sequential(text, limit, estimate);
}

DxfReadResult read_text_dxf_tags_sequential(std::string_view text, std::uint64_t limit, std::uint64_t estimate) {
  const std::uint64_t reserve = std::min(limit, estimate);
  if (reserve > std::numeric_limits<std::uint64_t>::max() / detail::kBytesPerGroupEstimate ||
      !detail::memory_allows(reserve * detail::kBytesPerGroupEstimate))
    return fail(DxfReadError::NoMemory{estimate});
  DxfTokens out;
  if (!detail::reserve_tags(out.tags, std::size_t(reserve))) return fail(DxfReadError::NoMemory{estimate});

  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  LineCursor lines{text.data(), text.data() + text.size()};
  std::string_view line, value_line;
  while (true) {
    if (!lines.next(line)) {
      if (out.tags.empty()) return fail(DxfReadError::NotDxf{});
      out.truncated = true;
      return out;
    }
    const std::string_view code_text = trim_value(line);
    if (code_text.empty()) continue;
    const auto code = parse_code(code_text);
    if (!code) return fail(DxfReadError::Syntax{lines.index, std::string(code_text)});
    const std::uint64_t code_line = lines.index;
    if (!lines.next(value_line)) return fail(DxfReadError::UnexpectedEof{});
    if (!dxf_code_in_ranges(*code)) {
      // The lines stay paired, so the rest of the file reads on; the group means nothing to
      // any reader and is left out, and the caller says so.
      if (out.dropped_codes++ == 0) out.first_dropped_code = code_line;
      continue;
    }

    if (out.tags.size() == out.tags.capacity() && !detail::grow_for_one_more(out.tags))
      return fail(DxfReadError::NoMemory{out.tags.size() + 1});
    bool bad_number = false;
    out.tags.emplace_back(*code, make_value(dxf_group_class(*code), value_line, bad_number));
    if (bad_number && out.bad_numbers++ == 0) out.first_bad_number = lines.index;
    if (out.tags.size() > limit) return fail(DxfReadError::TooManyTags{out.tags.size(), limit});
    if (detail::is_eof_tag(*code, out.tags.back().value)) return out;
  }
}

}  // namespace ovik::dxf
