#include "io/dxf_read/tables.hpp"

#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "base/strings.hpp"
#include "dxf/sections.hpp"
#include "forms/dimstyle.hpp"
#include "io/dxf_read/dimvars.hpp"
#include "io/dxf_read/entity_reader.hpp"
#include "io/dxf_read/xdata.hpp"
#include "base/numeric.hpp"

namespace ovik::io {
namespace {

constexpr std::size_t kTableBound = 1'000'000;
constexpr std::size_t kLinetypeElementBound = 256;
constexpr std::size_t kViewportsPerConfig = 64;
constexpr double kTableDegToRad = 0.017453292519943295;

// The name indexes of the second pass, built from the drawing's tables as they stand.
struct TableIndexes {
  std::unordered_map<std::string, std::size_t> layers;
  std::unordered_map<std::string, std::size_t> text_styles;
  std::unordered_set<std::string> linetypes;
  std::map<std::string, std::size_t> dim_styles;
  TextMap style_files;  // STYLE handle -> style name, or its font file when unnamed
};

template <class T>
std::unordered_map<std::string, std::size_t> later_position_index(const doc::NamedTable<T>& table) {
  std::unordered_map<std::string, std::size_t> out;
  for (std::size_t i = 0; i < table.size(); ++i) out[base::to_ascii_lower(table[i].name)] = i;
  return out;
}

// Replaces the record of the same name in place, or appends it.
template <class T>
void store_table_record(doc::NamedTable<T>& table, std::unordered_map<std::string, std::size_t>& index, T record) {
  std::string key = base::to_ascii_lower(record.name);
  auto it = index.find(key);
  auto& records = table.records_mut();
  if (it != index.end() && it->second < records.size()) {
    records[it->second] = std::move(record);
    return;
  }
  index[std::move(key)] = records.size();
  records.push_back(std::move(record));
}

// The second of two 1070 groups inside the "AnnotativeData" group of "AcadAnnotative".
bool annotative_from_xdata(Groups groups) {
  const Groups data = xdata_named_group(xdata_for_app(groups, "AcadAnnotative"), "AnnotativeData");
  bool first_seen = false;
  for (const auto& t : data) {
    if (t.code != 1070) continue;
    if (first_seen) return value_int(t.value) != 0;
    first_seen = true;
  }
  return false;
}

// ---- LAYER ----------------------------------------------------------------------------------

doc::Lineweight layer_lineweight(std::optional<std::int64_t> w) {
  if (!w || *w == -3) return doc::LineweightDefault{};
  if (*w == -2) return doc::LineweightByBlock{};
  const auto low = static_cast<std::uint16_t>(static_cast<std::uint64_t>(*w) & 0xFFFF);
  if (low < 212) return doc::LineweightMm100{low};
  return doc::LineweightByLayer{};
}

void read_layer(Groups g, doc::Drawing& drawing, const DxfReadState& state, TableIndexes& ix) {
  const auto name = group_text(g, 2);
  if (!name || name->empty() || drawing.layers.size() >= kTableBound) return;
  const std::int64_t c = group_int_or(g, 62, 7);
  const std::int64_t magnitude = c < 0 ? (c < -255 ? 255 : -c) : (c > 255 ? 255 : c);
  const std::int64_t flags = group_int_or(g, 70, 0);
  doc::Layer layer = doc::default_layer();
  layer.name = *name;
  layer.color = colour::Index{static_cast<std::uint8_t>(std::max<std::int64_t>(magnitude, 1))};
  layer.on = c >= 0;
  layer.frozen = (flags & 1) != 0;
  layer.vpFreezeNew = (flags & 2) != 0;
  layer.locked = (flags & 4) != 0;
  layer.linetype = group_text(g, 6).value_or("Continuous");
  layer.lineweight = layer_lineweight(group_int(g, 370));
  layer.plot = group_int_or(g, 290, 1) != 0;
  if (const auto tc = group_int(g, 420))
    layer.color = colour::True{colour::Rgb{static_cast<std::uint8_t>((*tc >> 16) & 0xFF),
                                           static_cast<std::uint8_t>((*tc >> 8) & 0xFF), static_cast<std::uint8_t>(*tc & 0xFF)}};
  if (const auto* ps = first_group(g, 390)) {
    auto it = state.plot_style_handles.find(handle_key_of(ps->value));
    if (it != state.plot_style_handles.end()) layer.plotStyle = it->second;
  }
  if (const auto* t = first_group(xdata_for_app(g, "AcCmTransparency"), 1071)) {
    const std::int64_t v = value_int(t->value);
    if (((v >> 24) & 0xFF) == 2) {
      const std::int64_t p = 100 - ((v & 0xFF) * 100 + 127) / 255;
      layer.transparency = static_cast<std::uint8_t>(std::min<std::int64_t>(p, 90));
    }
  }
  const Groups standard = xdata_for_app(g, "AcAecLayerStandard");
  bool first_seen = false;
  for (const auto& t : standard) {
    if (t.code != 1000) continue;
    if (first_seen) {
      layer.description = value_text(t.value);
      break;
    }
    first_seen = true;
  }
  store_table_record(drawing.layers, ix.layers, std::move(layer));
}

// ---- LTYPE ----------------------------------------------------------------------------------

bool is_complex_dash(const doc::LinetypeElement& e) { return !std::holds_alternative<std::monostate>(e.shape); }

void read_linetype(Groups g, doc::Drawing& drawing, DxfReadState& state, TableIndexes& ix) {
  const auto name = group_text(g, 2);
  if (!name || name->empty()) return;
  std::string key = base::to_ascii_lower(*name);
  if (ix.linetypes.contains(key)) return;
  if (drawing.linetypes.size() >= kTableBound) return;
  ix.linetypes.insert(std::move(key));
  doc::Linetype lt;
  lt.name = *name;
  bool cut = false;
  for (const auto& t : g) {
    if (t.code >= 1000) break;
    if (t.code == 49) {
      if (lt.pattern.size() >= kLinetypeElementBound) {
        cut = true;
        break;
      }
      doc::LinetypeElement e;
      e.length = value_real(t.value);
      lt.pattern.push_back(std::move(e));
      continue;
    }
    if (lt.pattern.empty()) continue;
    doc::LinetypeElement& e = lt.pattern.back();
    switch (t.code) {
      case 74: {
        const std::int64_t f = value_int(t.value);
        e.absolute = (f & 1) != 0;
        if (f & 2) e.shape = std::string();
        else if (f & 4) e.shape = std::uint16_t{0};
        break;
      }
      case 75:
        if (std::holds_alternative<std::uint16_t>(e.shape)) {
          const std::int64_t n = value_int(t.value);
          e.shape = static_cast<std::uint16_t>(n >= 0 && n <= 65535 ? n : 0);
        }
        break;
      case 9:
        if (std::holds_alternative<std::string>(e.shape)) e.shape = value_text(t.value);
        break;
      case 46: if (is_complex_dash(e)) e.scale = value_real(t.value); break;
      case 50: if (is_complex_dash(e)) e.rotation = value_real(t.value); break;
      case 44: if (is_complex_dash(e)) e.offset.x = value_real(t.value); break;
      case 45: if (is_complex_dash(e)) e.offset.y = value_real(t.value); break;
      case 340:
        if (is_complex_dash(e)) {
          auto it = ix.style_files.find(handle_key_of(t.value));
          if (it != ix.style_files.end() && !base::trim(it->second).empty()) e.style = it->second;
          else e.style.reset();
        }
        break;
      default: break;
    }
  }
  if (cut) state.cut_linetype_count = base::saturating_add(state.cut_linetype_count, 1);
  lt.description = group_text_or_empty(g, 3);
  drawing.linetypes.push_back(std::move(lt));
}

// ---- STYLE ----------------------------------------------------------------------------------

// The font file that the font catalogue gives for a family name. The catalogue belongs to the
// font layer, which this build does not have yet; until then no family is confirmed, and a style
// keeps the file that its record names.
std::optional<std::string> catalogue_font_file(std::string_view family) {
  (void)family;
  return std::nullopt;
}

std::string choose_style_font(Groups g) {
  const std::string file = group_text_or_empty(g, 3);
  if (base::trim(file).empty()) {
    if (const auto* first = first_group(xdata_for_app(g, "ACAD"), 1000)) {
      const std::string family = value_text(first->value);
      if (!base::trim(family).empty()) return std::string(base::trim(family));
    }
  }
  const Groups own = program_xdata(g);
  std::optional<std::string> family;
  for (std::size_t i = 0; i + 1 < own.size(); ++i)
    if (own[i].code == 1000 && group_text_is(own[i], "FONT") && own[i + 1].code == 1000) {
      family = value_text(own[i + 1].value);
      break;
    }
  if (!family || base::trim(*family).empty()) return file;
  const std::string lower = base::to_ascii_lower(base::trim(file));
  const std::size_t slash = lower.find_last_of("/\\");
  const std::string base_name = slash == std::string::npos ? lower : lower.substr(slash + 1);
  if (lower == "txt" || lower == "txt.shx") return *family;
  if (const auto mapped = catalogue_font_file(*family); mapped && *mapped == base_name) return *family;
  return file;
}

void read_text_style(Groups g, doc::Drawing& drawing, TableIndexes& ix) {
  const auto name = group_text(g, 2);
  if (!name || name->empty() || drawing.text_styles.size() >= kTableBound) return;
  doc::TextStyle s;
  s.name = *name;
  s.font = choose_style_font(g);
  s.bigFont = group_text_or_empty(g, 4);
  s.height = group_real_or(g, 40, 0.0);
  s.widthFactor = group_real_or(g, 41, 1.0);
  s.oblique = group_real_or(g, 50, 0.0) * kTableDegToRad;
  if (const auto v = group_int(g, 70)) s.vertical = (*v & 4) != 0;
  const std::int64_t f71 = group_int_or(g, 71, 0);
  s.backwards = (f71 & 2) != 0;
  s.upsideDown = (f71 & 4) != 0;
  s.annotative = annotative_from_xdata(g);
  store_table_record(drawing.text_styles, ix.text_styles, std::move(s));
}

// ---- DIMSTYLE -------------------------------------------------------------------------------

// The record's name and annotative flag over the imperial "Standard", whatever the drawing's
// units, then the dimension variables of its four layers; what does not apply is dropped.
void read_dim_style(Groups g, doc::Drawing& drawing, const DxfReadState& state, TableIndexes& ix) {
  const auto name = group_text(g, 2);
  if (!name || name->empty() || drawing.dim_styles.size() >= kTableBound) return;
  doc::DimStyle style = doc::standard_dim_style();
  style.name = *name;
  style.annotative = annotative_from_xdata(g);
  const DimVarHandleMaps maps{state.style_handles, state.block_record_handles, state.linetype_handles};
  nlohmann::json values = nlohmann::json::object();
  for (auto& [key, value] : dim_style_record_map(g, maps)) values[key] = std::move(value);
  forms::apply_dim_style_json(style, values);
  std::string key = base::to_ascii_lower(*name);
  auto& records = drawing.dim_styles.records_mut();
  auto it = ix.dim_styles.find(key);
  if (it != ix.dim_styles.end() && it->second < records.size()) {
    records[it->second] = std::move(style);
    return;
  }
  ix.dim_styles.emplace(std::move(key), records.size());
  records.push_back(std::move(style));
}

// ---- VIEW and UCS ---------------------------------------------------------------------------

// The text of the 1000 group right after the first 1000 group whose text is exactly `key`.
std::optional<std::string> xdata_value_after_key(Groups groups, std::string_view key) {
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].code != 1000 || !group_text_is(groups[i], key)) continue;
    if (i + 1 < groups.size() && groups[i + 1].code == 1000) return value_text(groups[i + 1].value);
    return std::nullopt;
  }
  return std::nullopt;
}

