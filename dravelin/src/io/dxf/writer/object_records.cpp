// Extension records, groups, draw-order tables, dictionary variables, layouts and page set-ups,
// multiline and multileader styles.

#include "dravelin/src/io/dxf/writer/object_records.hpp"

#include <algorithm>
#include <numeric>

#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/io/dxf/writer/colors.hpp"
#include "dravelin/src/io/dxf/writer/try_write.hpp"

namespace dravelin {
namespace {

WriteResult write_reactors(DxfWriterContext& ctx, std::span<const Handle> reactors) {
  const auto kept = retain_written_handles(ctx, reactors);
  if (kept.empty()) return {};
  DXF_TRY(ctx.writer.write_string(102, "{ACAD_REACTORS"));
  for (const Handle h : kept) DXF_TRY(ctx.writer.write_handle(330, h));
  return ctx.writer.write_string(102, "}");
}

WriteResult write_xdictionary(DxfWriterContext& ctx, const std::optional<Handle>& dictionary) {
  if (!dictionary || *dictionary == 0 || !handle_is_written(ctx, *dictionary)) return {};
  DXF_TRY(ctx.writer.write_string(102, "{ACAD_XDICTIONARY"));
  DXF_TRY(ctx.writer.write_handle(360, *dictionary));
  return ctx.writer.write_string(102, "}");
}

// A reference to what the file does not hold is left out (written as 0 where the group stays).
Handle written_or_zero(const DxfWriterContext& ctx, Handle h) { return h != 0 && handle_is_written(ctx, h) ? h : 0; }

WriteResult write_xrecord(DxfWriterContext& ctx, const XRecord& x) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "XRECORD"));
  DXF_TRY(w.write_handle(5, x.common.handle));
  DXF_TRY(write_reactors(ctx, x.common.reactors));
  DXF_TRY(write_xdictionary(ctx, x.common.extension_dictionary));
  DXF_TRY(w.write_handle(330, x.common.owner));
  DXF_TRY(w.write_string(100, "AcDbXrecord"));
  DXF_TRY(w.write_byte(280, static_cast<std::uint8_t>(x.cloning_flag)));
  for (const XRecordEntry& e : x.entries) {
    const std::int32_t code = e.code;
    const WriteResult r = std::visit(
        [&](const auto& v) -> WriteResult {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::string>) {
            return w.write_caret_text(code, v);
          } else if constexpr (std::is_same_v<V, std::int16_t>) {
            return w.write_i16(code, v);
          } else if constexpr (std::is_same_v<V, std::int32_t>) {
            return w.write_i32(code, v);
          } else if constexpr (std::is_same_v<V, std::int64_t>) {
            return w.write_i64(code, v);
          } else if constexpr (std::is_same_v<V, double>) {
            return w.write_double(code, v);
          } else if constexpr (std::is_same_v<V, std::uint8_t>) {
            return w.write_byte(code, v);
          } else if constexpr (std::is_same_v<V, bool>) {
            return w.write_bool(code, v);
          } else if constexpr (std::is_same_v<V, Handle>) {
            return w.write_handle(code, v);
          } else if constexpr (std::is_same_v<V, Vector3>) {
            return w.write_point(code, v.x, v.y, v.z);
          } else {
            return w.write_binary(code, v);
          }
        },
        e.value);
    if (!r) return r;
  }
  return {};
}

