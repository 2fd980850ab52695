// The binary DXF reader: groups without separators, each a code and a value whose width the
// code's class decides.

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <fmt/core.h>

#include "base/strings.hpp"
#include "dxf/excerpt.hpp"
#include "dxf/reader.hpp"
#include "dxf/reader_common.hpp"
#include "dxf/utf8.hpp"

namespace ovik::dxf {

namespace {

template <class Kind>
DxfReadResult fail(Kind k) {
  return std::unexpected(DxfReadError{k});
}

class ByteReader {
 public:
  explicit ByteReader(std::string_view b) : begin_(b.data()), p_(b.data()), end_(b.data() + b.size()) {}
  bool at_end() const noexcept { return p_ == end_; }
  std::size_t offset() const noexcept { return std::size_t(p_ - begin_); }
  std::size_t left() const noexcept { return std::size_t(end_ - p_); }
  template <class T>
  bool read(T& v) noexcept {
    if (left() < sizeof v) return false;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&v, p_, sizeof v);
    } else {
      unsigned char b[sizeof v];
      for (std::size_t i = 0; i < sizeof v; ++i) b[i] = static_cast<unsigned char>(p_[sizeof v - 1 - i]);
      std::memcpy(&v, b, sizeof v);
    }
    p_ += sizeof v;
    return true;
  }
  bool take(std::size_t n, std::string_view& out) noexcept {
    if (left() < n) return false;
    out = std::string_view(p_, n);
    p_ += n;
    return true;
  }
  // The bytes up to a zero byte, which is consumed.
  bool take_zstring(std::string_view& out) noexcept {
    const void* z = std::memchr(p_, 0, left());
    if (!z) return false;
    const char* zp = static_cast<const char*>(z);
    out = std::string_view(p_, std::size_t(zp - p_));
    p_ = zp + 1;
    return true;
  }

 private:
  const char* begin_;
  const char* p_;
  const char* end_;
};

bool uses_one_byte_codes(std::string_view body) noexcept {
  if (body.size() < 2) return false;
  const auto b0 = std::uint8_t(body[0]), b1 = std::uint8_t(body[1]);
  if (b0 == 0x00) return b1 != 0x00;
  if (b0 == 0xFF && body.size() >= 3) {
    const unsigned code = unsigned(b1) | unsigned(std::uint8_t(body[2])) << 8;
    return code >= 255 && code <= 1071;
  }
  return false;
}

std::string to_hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(bytes.size() * 2, '0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = std::uint8_t(bytes[i]);
    out[2 * i] = kDigits[b >> 4];
    out[2 * i + 1] = kDigits[b & 0x0F];
  }
  return out;
}

