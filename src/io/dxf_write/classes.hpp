#pragma once
// The CLASSES section, and the passes on the finished tag list that depend on the release:
// CLASS instance counts and the groups an older release cannot read.

#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "doc/entity_fwd.hpp"
#include "io/dxf_write/context.hpp"
#include "io/dxf_write/enumerate.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

// The CLASS records of what the drawing holds (the census of its entities) and what the plans
// add.
void write_classes_section(DxfTagWriter& w, const DxfWriteContext& ctx, const EntityCensus& census);

// Every CLASS record gets (91, the number of records of its type in the list).
void count_class_instances(std::vector<DxfTag>& tags);
// Removes group 91 from CLASS records (release AC1015).
void strip_class_instance_counts(std::vector<DxfTag>& tags);

// The state `strip_shade_plot_groups` carries along the list.
struct ShadePlotFilterState {
  // Only what the decision needs of the record type and the subclass marker.
  enum class Record : std::uint8_t { Other, Layout, PlotSettings } record_type = Record::Other;
  enum class Subclass : std::uint8_t { Other, PlotSettings, Layout } subclass = Subclass::Other;
  std::uint8_t release = 0;
  const std::unordered_set<std::uint64_t>* object_handles = nullptr;
};
bool shade_plot_group_kept(ShadePlotFilterState& state, const DxfTag& tag);
// Removes the plot-settings groups a release cannot read and shade-plot references to objects
// not written.
void strip_shade_plot_groups(std::vector<DxfTag>& tags, std::uint8_t release,
                             const std::unordered_set<std::uint64_t>& object_handles);

// The handles of the records of the OBJECTS section (group 5, hexadecimal, not 0).
std::unordered_set<std::uint64_t> objects_section_handles(const std::vector<DxfTag>& tags);

// Hexadecimal within 64 bits after trimming: one optional leading "+", at least one digit.
std::optional<std::uint64_t> read_hex_handle(std::string_view text) noexcept;

}  // namespace ovik::io
