#pragma once
// Views of group lists shared by the capture of kept records (reading) and their merge (saving):
// records cut from a list with their positions, the links a record carries, and the identities
// of table records, blocks and named dictionary entries that survive renumbering.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "doc/kept_records.hpp"
#include "dxf/value.hpp"

namespace ovik::io {

using TagSpan = std::span<const dxf::DxfTag>;

// One record of a group list: its kind (the code-0 text), the index of its code-0 group and the
// groups after it.
struct RawRecord {
  std::string kind;
  std::size_t position = 0;
  TagSpan groups;
};
std::vector<RawRecord> split_indexed_records(TagSpan tags);

// What a record refers to, read before its extended data; handles normalized.
struct RecordLinks {
  std::vector<std::string> reactors;
  std::optional<std::string> handle;
  std::optional<std::string> owner;
  std::optional<std::string> extension_dictionary;
  bool has_reactor_group = false;
};
RecordLinks record_links(TagSpan groups);

// A record's name for its identity: its first group 2 before extended data, trimmed, upper-cased.
std::string record_identity_name(TagSpan groups);

// Handle text -> identity of the table records, blocks, block ends, the root dictionary, its
// entries and the entries of its sub-dictionaries; the first record of a handle wins.
using HandleContextIndex = std::unordered_map<std::string, doc::HandleContext>;
HandleContextIndex build_handle_context_index(std::span<const RawRecord> tables, std::span<const RawRecord> blocks,
                                              std::span<const RawRecord> objects);

// The entries of a dictionary record before its extended data: (name as read, handle normalized).
std::vector<std::pair<std::string, std::string>> kept_dictionary_entries(TagSpan groups);

// True for the group codes that carry a handle reference.
constexpr bool is_handle_reference_code(std::int32_t code) noexcept {
  return (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || code == 480 || code == 481 || code == 1005;
}

// Proxy records carry their class number in their first group 91.
bool is_proxy_record_type(std::string_view type);

}  // namespace ovik::io