// A handle is up to 16 hexadecimal digits; an empty value is written by some programs for "none".
bool reads_as_handle(std::string_view text) noexcept {
  const std::string_view t = base::trim(text);
  if (t.size() > 16) return false;
  for (const char c : t)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The damage a group shows by its framing alone: a code no DXF file holds, or a handle value that
// is no handle. Offsets are in the whole file (the body starts after the sentinel).
DxfReadResult damaged_code(std::int32_t code, std::size_t code_at) {
  return fail(DxfReadError::DamagedBinary{code_at + BINARY_DXF_SENTINEL.size(),
                                          fmt::format("group code {} is not a DXF group code", code)});
}
DxfReadResult damaged_handle(std::int32_t code, std::size_t code_at, std::string_view text) {
  return fail(DxfReadError::DamagedBinary{
      code_at + BINARY_DXF_SENTINEL.size(),
      fmt::format("the group {} holds `{}`, which is not a handle", code, message_excerpt(text, 32))});
}

// The records whose groups 1 and 3 are lines of ACIS data. Those lines are printable ASCII (the
// form DXF keeps them in maps printable characters onto printable characters): any other byte
// there is damage, and a reader of the file could not decode the solid.
bool holds_acis_lines(std::string_view record) noexcept {
  static constexpr std::string_view kinds[] = {"3DSOLID",         "BODY",           "REGION",
                                               "SURFACE",         "EXTRUDEDSURFACE", "LOFTEDSURFACE",
                                               "REVOLVEDSURFACE", "SWEPTSURFACE",   "PLANESURFACE",
                                               "NURBSURFACE"};
  const std::string_view r = base::trim(record);
  for (const std::string_view k : kinds)
    if (r == k) return true;
  return false;
}

bool printable_ascii(std::string_view text) noexcept {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
  return true;
}

// What the framing of the groups read so far says of the next one.
struct GroupContext {
  bool acis = false;  // inside a record that holds ACIS lines
  // Follows a code 0 group; the record's kind decides what its groups may hold.
  void record(std::int32_t code, std::string_view text) noexcept {
    if (code == 0) acis = holds_acis_lines(text);
  }
  bool acis_line(std::int32_t code) const noexcept { return acis && (code == 1 || code == 3); }
};

DxfReadResult damaged_acis(std::int32_t code, std::size_t code_at) {
  return fail(DxfReadError::DamagedBinary{
      code_at + BINARY_DXF_SENTINEL.size(),
      fmt::format("the group {} of a solid's ACIS data holds bytes no ACIS data holds", code)});
}

// Bodies from this size on are decoded in runs on all cores.
constexpr std::size_t kParallelBinaryFrom = std::size_t(4) << 20;
constexpr std::uint64_t kBinaryRunGroups = 32768;

bool read_code(ByteReader& in, bool one_byte_codes, std::int32_t& code) noexcept {
  if (one_byte_codes) {
    std::uint8_t b;
    if (!in.read(b)) return false;
    if (b != 0xFF) {
      code = b;
      return true;
    }
    std::int16_t wide;
    if (!in.read(wide)) return false;
    code = wide;
    return true;
  }
  std::int16_t c16;
  if (!in.read(c16)) return false;
  code = c16;
  return true;
}

// Steps over the value of a group of this class; the bytes of a text value in `text`.
bool skip_value(ByteReader& in, DxfGroupClass cls, std::string_view& text) noexcept {
  std::string_view bytes;
  switch (cls) {
    case DxfGroupClass::Real: return in.take(8, bytes);
    case DxfGroupClass::Int16: return in.take(2, bytes);
    case DxfGroupClass::Int32: return in.take(4, bytes);
    case DxfGroupClass::Int64: return in.take(8, bytes);
    case DxfGroupClass::Bool: return in.take(1, bytes);
    case DxfGroupClass::Binary: {
      std::uint8_t n;
      return in.read(n) && in.take(n, bytes);
    }
    case DxfGroupClass::Text: return in.take_zstring(text);
  }
  return false;
}

// Where a run of groups starts, and the decoding state there.
struct BinaryRun {
  std::size_t offset = 0;
  std::uint64_t first_tag = 0;
  std::uint64_t groups = 0;
  DxfTextDecodeState state;
};

}  // namespace

DxfReadResult read_binary_dxf_body(std::string_view body, std::uint64_t limit, DxfTextDecodeState& state) {
  if (body.empty()) return fail(DxfReadError::NotDxf{});
  const bool one_byte_codes = uses_one_byte_codes(body);
  const DxfReadError::UnexpectedEof eof;
  ByteReader in(body);
  DxfTokens out;
  GroupContext context;
  while (true) {
    const std::size_t code_at = in.offset();
    std::int32_t code;
    if (one_byte_codes) {
      std::uint8_t b;
      if (!in.read(b)) return fail(eof);
      if (b == 0xFF) {
        std::int16_t wide;
        if (!in.read(wide)) return fail(eof);
        code = wide;
      } else {
        code = b;
      }
    } else {
      std::int16_t c16;
      if (!in.read(c16)) return fail(eof);
      code = c16;
    }
    if (!dxf_code_in_ranges(code)) return damaged_code(code, code_at);

    DxfValue value;
    switch (dxf_group_class(code)) {
      case DxfGroupClass::Real: {
        const std::size_t at = in.offset();
        double d;
        if (!in.read(d)) return fail(eof);
        value = DxfValue::from_real(std::isfinite(d) ? d : 0.0);
        // The body starts after the sentinel: offsets are given in the whole file.
        if (!std::isfinite(d) && out.bad_numbers++ == 0) out.first_bad_number = at + BINARY_DXF_SENTINEL.size();
        break;
      }
      case DxfGroupClass::Int16: {
        std::int16_t v;
        if (!in.read(v)) return fail(eof);
        value = DxfValue::from_integer(v);
        break;
      }
      case DxfGroupClass::Int32: {
        std::int32_t v;
        if (!in.read(v)) return fail(eof);
        value = DxfValue::from_integer(v);
        break;
      }
      case DxfGroupClass::Int64: {
        std::int64_t v;
        if (!in.read(v)) return fail(eof);
        value = DxfValue::from_integer(v);
        break;
      }
      case DxfGroupClass::Bool: {
        std::uint8_t v;
        if (!in.read(v)) return fail(eof);
        value = DxfValue::from_bool(v != 0);
        break;
      }
      case DxfGroupClass::Binary: {
        std::uint8_t n;
        std::string_view bytes;
        if (!in.read(n) || !in.take(n, bytes)) return fail(eof);
        value = DxfValue::from_binary(to_hex(bytes));
        break;
      }
      case DxfGroupClass::Text: {
        std::string_view bytes;
        if (!in.take_zstring(bytes)) return fail(eof);
        if (dxf_code_is_handle(code) && !reads_as_handle(bytes)) return damaged_handle(code, code_at, bytes);
        if (context.acis_line(code) && !printable_ascii(bytes)) return damaged_acis(code, code_at);
        context.record(code, bytes);
        const DecodedText text = decode_binary_dxf_value(state, bytes);
        follow_dxf_header(state, code, text.view());
        if (has_dxf_escape(text.view())) value = DxfValue::from_text(expand_dxf_escapes(text.view()));
        else value = DxfValue::from_text(text.view());
        break;
      }
    }

    if (!detail::grow_for_one_more(out.tags))
      return fail(DxfReadError::NoMemory{out.tags.size() + 1});
    out.tags.emplace_back(code, std::move(value));
    if (out.tags.size() > limit) return fail(DxfReadError::TooManyTags{out.tags.size(), limit});
    if (detail::is_eof_tag(code, out.tags.back().value)) return out;
    if (in.at_end()) {
      out.truncated = true;
      return out;
    }
  }
}

