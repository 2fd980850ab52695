// Extension records, draw-order tables, layouts and multiline styles.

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
    // The page set-up values this model keeps; the rest are those of a new page set-up.
    for (const std::int32_t code : {1, 2, 4, 6, 7}) DXF_TRY(w.write_string(code, ""));
    for (const std::int32_t code : {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 140, 141}) DXF_TRY(w.write_double(code, 0.0));
    DXF_TRY(w.write_double(142, l.print_scale_numerator));
    DXF_TRY(w.write_double(143, l.print_scale_denominator));
    DXF_TRY(w.write_double(147, l.standard_scale_factor));
    DXF_TRY(w.write_double(148, 0.0));
    DXF_TRY(w.write_double(149, 0.0));
    DXF_TRY(w.write_i16(70, l.name == "Model" ? 1024 : 0));
    DXF_TRY(w.write_i16(72, 0));
    DXF_TRY(w.write_i16(73, 0));
    DXF_TRY(w.write_i16(74, l.plot_type));
    DXF_TRY(w.write_i16(75, 0));
    DXF_TRY(w.write_i16(76, 0));
    DXF_TRY(w.write_i16(77, l.shade_plot_resolution));
    DXF_TRY(w.write_i16(78, 300));
    if (const Handle h = written_or_zero(ctx, l.shade_plot); h != 0) DXF_TRY(w.write_handle(333, h));
  }
  DXF_TRY(w.write_string(100, "AcDbLayout"));
  DXF_TRY(w.write_string(1, l.name));
  DXF_TRY(w.write_i16(70, l.layout_flags));
  DXF_TRY(w.write_i16(71, l.tab_order));
  DXF_TRY(w.write_point2(10, l.limits_min.x, l.limits_min.y));
  DXF_TRY(w.write_point2(11, l.limits_max.x, l.limits_max.y));
  DXF_TRY(w.write_point(12, 0.0, 0.0, 0.0));
  DXF_TRY(w.write_point(14, 0.0, 0.0, 0.0));
  DXF_TRY(w.write_point(15, 12.0, 9.0, 0.0));
  DXF_TRY(w.write_double(146, 0.0));
  DXF_TRY(w.write_point(13, 0.0, 0.0, 0.0));
  DXF_TRY(w.write_point(16, 1.0, 0.0, 0.0));
  DXF_TRY(w.write_point(17, 0.0, 1.0, 0.0));
  DXF_TRY(w.write_i16(76, 0));
  DXF_TRY(w.write_handle(330, l.block_record));
  if (const Handle h = written_or_zero(ctx, l.last_active_viewport); h != 0) DXF_TRY(w.write_handle(331, h));
  if (const Handle h = written_or_zero(ctx, l.ucs); h != 0) DXF_TRY(w.write_handle(345, h));
  if (const Handle h = written_or_zero(ctx, l.base_ucs); h != 0) DXF_TRY(w.write_handle(346, h));
  return {};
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

}  // namespace

bool object_record_has_dxf_writer(const ObjectType& object) {
  return object.get_if<XRecord>() != nullptr || object.get_if<SortEntsTable>() != nullptr ||
         object.get_if<Layout>() != nullptr || object.get_if<MLineStyle>() != nullptr;
}

WriteResult write_object_record(DxfWriterContext& ctx, const CadDocument&, const ObjectType& object) {
  if (const auto* x = object.get_if<XRecord>()) return write_xrecord(ctx, *x);
  if (const auto* t = object.get_if<SortEntsTable>()) return write_sort_table(ctx, *t);
  if (const auto* l = object.get_if<Layout>()) return write_layout(ctx, *l);
  if (const auto* m = object.get_if<MLineStyle>()) return write_mline_style(ctx, *m);
  return std::unexpected(CodecError(codec_error::NotImplemented{"DXF output of this object kind is not available in this build"}));
}

}  // namespace dravelin
