#pragma once
// The object branch's decoding of the kinds this build reads: the record's own fields read with
// their reader, turned into the codec object with the value rules of each kind, and stored in the
// job's batch. The other kinds are left to the caller, which keeps them undecoded.

#include <cstdint>
#include <string>
#include <string_view>

#include "dravelin/src/io/dwg/object_dispatch.hpp"
#include "dravelin/src/io/dwg/object_readers.hpp"

namespace dravelin {

// The internal code of a class-based object by its upper-cased DXF class name, or 0 for a class
// this build does not decode.
std::uint16_t object_code_of_class(std::string_view upper_dxf_name) noexcept;

// Decodes the record's own fields (the common object data already read into `common`) when its
// kind has a reader here; answers whether it stored an object. Errors stay in the reader.
bool decode_object_record(const DwgReadContext& context, std::uint64_t expected_handle, std::uint16_t type_code,
                          DwgMergedReader& reader, const DwgCommonObjectData& common, DwgRecordBatch& batch,
                          const DwgHandleNames& names, const DwgClassMaps& classes, std::uint16_t type_number);

// The value rules of the kinds, shared with the tests.
PlotSettingsValues convert_plot_settings(const DwgPlotSettingsData& data, const DwgHandleNames& names,
                                         bool apply_ranges);
Dictionary convert_dictionary(const DwgDictionaryData& data);
XRecord convert_xrecord(DwgXRecordData data);
MultiLeaderStyle convert_mleader_style(const DwgMLeaderStyleData& data);
MLineStyle convert_mline_style(const DwgMLineStyleData& data, CadVersion version, const DwgHandleNames& names);
SortEntsTable convert_sort_ents_table(const DwgSortEntsTableData& data);

}  // namespace dravelin