void read_view(Groups g, doc::Drawing& drawing) {
  const std::string name = group_text_or_empty(g, 2);
  const double h = group_real_or(g, 40, 0.0);
  const double w = group_real_or(g, 41, 0.0);
  if (!(w > 0.0) || !(h > 0.0) || name.empty() || drawing.views.size() >= kTableBound) return;
  doc::NamedView v;
  v.name = name;
  v.height = h;
  v.width = w;
  v.twist = norm_angle(group_real_or(g, 50, 0.0) * kTableDegToRad);
  v.center = dcs_point_to_world(g, 10, 12, v.twist);
  const Groups own = xdata_for_app(g, "OVIK");
  if (group_int_or(g, 70, 0) & 1) v.layout = xdata_value_after_key(own, "LAYOUT").value_or("");
  v.layerState = xdata_value_after_key(own, "LAYERSTATE");
  for (auto& existing : drawing.views)
    if (base::iequals_ascii(existing.name, v.name)) {
      existing = std::move(v);
      return;
    }
  drawing.views.push_back(std::move(v));
}

void read_ucs(Groups g, doc::Drawing& drawing) {
  const auto name = group_text(g, 2);
  if (!name || name->empty() || drawing.ucs_list.size() >= kTableBound) return;
  doc::NamedUcs u{*name, read_group_point(g, 10), read_group_point(g, 11), read_group_point(g, 12)};
  for (auto& existing : drawing.ucs_list)
    if (base::iequals_ascii(existing.name, u.name)) {
      existing = std::move(u);
      return;
    }
  drawing.ucs_list.push_back(std::move(u));
}

