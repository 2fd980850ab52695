#pragma once
// The parts of the kept-record store that describe records beside the kept objects: the identity
// of a record that survives renumbering, what an entity, table record or block keeps beyond what
// the drawing models, and the root-dictionary entries that name kept objects.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/entity.hpp"

namespace ovik::doc {

// A kept group: its value as text, as the file held it, and its code.
using RawDxfTag = RawDxfGroup;

// A record known by what it is rather than by its handle: "TABLE" (a table head), a table record's
// kind ("LAYER", "BLOCK_RECORD", ...), "BLOCK", "ENDBLK", "NOD" (the root dictionary and its
// entries) or "NOD/" and an entry name (the entries of that sub-dictionary); the name trimmed and
// upper-cased.
struct HandleContext {
  std::string context;
  std::string name;
  friend auto operator<=>(const HandleContext&, const HandleContext&) = default;
  friend bool operator==(const HandleContext&, const HandleContext&) = default;
};

// What a kept record, table record, BLOCK record or entity keeps beyond the model: its links to
// kept objects, other applications' extended data and a few entity groups.
struct RecordExtras {
  std::optional<std::uint64_t> extension_dictionary;
  std::vector<std::uint64_t> reactors;
  std::vector<RawDxfTag> xdata;         // whole runs, each starting with its 1001 group
  std::vector<RawDxfTag> extra_groups;  // 284 and 347; an MTEXT's 45, 63, 90 and 441
  std::optional<std::pair<std::string, std::string>> true_color;  // the 420 and 430 texts
  // A style record the drawing models only in part: its own groups as read (from its first
  // subclass marker up to its extended data), and the same groups as a save writes them for the
  // style as read. While a save still writes the latter, it writes the record as read instead.
  std::vector<RawDxfTag> settings;
  std::vector<RawDxfTag> settings_as_written;
  bool empty() const noexcept {
    return !extension_dictionary && reactors.empty() && xdata.empty() && extra_groups.empty() && !true_color &&
           settings.empty();
  }
  friend bool operator==(const RecordExtras&, const RecordExtras&) = default;
};

// An entry of the file's root dictionary that names a kept object.
struct RootEntry {
  std::string name;  // as read
  std::uint64_t handle = 0;
  friend bool operator==(const RootEntry&, const RootEntry&) = default;
};

// A handle as compared in kept data: a hexadecimal value in upper case without leading zeros,
// any other text trimmed and upper-cased.
std::string normalize_handle_text(std::string_view text);

}  // namespace ovik::doc
