#pragma once
// Writing back what the drawing kept of the file it was read from: the records of unmodelled
// entities, the kept objects under new handles, the kept groups of written records, the kept
// classes, the applications they use, the ACDSDATA section, and the clip filters of clipped
// block references. Every handle a kept record carries is translated to the file being written.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "doc/drawing.hpp"
#include "io/dxf_write/context.hpp"
#include "io/dxf_write/writer.hpp"
#include "io/handle_set.hpp"

namespace ovik::io {

// A kept group as a typed group: the value type follows the code (a number only when the whole
// text reads as one), anything else stays text exactly as read.
DxfTag typed_tag_from_raw(std::int32_t code, std::string_view text);

// The record of an unmodelled entity, in place in its space or block: its kept groups before its
// extended data with the owner, layer and paper-space flag of where it stands now. Handle
// references are translated later by the merge. A record the release cannot carry is counted as
// left out instead.
void write_unknown_record(DxfTagWriter& w, const doc::Drawing& d, const doc::Entity& e, std::string_view owner,
                          bool paper_space, const DxfWriteContext& ctx);

// How a handle of the file read is known in the file being written.
struct KeptHandleMap {
  const doc::KeptRecordStore* store = nullptr;
  std::unordered_map<std::string, std::string> renumbering;  // kept object -> new handle
  std::unordered_set<std::string> renumbered;                // every kept object's handle
  std::map<doc::HandleContext, std::string> written_identities;
  HandleSet kept_as_written;  // handles valid as they are (entities)
  // Entity records the merge left where they stand; their handles are valid as they are too,
  // looked up only once a handle is asked for that the others do not hold.
  std::span<const DxfTag> in_place_records;

  bool holds_entity(std::uint64_t h) const;

 private:
  mutable std::once_flag in_place_once_;
  mutable HandleSet in_place_handles_;
};
// The handle text in the written file: "0" for a null handle, none when it leads nowhere.
std::optional<std::string> remap_handle(const KeptHandleMap& m, std::string_view text);

// The groups of a kept record with every handle translated: dictionary entries, application
// groups of handles and dependency lists lose what leads nowhere; single references become "0".
void rewrite_record_groups(const KeptHandleMap& m, std::string_view kind, std::span<const doc::RawDxfTag> groups,
                           std::vector<DxfTag>& out);

// The class number a proxy record carries in its first group 91 outside application groups.
std::optional<std::int64_t> proxy_class_id(std::span<const doc::RawDxfTag> groups);

// Whether a proxy record carries data of the newer form (a positive size group 96 or 162 after
// its proxy subclass marker), which only 2007 and later carry.
bool proxy_has_data(std::span<const doc::DxfGroup> groups);
bool proxy_has_data(std::span<const doc::RawDxfTag> groups);

// The entity handles whose solid modeller data the kept ACDSDATA section holds.
std::unordered_set<std::uint64_t> acds_solid_handles(const doc::KeptRecordStore* store);

struct KeptMergeOptions {
  std::uint8_t release = 5;  // 0 = 2000 ... 5 = 2018
  bool for_dwg = false;
  // An ENTITIES section none of whose records takes anything back stays where it is, read only
  // for what the merge must know of it (the same result as going through it record by record).
  bool entities_in_place = true;
};

// Old handle text -> new handle text of kept objects written under new handles.
using KeptHandleRemap = std::vector<std::pair<std::string, std::string>>;

// Puts the kept records into the writer's complete tag list (replaced whole), registers the
// applications the file uses and raises $HANDSEED above every handle. Records the release cannot
// carry are counted in the writer's notes.
KeptHandleRemap merge_kept_records(std::vector<DxfTag>& tags, const doc::Drawing& d, DxfTagWriter& w,
                                   const KeptMergeOptions& opt);

// The kept ACDSDATA section, just before EOF, at 2013 and later: only the records whose object
// is written, and nothing when none is.
void write_kept_acds_data(std::vector<DxfTag>& tags, const doc::Drawing& d, bool release_2013_or_later);

// The entries of a kept 2D constraint group in the layout of the release written: the newer one
// (2013 on) has each entry's flag after its references, the older one right after its id. A
// record not of the expected shape is left as it is.
void reorder_constraint_group_entries(std::vector<DxfTag>& tags, bool newer_layout);

// The render-settings class version follows the release written.
void adjust_render_settings_version(std::vector<DxfTag>& tags, std::optional<std::uint8_t> source,
                                    std::uint8_t target);

}  // namespace ovik::io
