#include "base/strings.hpp"
#include "io/dxf_write/seams.hpp"
#include "io/dxf_write/tables.hpp"

namespace ovik::io {

namespace {

std::string style_font_file(const doc::Drawing& d, const doc::TextStyle& s) {
  if (s.font == "Ovik Stroke") return "txt";
  if (d.fonts_as_files) {
    if (auto file = style_font_for_file(s.font)) return *file;
  }
  return s.font;
}

}  // namespace

void write_style_table(DxfTagWriter& w, const doc::Drawing& d, DxfWriteContext& ctx,
                       const std::vector<LinetypeStyleRef>& style_refs) {
  // Shape files that linetypes name without a text style of that name get a nameless record.
  std::vector<std::string> shape_files;
  for (const auto& ref : style_refs) {
    if (!ref.is_shape || !ref.style) continue;
    const std::string_view name = base::trim(*ref.style);
    if (name.empty() || doc::find_text_style(d.text_styles, name)) continue;
    bool known = false;
    for (const auto& s : shape_files) known = known || base::iequals_ascii(s, name);
    if (!known) shape_files.emplace_back(name);
  }

  const std::string table =
      write_table_head(w, "STYLE", std::int64_t(d.text_styles.size() + shape_files.size()), std::nullopt);
  for (const auto& s : d.text_styles) {
    const std::string h = write_table_record_head(w, "STYLE", table, "AcDbTextStyleTableRecord");
    ctx.text_style_handles.try_emplace(upper_key(s.name), h);
    write_text_group(w, 2, s.name);
    write_int_group(w, 70, s.vertical ? 4 : 0);
    write_real_group(w, 40, s.height);
    write_real_group(w, 41, s.widthFactor);
    write_real_group(w, 50, degrees(s.oblique));
    write_int_group(w, 71, (s.backwards ? 2 : 0) + (s.upsideDown ? 4 : 0));
    write_real_group(w, 42, 0.2);
    const std::string file = style_font_file(d, s);
    write_text_group(w, 3, file);
    write_text_group(w, 4, s.bigFont);
    if (s.annotative) write_annotative_xdata(w);
    if (file != s.font) {
      write_text_group(w, 1001, "OVIK");
      write_text_group(w, 1000, "FONT");
      write_text_group(w, 1000, cut_to_255_bytes(s.font));
    }
  }
  NameHandleMap shape_handles;
  for (const auto& file : shape_files) {
    std::string h = write_table_record_head(w, "STYLE", table, "AcDbTextStyleTableRecord");
    shape_handles.insert_or_assign(upper_key(file), std::move(h));
    write_text_group(w, 2, "");
    write_int_group(w, 70, 1);
    write_real_group(w, 40, 0.0);
    write_real_group(w, 41, 1.0);
    write_real_group(w, 50, 0.0);
    write_int_group(w, 71, 0);
    write_real_group(w, 42, 0.2);
    write_text_group(w, 3, file);
    write_text_group(w, 4, "");
  }
  write_text_group(w, 0, "ENDTAB");

  // The linetype elements' pointers at text styles and shape files.
  std::string fallback = "0";
  if (auto it = ctx.text_style_handles.find("STANDARD"); it != ctx.text_style_handles.end()) {
    fallback = it->second;
  } else if (!d.text_styles.empty()) {
    if (auto f = ctx.text_style_handles.find(upper_key(d.text_styles[0].name)); f != ctx.text_style_handles.end())
      fallback = f->second;
  }
  for (const auto& ref : style_refs) {
    const std::string key = upper_key(ref.style ? base::trim(*ref.style) : std::string_view{});
    std::string handle = fallback;
    if (ref.is_shape) {
      if (auto it = shape_handles.find(key); it != shape_handles.end()) handle = it->second;
      else if (auto t = ctx.text_style_handles.find(key); t != ctx.text_style_handles.end()) handle = t->second;
    } else if (auto t = ctx.text_style_handles.find(key); t != ctx.text_style_handles.end()) {
      handle = t->second;
    }
    if (ref.tag_index < w.tags.size()) w.tags[ref.tag_index] = DxfTag(340, DxfValue::from_text(handle));
  }
}

}  // namespace ovik::io
