#pragma once
// Reading DXF bytes, text or binary, into a flat group list. All or nothing: an error returns no
// partial list.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "dxf/decode.hpp"
#include "dxf/value.hpp"

namespace ovik::dxf {

// "AutoCAD Binary DXF" CR LF SUB NUL: the 22 bytes that open every binary DXF file.
inline constexpr std::string_view BINARY_DXF_SENTINEL{"AutoCAD Binary DXF\r\n\x1A\0", 22};

inline constexpr std::uint64_t DXF_TAG_LIMIT_DEFAULT = 100'000'000;

// The one error of reading DXF.
struct DxfReadError {
  struct NotDxf { friend bool operator==(NotDxf, NotDxf) = default; };
  struct Syntax {
    std::uint64_t line;  // 1-based
    std::string code;    // the trimmed code line
    friend bool operator==(const Syntax&, const Syntax&) = default;
  };
  struct UnexpectedEof { friend bool operator==(UnexpectedEof, UnexpectedEof) = default; };
  struct TooManyTags {
    std::uint64_t count;
    std::uint64_t limit;
    friend bool operator==(TooManyTags, TooManyTags) = default;
  };
  struct NoMemory {
    std::uint64_t count;
    friend bool operator==(NoMemory, NoMemory) = default;
  };
  // A binary file whose groups stop making sense: a code no DXF file holds, or a handle that is
  // not one. Its groups have no separators, so what follows cannot be trusted either.
  struct DamagedBinary {
    std::uint64_t offset;  // in the whole file
    std::string what;
    friend bool operator==(const DamagedBinary&, const DamagedBinary&) = default;
  };

  std::variant<NotDxf, Syntax, UnexpectedEof, TooManyTags, NoMemory, DamagedBinary> kind;

  friend bool operator==(const DxfReadError&, const DxfReadError&) = default;

  // The text shown to the user, e.g. "line 5: bad group code `abc`".
  std::string message() const;
  base::Error to_error() const { return base::Error{message()}; }
};

// The groups of a file. `truncated` is set when the groups ended without the closing 0/EOF group:
// the file is probably cut short, and the caller should say so.
struct DxfTokens {
  std::vector<DxfTag> tags;
  bool truncated = false;
  // Values of number groups that do not read as a finite number ("nan", "1.5abc", "1,5", an
  // empty line, a NaN in a binary file): each is stored as 0 (false for a flag), and counted
  // here so that the caller can say so. `first_bad_number` is the 1-based line of the first such
  // value in a text file, its byte offset in a binary file.
  std::uint64_t bad_numbers = 0;
  std::uint64_t first_bad_number = 0;
  // Groups of a text file whose code no DXF file holds (dxf_code_in_ranges): left out, and
  // counted here so that the caller can say so; `first_dropped_code` is the 1-based line of the
  // first one's code.
  std::uint64_t dropped_codes = 0;
  std::uint64_t first_dropped_code = 0;
};

using DxfReadResult = std::expected<DxfTokens, DxfReadError>;

// Bytes of a DXF file (text or binary) to groups, reading at most `limit` groups.
DxfReadResult tokenize_dxf(std::string_view bytes, std::uint64_t limit);

bool is_binary_dxf(std::string_view bytes) noexcept;

// The limit from OVIK_MAX_DXF_TAGS when it counts, else from the older TESSARON_MAX_DXF_TAGS
// when that counts, else DXF_TAG_LIMIT_DEFAULT. Reads the environment on every call.
std::uint64_t dxf_tag_limit_from_env();
// One variable's text: every "_" dropped, an optional leading "+", decimal digits only (no
// blanks, no "-"), fitting 64 bits and not 0; none otherwise.
std::optional<std::uint64_t> parse_dxf_tag_limit(std::string_view text) noexcept;

// ---- The pieces, exposed for tests and for callers that already hold decoded text ----

// The number of code/value pairs of a text DXF file up to its 0/EOF pair, from the raw bytes.
// A large text is counted in chunks on all cores with the same result.
std::uint64_t estimate_dxf_tag_count(std::string_view bytes) noexcept;
// The same in chunks of about `chunk_bytes`, whatever the size of the text.
std::uint64_t estimate_dxf_tag_count_in_chunks(std::string_view bytes, std::size_t chunk_bytes) noexcept;

// Decoded text to groups. `estimate` sizes the list; a list that would not fit in the memory
// available gives NoMemory before anything is allocated.
// A large text is read in chunks on all cores (the task arena's threads) with the same result.
DxfReadResult read_text_dxf_tags(std::string_view text, std::uint64_t limit, std::uint64_t estimate);
// The same on the calling thread alone, line after line.
DxfReadResult read_text_dxf_tags_sequential(std::string_view text, std::uint64_t limit, std::uint64_t estimate);
// The same in chunks of about `chunk_bytes`, whatever the size of the text: each chunk starts at
// a guessed group start, and a guess that the walk before it disproves is walked again. A text
// the sequential read would refuse (a bad code, a missing value, too many groups, no group at
// all) goes to the sequential read for its exact error. Without an estimate, the groups the
// chunks count serve for it: too many give TooManyTags and the memory check comes before the
// list is allocated all the same.
DxfReadResult read_text_dxf_tags_in_chunks(std::string_view text, std::uint64_t limit,
                                           std::optional<std::uint64_t> estimate, std::size_t chunk_bytes);
// The text of a text DXF file (after its byte-order mark) to groups: counted, decoded and read.
DxfReadResult read_text_dxf_bytes(std::string_view bytes, std::uint64_t limit);

// The next line of `rest` (without its end: CR LF, CR or LF) and its index counted from 0;
// nothing when `rest` is exhausted. Advances `rest` and `index`.
std::optional<std::pair<std::string_view, std::uint64_t>> next_dxf_line(std::string_view& rest, std::uint64_t& index) noexcept;

// Expands "\U+XXXX" (with surrogate pairs) and "\M+nXXXX" escapes; anything else stays.
std::string expand_dxf_escapes(std::string_view text);
// True when the text holds "\U+" or "\M+" (the only texts expand_dxf_escapes changes).
bool has_dxf_escape(std::string_view text) noexcept;
// At `pos` (a backslash): the character of the escape and the number of bytes it spans.
std::optional<std::pair<char32_t, std::size_t>> parse_unicode_escape(std::string_view text, std::size_t pos);
std::optional<std::pair<char32_t, std::size_t>> parse_mbcs_escape(std::string_view text, std::size_t pos);

// The body of a binary DXF file (the bytes after the sentinel) to groups.
// A large body is decoded in runs on all cores (the task arena's threads) with the same result.
DxfReadResult read_binary_dxf_tags(std::string_view body, std::uint64_t limit);
// The same on the calling thread alone.
DxfReadResult read_binary_dxf_tags_sequential(std::string_view body, std::uint64_t limit);
// The same in runs of `run_groups` groups, whatever the size of the body: one quick pass frames
// the groups and notes the decoding state where each run starts, then the runs are decoded side
// by side. A body the sequential read would refuse, or read a second time with its code page,
// goes to the sequential read.
DxfReadResult read_binary_dxf_tags_in_runs(std::string_view body, std::uint64_t limit, std::uint64_t run_groups);
// One pass over the body with a decoding state.
DxfReadResult read_binary_dxf_body(std::string_view body, std::uint64_t limit, DxfTextDecodeState& state);

// Bytes of memory the system can still give, or nothing when it cannot tell.
std::optional<std::uint64_t> available_memory_bytes();

}  // namespace ovik::dxf
