#pragma once
// The parts of the kept-record store that describe records beside the kept objects: the identity
// of a record that survives renumbering, what an entity, table record or block keeps beyond what
// the drawing models, and the root-dictionary entries that name kept objects.

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/entity.hpp"
#include "doc/header.hpp"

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

// Groups held compactly, as text: the codes, and the texts one after another. A record of many
// groups costs little more than its bytes in a DXF file.
class GroupList {
 public:
  // False, adding nothing, once the texts would pass 4 GiB.
  bool push_back(std::int32_t code, std::string_view text);
  void reserve(std::size_t groups) {
    codes_.reserve(groups);
    ends_.reserve(groups);
  }
  std::size_t size() const noexcept { return codes_.size(); }
  bool empty() const noexcept { return codes_.empty(); }
  std::int32_t code(std::size_t i) const { return codes_.at(i); }
  std::string_view text(std::size_t i) const;
  friend bool operator==(const GroupList&, const GroupList&) = default;

 private:
  std::vector<std::int32_t> codes_;
  std::vector<std::uint32_t> ends_;
  std::string texts_;
};

// An entity's records as the file held them, for writing them back unchanged while the entity
// stays as it was read: the entity's own record (its type, then its groups from the common
// properties on, without its own handle, owner, paper-space flag, application groups and
// extended data), then the records that follow it as its parts (attributes, vertices, the end of
// the sequence), each whole from its code-0 group.
struct AsReadRecords {
  std::string type;
  GroupList groups;
  std::size_t head_size = 0;  // the groups of the entity's own record
  // The other entities the record was read as, in order (the faces of a polygon mesh after the
  // first, which keeps the record's handle): written as read only while they are unchanged too,
  // and then left out.
  std::vector<std::uint64_t> also;
  friend bool operator==(const AsReadRecords&, const AsReadRecords&) = default;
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
  // The colour number read beside a true colour, and the 420 text it went with: kept while the
  // record still carries that true colour, since the number is not always the one nearest to it.
  std::optional<std::pair<std::string, std::string>> colour_number;
  // A table record's or block's groups as read (written back while the drawing holds the record
  // as the read left it).
  std::shared_ptr<const AsReadRecords> as_read;
  bool empty() const noexcept {
    return !extension_dictionary && reactors.empty() && xdata.empty() && extra_groups.empty() && !true_color &&
           settings.empty() && !colour_number && !as_read;
  }
  friend bool operator==(const RecordExtras&, const RecordExtras&) = default;
};

// A header variable as the file held it: its name (without "$", upper-cased) and its value
// groups.
struct KeptHeaderVariable {
  std::string name;
  std::vector<RawDxfTag> groups;
  friend bool operator==(const KeptHeaderVariable&, const KeptHeaderVariable&) = default;
};

// An entity's records as read, and the entity as the drawing held it once the read was done:
// while the entity is still that one (or equal to it), a save at the file's own release writes
// the records as read instead of making them from the model.
struct AsReadEntity {
  std::shared_ptr<const AsReadRecords> records;
  std::shared_ptr<const Entity> state;
  std::vector<std::shared_ptr<const Entity>> also_states;  // those of `records->also`, in order
  friend bool operator==(const AsReadEntity&, const AsReadEntity&) = default;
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
