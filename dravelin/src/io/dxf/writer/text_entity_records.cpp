// Single-line text, multiline text, attribute definitions, attributes and block references with
// their attributes.

#include <algorithm>
#include <cmath>
#include <variant>

#include "dravelin/src/io/dxf/writer/entity_records.hpp"
#include "dravelin/src/io/dxf/writer/try_write.hpp"

namespace dravelin {
namespace {

// False for NaN.
bool mtext_positive(double value) { return value > 0.0; }


WriteResult write_record(DxfWriterContext& ctx, const TextEntity& e, Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "TEXT"));
  DXF_TRY(write_entity_common(ctx, e.common, owner));
  DXF_TRY(w.write_string(100, "AcDbText"));
  if (dxf_differs(e.thickness, 0.0)) DXF_TRY(w.write_double(39, e.thickness));
  DXF_TRY(write_vec(w, 10, e.insertion_point));
  DXF_TRY(w.write_double(40, e.height));
  DXF_TRY(w.write_string(1, e.value));
  if (dxf_differs(e.rotation, 0.0)) DXF_TRY(w.write_double(50, e.rotation * kDxfDegreesPerRadian));
  if (dxf_differs(e.width_factor, 1.0)) DXF_TRY(w.write_double(41, e.width_factor));
  if (dxf_differs(e.oblique_angle, 0.0)) DXF_TRY(w.write_double(51, e.oblique_angle * kDxfDegreesPerRadian));
  DXF_TRY(w.write_string(7, e.style_name));
  if (e.generation_flags != 0) DXF_TRY(w.write_i16(71, e.generation_flags));
  DXF_TRY(w.write_i16(72, e.horizontal_alignment));
  if (e.alignment_point) DXF_TRY(write_vec(w, 11, *e.alignment_point));
  DXF_TRY(write_extrusion(w, e.normal));
  DXF_TRY(w.write_string(100, "AcDbText"));
  return w.write_i16(73, e.vertical_alignment);
}

// Columns of dynamic columns with manual height count their heights; else the stored count.
std::int16_t column_count_of(const MText& m) {
  if (m.column_type == 2 && !m.column_auto_height) {
    return static_cast<std::int16_t>(std::min<std::size_t>(m.column_heights.size(), 32767));
  }
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(m.column_count, 0, 32767));
}

