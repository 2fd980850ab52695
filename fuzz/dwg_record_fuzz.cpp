// One record of the object data, decoded as the document builder decodes it: the framing, the
// common data, then the reader of the record's kind (entities, objects and table records), for
// the release the low bits of the first byte pick. A record is a few framing bytes, so this
// reaches the readers far faster than whole files do; seeds may be empty. Class numbers from 500
// on stand for the entity classes of kClassNames in that order (fuzz/dwg_record_seeds.py numbers
// the records of a drawing so), so that the readers of class-based kinds are reached too. With
// the top bit of the first byte set, a HATCH record is read as the MPOLYGON that shares its
// layout, and an object record's data as the hatch part of a hatch context object, whose records
// no corpus drawing holds.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "dravelin/src/io/dwg/builder/type_codes.hpp"
#include "dravelin/src/io/dwg/common_data.hpp"
#include "dravelin/src/io/dwg/hatch_readers.hpp"
#include "dravelin/src/io/dwg/object_dispatch.hpp"
#include "dravelin/src/io/dwg/read_context.hpp"
#include "dravelin/src/io/dwg/table_records.hpp"

namespace {

using dravelin::CadVersion;

constexpr CadVersion kVersions[] = {CadVersion::AC1012, CadVersion::AC1014, CadVersion::AC1015, CadVersion::AC1018,
                                    CadVersion::AC1021, CadVersion::AC1024, CadVersion::AC1027, CadVersion::AC1032};

// Keep in step with CLASS_NAMES of fuzz/dwg_record_seeds.py.
constexpr const char* kClassNames[] = {"ARC_DIMENSION", "LARGE_RADIAL_DIMENSION", "HELIX", "LWPOLYLINE",
                                       "ACIDBLOCKREFERENCE", "MPOLYGON"};

dravelin::DwgClassMaps entity_classes() {
  dravelin::DwgClassMaps classes;
  std::uint16_t number = 500;
  for (const char* name : kClassNames) {
    classes.entity_class_numbers.insert(number);
    classes.dxf_names[number] = name;
    classes.class_names[number] = name;
    ++number;
  }
  return classes;
}

void read_table_record(std::uint16_t type, dravelin::DwgMergedReader& r, dravelin::DwgVersionClass vc,
                       CadVersion version) {
  switch (type) {
    case 49: (void)dravelin::read_dwg_block_header_record(r, vc); break;
    case 51: (void)dravelin::read_dwg_layer_record(r, vc, version); break;
    case 53: (void)dravelin::read_dwg_style_record(r, vc); break;
    case 57: (void)dravelin::read_dwg_ltype_record(r, vc); break;
    case 61: (void)dravelin::read_dwg_view_record(r, vc); break;
    case 65: (void)dravelin::read_dwg_vport_record(r, vc); break;
    case 67: (void)dravelin::read_dwg_appid_record(r, vc); break;
    case 69: (void)dravelin::read_dwg_dimstyle_record(r, vc); break;
    case 71: (void)dravelin::read_dwg_vx_record(r); break;
    default: break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const CadVersion version = kVersions[(data[0] & 0x7F) % std::size(kVersions)];
  const bool other_reading = (data[0] & 0x80) != 0;
  auto context = dravelin::new_read_context(std::vector<std::uint8_t>(data + 1, data + size), version, {});
  if (!context) return 0;
  static const dravelin::DwgClassMaps classes = entity_classes();
  const dravelin::DwgHandleNames names;
  auto opened = dravelin::open_object_record_at(*context, 0);
  if (!opened) return 0;
  const std::uint16_t type = opened->first;
  // A class number the builder would give a type code of its own reads as that code.
  std::uint16_t code = type;
  if (const auto name = classes.dxf_names.find(type); name != classes.dxf_names.end()) {
    if (const auto mapped = dravelin::class_name_to_type_code(name->second)) code = *mapped;
  }
  if (other_reading && type == 78) code = 0xFFE4;
  dravelin::DwgMergedReader& r = opened->second;
  const auto branch = dravelin::dwg_record_branch(type, classes);
  if (other_reading && branch == dravelin::DwgRecordBranch::object) {
    (void)dravelin::read_common_object_data(*context, r, type);
    if (!r.first_stream_error()) (void)dravelin::read_hatch_context_pattern(r, context->version_class);
    return 0;
  }
  if (branch == dravelin::DwgRecordBranch::table) {
    (void)dravelin::read_common_object_data(*context, r, type);
    if (!r.first_stream_error()) read_table_record(type, r, context->version_class, version);
    return 0;
  }
  // The record's own handle stands for the handle map's, so that the reader of its kind runs.
  std::uint64_t handle = 0;
  {
    auto again = dravelin::open_object_record_at(*context, 0);
    if (!again) return 0;
    handle = branch == dravelin::DwgRecordBranch::object
                 ? dravelin::read_common_object_data(*context, again->second, type).prefix.handle
                 : dravelin::read_common_entity_data(*context, again->second, type).prefix.handle;
  }
  dravelin::DwgRecordBatch batch;
  batch.version = version;
  dravelin::read_dwg_object(*context, handle, type, code, r, batch, names, classes);
  return 0;
}