namespace {

// No byte above 0x7F and no backslash.
bool plain_ascii(std::string_view text) noexcept {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\\') return false;
  return true;
}

}  // namespace

DxfReadResult read_binary_dxf_tags_in_runs(std::string_view body, std::uint64_t limit, std::uint64_t run_groups) {
  if (body.empty()) return read_binary_dxf_tags_sequential(body, limit);
  const bool one_byte_codes = uses_one_byte_codes(body);
  run_groups = std::max<std::uint64_t>(run_groups, 1);

  // One quick pass frames the groups: where each run starts and the decoding state there, which
  // only the header's $ACADVER and $DWGCODEPAGE change. A body the sequential read would refuse
  // or read twice goes to it for its exact result.
  std::vector<BinaryRun> runs;
  DxfTextDecodeState state;
  ByteReader in(body);
  std::uint64_t groups = 0;
  bool ended = false;
  GroupContext context;
  while (!ended) {
    if (groups % run_groups == 0) {
      if (!runs.empty()) runs.back().groups = groups - runs.back().first_tag;
      runs.push_back(BinaryRun{in.offset(), groups, 0, state});
    }
    std::int32_t code = 0;
    std::string_view text;
    if (!read_code(in, one_byte_codes, code) || !dxf_code_in_ranges(code))
      return read_binary_dxf_tags_sequential(body, limit);
    const DxfGroupClass cls = dxf_group_class(code);
    if (!skip_value(in, cls, text) || (dxf_code_is_handle(code) && !reads_as_handle(text)) ||
        (context.acis_line(code) && !printable_ascii(text)))
      return read_binary_dxf_tags_sequential(body, limit);
    if (cls == DxfGroupClass::Text) context.record(code, text);
    ++groups;
    if (groups > limit) return read_binary_dxf_tags_sequential(body, limit);
    if (cls == DxfGroupClass::Text) {
      // Decoding on a copy leaves the state's record of what the values looked like alone.
      const auto pending = state.pending;
      if ((code == 0 || code == 9) && pending == DxfTextDecodeState::Pending::None && plain_ascii(text)) {
        // Plain ASCII decodes to itself on every page, and holds no escape.
        follow_dxf_header(state, code, text);
        if (code == 0) ended = base::trim_end(text) == "EOF";
      } else if (code == 0 || code == 9 || pending != DxfTextDecodeState::Pending::None) {
        DxfTextDecodeState scratch = state;
        const DecodedText decoded = decode_binary_dxf_value(scratch, text);
        follow_dxf_header(state, code, decoded.view());
        if (code == 0) {
          const std::string_view v = decoded.view();
          ended = detail::is_eof_tag(0, has_dxf_escape(v) ? DxfValue::from_text(expand_dxf_escapes(v)) : DxfValue::from_text(v));
        }
      } else {
        state.pending = DxfTextDecodeState::Pending::None;
      }
    }
    if (in.at_end()) break;
  }
  runs.back().groups = groups - runs.back().first_tag;

  // Short of memory, the sequential read says exactly where it ran out.
  if (!detail::memory_allows(groups * detail::kBytesPerGroupEstimate)) return read_binary_dxf_tags_sequential(body, limit);
  DxfTokens out;
  if (!detail::size_tags(out.tags, std::size_t(groups))) return read_binary_dxf_tags_sequential(body, limit);
  struct RunResult {
    std::uint64_t bad_numbers = 0;
    std::uint64_t first_bad_number = 0;
    bool saw_valid_utf8 = false;
    bool saw_invalid_utf8 = false;
  };
  std::vector<RunResult> results(runs.size());
  tbb::parallel_for(std::size_t{0}, runs.size(), [&](std::size_t r) {
    const BinaryRun& run = runs[r];
    DxfTextDecodeState st = run.state;
    RunResult& res = results[r];
    // The run's bytes go up to the next run, or to the body's end; it holds `run.groups` groups.
    ByteReader part(body.substr(run.offset));
    for (std::uint64_t g = 0; g < run.groups; ++g) {
      std::int32_t code = 0;
      read_code(part, one_byte_codes, code);
      DxfValue value;
      switch (dxf_group_class(code)) {
        case DxfGroupClass::Real: {
          double d = 0;
          part.read(d);
          value = DxfValue::from_real(std::isfinite(d) ? d : 0.0);
          if (!std::isfinite(d) && res.bad_numbers++ == 0)
            res.first_bad_number = run.offset + part.offset() - sizeof d + BINARY_DXF_SENTINEL.size();
          break;
        }
        case DxfGroupClass::Int16: { std::int16_t v = 0; part.read(v); value = DxfValue::from_integer(v); break; }
        case DxfGroupClass::Int32: { std::int32_t v = 0; part.read(v); value = DxfValue::from_integer(v); break; }
        case DxfGroupClass::Int64: { std::int64_t v = 0; part.read(v); value = DxfValue::from_integer(v); break; }
        case DxfGroupClass::Bool: { std::uint8_t v = 0; part.read(v); value = DxfValue::from_bool(v != 0); break; }
        case DxfGroupClass::Binary: {
          std::uint8_t n = 0;
          std::string_view bytes;
          part.read(n);
          part.take(n, bytes);
          value = DxfValue::from_binary(to_hex(bytes));
          break;
        }
        case DxfGroupClass::Text: {
          std::string_view bytes;
          part.take_zstring(bytes);
          const DecodedText text = decode_binary_dxf_value(st, bytes);
          follow_dxf_header(st, code, text.view());
          if (has_dxf_escape(text.view())) value = DxfValue::from_text(expand_dxf_escapes(text.view()));
          else value = DxfValue::from_text(text.view());
          break;
        }
      }
      out.tags[std::size_t(run.first_tag + g)] = DxfTag(code, std::move(value));
    }
    res.saw_valid_utf8 = st.saw_valid_utf8;
    res.saw_invalid_utf8 = st.saw_invalid_utf8;
  });
  bool saw_valid = false, saw_invalid = false;
  for (const RunResult& r : results) {
    if (r.bad_numbers > 0 && out.bad_numbers == 0) out.first_bad_number = r.first_bad_number;
    out.bad_numbers += r.bad_numbers;
    saw_valid |= r.saw_valid_utf8;
    saw_invalid |= r.saw_invalid_utf8;
  }
  // A file that mixes UTF-8 with its multi-byte page is read again, all with the page.
  if (saw_valid && saw_invalid) {
    out = DxfTokens{};
    return read_binary_dxf_tags_sequential(body, limit);
  }
  out.truncated = !ended;
  return out;
}

DxfReadResult read_binary_dxf_tags(std::string_view body, std::uint64_t limit) {
  if (body.size() >= kParallelBinaryFrom && tbb::this_task_arena::max_concurrency() > 1)
    return read_binary_dxf_tags_in_runs(body, limit, kBinaryRunGroups);
  return read_binary_dxf_tags_sequential(body, limit);
}

DxfReadResult read_binary_dxf_tags_sequential(std::string_view body, std::uint64_t limit) {
  DxfTextDecodeState state;
  auto first = read_binary_dxf_body(body, limit, state);
  if (!first) return first;
  if (!state.forced && state.saw_valid_utf8 && state.saw_invalid_utf8) {
    // The file mixes UTF-8 with its multi-byte page: read everything with the page.
    first->tags = {};
    DxfTextDecodeState forced;
    forced.forced = true;
    return read_binary_dxf_body(body, limit, forced);
  }
  return first;
}

}  // namespace ovik::dxf