WriteResult write_record(DxfWriterContext& ctx, const MText& m, Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "MTEXT"));
  DXF_TRY(write_entity_common(ctx, m.common, owner));
  DXF_TRY(w.write_string(100, "AcDbMText"));
  DXF_TRY(write_vec(w, 10, m.insertion_point));
  DXF_TRY(w.write_double(40, m.height));
  DXF_TRY(w.write_double(41, m.rect_width));
  DXF_TRY(w.write_i16(71, m.attachment_point));
  DXF_TRY(w.write_i16(72, m.drawing_direction));
  DXF_TRY(write_mtext_contents(w, m.value));
  DXF_TRY(w.write_string(7, m.style_name));
  if (m.x_direction) {
    DXF_TRY(write_vec(w, 11, *m.x_direction));
  } else {
    DXF_TRY(w.write_point(11, std::cos(m.rotation), std::sin(m.rotation), 0.0));
  }
  if (mtext_positive(m.extents_width)) DXF_TRY(w.write_double(42, m.extents_width));
  if (mtext_positive(m.extents_height)) DXF_TRY(w.write_double(43, m.extents_height));
  DXF_TRY(w.write_i16(73, static_cast<std::int16_t>(m.line_spacing_style)));
  DXF_TRY(w.write_double(44, m.line_spacing_factor));
  if (m.rect_height) DXF_TRY(w.write_double(46, *m.rect_height));
  if (m.background_fill_flags != 0) {
    DXF_TRY(w.write_i32(90, m.background_fill_flags));
    DXF_TRY(w.write_double(45, m.background_scale));
    if (const auto number = dxf_color_number(m.background_color)) {
      DXF_TRY(w.write_i16(63, *number));
    } else {
      DXF_TRY(w.write_i32(421, dxf_true_color(m.background_color)));
    }
    if (m.background_transparency != 0) DXF_TRY(w.write_i32(441, m.background_transparency));
  }
  const std::int16_t count = column_count_of(m);
  const bool manual_heights = m.column_type == 2 && !m.column_auto_height;
  if (m.column_type == 0 || !ctx.at_least(CadVersion::AC1032)) {
    if (m.column_type != 0) {
      DXF_TRY(w.write_i16(75, m.column_type));
      DXF_TRY(w.write_i16(76, count));
      DXF_TRY(w.write_i16(78, m.column_flow_reversed ? 1 : 0));
      DXF_TRY(w.write_i16(79, m.column_auto_height ? 1 : 0));
      DXF_TRY(w.write_double(48, m.column_width));
      DXF_TRY(w.write_double(49, m.column_gutter));
      if (manual_heights) {
        for (std::size_t i = 0; i < m.column_heights.size() && i < static_cast<std::size_t>(count); ++i) {
          DXF_TRY(w.write_double(50, m.column_heights[i]));
        }
      }
    }
    return write_extrusion(w, m.normal);
  }
  DXF_TRY(write_extrusion(w, m.normal));
  DXF_TRY(w.write_string(101, "Embedded Object"));
  DXF_TRY(w.write_i16(70, m.attachment_point));
  DXF_TRY(w.write_point(10, std::cos(m.rotation), std::sin(m.rotation), 0.0));
  DXF_TRY(write_vec(w, 11, m.insertion_point));
  DXF_TRY(w.write_double(40, m.rect_width));
  DXF_TRY(w.write_double(41, m.rect_height.value_or(0.0)));
  DXF_TRY(w.write_double(42, m.extents_width));
  DXF_TRY(w.write_double(43, m.extents_height));
  DXF_TRY(w.write_i16(71, m.column_type));
  DXF_TRY(w.write_i16(72, count));
  DXF_TRY(w.write_double(44, m.column_width));
  DXF_TRY(w.write_double(45, m.column_gutter));
  DXF_TRY(w.write_i16(73, m.column_auto_height ? 1 : 0));
  DXF_TRY(w.write_i16(74, m.column_flow_reversed ? 1 : 0));
  if (manual_heights) {
    for (const double h : m.column_heights) DXF_TRY(w.write_double(46, h));
  }
  return {};
}

// From AC1032 a multiline attribute carries its text as an embedded MTEXT.
bool written_with_mtext(const DxfWriterContext& ctx, const AttributeFields& a) {
  return ctx.at_least(CadVersion::AC1032) && (a.embedded_mtext.has_value() || a.is_multiline);
}

WriteResult write_attribute_value(DxfGroupWriter& w, bool with_mtext, const AttributeFields& a) {
  const std::string& text = with_mtext && a.embedded_mtext ? (*a.embedded_mtext)->value : a.value;
  if (text.find_first_of("\r\n") != std::string::npos) return w.write_string(1, line_breaks_as_paragraphs(text));
  return w.write_string(1, text);
}