// The stored sort handles only give the order: the entries get fresh handles of the run's
// reserved range in that order, so no sort handle can clash with a record of the file.
WriteResult write_sort_table(DxfWriterContext& ctx, const SortEntsTable& t) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "SORTENTSTABLE"));
  DXF_TRY(w.write_handle(5, t.common.handle));
  DXF_TRY(w.write_handle(330, t.common.owner));
  DXF_TRY(w.write_string(100, "AcDbSortentsTable"));
  DXF_TRY(w.write_handle(330, t.block_handle));
  std::vector<SortEntsEntry> entries;
  for (const SortEntsEntry& e : t.entries()) {
    // An entity the file does not hold is not ordered.
    if (e.entity != 0 && handle_is_written(ctx, e.entity)) entries.push_back(e);
  }
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::ranges::stable_sort(order, {}, [&](std::size_t i) { return entries[i].sort_handle; });
  std::vector<Handle> fresh(entries.size());
  for (const std::size_t i : order) {
    const auto h = ctx.allocate_handle();
    if (!h) return std::unexpected(h.error());
    fresh[i] = *h;
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    DXF_TRY(w.write_handle(331, entries[i].entity));
    DXF_TRY(w.write_handle(5, fresh[i]));
  }
  return {};
}

// The page set-up groups LAYOUT and PLOTSETTINGS share, from group 1 to group 333. The model
// bit (1024) of a layout named "Model" is or-ed into group 70, which carries the low 16 bits.
WriteResult write_plot_settings_groups(DxfWriterContext& ctx, const PlotSettingsValues& p, std::uint16_t extra_flags,
                                       Handle shade_plot) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(1, p.page_setup_name));
  DXF_TRY(w.write_string(2, p.printer_name));
  DXF_TRY(w.write_string(4, p.paper_size));
  DXF_TRY(w.write_string(6, p.plot_view_name));
  DXF_TRY(w.write_string(7, p.current_style_sheet));
  DXF_TRY(w.write_double(40, p.left_margin));
  DXF_TRY(w.write_double(41, p.bottom_margin));
  DXF_TRY(w.write_double(42, p.right_margin));
  DXF_TRY(w.write_double(43, p.top_margin));
  DXF_TRY(w.write_double(44, p.paper_width));
  DXF_TRY(w.write_double(45, p.paper_height));
  DXF_TRY(w.write_double(46, p.plot_origin.x));
  DXF_TRY(w.write_double(47, p.plot_origin.y));
  DXF_TRY(w.write_double(48, p.window_min.x));
  DXF_TRY(w.write_double(49, p.window_min.y));
  DXF_TRY(w.write_double(140, p.window_max.x));
  DXF_TRY(w.write_double(141, p.window_max.y));
  DXF_TRY(w.write_double(142, p.numerator));
  DXF_TRY(w.write_double(143, p.denominator));
  DXF_TRY(w.write_double(147, p.standard_scale_factor));
  DXF_TRY(w.write_double(148, p.paper_image_origin.x));
  DXF_TRY(w.write_double(149, p.paper_image_origin.y));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(p.plot_layout_flags | extra_flags)));
  DXF_TRY(w.write_i16(72, p.paper_units));
  DXF_TRY(w.write_i16(73, p.rotation));
  DXF_TRY(w.write_i16(74, p.plot_type));
  DXF_TRY(w.write_i16(75, p.standard_scale_type));
  DXF_TRY(w.write_i16(76, p.shade_plot_mode));
  DXF_TRY(w.write_i16(77, p.shade_plot_resolution_level));
  DXF_TRY(w.write_i16(78, p.shade_plot_dpi));
  if (const Handle h = written_or_zero(ctx, shade_plot); h != 0) DXF_TRY(w.write_handle(333, h));
  return {};
}

// The visual style of a shaded plot: the layout's own when it has one, else the page set-up's.
Handle shade_plot_of(Handle own, const PlotSettingsValues& p) { return own != 0 ? own : p.visual_style_handle; }

