#include "dravelin/src/xdata/viewport_xdata.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/strings.hpp"

namespace dravelin {

namespace {

using Kind = ExtendedDataValue::Kind;

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr std::int16_t kGroupVersion = 16;
// Items of the group from its "{" to its last "}" without frozen layers.
constexpr std::size_t kShortestGroup = 30;
// Positions from the "MVIEW" text.
constexpr std::size_t kTwistAt = 5;
constexpr std::size_t kSnapAngleAt = 20;
constexpr std::size_t kLayersOpenAt = 28;

bool is_brace(const ExtendedDataValue& v, char brace) {
  const auto text = v.control_text();
  return text && text->size() == 1 && (*text)[0] == brace;
}

bool is_acad(std::string_view application) {
  return application.size() == 4 && ovik::base::iequals_ascii(application, "acad");
}

// The layout of positions 1 to 28 of a group starting at `at`.
bool group_layout_matches(const std::vector<ExtendedDataValue>& items, std::size_t at) {
  const auto kind_at = [&](std::size_t k) { return items[at + k].kind(); };
  if (!is_brace(items[at + 1], '{')) return false;
  if (kind_at(2) != Kind::Int16 || std::get<Kind::Int16>(items[at + 2].value) != kGroupVersion) return false;
  if (kind_at(3) != Kind::Point || kind_at(4) != Kind::Point) return false;
  for (std::size_t k = 5; k <= 11; ++k)
    if (kind_at(k) != Kind::Real) return false;
  for (std::size_t k = 12; k <= 19; ++k)
    if (kind_at(k) != Kind::Int16) return false;
  for (std::size_t k = 20; k <= 26; ++k)
    if (kind_at(k) != Kind::Real) return false;
  return kind_at(27) == Kind::Int16 && is_brace(items[at + kLayersOpenAt], '{');
}

ExtendedDataValue int16(std::int64_t v) { return ExtendedDataValue::int16(static_cast<std::int16_t>(v)); }

// The items of the group, positions 0 to the last "}", with the two angles in the unit asked.
std::vector<ExtendedDataValue> group_items(const Viewport& v, const SymbolTable<LayerRecord>& layers,
                                           double angle_factor) {
  namespace vs = viewport_status;
  const ViewportStatus& s = v.status;
  std::vector<ExtendedDataValue> items;
  items.push_back(ExtendedDataValue::text("MVIEW"));
  items.push_back(ExtendedDataValue::control("{"));
  items.push_back(int16(kGroupVersion));
  items.push_back(ExtendedDataValue::point(v.view_target));
  items.push_back(ExtendedDataValue::point(v.view_direction));
  items.push_back(ExtendedDataValue::real(v.twist_angle * angle_factor));
  items.push_back(ExtendedDataValue::real(v.view_height));
  items.push_back(ExtendedDataValue::real(v.view_center.x));
  items.push_back(ExtendedDataValue::real(v.view_center.y));
  items.push_back(ExtendedDataValue::real(v.lens_length));
  items.push_back(ExtendedDataValue::real(v.front_clip));
  items.push_back(ExtendedDataValue::real(v.back_clip));
  items.push_back(int16(s[vs::perspective] + 2 * s[vs::front_clip] + 4 * s[vs::back_clip] + 8 * s[vs::ucs_follow] +
                        16 * s[vs::front_clip_not_at_eye]));
  items.push_back(int16(v.circle_sides));
  items.push_back(int16(s[vs::fast_zoom]));
  items.push_back(int16(s[vs::ucs_icon_visible] + 2 * s[vs::ucs_icon_at_origin]));
  items.push_back(int16(s[vs::snap]));
  items.push_back(int16(s[vs::grid]));
  items.push_back(int16(s[vs::isometric_snap]));
  items.push_back(int16(s[vs::iso_pair_right] ? 2 : s[vs::iso_pair_top] ? 1 : 0));
  items.push_back(ExtendedDataValue::real(v.snap_angle * angle_factor));
  items.push_back(ExtendedDataValue::real(v.snap_base.x));
  items.push_back(ExtendedDataValue::real(v.snap_base.y));
  items.push_back(ExtendedDataValue::real(v.snap_spacing.x));
  items.push_back(ExtendedDataValue::real(v.snap_spacing.y));
  items.push_back(ExtendedDataValue::real(v.grid_spacing.x));
  items.push_back(ExtendedDataValue::real(v.grid_spacing.y));
  items.push_back(int16(s[vs::hide_plot]));
  items.push_back(ExtendedDataValue::control("{"));
  // Each layer once, in the table's order.
  for (const LayerRecord& layer : layers.records())
    if (std::ranges::find(v.frozen_layers, layer.handle) != v.frozen_layers.end())
      items.push_back(ExtendedDataValue::layer_name(layer.name));
  items.push_back(ExtendedDataValue::control("}"));
  items.push_back(ExtendedDataValue::control("}"));
  return items;
}

ExtendedDataEntry entry_with_group(const Viewport& v, const SymbolTable<LayerRecord>& layers, double angle_factor) {
  ExtendedDataEntry entry{"ACAD", {}};
  for (const ExtendedDataEntry& e : v.common.extended_data.entries) {
    if (is_acad(e.application)) {
      entry = e;
      break;
    }
  }
  std::vector<ExtendedDataValue> group = group_items(v, layers, angle_factor);
  if (const auto found = find_xdata_brace_group(entry.values)) {
    const auto first = entry.values.begin() + static_cast<std::ptrdiff_t>(found->first);
    const auto last = entry.values.begin() + static_cast<std::ptrdiff_t>(found->second);
    entry.values.insert(entry.values.erase(first, last), group.begin(), group.end());
  } else {
    entry.values.insert(entry.values.end(), group.begin(), group.end());
  }
  return entry;
}

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> find_xdata_brace_group(const std::vector<ExtendedDataValue>& items) {
  for (std::size_t i = 0; i + 1 < items.size(); ++i) {
    const ExtendedDataValue& v = items[i];
    if (v.kind() != Kind::Text || std::get<Kind::Text>(v.value) != "MVIEW") continue;
    if (!is_brace(items[i + 1], '{') || i + 2 >= items.size()) continue;
    std::size_t depth = 1;
    for (std::size_t k = i + 2; k < items.size(); ++k) {
      if (is_brace(items[k], '{')) {
        ++depth;
      } else if (is_brace(items[k], '}')) {
        if (depth == 1) return std::pair{i, k + 1};
        --depth;
      }
    }
  }
  return std::nullopt;
}

std::array<bool, 18> status_flags_from_bits(std::uint32_t value) noexcept {
  std::array<bool, 18> flags{};
  for (std::size_t i = 0; i < flags.size(); ++i) flags[i] = ((value >> i) & 1u) != 0;
  return flags;
}

void apply_legacy_viewport_xdata(Viewport& v, MviewAngleUnit unit, const MviewLayerLookup& layer) {
  const ExtendedDataEntry* acad = nullptr;
  for (const ExtendedDataEntry& e : v.common.extended_data.entries) {
    if (is_acad(e.application)) {
      acad = &e;
      break;
    }
  }
  if (acad == nullptr) return;
  const std::vector<ExtendedDataValue>& items = acad->values;
  const auto group = find_xdata_brace_group(items);
  if (!group) return;
  const std::size_t at = group->first;
  const std::size_t end = group->second;
  if (end - (at + 1) < kShortestGroup || !group_layout_matches(items, at)) return;
  const auto real = [&](std::size_t k) { return std::get<Kind::Real>(items[at + k].value); };
  const auto short_at = [&](std::size_t k) { return std::get<Kind::Int16>(items[at + k].value); };
  const auto point = [&](std::size_t k) { return std::get<Kind::Point>(items[at + k].value); };
  const double angle_factor = unit == MviewAngleUnit::degrees ? kRadiansPerDegree : 1.0;

  v.view_target = point(3);
  v.view_direction = point(4);
  v.twist_angle = real(kTwistAt) * angle_factor;
  v.view_height = real(6);
  if (v.view_height > 0 && std::isfinite(v.view_height)) v.custom_scale = v.height / v.view_height;
  v.view_center = {real(7), real(8), 0.0};
  v.lens_length = real(9);
  v.front_clip = real(10);
  v.back_clip = real(11);

  namespace vs = viewport_status;
  const auto mode = static_cast<std::uint32_t>(static_cast<std::int32_t>(short_at(12))) | 0x8000u;
  const std::array<bool, 18> bits = status_flags_from_bits(mode);
  std::copy(bits.begin(), bits.end(), v.status.begin());
  v.status[vs::fast_zoom] = short_at(14) != 0;
  v.status[vs::snap] = short_at(16) != 0;
  v.status[vs::grid] = short_at(17) != 0;
  v.status[vs::isometric_snap] = short_at(18) != 0;
  v.status[vs::hide_plot] = short_at(27) != 0;
  v.status[vs::iso_pair_top] = short_at(19) == 1;
  v.status[vs::iso_pair_right] = short_at(19) == 2;

  v.circle_sides = static_cast<std::uint16_t>(short_at(13));
  v.status[vs::ucs_icon_visible] = (short_at(15) & 1) != 0;
  v.status[vs::ucs_icon_at_origin] = (short_at(15) & 2) != 0;
  v.snap_angle = real(kSnapAngleAt) * angle_factor;
  v.snap_base = {real(21), real(22), 0.0};
  v.snap_spacing = {real(23), real(24), 0.0};
  v.grid_spacing = {real(25), real(26), 0.0};

  std::vector<Handle> frozen;
  for (std::size_t k = at + kLayersOpenAt + 1; k < end; ++k) {
    if (is_brace(items[k], '}')) break;
    if (items[k].kind() != Kind::LayerName) continue;
    if (const auto h = layer(std::get<Kind::LayerName>(items[k].value))) frozen.push_back(*h);
  }
  v.frozen_layers = std::move(frozen);
}

MviewLayerLookup layer_table_lookup(const SymbolTable<LayerRecord>& layers) {
  return [&layers](std::string_view name) -> std::optional<Handle> {
    for (const LayerRecord& l : layers.records())
      if (ovik::base::iequals_ascii(l.name, name)) return l.handle;
    return std::nullopt;
  };
}

ExtendedDataEntry build_legacy_viewport_xdata(const Viewport& v, const SymbolTable<LayerRecord>& layers) {
  return entry_with_group(v, layers, kDegreesPerRadian);
}

ExtendedDataEntry legacy_viewport_xdata(const Viewport& v, const SymbolTable<LayerRecord>& layers) {
  return entry_with_group(v, layers, 1.0);
}

}  // namespace dravelin
