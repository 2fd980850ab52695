#include "dravelin/src/document/default_content.hpp"

#include <numbers>
#include <utility>

#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/io/dwg/class_catalogue.hpp"

namespace dravelin {

namespace {

// A fresh document cannot run out of handles; a failure here would be a broken constructor.
Handle allocate(CadDocument& document) { return document.allocate_handle().value(); }

// Reserves `count` consecutive handles from the next one and answers the first.
Handle reserve(CadDocument& document, Handle count) {
  const Handle first = document.peek_handle().value();
  document.next_handle = first + count;
  document.header.HANDSEED = first + count;
  return first;
}

template <class T>
T owned(T object, Handle handle, Handle owner) {
  object.common.handle = handle;
  object.common.owner = owner;
  return object;
}

}  // namespace

VPortRecord new_vport(std::string name) { return VPortRecord(std::move(name)); }

DimStyleRecord new_dim_style(std::string name) { return DimStyleRecord(std::move(name)); }

LineTypeRecord new_continuous_line_type() {
  LineTypeRecord r("Continuous", "Solid line");
  r.alignment = U'A';
  r.pattern_length = 0.0;
  return r;
}

LayerRecord new_default_layer() {
  LayerRecord r("0");
  r.line_type = "Continuous";
  r.color = CadColor::index(7);
  return r;
}

TextStyleRecord new_standard_text_style() {
  TextStyleRecord r("Standard");
  r.font_file = "txt";
  r.big_font_file.clear();
  r.last_height = 2.5;
  return r;
}

MultiLeaderStyle new_multileader_style(std::string name) {
  MultiLeaderStyle style;
  style.name = std::move(name);
  return style;
}

TableStyle new_table_style(std::string name) {
  TableStyle style;
  style.name = std::move(name);
  return style;
}

Layout new_layout(std::string name, Handle block_record, std::int16_t tab_order, std::int16_t layout_flags) {
  Layout layout;
  layout.name = std::move(name);
  layout.block_record = block_record;
  layout.tab_order = tab_order;
  layout.layout_flags = layout_flags;
  return layout;
}

void create_default_content(CadDocument& doc) {
  HeaderVariables& h = doc.header;

  // Table objects; 4 and 13-15 stay unused.
  doc.block_records.handle = h.block_records_table_handle = 1;
  doc.layers.handle = h.layers_table_handle = 2;
  doc.text_styles.handle = h.text_styles_table_handle = 3;
  doc.line_types.handle = h.line_types_table_handle = 5;
  doc.views.handle = h.views_table_handle = 6;
  doc.ucss.handle = h.ucss_table_handle = 7;
  doc.vports.handle = h.vports_table_handle = 8;
  doc.app_ids.handle = h.app_ids_table_handle = 9;
  doc.dim_styles.handle = h.dim_styles_table_handle = 10;
  doc.vx_table.handle = h.vx_table_handle = 11;
  h.named_objects_dictionary_handle = 12;

  // The adds below go to empty tables and cannot collide.
  LayerRecord layer = new_default_layer();
  layer.handle = h.current_layer_handle = allocate(doc);
  (void)doc.layers.add(std::move(layer));

  LineTypeRecord continuous = new_continuous_line_type();
  continuous.handle = h.continuous_line_type_handle = allocate(doc);
  (void)doc.line_types.add(std::move(continuous));
  LineTypeRecord by_layer("ByLayer");
  by_layer.handle = h.by_layer_line_type_handle = h.current_line_type_handle = allocate(doc);
  (void)doc.line_types.add(std::move(by_layer));
  LineTypeRecord by_block("ByBlock");
  by_block.handle = h.by_block_line_type_handle = allocate(doc);
  (void)doc.line_types.add(std::move(by_block));

  TextStyleRecord style = new_standard_text_style();
  style.handle = h.current_text_style_handle = allocate(doc);
  (void)doc.text_styles.add(std::move(style));

  // Each space block takes three handles: the record, its BLOCK and its ENDBLK.
  const auto space_block = [&](const char* name) {
    BlockRecord block(name);
    block.handle = reserve(doc, 3);
    block.block_entity_handle = block.handle + 1;
    block.end_block_entity_handle = block.handle + 2;
    const Handle handle = block.handle;
    (void)doc.block_records.add(std::move(block));
    return handle;
  };
  h.model_space_block_record_handle = space_block("*Model_Space");
  h.paper_space_block_record_handle = space_block("*Paper_Space");

  DimStyleRecord dim_style = new_dim_style("Standard");
  dim_style.handle = h.current_dim_style_handle = allocate(doc);
  h.dim_text_style_handle = h.current_text_style_handle;
  h.dim_line_type_handle = h.dim_ext_line1_line_type_handle = h.dim_ext_line2_line_type_handle =
      h.by_block_line_type_handle;
  (void)doc.dim_styles.add(std::move(dim_style));

  for (const char* name : {"ACAD", "AcadAnnotative", "AcCmTransparency", "AcAecLayerStandard"}) {
    AppIdRecord app(name);
    app.handle = allocate(doc);
    (void)doc.app_ids.add(std::move(app));
  }

  VPortRecord active = new_vport("*Active");
  active.handle = allocate(doc);
  (void)doc.vports.add(std::move(active));

  // Sixteen handles for the objects, from V on.
  const Handle v = reserve(doc, 16);
  const Handle groups = h.group_dictionary_handle = v;
  const Handle mline_styles = h.multiline_style_dictionary_handle = v + 1;
  const Handle layouts = h.layout_dictionary_handle = v + 2;
  const Handle plot_settings = h.plot_settings_dictionary_handle = v + 3;
  const Handle plot_styles = h.plot_style_dictionary_handle = v + 4;
  const Handle materials = h.material_dictionary_handle = v + 5;
  const Handle colours = h.colour_dictionary_handle = v + 6;
  const Handle visual_styles = h.visual_style_dictionary_handle = v + 7;
  const Handle mleader_styles = v + 8;
  const Handle table_styles = v + 9;
  const Handle mline_style = h.current_multiline_style_handle = v + 10;
  const Handle mleader_style = v + 11;
  const Handle table_style = v + 12;
  const Handle model_layout = v + 13;
  const Handle paper_layout = v + 14;
  const Handle placeholder = v + 15;
  if (BlockRecord* b = doc.block_records.get_mut("*Model_Space")) b->layout_handle = model_layout;
  if (BlockRecord* b = doc.block_records.get_mut("*Paper_Space")) b->layout_handle = paper_layout;

  const Handle root = h.named_objects_dictionary_handle;
  const auto store = [&](Handle handle, ObjectType object) { doc.objects.insert_or_assign(handle, std::move(object)); };
  store(root, new_dictionary(root, 0,
                         {{"ACAD_GROUP", groups},
                          {"ACAD_MLINESTYLE", mline_styles},
                          {"ACAD_LAYOUT", layouts},
                          {"ACAD_PLOTSETTINGS", plot_settings},
                          {"ACAD_PLOTSTYLENAME", plot_styles},
                          {"ACAD_MATERIAL", materials},
                          {"ACAD_COLOR", colours},
                          {"ACAD_VISUALSTYLE", visual_styles},
                          {"ACAD_MLEADERSTYLE", mleader_styles},
                          {"ACAD_TABLESTYLE", table_styles}}));
  store(groups, new_dictionary(groups, root));
  store(mline_styles, new_dictionary(mline_styles, root, {{"Standard", mline_style}}));
  MLineStyle standard_mline;
  standard_mline.name = "Standard";
  standard_mline.elements = {{.offset = 0.5}, {.offset = -0.5}};
  standard_mline.start_angle = standard_mline.end_angle = std::numbers::pi / 2;
  store(mline_style, owned(std::move(standard_mline), mline_style, mline_styles));
  store(mleader_styles, new_dictionary(mleader_styles, root, {{"Standard", mleader_style}}));
  MultiLeaderStyle standard_mleader = new_multileader_style("Standard");
  standard_mleader.text_style_handle = h.current_text_style_handle;
  store(mleader_style, owned(std::move(standard_mleader), mleader_style, mleader_styles));
  store(table_styles, new_dictionary(table_styles, root, {{"Standard", table_style}}));
  TableStyle standard_table = new_table_style("Standard");
  for (TableCellStyle* cell : {&standard_table.data, &standard_table.header, &standard_table.title}) {
    cell->text_style_name = "Standard";
    cell->text_style_handle = h.current_text_style_handle;
  }
  store(table_style, owned(std::move(standard_table), table_style, table_styles));
  store(layouts, new_dictionary(layouts, root, {{"Model", model_layout}, {"Layout1", paper_layout}}));
  store(model_layout,
        owned(new_layout("Model", h.model_space_block_record_handle, 0, 1), model_layout, layouts));
  store(paper_layout,
        owned(new_layout("Layout1", h.paper_space_block_record_handle, 1, 0), paper_layout, layouts));
  store(plot_settings, new_dictionary(plot_settings, root));
  store(materials, new_dictionary(materials, root));
  store(colours, new_dictionary(colours, root));
  store(visual_styles, new_dictionary(visual_styles, root));
  DictionaryWithDefault plot_style_names;
  plot_style_names.entries = {{"Normal", placeholder}};
  plot_style_names.default_entry = placeholder;
  store(plot_styles, owned(std::move(plot_style_names), plot_styles, root));
  store(placeholder, owned(Placeholder{}, placeholder, plot_styles));

  for (const auto& [dxf_name, class_name] : {std::pair{"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault"},
                                             std::pair{"DICTIONARYVAR", "AcDbDictionaryVar"},
                                             std::pair{"LAYOUT", "AcDbLayout"},
                                             std::pair{"ACDBPLACEHOLDER", "AcDbPlaceHolder"},
                                             std::pair{"PLOTSETTINGS", "AcDbPlotSettings"},
                                             std::pair{"SCALE", "AcDbScale"}}) {
    doc.classes.add(new_object_class(dxf_name, class_name));
  }
  add_standard_classes(doc.classes);
}

}  // namespace dravelin