// ---- VPORT ----------------------------------------------------------------------------------

bool vport_finite(geom::Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

void read_vport_record(doc::Drawing& drawing, Groups g, bool first_active) {
  const std::string name(base::trim(group_text_or_empty(g, 2)));
  const double twist = norm_angle(group_real_or(g, 51, 0.0) * kTableDegToRad);
  const geom::Vec2 ll{group_real_or(g, 10, 0.0), group_real_or(g, 20, 0.0)};
  const geom::Vec2 ur{group_real_or(g, 11, 0.0), group_real_or(g, 21, 0.0)};
  const geom::Vec2 centre = dcs_point_to_world(g, 12, 17, twist);
  const double h = group_real_or(g, 40, 0.0);
  const double aspect_in = group_real_or(g, 41, 0.0);
  const double aspect = std::isfinite(aspect_in) && aspect_in > 0.0 ? aspect_in : 0.0;
  const bool is_active = base::iequals_ascii(name, "*Active");
  const bool h_ok = std::isfinite(h) && h > 0.0;
  if (first_active && is_active && first_group(g, 12) && first_group(g, 22) && vport_finite(centre) && h_ok && h > 1e-9 &&
      !name.empty()) {
    doc::set_header_var(drawing.header, "VIEWCTR", geom::Vec3{centre.x, centre.y, 0.0});
    doc::set_header_var(drawing.header, "VIEWSIZE", h);
  }
  const auto corner_ok = [](double v) { return std::isfinite(v) && v >= -1e-9 && v <= 1.000000001; };
  if (name.empty() || !corner_ok(ll.x) || !corner_ok(ll.y) || !corner_ok(ur.x) || !corner_ok(ur.y) ||
      !(ur.x > ll.x + 1e-6) || !(ur.y > ll.y + 1e-6) || !vport_finite(centre) || !h_ok)
    return;
  const auto clamp01 = [](double v) { return std::clamp(v, 0.0, 1.0); };
  doc::ViewportTile tile{geom::Vec2{clamp01(ll.x), clamp01(ll.y)}, geom::Vec2{clamp01(ur.x), clamp01(ur.y)}, centre, h, aspect,
                         twist};
  const std::string config = is_active ? std::string("*Active") : name;
  for (auto& c : drawing.viewport_configs)
    if (base::iequals_ascii(c.name, config)) {
      if (c.tiles.size() < kViewportsPerConfig) c.tiles.push_back(tile);
      return;
    }
  if (drawing.viewport_configs.size() >= kTableBound) return;
  drawing.viewport_configs.push_back(doc::ViewportConfig{config, {tile}});
}

void read_active_drawing_aids(doc::Drawing& drawing, Groups g) {
  auto& header = drawing.header;
  const auto s14 = group_real(g, 14), s24 = group_real(g, 24);
  if (s14 && s24 && *s14 > 0.0 && *s24 > 0.0) doc::set_header_var(header, "SNAPUNIT", geom::Vec3{*s14, *s24, 0.0});
  const auto g15 = group_real(g, 15), g25 = group_real(g, 25);
  if (g15 && g25 && *g15 >= 0.0 && *g25 >= 0.0) doc::set_header_var(header, "GRIDUNIT", geom::Vec3{*g15, *g25, 0.0});
  const auto b13 = group_real(g, 13), b23 = group_real(g, 23);
  if (b13 && b23) doc::set_header_var(header, "SNAPBASE", geom::Vec3{*b13, *b23, 0.0});
  if (const auto icon = group_int(g, 74)) doc::set_header_var(header, "UCSICON", std::clamp<std::int64_t>(*icon, 0, 3));
  if (const auto angle = group_real(g, 50)) doc::set_header_var(header, "SNAPANG", *angle);
}

// ---- the first pass ---------------------------------------------------------------------------

bool is_by_layer_or_block(std::string_view name) {
  return base::iequals_ascii(name, "ByLayer") || base::iequals_ascii(name, "ByBlock");
}

void read_tables_first_pass(const std::vector<dxf::DxfRecord>& records, DxfReadState& state) {
  for (const auto& r : records) {
    const auto* h = first_group(r.tags, 5);
    const auto name = group_text(r.tags, 2);
    if (!h || !name) {
      if (r.kind == "LAYER") state.layer_order.push_back(name.value_or(""));
      else if (r.kind == "LTYPE" && !is_by_layer_or_block(name.value_or(""))) state.linetype_order.push_back(name.value_or(""));
      continue;
    }
    std::string key = handle_key_of(h->value);
    if (r.kind == "UCS") {
      state.ucs_handles[std::move(key)] = *name;
    } else if (r.kind == "BLOCK_RECORD") {
      const std::string upper = base::to_ascii_upper(*name);
      const std::int64_t units = group_int_or(r.tags, 70, 0);
      const auto explodable = group_int(r.tags, 280);
      state.block_settings[upper] =
          BlockSettings{static_cast<std::uint8_t>(units >= 0 && units < 256 ? units : 0), !explodable || *explodable != 0};
      if (auto params = array_params_from_xdata(r.tags)) state.block_arrays[upper] = std::move(*params);
      state.block_record_handles[std::move(key)] = *name;
    } else if (r.kind == "LAYER") {
      state.layer_order.push_back(*name);
      state.layer_handles[std::move(key)] = *name;
    } else if (r.kind == "LTYPE") {
      if (!is_by_layer_or_block(*name)) state.linetype_order.push_back(*name);
      state.linetype_handles[std::move(key)] = *name;
    } else if (r.kind == "STYLE") {
      state.style_fonts.emplace_back(*name, group_text_or_empty(r.tags, 3));
      state.style_handles[std::move(key)] = *name;
    }
  }
}

TableIndexes build_table_indexes(const std::vector<dxf::DxfRecord>& records, const doc::Drawing& drawing) {
  TableIndexes ix;
  ix.layers = later_position_index(drawing.layers);
  ix.text_styles = later_position_index(drawing.text_styles);
  for (const auto& lt : drawing.linetypes) ix.linetypes.insert(base::to_ascii_lower(lt.name));
  for (std::size_t i = 0; i < drawing.dim_styles.size(); ++i) ix.dim_styles.emplace(base::to_ascii_lower(drawing.dim_styles[i].name), i);
  for (const auto& r : records) {
    if (r.kind != "STYLE") continue;
    const auto* h = first_group(r.tags, 5);
    if (!h) continue;
    const std::string name = group_text_or_empty(r.tags, 2);
    if (!base::trim(name).empty()) ix.style_files[handle_key_of(h->value)] = name;
    else if (const auto file = group_text(r.tags, 3)) ix.style_files[handle_key_of(h->value)] = *file;
  }
  return ix;
}

}  // namespace