WriteResult write_attribute_embedded_mtext(DxfGroupWriter& w, std::int16_t kind, const AttributeFields& a) {
  std::optional<MText> derived;
  if (!a.embedded_mtext) {
    derived = new_text_entity_from_parts(a.value, a.insertion_point);
    derived->normal = a.normal;
    derived->rotation = a.rotation;
    derived->height = a.height;
    derived->style_name = a.style_name;
  }
  const MText& m = derived ? *derived : **a.embedded_mtext;
  DXF_TRY(w.write_i16(71, kind));
  DXF_TRY(w.write_i16(72, 0));
  DXF_TRY(write_vec(w, 11, a.alignment_point));
  DXF_TRY(w.write_string(101, "Embedded Object"));
  DXF_TRY(write_vec(w, 10, m.insertion_point));
  DXF_TRY(w.write_double(40, m.height));
  DXF_TRY(w.write_double(41, m.rect_width));
  DXF_TRY(w.write_double(46, m.rect_height.value_or(0.0)));
  DXF_TRY(w.write_i16(71, m.attachment_point));
  DXF_TRY(w.write_i16(72, m.drawing_direction));
  DXF_TRY(write_mtext_contents(w, m.value));
  DXF_TRY(w.write_string(7, m.style_name));
  DXF_TRY(write_extrusion(w, m.normal));
  if (dxf_differs(m.rotation, 0.0)) {
    if (m.x_direction && std::atan2(m.x_direction->y, m.x_direction->x) == m.rotation) {
      DXF_TRY(write_vec(w, 11, *m.x_direction));
    } else {
      DXF_TRY(w.write_point(11, std::cos(m.rotation), std::sin(m.rotation), 0.0));
    }
  }
  if (mtext_positive(m.extents_width)) DXF_TRY(w.write_double(42, m.extents_width));
  if (mtext_positive(m.extents_height)) DXF_TRY(w.write_double(43, m.extents_height));
  if (dxf_differs(m.rotation, 0.0)) DXF_TRY(w.write_double(50, m.rotation * kDxfDegreesPerRadian));
  DXF_TRY(w.write_i16(73, static_cast<std::int16_t>(m.line_spacing_style)));
  return w.write_double(44, m.line_spacing_factor);
}

// The groups ATTRIB and ATTDEF share; the definition adds its prompt.
WriteResult write_attribute_record(DxfWriterContext& ctx, std::string_view name, const AttributeFields& a,
                                   const CadEntityCommon& common, Handle owner, const std::string* prompt) {
  DxfGroupWriter& w = ctx.writer;
  const bool with_mtext = written_with_mtext(ctx, a);
  DXF_TRY(w.write_string(0, name));
  DXF_TRY(write_entity_common(ctx, common, owner));
  DXF_TRY(w.write_string(100, "AcDbText"));
  DXF_TRY(write_vec(w, 10, a.insertion_point));
  DXF_TRY(w.write_double(40, a.height));
  DXF_TRY(write_attribute_value(w, with_mtext, a));
  DXF_TRY(w.write_double(50, a.rotation * kDxfDegreesPerRadian));
  DXF_TRY(w.write_double(41, a.width_factor));
  DXF_TRY(w.write_double(51, a.oblique_angle * kDxfDegreesPerRadian));
  DXF_TRY(w.write_string(7, a.style_name));
  DXF_TRY(w.write_i16(71, static_cast<std::int16_t>(a.generation_flags)));
  DXF_TRY(w.write_i16(72, a.horizontal_alignment));
  DXF_TRY(write_vec(w, 11, a.alignment_point));
  DXF_TRY(write_vec(w, 210, a.normal));
  DXF_TRY(w.write_string(100, prompt ? "AcDbAttributeDefinition" : "AcDbAttribute"));
  if (ctx.at_least(CadVersion::AC1024)) DXF_TRY(w.write_byte(280, 0));
  if (prompt) DXF_TRY(w.write_string(3, *prompt));
  DXF_TRY(w.write_string(2, a.tag));
  const int flags = (a.invisible ? 1 : 0) | (a.constant ? 2 : 0) | (a.verify ? 4 : 0) | (a.preset ? 8 : 0) |
                    (a.flag_16 ? 16 : 0) | (a.flag_128 ? 128 : 0);
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(flags)));
  DXF_TRY(w.write_i16(73, static_cast<std::int16_t>(a.field_length)));
  DXF_TRY(w.write_i16(74, a.vertical_alignment));
  if (ctx.at_least(CadVersion::AC1021)) DXF_TRY(w.write_byte(280, a.lock_position ? 1 : 0));
  if (with_mtext) DXF_TRY(write_attribute_embedded_mtext(w, prompt ? 4 : 2, a));
  return {};
}

