#pragma once
// Name rules shared by the command families: case-insensitive comparison of record names,
// wildcard patterns over names, whether a text may name a table record, copying named records
// without duplicating names, the justification words of texts, the current dimension style and
// the JSON names of a multileader's content.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "base/strings.hpp"

namespace ovik::doc {
enum class HAlign : std::uint8_t;
enum class VAlign : std::uint8_t;
enum class MLeaderContent : std::uint8_t;
}  // namespace ovik::doc

namespace ovik::engine {

struct Session;

// Equal byte length and equal bytes once A-Z are folded to a-z.
bool eq_ignore_case(std::string_view a, std::string_view b) noexcept;

// Whether the whole text matches the pattern: "*" any run of characters (none included), "?"
// any one character, "#" one decimal digit, every other character itself. Both sides are
// lower-cased character by character first; only the pattern's first 1024 and the text's first
// 4096 characters take part (so a huge entry cannot make matching slow).
bool wildcard_match(std::string_view pattern, std::string_view text);

// The text with every character lower-cased by the full Unicode mapping (one character may
// become several), as UTF-8.
std::string lower_unicode(std::string_view text);

// Whether a text may name a layer, line type, style, block or other table record: not blank
// after trimming Unicode white space, at most 255 bytes, not starting with "*", and none of
// < > / \ " : ; ? * | , = `.
bool valid_table_name(std::string_view name);

// Appends to `dest` a copy of each record of `source` whose name (`name_of`) no record of `dest`
// has yet, ASCII case ignored: records already there are never replaced, and of several source
// records of one name the first wins. The number appended. Serves every named list a copy
// between drawings carries (layers, line types, styles, ...); a table that keeps a name index
// must have it dropped before (doc::NamedTable::records_mut does).
template <class Dest, class Source, class NameOf>
std::size_t unique_by_name(Dest& dest, const Source& source, NameOf&& name_of) {
  std::unordered_set<std::string> seen;
  for (const auto& record : dest) seen.insert(base::to_ascii_upper(std::string_view(name_of(record))));
  std::size_t appended = 0;
  for (const auto& record : source) {
    if (!seen.insert(base::to_ascii_upper(std::string_view(name_of(record)))).second) continue;
    dest.push_back(record);
    ++appended;
  }
  return appended;
}

// A justification word of the text commands (ASCII case ignored, not trimmed): "L"/"LEFT",
// "C"/"CENTER", "R"/"RIGHT", "A"/"ALIGN", "M"/"MIDDLE", "F"/"FIT" on the baseline, and "TL" to
// "BR" for the top, middle and bottom rows. None for any other text.
std::optional<std::pair<doc::HAlign, doc::VAlign>> parse_text_justification(std::string_view text);

// The DIMSTYLE header variable of the active drawing when it holds a text, else "Standard".
std::string current_dimstyle_name(const Session& session);

// "mText", "block" or "none".
nlohmann::json mleader_content_kind_to_json(doc::MLeaderContent kind);

}  // namespace ovik::engine
