#include <cmath>
#include <limits>

#include "base/strings.hpp"
#include "io/dxf_write/entity.hpp"
#include "io/dxf_write/tables.hpp"

namespace ovik::io {

void write_ltype_table(DxfTagWriter& w, const TablesRequest& request, TablesResult& result,
                       std::vector<LinetypeStyleRef>& style_refs) {
  const doc::Drawing& d = *request.drawing;
  DxfWriteContext& ctx = *request.context;
  const std::string table = write_table_head(w, "LTYPE", std::int64_t(d.linetypes.size()), std::nullopt);
  for (const auto& lt : d.linetypes) {
    std::size_t n = lt.pattern.size();
    if (request.cap_linetype_elements && n > request.element_cap) {
      n = std::size_t(request.element_cap);
      if (result.capped_linetypes != std::numeric_limits<std::uint64_t>::max()) ++result.capped_linetypes;
    }
    const std::string h = write_table_record_head(w, "LTYPE", table, "AcDbLinetypeTableRecord");
    const std::string key = upper_key(lt.name);
    result.linetype_handles.try_emplace(key, h);
    ctx.linetype_handles.try_emplace(key, h);
    write_text_group(w, 2, lt.name);
    write_int_group(w, 70, lt.name.find('|') != std::string::npos ? 48 : 0);
    write_text_group(w, 3, lt.description);
    write_int_group(w, 72, 65);
    write_int_group(w, 73, std::int64_t(n));
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i) total += std::fabs(lt.pattern[i].length);
    write_real_group(w, 40, total);
    for (std::size_t i = 0; i < n; ++i) {
      const doc::LinetypeElement& el = lt.pattern[i];
      write_real_group(w, 49, el.length);
      const auto* text = std::get_if<std::string>(&el.shape);
      const auto* shape = std::get_if<std::uint16_t>(&el.shape);
      if (!text && !shape) {
        write_int_group(w, 74, 0);
        continue;
      }
      write_int_group(w, 74, (el.absolute ? 1 : 0) + (text ? 2 : 4));
      write_int_group(w, 75, text ? 0 : *shape);
      style_refs.push_back(LinetypeStyleRef{el.style, w.tags.size(), text == nullptr});
      write_text_group(w, 340, "0");
      write_real_group(w, 46, el.scale);
      write_real_group(w, 50, el.rotation);
      write_real_group(w, 44, el.offset.x);
      write_real_group(w, 45, el.offset.y);
      if (text) write_text_group(w, 9, *text);
    }
  }
  write_text_group(w, 0, "ENDTAB");
}

void write_layer_table(DxfTagWriter& w, const doc::Drawing& d, DxfWriteContext& ctx) {
  const std::string table = write_table_head(w, "LAYER", std::int64_t(d.layers.size()), ctx.layer_table_xdict);
  ctx.layer_table_handle = table;
  const auto normal = w.plot_style_handles.find("NORMAL");
  for (const auto& layer : d.layers) {
    std::string h = write_table_record_head(w, "LAYER", table, "AcDbLayerTableRecord");
    w.layer_handles.insert_or_assign(upper_key(layer.name), std::move(h));
    write_text_group(w, 2, layer.name);
    std::int64_t flags = (layer.frozen ? 1 : 0) + (layer.vpFreezeNew ? 2 : 0) + (layer.locked ? 4 : 0);
    if (layer.name.find('|') != std::string::npos) flags += 48;
    write_int_group(w, 70, flags);

    std::int64_t c = 7;
    const colour::Rgb* rgb = nullptr;
    if (const auto* i = std::get_if<colour::Index>(&layer.color)) c = std::clamp<std::int64_t>(i->value, 1, 255);
    else if (std::holds_alternative<colour::ByLayer>(layer.color)) c = 255;
    else if (std::holds_alternative<colour::ByBlock>(layer.color)) c = 1;
    else if (const auto* t = std::get_if<colour::True>(&layer.color)) {
      rgb = &t->rgb;
      c = colour::nearest_palette_index(t->rgb);
    }
    write_int_group(w, 62, layer.on ? c : -c);
    if (rgb) write_int_group(w, 420, std::int64_t(rgb->r) * 65536 + std::int64_t(rgb->g) * 256 + rgb->b);
    write_text_group(w, 6, layer.linetype);
    if (!layer.plot) write_int_group(w, 290, 0);
    write_int_group(w, 370, doc::lineweight_dxf_code(layer.lineweight));

    auto ps = w.plot_style_handles.find(upper_key(base::trim(layer.plotStyle)));
    if (ps != w.plot_style_handles.end()) write_text_group(w, 390, ps->second);
    else if (normal != w.plot_style_handles.end()) write_text_group(w, 390, normal->second);

    if (layer.transparency != 0) {
      write_text_group(w, 1001, "AcCmTransparency");
      write_int_group(w, 1071, transparency_code(layer.transparency));
    }
    if (!layer.description.empty()) {
      write_text_group(w, 1001, "AcAecLayerStandard");
      write_text_group(w, 1000, "");
      write_text_group(w, 1000, cut_to_255_bytes(layer.description));
    }
  }
  write_text_group(w, 0, "ENDTAB");
}

}  // namespace ovik::io