WriteResult write_layout(DxfWriterContext& ctx, const Layout& l) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "LAYOUT"));
  DXF_TRY(w.write_handle(5, l.common.handle));
  DXF_TRY(write_xdictionary(ctx, l.common.extension_dictionary));
  DXF_TRY(write_reactors(ctx, l.common.reactors));
  DXF_TRY(w.write_handle(330, l.common.owner));
  DXF_TRY(w.write_string(100, "AcDbPlotSettings"));
  if (!l.extra_groups.empty()) {
    // The page set-up groups as read stand for the structured ones.
    for (const KeptGroup& g : l.extra_groups) DXF_TRY(w.write_string(g.code, g.text));
  } else {
    // Only the layout named exactly "Model" is the model layout.
    DXF_TRY(write_plot_settings_groups(ctx, l.plot, l.name == "Model" ? 1024 : 0, shade_plot_of(l.shade_plot, l.plot)));
  }
  DXF_TRY(w.write_string(100, "AcDbLayout"));
  DXF_TRY(w.write_string(1, l.name));
  DXF_TRY(w.write_i16(70, l.layout_flags));
  DXF_TRY(w.write_i16(71, l.tab_order));
  DXF_TRY(w.write_point2(10, l.limits_min.x, l.limits_min.y));
  DXF_TRY(w.write_point2(11, l.limits_max.x, l.limits_max.y));
  DXF_TRY(w.write_point(12, l.insertion_base.x, l.insertion_base.y, l.insertion_base.z));
  DXF_TRY(w.write_point(14, l.extents_min.x, l.extents_min.y, l.extents_min.z));
  DXF_TRY(w.write_point(15, l.extents_max.x, l.extents_max.y, l.extents_max.z));
  DXF_TRY(w.write_double(146, l.elevation));
  DXF_TRY(w.write_point(13, l.ucs_origin.x, l.ucs_origin.y, l.ucs_origin.z));
  DXF_TRY(w.write_point(16, l.ucs_x_axis.x, l.ucs_x_axis.y, l.ucs_x_axis.z));
  DXF_TRY(w.write_point(17, l.ucs_y_axis.x, l.ucs_y_axis.y, l.ucs_y_axis.z));
  DXF_TRY(w.write_i16(76, l.ucs_ortho_type));
  DXF_TRY(w.write_handle(330, l.block_record));
  if (const Handle h = written_or_zero(ctx, l.last_active_viewport); h != 0) DXF_TRY(w.write_handle(331, h));
  if (const Handle h = written_or_zero(ctx, l.ucs); h != 0) DXF_TRY(w.write_handle(345, h));
  if (const Handle h = written_or_zero(ctx, l.base_ucs); h != 0) DXF_TRY(w.write_handle(346, h));
  return {};
}

// A page set-up of its own. Its reactors and extension dictionary, like every other reference,
// stay inside the file: a dictionary of handle 0 would name nothing.
WriteResult write_plot_settings(DxfWriterContext& ctx, const PlotSettings& p) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "PLOTSETTINGS"));
  DXF_TRY(w.write_handle(5, p.common.handle));
  DXF_TRY(write_reactors(ctx, p.common.reactors));
  DXF_TRY(write_xdictionary(ctx, p.common.extension_dictionary));
  DXF_TRY(w.write_handle(330, p.common.owner));
  DXF_TRY(w.write_string(100, "AcDbPlotSettings"));
  return write_plot_settings_groups(ctx, p.values, 0, p.values.visual_style_handle);
}

WriteResult write_group(DxfWriterContext& ctx, const Group& g) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "GROUP"));
  DXF_TRY(w.write_handle(5, g.common.handle));
  DXF_TRY(w.write_handle(330, g.common.owner));
  DXF_TRY(w.write_string(100, "AcDbGroup"));
  DXF_TRY(w.write_string(300, g.description));
  DXF_TRY(w.write_i16(70, g.unnamed ? 1 : 0));
  DXF_TRY(w.write_i16(71, g.selectable ? 1 : 0));
  // A member the file does not hold is not named.
  for (const Handle h : retain_written_handles(ctx, g.entities)) DXF_TRY(w.write_handle(340, h));
  return {};
}

