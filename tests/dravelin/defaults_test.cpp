#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "dravelin/src/document/header.hpp"
#include "dravelin/src/entities/common.hpp"
#include "dravelin/src/objects/object_type.hpp"
#include "dravelin/src/tables/records.hpp"

using namespace dravelin;

TEST(Defaults, HeaderVariables) {
  const HeaderVariables h = default_header_variables();
  EXPECT_EQ(h.HANDSEED, 1u);
  for (const Handle other : {h.current_layer_handle, h.block_records_table_handle, h.named_objects_dictionary_handle,
                             h.model_space_block_record_handle, h.continuous_line_type_handle, h.paper_ucs_name_handle}) {
    EXPECT_EQ(other, 0u);
  }
  EXPECT_EQ(h.EXTMIN, (Vector3{1e20, 1e20, 1e20}));
  EXPECT_EQ(h.EXTMAX, (Vector3{-1e20, -1e20, -1e20}));
  EXPECT_EQ(h.PEXTMIN, (Vector3{1e20, 1e20, 1e20}));
  EXPECT_EQ(h.PEXTMAX, (Vector3{-1e20, -1e20, -1e20}));
  EXPECT_EQ(h.DWGCODEPAGE, "ANSI_1252");
  EXPECT_EQ(h.CLAYER, "0");
  EXPECT_EQ(h.CELTYPE, "ByLayer");
  for (const std::string& style : {h.TEXTSTYLE, h.DIMSTYLE, h.CMLSTYLE, h.CTABLESTYLE, h.CMLEADERSTYLE}) {
    EXPECT_EQ(style, "Standard");
  }
  EXPECT_DOUBLE_EQ(h.DIMJOGANG, std::numbers::pi / 4);
  EXPECT_DOUBLE_EQ(h.LOFTANG1, std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(h.LOFTANG2, std::numbers::pi / 2);
  EXPECT_EQ(h.CELWEIGHT, -1);
  EXPECT_EQ(h.DIMLWD, -2);
  EXPECT_EQ(h.DIMLWE, -2);
  EXPECT_EQ(h.DIMDSEP, '.');
  EXPECT_EQ(h.TIMEZONE, -8000);
  EXPECT_EQ(h.CECOLOR, CadColor::by_layer());
  EXPECT_EQ(h.DIMCLRD, CadColor::by_block());
  EXPECT_EQ(h.INTERFERECOLOR, CadColor::index(1));
  EXPECT_FALSE(h.active_view.has_value());
  EXPECT_DOUBLE_EQ(h.SKTOLERANCE, 0.5);
}

TEST(Defaults, SketchToleranceAsTheDxfReaderStoresIt) {
  EXPECT_EQ(sketch_tolerance_from_dxf(1.5), 1.0);
  EXPECT_EQ(sketch_tolerance_from_dxf(-0.2), 0.0);
  EXPECT_EQ(sketch_tolerance_from_dxf(0.25), 0.25);
  EXPECT_EQ(sketch_tolerance_from_dxf(std::numeric_limits<double>::quiet_NaN()), 0.5);
  EXPECT_EQ(sketch_tolerance_from_dxf(std::numeric_limits<double>::infinity()), 0.5);
}

TEST(Defaults, EntityCommonData) {
  const CadEntityCommon c = default_codec_entity_common();
  EXPECT_EQ(c.layer, "0");
  EXPECT_EQ(c.line_type, "");
  EXPECT_EQ(c.line_type_scale, 1.0);
  EXPECT_EQ(c.color, CadColor::by_layer());
  EXPECT_EQ(c.line_weight, LineWeight::by_layer());
  EXPECT_EQ(c.transparency, Transparency::by_layer());
  EXPECT_EQ(c.handle, 0u);
  EXPECT_EQ(c.raw_record, nullptr);
  EXPECT_FALSE(c.extension_dictionary.has_value());
  EXPECT_TRUE(c.extended_data.empty());
}

TEST(Defaults, LayerLineTypeAndTextStyle) {
  const LayerRecord layer("Walls");
  EXPECT_EQ(layer.name, "Walls");
  EXPECT_EQ(layer.color, CadColor::index(7));
  EXPECT_EQ(layer.line_type, "Continuous");
  EXPECT_EQ(layer.line_weight, LineWeight::standard());
  EXPECT_TRUE(layer.plottable);
  EXPECT_EQ(layer.transparency, Transparency::level(0));
  EXPECT_FALSE(layer.frozen || layer.locked || layer.frozen_in_new_viewports || layer.off || layer.xref_dependent);

  LineTypeRecord dashed("DASHDOT", "dash, gap, dot");
  EXPECT_EQ(dashed.description, "dash, gap, dot");
  EXPECT_EQ(dashed.alignment, U'A');
  EXPECT_TRUE(dashed.elements.empty());
  for (const double length : {0.5, -0.25, 0.0}) {
    LineTypeElement dash;
    dash.length = length;
    dashed.elements.push_back(dash);
  }
  for (const auto& e : dashed.elements) EXPECT_TRUE(std::holds_alternative<LineTypeElement::Dash>(e.kind));

  const TextStyleRecord style("Standard");
  EXPECT_EQ(style.font_file, "txt");
  EXPECT_EQ(style.width_factor, 1.0);
  EXPECT_EQ(style.last_height, 2.5);
  EXPECT_EQ(style.fixed_height, 0.0);
  EXPECT_EQ(style.font_flags, 34);
}

// The format's default dimension style mixes inch and millimetre values; kept as it is.
TEST(Defaults, DimensionStyle) {
  const DimStyleRecord d("X");
  EXPECT_EQ(d.DIMSCALE, 1.0);
  EXPECT_EQ(d.DIMASZ, 0.18);
  EXPECT_EQ(d.DIMTXT, 0.18);
  EXPECT_EQ(d.DIMGAP, 0.625);
  EXPECT_EQ(d.DIMTAD, 1);
  EXPECT_EQ(d.DIMDSEP, '.');
  EXPECT_EQ(d.DIMPOST, "<>");
  EXPECT_EQ(d.DIMTXSTY, "Standard");
  EXPECT_TRUE(d.DIMSAH);
  EXPECT_DOUBLE_EQ(d.DIMJOGANG, std::numbers::pi / 4);
  for (const Handle h : {d.handle, d.DIMBLK_handle, d.DIMBLK1_handle, d.DIMBLK2_handle, d.DIMLDRBLK_handle,
                         d.DIMTXSTY_handle, d.DIMLTYPE_handle, d.DIMLTEX1_handle, d.DIMLTEX2_handle}) {
    EXPECT_EQ(h, 0u);
  }
  EXPECT_FALSE(d.DIMCLRD_color || d.DIMCLRE_color || d.DIMCLRT_color || d.DIMTFILLCLR_color);
}

TEST(Defaults, ViewsViewportsUcsAndApplications) {
  const VPortRecord vport("*Active");
  EXPECT_EQ(vport.grid_spacing, (Vector2{10, 10}));
  EXPECT_EQ(vport.snap_spacing, (Vector2{0.5, 0.5}));
  EXPECT_EQ(vport.upper_right, (Vector2{1, 1}));
  EXPECT_EQ(vport.view_height, 10.0);
  EXPECT_EQ(vport.circle_sides, 100);
  EXPECT_EQ(vport.major_grid_lines, 5);
  EXPECT_TRUE(vport.fast_zoom && vport.ucs_icon_on && vport.ucs_icon_at_origin && vport.ucs_per_viewport &&
              vport.default_lighting);
  EXPECT_EQ(vport.grid_flags, (std::array<bool, 4>{false, true, false, false}));
  EXPECT_EQ(vport.ambient_color, CadColor::index(250));

  const ViewRecord view("Front");
  EXPECT_EQ(view.height, 1.0);
  EXPECT_EQ(view.width, 1.0);
  EXPECT_EQ(view.direction, (Vector3{0, 0, 1}));
  EXPECT_EQ(view.lens_length, 50.0);
  EXPECT_TRUE(view.default_lighting);
  EXPECT_EQ(view.default_lighting_type, 1);
  EXPECT_EQ(view.ambient_color, CadColor::index(250));

  const UcsRecord ucs("Tilted");
  EXPECT_EQ(ucs.x_axis, (Vector3{1, 0, 0}));
  EXPECT_EQ(ucs.y_axis, (Vector3{0, 1, 0}));
  EXPECT_EQ(AppIdRecord("ACAD").handle, 0u);
  EXPECT_EQ(VxTableRecord{}.handle, 0u);
}

TEST(Defaults, BlockRecordAndTableCellStyle) {
  const BlockRecord block("B");
  EXPECT_TRUE(block.entities.empty() && block.block_reference_handles.empty() && block.preview.empty());
  EXPECT_TRUE(block.xref_path.empty() && block.description.empty());
  EXPECT_EQ(block.base_point, Vector3{});
  EXPECT_TRUE(block.explodable);
  EXPECT_FALSE(block.anonymous || block.has_attributes || block.is_xref || block.is_xref_overlay ||
               block.xref_dependent || block.loaded || block.scale_uniformly);
  EXPECT_EQ(block.insert_units, 0);

  const TableCellStyle cell = default_table_cell_style();
  EXPECT_FALSE(cell.identifier.has_value());
  EXPECT_EQ(cell.text_style_name, "Standard");
  EXPECT_EQ(cell.text_height, 0.18);
  EXPECT_EQ(cell.text_color, CadColor::by_block());
  EXPECT_EQ(cell.fill_color, CadColor::index(7));
  EXPECT_EQ(cell.value_data_type, 512);
  EXPECT_EQ(cell.alignment, 5);
  for (const auto& border : cell.borders) {
    EXPECT_EQ(border.line_weight.kind, LineWeight::Kind::ByBlock);
    EXPECT_EQ(border.color, CadColor::by_block());
    EXPECT_EQ(border.value_16, 1);
    EXPECT_FALSE(border.hidden);
  }
}
