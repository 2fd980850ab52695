// Pass 1: the table control objects and the table records, read before any entity so that
// pass 2 can name layers, line types and styles by handle.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

#include "base/strings.hpp"
#include "dravelin/src/io/dwg/builder/build_state.hpp"
#include "dravelin/src/io/dwg/common_data.hpp"
#include "dravelin/src/io/dwg/record_framing.hpp"
#include "dravelin/src/io/dwg/table_record_values.hpp"
#include "dravelin/src/tables/table_key.hpp"
#include "dravelin/src/xdata/dwg_xdata.hpp"

namespace dravelin {

DecodedUcs read_dwg_ucs_record(DwgMergedReader& r, DwgVersionClass vc) {
  DecodedUcs u;
  u.name = r.read_variable_text();
  u.xref = read_table_xref_flags(r, vc);
  u.origin = r.main.read_3bit_double();
  u.x_direction = r.main.read_3bit_double();
  u.y_direction = r.main.read_3bit_double();
  if (vc < DwgVersionClass::AC15) {
    u.xref_block = r.read_handle_reference();
    return u;
  }
  u.elevation = r.main.read_bit_double();
  u.orthographic_view_type = r.main.read_bit_short();
  u.orthographic_type = r.main.read_bit_short();
  u.xref_block = r.read_handle_reference();
  u.base_ucs = r.read_handle_reference();
  u.named_ucs = r.read_handle_reference();
  return u;
}

namespace dwg_build {

namespace {

struct BlockControl {
  std::vector<Handle> entries;
  Handle model_space = 0;
  Handle paper_space = 0;
};

BlockControl read_block_control(DwgMergedReader& r) {
  BlockControl c;
  const std::int32_t n = r.read_checked_count();
  for (std::int32_t i = 0; i < n && !r.first_stream_error(); ++i) c.entries.push_back(r.read_handle_reference());
  c.model_space = r.read_handle_reference();
  c.paper_space = r.read_handle_reference();
  return c;
}

std::vector<Handle> read_vx_control(DwgMergedReader& r) {
  std::vector<Handle> entries;
  const std::int16_t n = r.main.read_bit_short();
  const std::int64_t count = n <= 0 ? 0 : r.check_record_array_count(n);
  for (std::int64_t i = 0; i < count && !r.first_stream_error(); ++i) entries.push_back(r.read_handle_reference());
  return entries;
}

Handle* control_handle(CadDocument& doc, std::uint16_t code) {
  HeaderVariables& h = doc.header;
  switch (code) {
    case 48: return &h.block_records_table_handle;
    case 50: return &h.layers_table_handle;
    case 52: return &h.text_styles_table_handle;
    case 56: return &h.line_types_table_handle;
    case 60: return &h.views_table_handle;
    case 62: return &h.ucss_table_handle;
    case 64: return &h.vports_table_handle;
    case 66: return &h.app_ids_table_handle;
    case 68: return &h.dim_styles_table_handle;
    case 70: return &h.vx_table_handle;
    default: return nullptr;
  }
}

void set_control_handle(CadDocument& doc, std::uint16_t code, Handle h) {
  if (Handle* header = control_handle(doc, code)) *header = h;
  switch (code) {
    case 48: doc.block_records.handle = h; break;
    case 50: doc.layers.handle = h; break;
    case 52: doc.text_styles.handle = h; break;
    case 56: doc.line_types.handle = h; break;
    case 60: doc.views.handle = h; break;
    case 62: doc.ucss.handle = h; break;
    case 64: doc.vports.handle = h; break;
    case 66: doc.app_ids.handle = h; break;
    case 68: doc.dim_styles.handle = h; break;
    case 70: doc.vx_table.handle = h; break;
    default: break;
  }
}

bool iequals(std::string_view a, std::string_view b) { return ovik::base::iequals_ascii(a, b); }

bool is_control_code(std::uint16_t c) {
  return c == 48 || c == 50 || c == 52 || c == 56 || c == 60 || c == 62 || c == 64 || c == 66 || c == 68 || c == 70;
}

std::string failure_text(const DwgMergedReader* r, const std::optional<std::string>& thrown) {
  if (r != nullptr)
    if (const auto e = r->first_stream_error()) return e->text();
  if (thrown) return *thrown;
  return "record decoder failed";
}

Vector3 vec(const DwgPoint3& p) { return {p.x, p.y, p.z}; }

LineWeight layer_line_weight(std::int16_t w) {
  if (w == -1) return LineWeight::by_layer();
  if (w == -2) return LineWeight::by_block();
  if (w == -3) return LineWeight::standard();
  return LineWeight::hundredths(w);
}

std::string name_of(const TableRecordRead& t) {
  return std::visit([](const auto& b) { return std::string(b.name); }, t.body);
}

// Step 1 of the name repairs: "*U" copies of dynamic blocks take the true name kept in their
// extended data.
void apply_dynamic_block_true_names(State& s) {
  const auto app = std::ranges::find_if(s.table_records, [](const TableRecordRead& t) {
    const auto* a = std::get_if<DecodedAppId>(&t.body);
    return a != nullptr && a->name == "AcDbDynamicBlockTrueName";
  });
  if (app == s.table_records.end()) return;
  const bool utf16 = s.context.version_class >= DwgVersionClass::AC21;
  for (TableRecordRead& t : s.table_records) {
    auto* b = std::get_if<DecodedBlockHeader>(&t.body);
    if (b == nullptr || !b->name.starts_with("*U")) continue;
    const auto raw = s.raw_extended_data.find(t.handle);
    if (raw == s.raw_extended_data.end()) continue;
    const auto block = std::ranges::find_if(raw->second, [&](const RawExtendedData& r) { return r.application == app->handle; });
    if (block == raw->second.end()) continue;
    const std::optional<std::string> true_name = dynamic_block_true_name(block->bytes, utf16);
    if (!true_name) continue;
    const bool taken = std::ranges::any_of(s.block_names, [&](const auto& kv) {
      return kv.first != t.handle && iequals(kv.second, *true_name);
    });
    if (taken) continue;
    b->name = *true_name;
    b->anonymous = false;
    s.block_names[t.handle] = *true_name;
  }
}

// Step 2: names like "*Paper_Space" or "*D" completed with the number their BLOCK entity carries.
void complete_names_from_block_entities(State& s) {
  for (TableRecordRead& t : s.table_records) {
    auto* b = std::get_if<DecodedBlockHeader>(&t.body);
    if (b == nullptr || b->name.empty() || b->name[0] != '*' || b->name.size() == 2) continue;
    const auto it = s.context.handle_map.find(b->block_entity);
    if (it == s.context.handle_map.end() || static_cast<std::int64_t>(it->second) < 0) continue;
    auto opened = open_object_record_at(s.context, it->second);
    if (!opened || opened->first != 4) continue;
    DwgMergedReader& r = opened->second;
    std::optional<std::string> entity_name;
    try {
      (void)read_common_entity_data(s.context, r, 4);
      entity_name = r.try_read_variable_text();
    } catch (...) {
      continue;
    }
    if (!entity_name) continue;
    const std::string& n = *entity_name;
    if (n.size() <= b->name.size() || !iequals(n.substr(0, b->name.size()), b->name)) continue;
    if (!std::all_of(n.begin() + static_cast<std::ptrdiff_t>(b->name.size()), n.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    b->name = n;
    s.block_names[t.handle] = n;
  }
}

// Step 3: bare two-character names numbered by their place among the block control's entries.
void number_two_character_names(State& s) {
  const std::unordered_map<Handle, std::string> renamed = numbered_two_character_names(s.block_control_entries, s.block_names);
  for (TableRecordRead& t : s.table_records) {
    auto* b = std::get_if<DecodedBlockHeader>(&t.body);
    if (b == nullptr) continue;
    if (const auto it = renamed.find(t.handle); it != renamed.end()) {
      b->name = it->second;
      s.block_names[t.handle] = it->second;
    }
  }
}

void settle_block_names(State& s) {
  apply_dynamic_block_true_names(s);
  complete_names_from_block_entities(s);
  number_two_character_names(s);
  std::vector<BlockNameInput> blocks;
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < s.table_records.size(); ++i) {
    if (!std::holds_alternative<DecodedBlockHeader>(s.table_records[i].body)) continue;
    const Handle h = s.table_records[i].handle;
    const auto it = s.block_names.find(h);
    blocks.push_back({h, it != s.block_names.end() ? it->second : name_of(s.table_records[i])});
    positions.push_back(i);
  }
  const std::vector<std::string> names = number_duplicate_block_names(
      blocks, s.doc->header.model_space_block_record_handle, s.doc->header.paper_space_block_record_handle);
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    std::get<DecodedBlockHeader>(s.table_records[positions[k]].body).name = names[k];
    s.block_names[blocks[k].handle] = names[k];
  }
  // The file's own space records replace the new document's.
  (void)s.doc->block_records.remove("*Model_Space");
  (void)s.doc->block_records.remove("*Paper_Space");
}

// The first record of a name from the file takes the place of a default one; a later record of
// the same name (a configuration of several "*Active" viewports) is kept beside it.
template <class Table, class Record>
void put_file_record(Table& table, std::set<std::pair<const void*, std::string>>& from_file, Record r) {
  if (from_file.emplace(&table, unicode_upper(r.name)).second) {
    table.insert(std::move(r));
  } else {
    table.add_unique(std::move(r));
  }
}

void insert_records(State& s) {
  CadDocument& doc = *s.doc;
  std::set<std::pair<const void*, std::string>> from_file;
  std::optional<Handle> transparency_app;
  std::optional<Handle> standard_app;
  for (const TableRecordRead& t : s.table_records) {
    const auto* a = std::get_if<DecodedAppId>(&t.body);
    if (a == nullptr) continue;
    if (!transparency_app && a->name == "AcCmTransparency") transparency_app = t.handle;
    if (!standard_app && a->name == "AcAecLayerStandard") standard_app = t.handle;
  }
  const bool utf16 = s.context.version_class >= DwgVersionClass::AC21;
  if (std::ranges::any_of(s.table_records, [](const TableRecordRead& t) { return std::holds_alternative<DecodedLayer>(t.body); }))
    (void)doc.layers.remove("0");
  auto first_block = [&](Handle owner, std::optional<Handle> app) -> const RawExtendedData* {
    if (!app) return nullptr;
    const auto it = s.raw_extended_data.find(owner);
    if (it == s.raw_extended_data.end()) return nullptr;
    const auto b = std::ranges::find_if(it->second, [&](const RawExtendedData& r) { return r.application == *app; });
    return b == it->second.end() ? nullptr : &*b;
  };

  for (const TableRecordRead& t : s.table_records) {
    if (const auto* l = std::get_if<DecodedLayer>(&t.body)) {
      LayerRecord r(l->name);
      r.handle = t.handle;
      r.color = l->color.color;
      r.color_name = l->color.name;
      r.color_book_name = l->color.book_name;
      r.line_weight = layer_line_weight(l->line_weight);
      r.frozen = l->frozen;
      r.off = l->off;
      r.frozen_in_new_viewports = l->frozen_in_new_viewports;
      r.locked = l->locked;
      r.plottable = l->plotted;
      r.xref_dependent = l->xref_dependent;
      if (l->plot_style) r.plot_style_handle = *l->plot_style;
      if (l->material) r.material_handle = *l->material;
      if (l->xref_block != 0) r.xref_block_handle = l->xref_block;
      if (const RawExtendedData* x = first_block(t.handle, transparency_app))
        if (const auto tr = layer_transparency_from_xdata(x->bytes)) r.transparency = *tr;
      if (const RawExtendedData* x = first_block(t.handle, standard_app)) {
        if (const auto items = decode_dwg_xdata_items(x->bytes, utf16)) {
          int strings = 0;
          for (const ExtendedDataValue& v : *items) {
            if (v.kind() != ExtendedDataValue::Text) continue;
            if (++strings == 2) {
              r.description = std::get<ExtendedDataValue::Text>(v.value);
              break;
            }
          }
        }
      }
      const auto lt = s.ltype_names.find(l->line_type);
      r.line_type = lt != s.ltype_names.end() ? lt->second : "Continuous";
      doc.layers.add_unique(std::move(r));
    } else if (const auto* b = std::get_if<DecodedBlockHeader>(&t.body)) {
      BlockRecord r(b->name);
      r.handle = t.handle;
      r.anonymous = b->anonymous;
      r.has_attributes = b->has_attributes;
      r.is_xref = b->is_xref;
      r.is_xref_overlay = b->is_xref_overlay;
      r.loaded = b->loaded.value_or(false);
      r.explodable = b->explodable.value_or(true);
      r.scale_uniformly = b->block_scaling.has_value() && *b->block_scaling != 0;
      r.insert_units = b->insert_units.value_or(0);
      r.base_point = vec(b->base_point);
      r.xref_path = b->xref_path;
      if (b->description) r.description = *b->description;
      r.preview = b->preview;
      r.block_reference_handles = b->insert_handles;
      r.block_entity_handle = b->block_entity;
      r.end_block_entity_handle = b->endblk_entity;
      if (b->layout) r.layout_handle = *b->layout;
      if (iequals(r.name, "*Paper_Space")) doc.header.paper_space_block_record_handle = t.handle;
      if (iequals(r.name, "*Model_Space")) doc.header.model_space_block_record_handle = t.handle;
      (void)doc.block_records.remove(r.name);
      (void)doc.block_records.add(std::move(r));
    } else if (const auto* st = std::get_if<DecodedTextStyle>(&t.body)) {
      TextStyleRecord r(st->name);
      r.handle = t.handle;
      r.fixed_height = st->fixed_height;
      r.width_factor = st->width_factor;
      r.oblique_angle = st->oblique_angle;
      r.last_height = st->last_height;
      r.font_file = st->font_name;
      r.big_font_file = st->big_font_name;
      r.vertical = st->vertical;
      r.is_shape_file = st->is_shape_file;
      r.backwards = (st->generation_flags & 2) != 0;
      r.upside_down = (st->generation_flags & 4) != 0;
      r.xref_block_handle = st->xref_block;
      r.xref_dependent = st->xref_dependent && st->xref_block != 0;
      if (r.name.empty()) {
        doc.text_styles.add_unique(std::move(r));
      } else {
        doc.text_styles.insert(std::move(r));
      }
    } else if (const auto* lt = std::get_if<DecodedLtype>(&t.body)) {
      put_file_record(doc.line_types, from_file, line_type_record_of(*lt, t.handle));
    } else if (const auto* v = std::get_if<DecodedView>(&t.body)) {
      put_file_record(doc.views, from_file, view_record_of(*v, t.handle));
    } else if (const auto* vp = std::get_if<DecodedVPort>(&t.body)) {
      put_file_record(doc.vports, from_file, vport_record_of(*vp, t.handle));
    } else if (const auto* ds = std::get_if<DecodedDimStyle>(&t.body)) {
      put_file_record(doc.dim_styles, from_file, dim_style_record_of(*ds, t.handle, s.names));
    } else if (const auto* u = std::get_if<DecodedUcs>(&t.body)) {
      UcsRecord r(u->name);
      r.handle = t.handle;
      r.origin = vec(u->origin);
      r.x_axis = vec(u->x_direction);
      r.y_axis = vec(u->y_direction);
      r.elevation = u->elevation;
      r.ortho_view_type = u->orthographic_view_type;
      r.ortho_type = u->orthographic_type;
      r.xref_block_handle = u->xref_block;
      r.base_ucs_handle = u->base_ucs;
      r.second_ucs_handle = u->named_ucs;
      r.referenced = u->xref.referenced;
      r.xref_resolved = u->xref.resolved;
      r.xref_dependent = u->xref.dependent;
      (void)doc.ucss.remove(r.name);
      (void)doc.ucss.add(std::move(r));
    } else if (const auto* a = std::get_if<DecodedAppId>(&t.body)) {
      AppIdRecord r(a->name);
      r.handle = t.handle;
      (void)doc.app_ids.remove(r.name);
      (void)doc.app_ids.add(std::move(r));
    } else if (const auto* v = std::get_if<DecodedVx>(&t.body)) {
      VxTableRecord r;
      r.name = v->name;
      r.handle = t.handle;
      r.xref_block_handle = v->xref_block;
      r.viewport_entity_handle = v->viewport;
      r.previous_vx_handle = v->previous;
      r.referenced = v->xref.referenced;
      r.xref_dependent = v->xref.dependent;
      r.on = v->on;
      doc.vx_table.add_unique(std::move(r));
    }
  }
}

}  // namespace

void run_pass1(State& s) {
  const auto t0 = Clock::now();
  CadDocument& doc = *s.doc;
  const DwgVersionClass vc = s.context.version_class;
  s.raw_all = std::getenv("DRAVELIN_RAW_ALL") != nullptr;
  for (const CatalogueEntry& e : s.catalogue) {
    if (e.type_code < 48 || e.type_code > 71) continue;
    auto opened = open_object_record_at(s.context, e.offset);
    if (!opened) {
      ++s.table_skipped;
      report_skip(s, "record-read-failed",
                  "Could not read table record at handle " + dwg_handle_text(e.handle) + ": " + opened.error().text(),
                  e.offset, e.handle, e.type_code);
      continue;
    }
    DwgMergedReader& r = opened->second;
    if (s.raw_all)
      doc.preserved_records.insert_or_assign(e.handle, PreservedRecord{e.type_code, raw_record_of(r, s.context.version)});
    DwgCommonObjectData common;
    std::optional<std::string> thrown;
    try {
      common = read_common_object_data(s.context, r, e.type_code);
    } catch (...) {
      thrown = failure_text_of_current_exception();
    }
    if (thrown || r.first_stream_error()) {
      ++s.table_skipped;
      report_skip(s, "record-decode-failed",
                  "Invalid table common data at handle " + dwg_handle_text(e.handle) + ": " + failure_text(&r, thrown),
                  e.offset, e.handle, e.type_code);
      continue;
    }
    // Several handles mapped to one offset would enter one record several times.
    if (common.prefix.handle != e.handle) {
      ++s.table_skipped;
      report_skip(s, "record-decode-failed",
                  "Skipped corrupt table record at handle " + dwg_handle_text(e.handle) +
                      ", type_code=" + std::to_string(static_cast<std::int16_t>(e.type_code)) +
                      ": DWG object handle disagrees with handle map",
                  e.offset, e.handle, e.type_code);
      continue;
    }
    if (is_control_code(e.type_code)) set_control_handle(doc, e.type_code, e.handle);
    if (!common.prefix.extended_data.empty()) {
      std::vector<RawExtendedData>& raw = s.raw_extended_data[e.handle];
      raw.clear();
      for (const EedBlock& b : common.prefix.extended_data)
        raw.push_back(RawExtendedData{b.application_handle, Bytes(b.data.begin(), b.data.end())});
    }
    if (common.xdictionary && *common.xdictionary != 0) doc.extension_dictionaries[e.handle] = *common.xdictionary;
    if (!common.reactors.empty()) doc.record_reactors[e.handle] = common.reactors;

    std::optional<TableRecordRead::Body> body;
    std::optional<BlockControl> block_control;
    std::optional<std::vector<Handle>> vx_control;
    try {
      switch (e.type_code) {
        case 48: block_control = read_block_control(r); break;
        case 49: body = read_dwg_block_header_record(r, vc); break;
        case 51: body = read_dwg_layer_record(r, vc, s.context.version); break;
        case 53: body = read_dwg_style_record(r, vc); break;
        case 57: body = read_dwg_ltype_record(r, vc); break;
        case 61: body = read_dwg_view_record(r, vc); break;
        case 65: body = read_dwg_vport_record(r, vc); break;
        case 69: body = read_dwg_dimstyle_record(r, vc); break;
        case 63: body = read_dwg_ucs_record(r, vc); break;
        case 67: body = read_dwg_appid_record(r, vc); break;
        case 70: vx_control = read_vx_control(r); break;
        case 71: body = read_dwg_vx_record(r); break;
        default: break;  // control objects and the records this build does not decode
      }
    } catch (...) {
      thrown = failure_text_of_current_exception();
    }
    if (thrown || r.first_stream_error()) {
      ++s.table_skipped;
      report_skip(s, "record-decode-failed",
                  "Skipped corrupt table record at handle " + dwg_handle_text(e.handle) +
                      ", type_code=" + std::to_string(static_cast<std::int16_t>(e.type_code)) + ": " +
                      failure_text(&r, thrown),
                  e.offset, e.handle, e.type_code);
      continue;
    }
    if (block_control) {
      s.block_control_entries = block_control->entries;
      if (block_control->model_space != 0) doc.header.model_space_block_record_handle = block_control->model_space;
      if (block_control->paper_space != 0) doc.header.paper_space_block_record_handle = block_control->paper_space;
      continue;
    }
    if (vx_control) {
      s.vx_control_entries = std::move(*vx_control);
      continue;
    }
    if (!body) continue;
    TableRecordRead t{e.handle, e.type_code, std::move(*body)};
    if (const auto* l = std::get_if<DecodedLayer>(&t.body)) {
      s.layer_handles.insert(e.handle);
      s.layer_names[e.handle] = l->name;
    } else if (const auto* b = std::get_if<DecodedBlockHeader>(&t.body)) {
      s.block_names[e.handle] = b->name;
    } else if (const auto* st = std::get_if<DecodedTextStyle>(&t.body)) {
      s.style_names[e.handle] = st->name;
    } else if (const auto* lt = std::get_if<DecodedLtype>(&t.body)) {
      s.ltype_names[e.handle] = lt->name;
      if (!iequals(lt->name, "ByLayer") && !iequals(lt->name, "ByBlock")) s.ltype_name_list.push_back(lt->name);
    } else if (const auto* ds = std::get_if<DecodedDimStyle>(&t.body)) {
      s.names.dim_styles[e.handle] = ds->name;
    } else if (const auto* v = std::get_if<DecodedView>(&t.body)) {
      s.names.views[e.handle] = v->name;
    }
    s.table_records.push_back(std::move(t));
  }
  s.records_built = ovik::base::saturating_add(s.records_built, s.table_records.size());

  settle_block_names(s);
  // The handle-to-name maps the records (dimension styles name their text style, line types and
  // arrow blocks) and pass 2 name layers, line types and styles with.
  for (const auto& [h, n] : s.layer_names) s.names.layers[h] = n;
  for (const auto& [h, n] : s.block_names) s.names.block_records[h] = n;
  for (const auto& [h, n] : s.style_names) s.names.text_styles[h] = n;
  for (const auto& [h, n] : s.ltype_names) s.names.line_types[h] = n;
  insert_records(s);

  // Owner links from the block records' own entity lists.
  for (const TableRecordRead& t : s.table_records) {
    const auto* b = std::get_if<DecodedBlockHeader>(&t.body);
    if (b == nullptr) continue;
    s.block_entity_order[t.handle] = b->owned_entities;
    for (const Handle h : b->owned_entities) s.owner_links[h] = t.handle;
  }
  doc.objects.clear();

  if (s.perf)
    std::fprintf(stderr, "[perf] dwg-build pass1=%.1fms tables=%zu blocks=%zu owner-links=%zu\n", ms_since(t0),
                 s.table_records.size(), doc.block_records.size(), s.owner_links.size());
}

}  // namespace dwg_build

std::optional<std::string> dynamic_block_true_name(std::span<const std::uint8_t> bytes, bool utf16_strings) {
  const auto items = decode_dwg_xdata_items(bytes, utf16_strings);
  if (!items) return std::nullopt;
  for (const ExtendedDataValue& v : *items) {
    if (v.kind() != ExtendedDataValue::Text) continue;
    const std::string& text = std::get<ExtendedDataValue::Text>(v.value);
    if (!text.empty() && !text.starts_with("*")) return text;
  }
  return std::nullopt;
}

std::unordered_map<Handle, std::string> numbered_two_character_names(
    std::span<const Handle> control_entries, const std::unordered_map<Handle, std::string>& names) {
  std::unordered_map<Handle, std::string> renamed;
  std::uint64_t n = 0;
  for (const Handle h : control_entries) {
    const auto it = names.find(h);
    if (it == names.end()) continue;
    if (it->second.size() == 2 && it->second[0] == '*') renamed[h] = it->second + std::to_string(n);
    ++n;
  }
  return renamed;
}

std::vector<std::string> number_duplicate_block_names(const std::vector<BlockNameInput>& blocks, Handle model_space,
                                                      Handle paper_space) {
  std::vector<std::string> names;
  names.reserve(blocks.size());
  for (const BlockNameInput& b : blocks) names.push_back(b.name);
  std::unordered_set<std::string> taken;
  std::vector<std::string> keys;
  std::map<std::string, std::vector<std::size_t>> groups_by_key;
  std::vector<std::string> group_order;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    std::string key = unicode_upper(blocks[i].name);
    taken.insert(key);
    auto& g = groups_by_key[key];
    if (g.empty()) group_order.push_back(key);
    g.push_back(i);
  }
  for (const std::string& key : group_order) {
    const std::vector<std::size_t>& members = groups_by_key[key];
    if (members.size() < 2) continue;
    std::size_t keeper = members.front();
    const Handle wanted = key == "*MODEL_SPACE" ? model_space : key == "*PAPER_SPACE" ? paper_space : 0;
    if (wanted != 0)
      for (const std::size_t m : members)
        if (blocks[m].handle == wanted) {
          keeper = m;
          break;
        }
    std::uint64_t counter = 0;
    for (const std::size_t m : members) {
      if (m == keeper) continue;
      for (;;) {
        std::string candidate = blocks[m].name + std::to_string(counter++);
        std::string candidate_key = unicode_upper(candidate);
        if (taken.insert(candidate_key).second) {
          names[m] = std::move(candidate);
          break;
        }
      }
    }
  }
  return names;
}

}  // namespace dravelin
