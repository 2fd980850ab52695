#include "dravelin/src/io/dwg/common_data.hpp"

#include <span>

#include "dravelin/src/io/dwg/record_framing.hpp"

namespace dravelin {

namespace {

// A bit that cannot be read counts as 0: the handle it would have spared is then read (as 0).
bool bit_or_zero(DwgBitReader& r) { return r.read_bit(); }

std::uint64_t base0_handle(DwgBitReader& r) { return r.read_handle_reference(0); }

void read_owner_reactors_xdictionary(const DwgReadContext& c, DwgMergedReader& r, std::vector<std::uint64_t>& reactors,
                                     std::optional<std::uint64_t>& xdictionary, bool& has_ds) {
  const std::int64_t count = r.check_record_array_count(r.main.read_bit_long());
  for (std::int64_t i = 0; i < count; ++i) reactors.push_back(r.read_handle_reference());
  if (c.version_class <= DwgVersionClass::AC15) {
    const std::uint64_t x = r.read_handle_reference();
    if (x != 0) xdictionary = x;
  } else if (!bit_or_zero(r.main)) {
    xdictionary = r.read_handle_reference();
  }
  if (c.version >= CadVersion::AC1027) has_ds = r.main.read_bit();
}

}  // namespace

RecordHandleAndEed read_record_handle_and_eed(const DwgReadContext& c, DwgMergedReader& r, std::uint16_t type_code) {
  RecordHandleAndEed out;
  out.type_code = type_code;
  if (c.version_class == DwgVersionClass::AC15 || c.version_class == DwgVersionClass::AC18)
    for (int i = 0; i < 4; ++i) (void)r.main.read_byte();
  out.handle = base0_handle(r.main);
  r.own_handle = out.handle;
  while (!r.main.has_error()) {
    const std::int16_t n = r.main.read_bit_short();
    if (n == 0) break;
    if (n < 0) {
      r.record_first_error("Negative DWG extended-data length");
      break;
    }
    EedBlock block;
    block.application_handle = base0_handle(r.main);
    block.data = r.main.read_bytes_vec(static_cast<std::uint64_t>(n));
    out.extended_data.push_back(std::move(block));
  }
  return out;
}

DwgCommonEntityData read_common_entity_data(const DwgReadContext& c, DwgMergedReader& r, std::uint16_t type_code) {
  DwgCommonEntityData e;
  e.prefix = read_record_handle_and_eed(c, r, type_code);
  const DwgVersionClass vc = c.version_class;
  e.has_graphics = r.main.read_bit();
  if (e.has_graphics) {
    const std::int64_t size = vc == DwgVersionClass::AC24 ? static_cast<std::int64_t>(r.main.read_bit_long_long())
                                                          : r.main.read_raw_long();
    const std::int64_t n = r.check_item_count(size, 8);
    e.graphics = n > 0 ? r.main.read_bytes_vec(static_cast<std::uint64_t>(n)) : std::vector<std::uint8_t>{};
  }
  if (vc == DwgVersionClass::AC12) r.set_handle_stream_start(r.main.read_raw_long());
  e.entity_mode = r.main.read_2bits();
  if (e.entity_mode == 0) e.owner = r.read_handle_reference();
  read_owner_reactors_xdictionary(c, r, e.reactors, e.xdictionary, e.has_ds_binary_data);
  if (vc == DwgVersionClass::AC12) {
    e.layer = r.read_handle_reference();
    if (!bit_or_zero(r.main)) {
      e.line_type = r.read_handle_reference();
      e.line_type_flags = 3;
    }
    if (!bit_or_zero(r.main)) {
      e.previous_entity = r.read_handle_reference();
      e.next_entity = r.read_handle_reference();
    }
    e.color = r.read_cmc_color_only();
    e.line_type_scale = r.main.read_bit_double();
    e.invisible = r.main.read_bit_short() != 0;
    return e;
  }
  if (vc == DwgVersionClass::AC15 && !bit_or_zero(r.main)) {
    e.previous_entity = r.read_handle_reference();
    e.next_entity = r.read_handle_reference();
  }
  const EntityColorField color = r.main.read_entity_color();
  e.color = color.color;
  e.transparency_kind = color.transparency_kind;
  e.transparency_value = color.transparency_value;
  if (vc >= DwgVersionClass::AC18 && color.has_color_handle) e.color_handle = r.read_handle_reference();
  e.line_type_scale = r.main.read_bit_double();
  e.layer = r.read_handle_reference();
  e.line_type_flags = r.main.read_2bits();
  if (e.line_type_flags == 3) e.line_type = r.read_handle_reference();
  if (vc >= DwgVersionClass::AC21) {
    e.material_flags = r.main.read_2bits();
    if (e.material_flags == 3) e.material = r.read_handle_reference();
    e.shadow_flags = r.main.read_byte();
  }
  e.plot_style_flags = r.main.read_2bits();
  if (e.plot_style_flags == 3) e.plot_style = r.read_handle_reference();
  if (vc >= DwgVersionClass::AC24) {
    if (r.main.read_bit()) e.full_visual_style = r.read_handle_reference();
    if (r.main.read_bit()) e.face_visual_style = r.read_handle_reference();
    if (r.main.read_bit()) e.edge_visual_style = r.read_handle_reference();
  }
  e.invisible = r.main.read_bit_short() != 0;
  e.line_weight = r.main.read_byte();
  return e;
}

DwgCommonObjectData read_common_object_data(const DwgReadContext& c, DwgMergedReader& r, std::uint16_t type_code) {
  DwgCommonObjectData o;
  o.prefix = read_record_handle_and_eed(c, r, type_code);
  if (c.version_class == DwgVersionClass::AC12) r.set_handle_stream_start(r.main.read_raw_long());
  o.owner = r.read_handle_reference();
  read_owner_reactors_xdictionary(c, r, o.reactors, o.xdictionary, o.has_ds_binary_data);
  return o;
}

std::expected<std::pair<std::uint16_t, DwgMergedReader>, CodecError> open_object_record_at(
    const DwgReadContext& context, std::uint64_t offset) {
  const std::span<const std::uint8_t> data = context.data ? std::span<const std::uint8_t>(*context.data)
                                                          : std::span<const std::uint8_t>();
  const auto framing = read_record_framing(data, offset, context.version_class);
  if (!framing) return std::unexpected(framing.error());
  return new_record_reader(context, data.subspan(framing->record_start, framing->size), framing->handle_stream_bits);
}

}  // namespace dravelin