geom::Vec2 dcs_point_to_world(Groups groups, std::int32_t c, std::int32_t t, double twist) {
  const double cx = group_real_or(groups, c, 0.0);
  const double cy = group_real_or(groups, c + 10, 0.0);
  const double tx = group_real_or(groups, t, 0.0);
  const double ty = group_real_or(groups, t + 10, 0.0);
  const double cs = std::cos(twist);
  const double sn = std::sin(twist);
  const double x = cx * cs + cy * sn + tx;
  const double y = -cx * sn + cy * cs + ty;
  if (!std::isfinite(x) || !std::isfinite(y)) return {cx, cy};
  return {x, y};
}

void prune_viewport_configurations(std::vector<doc::ViewportConfig>& configs) {
  std::erase_if(configs, [](const doc::ViewportConfig& c) {
    if (c.tiles.empty()) return true;
    return base::iequals_ascii(c.name, "*Active") && c.tiles.size() == 1 && c.tiles[0].twist == 0.0;
  });
}

void read_dxf_tables(Groups section, doc::Drawing& drawing, DxfReadState& state) {
  const std::vector<dxf::DxfRecord> records = dxf::split_dxf_records(section);
  read_tables_first_pass(records, state);
  TableIndexes ix = build_table_indexes(records, drawing);
  bool active_seen = false;
  for (const auto& r : records) {
    const Groups g = r.tags;
    if (r.kind == "UCS") {
      read_ucs(g, drawing);
    } else if (r.kind == "VIEW") {
      read_view(g, drawing);
    } else if (r.kind == "LAYER") {
      read_layer(g, drawing, state, ix);
    } else if (r.kind == "LTYPE") {
      read_linetype(g, drawing, state, ix);
    } else if (r.kind == "STYLE") {
      read_text_style(g, drawing, ix);
    } else if (r.kind == "VPORT") {
      if (active_seen || g.empty()) {
        read_vport_record(drawing, g, false);
      } else if (base::iequals_ascii(base::trim(group_text_or_empty(g, 2)), "*Active") && first_group(g, 2)) {
        read_vport_record(drawing, g, true);
        read_active_drawing_aids(drawing, g);
        active_seen = true;
      } else {
        read_vport_record(drawing, g, false);
      }
    } else if (r.kind == "DIMSTYLE") {
      read_dim_style(g, drawing, state, ix);
    }
  }
  prune_viewport_configurations(drawing.viewport_configs);
}

}  // namespace ovik::io
