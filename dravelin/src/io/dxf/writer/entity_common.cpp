// The groups every entity record begins with, and the small helpers the record writers share.

#include "dravelin/src/io/dxf/writer/entity_records.hpp"

#include <cmath>

#include "dravelin/src/io/dxf/writer/try_write.hpp"

namespace dravelin {

WriteResult write_entity_common(DxfWriterContext& ctx, const CadEntityCommon& common, Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  if (!ctx.written_handles.empty() && owner != 0 && !ctx.written_handles.contains(owner) &&
      ctx.model_space_record != 0) {
    owner = ctx.model_space_record;
  }
  DXF_TRY(w.write_handle(5, common.handle));
  DXF_TRY(w.write_handle(330, owner));
  if (common.extension_dictionary && *common.extension_dictionary != 0 &&
      handle_is_written(ctx, *common.extension_dictionary)) {
    DXF_TRY(w.write_string(102, "{ACAD_XDICTIONARY"));
    DXF_TRY(w.write_handle(360, *common.extension_dictionary));
    DXF_TRY(w.write_string(102, "}"));
  }
  const auto reactors = ctx.written_handles.empty() ? common.reactors : retain_written_handles(ctx, common.reactors);
  if (!reactors.empty()) {
    DXF_TRY(w.write_string(102, "{ACAD_REACTORS"));
    for (const Handle h : reactors) DXF_TRY(w.write_handle(330, h));
    DXF_TRY(w.write_string(102, "}"));
  }
  DXF_TRY(w.write_string(100, "AcDbEntity"));
  if (ctx.paper_space) DXF_TRY(w.write_i16(67, 1));
  DXF_TRY(w.write_string(8, common.layer));
  if (common.proxy_graphics) {
    const auto size = common.proxy_graphics->size();
    if (ctx.at_least(CadVersion::AC1024)) {
      DXF_TRY(w.write_i64(160, static_cast<std::int64_t>(size)));
    } else {
      DXF_TRY(w.write_i32(92, static_cast<std::int32_t>(size)));
    }
    DXF_TRY(write_binary_chunks(w, 310, *common.proxy_graphics));
  }
  if (!common.line_type.empty() && common.line_type != "ByLayer") DXF_TRY(w.write_string(6, common.line_type));
  if (common.color.kind != CadColor::Kind::ByLayer) DXF_TRY(w.write_color(62, common.color));
  const bool r2004 = ctx.at_least(CadVersion::AC1018);
  if (r2004 && common.color.kind == CadColor::Kind::Rgb) DXF_TRY(w.write_i32(420, dxf_true_color(common.color)));
  if (r2004 && common.color_name) DXF_TRY(w.write_string(430, *common.color_name));
  if (std::abs(common.line_type_scale - 1.0) > 1e-12) DXF_TRY(w.write_double(48, common.line_type_scale));
  if (common.line_weight.kind != LineWeight::Kind::ByLayer) {
    DXF_TRY(w.write_i16(370, dxf_line_weight(common.line_weight)));
  }
  if (common.invisible) DXF_TRY(w.write_i16(60, 1));
  if (r2004) {
    if (const auto t = dxf_transparency(common.transparency)) DXF_TRY(w.write_i32(440, *t));
  }
  if (ctx.at_least(CadVersion::AC1024)) {
    for (const auto& style : common.visual_style_handles) {
      if (style && *style != 0 && handle_is_written(ctx, *style)) DXF_TRY(w.write_handle(348, *style));
    }
  }
  return {};
}

WriteResult write_extrusion(DxfGroupWriter& w, const Vector3& normal) {
  if (normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0) return {};
  return w.write_point(210, normal.x, normal.y, normal.z);
}

std::expected<Handle, CodecError> fresh_handle(DxfWriterContext& ctx) { return ctx.allocate_handle(); }

WriteResult write_vertex_head(DxfWriterContext& ctx, Handle handle, Handle owner, std::string_view layer,
                              const std::optional<CadColor>& color) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "VERTEX"));
  DXF_TRY(w.write_handle(5, handle));
  DXF_TRY(w.write_handle(330, owner));
  DXF_TRY(w.write_string(100, "AcDbEntity"));
  DXF_TRY(w.write_string(8, layer));
  if (color && color->kind != CadColor::Kind::ByLayer) DXF_TRY(w.write_color(62, *color));
  return {};
}

WriteResult write_seqend_record(DxfWriterContext& ctx, Handle handle, Handle parent, std::string_view layer) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "SEQEND"));
  DXF_TRY(w.write_handle(5, handle));
  DXF_TRY(w.write_handle(330, parent));
  DXF_TRY(w.write_string(100, "AcDbEntity"));
  if (ctx.paper_space) DXF_TRY(w.write_i16(67, 1));
  return w.write_string(8, layer);
}

std::string line_breaks_as_paragraphs(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out += "\\P";
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

WriteResult write_mtext_contents(DxfGroupWriter& w, std::string_view contents) {
  std::string converted;
  if (contents.find_first_of("\r\n") != std::string_view::npos) {
    converted = line_breaks_as_paragraphs(contents);
    contents = converted;
  }
  constexpr std::size_t kChunk = 250;
  while (contents.size() > kChunk) {
    std::size_t cut = kChunk;
    // Back over continuation bytes so that no character is split.
    while (cut > 0 && (static_cast<unsigned char>(contents[cut]) & 0xC0) == 0x80) --cut;
    if (cut == 0) cut = kChunk;
    DXF_TRY(w.write_string(3, contents.substr(0, cut)));
    contents.remove_prefix(cut);
  }
  return w.write_string(1, contents);
}

}  // namespace dravelin
