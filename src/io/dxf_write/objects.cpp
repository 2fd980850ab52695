#include "io/dxf_write/objects.hpp"

#include <algorithm>

#include "base/strings.hpp"
#include "io/dxf_write/sheet_records.hpp"
#include "io/dxf_write/layer_state_records.hpp"

namespace ovik::io {

namespace {

void write_dictionary_head(DxfTagWriter& w, std::string_view handle, std::string_view owner) {
  write_text_group(w, 0, "DICTIONARY");
  write_text_group(w, 5, handle);
  write_text_group(w, 330, owner);
  write_text_group(w, 100, "AcDbDictionary");
  write_int_group(w, 281, 1);
}

void write_dictionary_entry(DxfTagWriter& w, std::string_view name, std::string_view handle) {
  write_text_group(w, 3, name);
  write_text_group(w, 350, handle);
}

void write_reactor_owner(DxfTagWriter& w, std::string_view owner) {
  const std::string one[] = {std::string(owner)};
  write_brace_group(w, "ACAD_REACTORS", 330, one);
  write_text_group(w, 330, owner);
}

std::optional<std::string> objects_lookup_handle(const NameHandleMap& map, std::string_view name) {
  auto it = map.find(upper_key(name));
  if (it == map.end()) return std::nullopt;
  return it->second;
}

void append_object_tags(DxfTagWriter& w, std::vector<DxfTag> tags) {
  for (auto& t : tags) w.tags.push_back(std::move(t));
}

}  // namespace

// The drawing's groups with a name, each with a fresh handle.
std::vector<std::pair<const doc::Group*, std::string>> named_groups_with_handles(const doc::Drawing& d, DxfTagWriter& w) {
  std::vector<std::pair<const doc::Group*, std::string>> out;
  for (const auto& g : d.groups)
    if (!g.name.empty()) out.emplace_back(&g, allocate_handle_text(w));
  return out;
}

void write_dxf_objects(DxfTagWriter& w, const DxfObjectsContext& ctx) {
  const doc::Drawing& d = *ctx.drawing;
  const DxfWriteContext& ec = *ctx.entity_context;

  // The handles written so far, for the members of groups; collected only when a group has one.
  std::unordered_set<std::string> written;
  const bool any_member = std::any_of(d.groups.begin(), d.groups.end(),
                                      [](const doc::Group& g) { return !g.name.empty() && !g.members.empty(); });
  if (any_member)
    for (const auto& t : w.tags)
      if (t.code == 5) written.insert(dxf::dxf_value_to_string(t.value));
  const auto groups = named_groups_with_handles(d, w);
  const std::string mleader_dictionary = allocate_handle_text(w);
  std::vector<std::string> mleader_handles;
  for (const auto& [name, handle] : ec.mleader_styles) mleader_handles.push_back(handle);

  write_text_group(w, 0, "SECTION");
  write_text_group(w, 2, "OBJECTS");

  write_dictionary_head(w, ctx.root_handle, "0");
  write_dictionary_entry(w, "ACAD_GROUP", ctx.group_dictionary);
  if (!ec.image_definitions.empty()) {
    write_dictionary_entry(w, "ACAD_IMAGE_DICT", ec.image_dictionary);
    write_dictionary_entry(w, "ACAD_IMAGE_VARS", ec.image_variables);
  }
  if (!ec.pdf_definitions.empty()) write_dictionary_entry(w, "ACAD_PDFDEFINITIONS", ec.pdf_dictionary);
  write_dictionary_entry(w, "ACAD_LAYOUT", ctx.layout_dictionary);
  write_dictionary_entry(w, "ACAD_MLEADERSTYLE", mleader_dictionary);
  write_dictionary_entry(w, "ACAD_MLINESTYLE", ec.mline_styles.dictionary_handle);
  write_dictionary_entry(w, "ACAD_PLOTSTYLENAME", ctx.plot_style_name_dictionary);
  write_dictionary_entry(w, "ACAD_TABLESTYLE", ctx.table_style_dictionary);
  for (const auto& r : ctx.program_records) write_dictionary_entry(w, r.name, r.handle);
  write_dictionary_entry(w, "ACAD_SCALELIST", ctx.scale_list_dictionary);

  // 1. Groups.
  write_dictionary_head(w, ctx.group_dictionary, ctx.root_handle);
  for (const auto& [g, h] : groups) write_dictionary_entry(w, g->name, h);
  for (const auto& [g, h] : groups) write_group_records(w, *g, h, ctx.group_dictionary, written);

  // 2. Multileader styles.
  const auto& mstyles = *ctx.mleader_styles;
  const std::size_t n = std::min(mstyles.size(), mleader_handles.size());
  write_dictionary_head(w, mleader_dictionary, ctx.root_handle);
  for (std::size_t i = 0; i < n; ++i) write_dictionary_entry(w, mstyles[i].name, mleader_handles[i]);
  std::optional<std::string> byblock;
  if (ctx.linetype_handles) {
    if (auto it = ctx.linetype_handles->find("BYBLOCK"); it != ctx.linetype_handles->end()) byblock = it->second;
  }
  for (std::size_t i = 0; i < n; ++i) {
    write_mleader_style_records(w, mstyles[i], mleader_handles[i], mleader_dictionary, byblock,
                                objects_lookup_handle(ec.text_style_handles, mstyles[i].textStyle),
                                objects_lookup_handle(ec.user_block_handles, mstyles[i].block));
  }

  // 3. Multiline styles.
  append_object_tags(w, write_mline_style_records(ec, ctx.root_handle));

  // 4. Table styles.
  write_dictionary_head(w, ctx.table_style_dictionary, ctx.root_handle);
  for (const auto& [name, h] : ec.table_styles) write_dictionary_entry(w, name, h);
  const auto& tstyles = *ctx.table_styles;
  for (std::size_t i = 0; i < std::min(tstyles.size(), ec.table_styles.size()); ++i)
    write_table_style_records(w, d, tstyles[i], ec.table_styles[i].second, ctx.table_style_dictionary);

  // 5. Plot-style names: a dictionary with a default entry and one placeholder per name.
  write_text_group(w, 0, "ACDBDICTIONARYWDFLT");
  write_text_group(w, 5, ctx.plot_style_name_dictionary);
  write_reactor_owner(w, ctx.root_handle);
  write_text_group(w, 100, "AcDbDictionary");
  write_int_group(w, 281, 1);
  for (const auto& [name, h] : ctx.plot_style_names) write_dictionary_entry(w, name, h);
  write_text_group(w, 100, "AcDbDictionaryWithDefault");
  write_text_group(w, 340, ctx.plot_style_names.empty() ? std::string_view() : ctx.plot_style_names.front().second);
  for (const auto& [name, h] : ctx.plot_style_names) {
    write_text_group(w, 0, "ACDBPLACEHOLDER");
    write_text_group(w, 5, h);
    write_reactor_owner(w, ctx.plot_style_name_dictionary);
  }

  // 6. The program's payload records.
  for (const auto& r : ctx.program_records) {
    write_text_group(w, 0, "XRECORD");
    write_text_group(w, 5, r.handle);
    write_reactor_owner(w, ctx.root_handle);
    write_text_group(w, 100, "AcDbXrecord");
    write_int_group(w, 280, 1);
    for (const auto& chunk : r.chunks) write_text_group(w, 1, chunk);
  }

  // 7. Annotation scales.
  write_scale_records(w, ctx.scales, ctx.scale_list_dictionary, ctx.root_handle);

  // 8. Layer states.
  bool plot_styles = true;
  if (const doc::HeaderValue* v = doc::header_var(d.header, "PSTYLEMODE")) {
    if (auto i = doc::header_value_as_int(*v); i && *i == 0) plot_styles = false;
  }
  LayerStateRecordsInput states;
  states.plan = &ec.layer_states;
  states.layer_table_handle = ec.layer_table_handle;
  states.states = &d.layer_states;
  states.layers = &w.layer_handles;
  states.linetypes = &ec.linetype_handles;
  states.plot_styles = &w.plot_style_handles;
  states.colour_plot_styles = plot_styles;
  append_object_tags(w, write_layer_state_records(states));

  // 9. Dimension associativity.
  append_object_tags(w, write_dim_assoc_records(ec));

  // 10. Layouts.
  write_dictionary_head(w, ctx.layout_dictionary, ctx.root_handle);
  write_dictionary_entry(w, "Model", ctx.model_layout_handle);
  for (std::size_t i = 0; i < ctx.paper_layouts.size() && i < ctx.layout_handles.size(); ++i)
    write_dictionary_entry(w, ctx.paper_layouts[i].layout->name, ctx.layout_handles[i]);
  doc::PageSetup model_page;
  if (d.model_page_setup) {
    model_page = *d.model_page_setup;
  } else {
    model_page = doc::default_plot_settings();
    model_page.plotArea = "extents";
    model_page.scaleToFit = true;
  }
  LayoutRecordInput model;
  model.handle = ctx.model_layout_handle;
  model.name = "Model";
  model.block_record_handle = ctx.model_block_record_handle;
  model.page = &model_page;
  model.tab_order = 0;
  model.flags = 1;
  model.model = true;
  write_layout_record(w, d, ctx.layout_dictionary, model);
  for (std::size_t i = 0; i < ctx.paper_layouts.size() && i < ctx.layout_handles.size(); ++i) {
    const doc::Layout& l = *ctx.paper_layouts[i].layout;
    LayoutRecordInput in;
    in.handle = ctx.layout_handles[i];
    in.name = l.name;
    in.block_record_handle = ctx.paper_layouts[i].block_record_handle;
    in.page = &l.page;
    in.tab_order = l.tabOrder == 0 ? 1 : l.tabOrder;
    in.flags = 1;
    in.view = l.view;
    in.limits = l.limits;
    in.ucs = l.ucs;
    write_layout_record(w, d, ctx.layout_dictionary, in);
  }

  // 11, 12. Raster image and PDF underlay definitions.
  if (!ec.image_definitions.empty()) append_object_tags(w, write_image_definition_records(ec, ctx.root_handle));
  append_object_tags(w, write_pdf_definition_records(ec, ctx.root_handle));

  // 13. Sort tables of the spaces drawn in an order other than their handles'.
  append_object_tags(w, write_sort_table_records(ctx.sort_tables));

  write_text_group(w, 0, "ENDSEC");
}

}  // namespace ovik::io