WriteResult write_record(DxfWriterContext& ctx, const AttributeDefinition& e, Handle owner) {
  return write_attribute_record(ctx, "ATTDEF", e, e.common, owner, &e.prompt);
}

WriteResult write_record(DxfWriterContext& ctx, const Attribute& e, Handle owner) {
  return write_attribute_entity(ctx, e, owner);
}

WriteResult write_record(DxfWriterContext& ctx, const Insert& e, Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, e.view_rep_handle ? "ACDBVIEWREPBLOCKREFERENCE" : "INSERT"));
  DXF_TRY(write_entity_common(ctx, e.common, owner));
  DXF_TRY(w.write_string(100, is_minsert(e) ? "AcDbMInsertBlock" : "AcDbBlockReference"));
  if (!e.attributes.empty()) DXF_TRY(w.write_i16(66, 1));
  DXF_TRY(w.write_string(2, e.block_name));
  DXF_TRY(write_vec(w, 10, e.insertion_point));
  if (dxf_differs(e.scale.x, 1.0)) DXF_TRY(w.write_double(41, e.scale.x));
  if (dxf_differs(e.scale.y, 1.0)) DXF_TRY(w.write_double(42, e.scale.y));
  if (dxf_differs(e.scale.z, 1.0)) DXF_TRY(w.write_double(43, e.scale.z));
  if (dxf_differs(e.rotation, 0.0)) DXF_TRY(w.write_double(50, e.rotation * kDxfDegreesPerRadian));
  if (e.column_count >= 2) DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(e.column_count)));
  if (e.row_count >= 2) DXF_TRY(w.write_i16(71, static_cast<std::int16_t>(e.row_count)));
  if (dxf_differs(e.column_spacing, 0.0)) DXF_TRY(w.write_double(44, e.column_spacing));
  if (dxf_differs(e.row_spacing, 0.0)) DXF_TRY(w.write_double(45, e.row_spacing));
  DXF_TRY(write_extrusion(w, e.normal));
  if (e.view_rep_handle) {
    DXF_TRY(w.write_string(100, "AcDbViewRepBlockReference"));
    DXF_TRY(w.write_handle(330, *e.view_rep_handle));
  }
  DXF_TRY(write_extended_data(ctx, e.common.extended_data.entries));
  if (e.attributes.empty()) return {};
  for (const Attribute& a : e.attributes) {
    if (a.common.handle != 0) {
      DXF_TRY(write_attribute_entity(ctx, a, e.common.handle));
      continue;
    }
    // The document keeps handle 0; the handle lives in this output only.
    const auto h = fresh_handle(ctx);
    if (!h) return std::unexpected(h.error());
    Attribute copy = a;
    copy.common.handle = *h;
    DXF_TRY(write_attribute_entity(ctx, copy, e.common.handle));
  }
  const auto seqend = fresh_handle(ctx);
  if (!seqend) return std::unexpected(seqend.error());
  return write_seqend_record(ctx, *seqend, e.common.handle, e.common.layer);
}

}  // namespace

WriteResult write_attribute_entity(DxfWriterContext& ctx, const Attribute& attribute, Handle owner) {
  DXF_TRY(write_attribute_record(ctx, "ATTRIB", attribute, attribute.common, owner, nullptr));
  return write_extended_data(ctx, attribute.common.extended_data.entries);
}

WriteResult write_text_entity(DxfWriterContext& ctx, const EntityType& entity, Handle owner) {
  return std::visit(
      [&](const auto& e) -> WriteResult {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, Boxed<MText>>) {
          return write_record(ctx, *e, owner);
        } else if constexpr (std::is_same_v<T, TextEntity> || std::is_same_v<T, AttributeDefinition> ||
                             std::is_same_v<T, Attribute> || std::is_same_v<T, Insert>) {
          return write_record(ctx, e, owner);
        } else {
          return std::unexpected(CodecError(codec_error::NotImplemented{
              "DXF output of " + std::string(entity.type_name()) + " is not available in this build"}));
        }
      },
      entity.record());
}

}  // namespace dravelin