// The owner is the only reactor.
WriteResult write_dictionary_variable(DxfWriterContext& ctx, const DictionaryVariable& v) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "DICTIONARYVAR"));
  DXF_TRY(w.write_handle(5, v.common.handle));
  if (v.common.owner != 0) {
    DXF_TRY(w.write_string(102, "{ACAD_REACTORS"));
    DXF_TRY(w.write_handle(330, v.common.owner));
    DXF_TRY(w.write_string(102, "}"));
  }
  DXF_TRY(w.write_handle(330, v.common.owner));
  DXF_TRY(w.write_string(100, "DictionaryVariables"));
  DXF_TRY(w.write_byte(280, static_cast<std::uint8_t>(v.schema_number)));
  return w.write_string(1, v.value);
}

WriteResult write_mline_style(DxfWriterContext& ctx, const MLineStyle& m) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "MLINESTYLE"));
  DXF_TRY(w.write_handle(5, m.common.handle));
  DXF_TRY(w.write_handle(330, m.common.owner));
  DXF_TRY(w.write_string(100, "AcDbMlineStyle"));
  DXF_TRY(w.write_string(2, m.name));
  DXF_TRY(w.write_i16(70, m.flags));
  DXF_TRY(w.write_string(3, m.description));
  // A true colour keeps its nearest palette index rather than falling back to by layer.
  DXF_TRY(w.write_i16(62, color_to_index(m.fill_color)));
  DXF_TRY(w.write_double(51, m.start_angle * kDxfDegreesPerRadian));
  DXF_TRY(w.write_double(52, m.end_angle * kDxfDegreesPerRadian));
  DXF_TRY(w.write_i16(71, static_cast<std::int16_t>(m.elements.size())));
  for (const MLineStyleElement& e : m.elements) {
    DXF_TRY(w.write_double(49, e.offset));
    DXF_TRY(w.write_i16(62, color_to_index(e.color)));
    DXF_TRY(w.write_string(6, e.line_type));
  }
  return {};
}

// -1 by layer, -2 by block, -3 the default, else the weight itself.
std::int32_t line_weight_number(const LineWeight& lw) {
  switch (lw.kind) {
    case LineWeight::Kind::ByLayer: return -1;
    case LineWeight::Kind::ByBlock: return -2;
    case LineWeight::Kind::Default: return -3;
    case LineWeight::Kind::Explicit: break;
  }
  return lw.value;
}

// An optional reference is written when present; one to a record the file does not hold is not.
WriteResult write_optional_reference(DxfWriterContext& ctx, std::int32_t code, const std::optional<Handle>& h) {
  if (!h || (*h != 0 && !handle_is_written(ctx, *h))) return {};
  return ctx.writer.write_handle(code, *h);
}

WriteResult write_mleader_style(DxfWriterContext& ctx, const MultiLeaderStyle& m) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "MLEADERSTYLE"));
  DXF_TRY(w.write_handle(5, m.common.handle));
  DXF_TRY(w.write_handle(330, m.common.owner));
  DXF_TRY(w.write_string(100, "AcDbMLeaderStyle"));
  DXF_TRY(w.write_i16(170, m.content_type));
  DXF_TRY(w.write_i16(171, m.draw_mleader_order));
  DXF_TRY(w.write_i16(172, m.draw_leader_order));
  DXF_TRY(w.write_i32(90, m.max_leader_points));
  DXF_TRY(w.write_double(40, m.first_segment_angle));
  DXF_TRY(w.write_double(41, m.second_segment_angle));
  DXF_TRY(w.write_i16(173, m.leader_type));
  DXF_TRY(write_group_color_value(ctx, 91, m.leader_line_color));
  // Without a line type of its own the leader line follows its layer.
  const Handle line_type = m.leader_line_type_handle.value_or(0) != 0 ? *m.leader_line_type_handle : ctx.by_layer_line_type;
  if (written_or_zero(ctx, line_type) != 0) DXF_TRY(w.write_handle(340, line_type));
  DXF_TRY(w.write_i32(92, line_weight_number(m.leader_line_weight)));
  DXF_TRY(w.write_bool(290, m.landing_enabled));
  DXF_TRY(w.write_double(42, m.landing_gap));
  DXF_TRY(w.write_bool(291, m.dogleg_enabled));
  DXF_TRY(w.write_double(43, m.dogleg_length));
  DXF_TRY(w.write_string(3, m.description));
  DXF_TRY(write_optional_reference(ctx, 341, m.arrowhead_handle));
  DXF_TRY(w.write_double(44, m.arrowhead_size));
  DXF_TRY(w.write_string(300, m.default_text));
  // The style as read, else the one the model names.
  const std::optional<Handle> text_style =
      m.mtext_style_handle ? m.mtext_style_handle
                           : (m.text_style_handle != 0 ? std::optional<Handle>(m.text_style_handle) : std::nullopt);
  DXF_TRY(write_optional_reference(ctx, 342, text_style));
  DXF_TRY(w.write_i16(174, m.text_left_attachment));
  DXF_TRY(w.write_i16(175, m.text_angle_type));
  DXF_TRY(w.write_i16(176, m.text_alignment_type));
  DXF_TRY(w.write_i16(178, m.text_right_attachment));
  DXF_TRY(write_group_color_value(ctx, 93, m.text_color));
  DXF_TRY(w.write_double(45, m.text_height));
  DXF_TRY(w.write_bool(292, m.text_frame));
  DXF_TRY(w.write_bool(297, m.text_always_left));
  DXF_TRY(w.write_double(46, m.align_space));
  DXF_TRY(write_optional_reference(ctx, 343, m.block_content_handle));
  DXF_TRY(write_group_color_value(ctx, 94, m.block_content_color));
  DXF_TRY(w.write_double(47, m.block_content_scale.x));
  DXF_TRY(w.write_double(49, m.block_content_scale.y));
  DXF_TRY(w.write_double(140, m.block_content_scale.z));
  DXF_TRY(w.write_bool(293, m.block_scale_enabled));
  DXF_TRY(w.write_double(141, m.block_content_rotation));
  DXF_TRY(w.write_bool(294, m.block_rotation_enabled));
  DXF_TRY(w.write_i16(177, m.block_connection_type));
  DXF_TRY(w.write_double(142, m.scale_factor));
  DXF_TRY(w.write_bool(295, m.property_changed));
  DXF_TRY(w.write_bool(296, m.annotative));
  return w.write_double(143, m.break_gap);
}

}  // namespace

bool object_record_has_dxf_writer(const ObjectType& object) {
  return object.get_if<XRecord>() != nullptr || object.get_if<SortEntsTable>() != nullptr ||
         object.get_if<Layout>() != nullptr || object.get_if<MLineStyle>() != nullptr ||
         object.get_if<PlotSettings>() != nullptr || object.get_if<Group>() != nullptr ||
         object.get_if<MultiLeaderStyle>() != nullptr || object.get_if<DictionaryVariable>() != nullptr;
}

WriteResult write_object_record(DxfWriterContext& ctx, const CadDocument&, const ObjectType& object) {
  if (const auto* x = object.get_if<XRecord>()) return write_xrecord(ctx, *x);
  if (const auto* t = object.get_if<SortEntsTable>()) return write_sort_table(ctx, *t);
  if (const auto* l = object.get_if<Layout>()) return write_layout(ctx, *l);
  if (const auto* m = object.get_if<MLineStyle>()) return write_mline_style(ctx, *m);
  if (const auto* p = object.get_if<PlotSettings>()) return write_plot_settings(ctx, *p);
  if (const auto* g = object.get_if<Group>()) return write_group(ctx, *g);
  if (const auto* m = object.get_if<MultiLeaderStyle>()) return write_mleader_style(ctx, *m);
  if (const auto* v = object.get_if<DictionaryVariable>()) return write_dictionary_variable(ctx, *v);
  return std::unexpected(CodecError(codec_error::NotImplemented{"DXF output of this object kind is not available in this build"}));
}

}  // namespace dravelin
