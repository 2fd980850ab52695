#include "io/dxf_write/sheet_records.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>

#include "base/strings.hpp"
#include "colour/color.hpp"
#include "io/dxf_write/entity.hpp"
#include "io/dxf_write/seams.hpp"
#include "render/paper.hpp"

namespace ovik::io {
namespace {

constexpr std::size_t kSheetClipWriteLimit = 100'000;

// The file name of a path (after the last "/" or "\") without its extension.
std::string_view sheet_file_stem(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  return base::trim(name);
}

// Definition names unique when compared upper-cased: the base, then base_2, base_3, ...; the
// next number is remembered per base, so later definitions of the same base start there.
struct UniqueNames {
  std::unordered_set<std::string> taken;
  std::unordered_map<std::string, std::uint64_t> next;

  std::string make(const std::string& base) {
    const std::string key = base::to_ascii_upper(base);
    std::uint64_t n = 0;
    if (auto it = next.find(key); it != next.end()) n = it->second;
    if (n == 0) {
      if (taken.insert(key).second) {
        next[key] = 2;
        return base;
      }
      n = 2;
    }
    for (;; ++n) {
      std::string candidate = base + "_" + std::to_string(n);
      if (taken.insert(base::to_ascii_upper(candidate)).second) {
        next[key] = n + 1;
        return candidate;
      }
    }
  }
};

double sheet_twist(double twist) {
  if (!std::isfinite(twist)) return 0.0;
  double t = std::fmod(twist, geom::kTwoPi);
  if (t < 0.0) t += geom::kTwoPi;
  if (t >= geom::kTwoPi) t = 0.0;
  return t;
}

bool entity_found(const doc::Drawing& d, doc::Handle h) {
  if (doc::store_contains(d.model_space, h)) return true;
  for (const auto& l : d.layouts)
    if (doc::store_contains(l.entities, h)) return true;
  return false;
}

std::uint8_t capped_percent(std::uint8_t v) { return std::min<std::uint8_t>(v, 100); }

}  // namespace

void plan_image_and_underlay_definitions(const std::vector<const doc::Entity*>& entities, DxfTagWriter& w,
                                         DxfWriteContext& ctx) {
  std::map<std::pair<std::string, std::string>, std::size_t> images;
  std::map<std::pair<std::string, std::uint32_t>, std::size_t> pdfs;
  UniqueNames image_names, pdf_names;
  for (const doc::Entity* e : entities) {
    if (const auto* im = doc::kind_if<doc::Image>(e->kind)) {
      if (ctx.image_map.contains(e->handle.value)) continue;
      const auto key = std::make_pair(im->path, im->name);
      auto it = images.find(key);
      if (it == images.end()) {
        std::string base(base::trim(im->name));
        if (base.empty()) base = std::string(sheet_file_stem(im->path));
        if (base.empty()) base = "Image";
        DefinitionEntry def;
        def.name = image_names.make(base);
        def.path = im->path;
        def.handle = allocate_handle_text(w);
        def.size_u = im->size.x;
        def.size_v = im->size.y;
        def.pixel_u = im->pixelSize.x;
        def.pixel_v = im->pixelSize.y;
        def.resolution_unit = im->resolutionUnits;
        ctx.image_definitions.push_back(std::move(def));
        it = images.emplace(key, ctx.image_definitions.size() - 1).first;
      }
      DefinitionEntry& def = ctx.image_definitions[it->second];
      std::string reactor = allocate_handle_text(w);
      def.users.emplace_back(reactor, e->handle.value);
      ctx.image_map.emplace(e->handle.value, std::make_pair(def.handle, std::move(reactor)));
    }
  }
  if (!ctx.image_definitions.empty()) {
    ctx.image_dictionary = allocate_handle_text(w);
    ctx.image_variables = allocate_handle_text(w);
  }
  for (const doc::Entity* e : entities) {
    const auto* u = doc::kind_if<doc::PdfUnderlay>(e->kind);
    if (!u || ctx.underlay_map.contains(e->handle.value)) continue;
    const std::uint32_t page = u->page == 0 ? 1 : u->page;
    const auto key = std::make_pair(u->path, page);
    auto it = pdfs.find(key);
    if (it == pdfs.end()) {
      // A name of the underlay's own is kept as it is, so that it reads back the same; one made
      // from the file names the page.
      std::string base(base::trim(u->name));
      if (base.empty()) {
        base = std::string(sheet_file_stem(u->path));
        if (base.empty()) base = "PDF";
        base += "_p" + std::to_string(page);
      }
      DefinitionEntry def;
      def.name = pdf_names.make(base);
      def.path = u->path;
      def.page = page;
      def.handle = allocate_handle_text(w);
      ctx.pdf_definitions.push_back(std::move(def));
      it = pdfs.emplace(key, ctx.pdf_definitions.size() - 1).first;
    }
    DefinitionEntry& def = ctx.pdf_definitions[it->second];
    def.users.emplace_back(std::string(), e->handle.value);
    ctx.underlay_map.emplace(e->handle.value, def.handle);
  }
  if (!ctx.pdf_definitions.empty()) ctx.pdf_dictionary = allocate_handle_text(w);
}

std::vector<DxfTag> write_image_definition_records(const DxfWriteContext& ctx, std::string_view root) {
  DxfTagWriter w;
  if (ctx.image_definitions.empty()) return {};
  write_text_group(w, 0, "DICTIONARY");
  write_text_group(w, 5, ctx.image_dictionary);
  write_text_group(w, 330, root);
  write_text_group(w, 100, "AcDbDictionary");
  write_int_group(w, 281, 1);
  for (const auto& def : ctx.image_definitions) {
    write_text_group(w, 3, def.name);
    write_text_group(w, 350, def.handle);
  }
  for (const auto& def : ctx.image_definitions) {
    write_text_group(w, 0, "IMAGEDEF");
    write_text_group(w, 5, def.handle);
    std::vector<std::string> reactors{ctx.image_dictionary};
    for (const auto& [reactor, image] : def.users) reactors.push_back(reactor);
    write_brace_group(w, "ACAD_REACTORS", 330, reactors);
    write_text_group(w, 330, ctx.image_dictionary);
    write_text_group(w, 100, "AcDbRasterImageDef");
    write_int_group(w, 90, 0);
    write_text_group(w, 1, def.path);
    write_real_group(w, 10, def.size_u);
    write_real_group(w, 20, def.size_v);
    write_real_group(w, 11, def.pixel_u);
    write_real_group(w, 21, def.pixel_v);
    write_int_group(w, 280, 1);
    write_int_group(w, 281, def.resolution_unit);
    for (const auto& [reactor, image] : def.users) {
      write_text_group(w, 0, "IMAGEDEF_REACTOR");
      write_text_group(w, 5, reactor);
      write_handle_group(w, 330, image);
      write_text_group(w, 100, "AcDbRasterImageDefReactor");
      write_int_group(w, 90, 2);
      write_handle_group(w, 330, image);
    }
  }
  write_text_group(w, 0, "RASTERVARIABLES");
  write_text_group(w, 5, ctx.image_variables);
  const std::string owner[] = {std::string(root)};
  write_brace_group(w, "ACAD_REACTORS", 330, owner);
  write_text_group(w, 330, root);
  write_text_group(w, 100, "AcDbRasterVariables");
  write_int_group(w, 90, 0);
  write_int_group(w, 70, 1);
  write_int_group(w, 71, 1);
  write_int_group(w, 72, 0);
  return std::move(w.tags);
}

std::vector<DxfTag> write_pdf_definition_records(const DxfWriteContext& ctx, std::string_view root) {
  if (ctx.pdf_definitions.empty()) return {};
  DxfTagWriter w;
  write_text_group(w, 0, "DICTIONARY");
  write_text_group(w, 5, ctx.pdf_dictionary);
  write_text_group(w, 330, root);
  write_text_group(w, 100, "AcDbDictionary");
  write_int_group(w, 281, 1);
  for (const auto& def : ctx.pdf_definitions) {
    write_text_group(w, 3, def.name);
    write_text_group(w, 350, def.handle);
  }
  for (const auto& def : ctx.pdf_definitions) {
    write_text_group(w, 0, "PDFDEFINITION");
    write_text_group(w, 5, def.handle);
    std::vector<std::string> reactors{ctx.pdf_dictionary};
    for (const auto& [unused, underlay] : def.users) reactors.push_back(handle_text(underlay));
    write_brace_group(w, "ACAD_REACTORS", 330, reactors);
    write_text_group(w, 330, ctx.pdf_dictionary);
    // The file and page belong to the underlay-definition subclass: readers that map groups by
    // subclass find them only there.
    write_text_group(w, 100, "AcDbUnderlayDefinition");
    write_text_group(w, 1, def.path);
    write_text_group(w, 2, std::to_string(def.page == 0 ? 1 : def.page));
    write_int_group(w, 280, 0);
  }
  return std::move(w.tags);
}

void write_overall_paper_viewport(DxfTagWriter& w, const doc::Drawing& d, const doc::Entity& e, std::string_view owner,
                                  const DxfWriteContext& ctx) {
  const auto it = ctx.fallback_overall_viewports.find(e.handle.value);
  if (it == ctx.fallback_overall_viewports.end() || it->second >= d.layouts.size()) return;
  const doc::Layout& layout = d.layouts[it->second];
  geom::Vec2 paper{12.0, 9.0};
  if (const auto p = render::layout_paper_size_mm(d, layout.name)) paper = p->sheet;
  const double scale = layout.page.scale;
  const double k =
      std::isfinite(scale) && scale >= 1e-6 && scale <= 1e6 && !layout.page.scaleToFit ? scale : 1.0;
  const geom::Vec2 size = paper / k;
  const geom::Vec2 half = size / 2.0;
  write_text_group(w, 0, "VIEWPORT");
  write_handle_group(w, 5, allocate_handle(w));
  write_text_group(w, 330, owner);
  write_text_group(w, 100, "AcDbEntity");
  write_int_group(w, 67, 1);
  write_text_group(w, 8, "0");
  write_text_group(w, 100, "AcDbViewport");
  write_point_groups(w, 10, {half.x, half.y, 0.0});
  write_real_group(w, 40, size.x);
  write_real_group(w, 41, size.y);
  write_int_group(w, 68, 1);
  write_int_group(w, 69, 1);
  write_real_group(w, 12, half.x);
  write_real_group(w, 22, half.y);
  write_real_group(w, 45, size.y);
  write_int_group(w, 90, 32768);
  write_text_group(w, 1001, "OVIK");
  write_text_group(w, 1000, "PAPERVIEW");
}

void write_viewport_record(DxfTagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::Viewport& vp,
                           std::string_view owner, bool paper_space, const DxfWriteContext& ctx) {
  write_overall_paper_viewport(w, d, e, owner, ctx);
  const double t = sheet_twist(vp.twist);
  write_text_group(w, 0, "VIEWPORT");
  write_entity_head(w, e, owner, paper_space, "AcDbViewport", nullptr);
  write_point_groups(w, 10, vp.center);
  write_real_group(w, 40, vp.width);
  write_real_group(w, 41, vp.height);
  write_int_group(w, 68, vp.on ? (vp.id == 0 ? 1 : std::min<std::uint32_t>(vp.id, 32767)) : 0);
  write_int_group(w, 69, vp.id);
  const double c = std::cos(t), s = std::sin(t);
  geom::Vec2 view{vp.viewCenter.x * c - vp.viewCenter.y * s, vp.viewCenter.x * s + vp.viewCenter.y * c};
  if (!std::isfinite(view.x) || !std::isfinite(view.y)) view = vp.viewCenter;
  write_real_group(w, 12, view.x);
  write_real_group(w, 22, view.y);
  write_real_group(w, 45, vp.viewHeight);
  if (t != 0.0) write_real_group(w, 51, degrees(t));
  std::vector<std::string_view> unfound;
  for (const auto& name : vp.frozenLayers) {
    if (auto it = w.layer_handles.find(upper_key(name)); it != w.layer_handles.end())
      write_text_group(w, ctx.ac1015_forms ? 341 : 331, it->second);
    else
      unfound.push_back(name);
  }
  const bool clip = vp.clip && *vp.clip != e.handle && entity_found(d, *vp.clip);
  write_int_group(w, 90, 32768 + (vp.locked ? 16384 : 0) + (clip ? 65536 : 0) + (vp.on ? 0 : 131072));
  if (clip) write_handle_group(w, 340, vp.clip->value);
  if (unfound.empty() && vp.layerColors.empty()) return;
  write_text_group(w, 1001, "OVIK");
  if (!unfound.empty()) {
    write_text_group(w, 1000, "VPFROZEN");
    write_text_group(w, 1002, "{");
    for (auto name : unfound) write_text_group(w, 1000, name);
    write_text_group(w, 1002, "}");
  }
  if (!vp.layerColors.empty()) {
    write_text_group(w, 1000, "VPCOLORS");
    write_text_group(w, 1002, "{");
    for (const auto& [layer, colour] : vp.layerColors) {
      write_text_group(w, 1000, layer);
      write_text_group(w, 1000, colour::color_name(colour));
    }
    write_text_group(w, 1002, "}");
  }
}

void write_image_record(DxfTagWriter& w, const doc::Entity& e, const doc::Image& im, std::string_view owner,
                        bool paper_space, const DxfWriteContext& ctx) {
  const auto it = ctx.image_map.find(e.handle.value);
  if (it == ctx.image_map.end()) return;
  write_text_group(w, 0, "IMAGE");
  write_entity_head(w, e, owner, paper_space, "AcDbRasterImage", nullptr);
  write_int_group(w, 90, 0);
  write_point_groups(w, 10, im.insert);
  write_point_groups(w, 11, im.u);
  write_point_groups(w, 12, im.v);
  write_real_group(w, 13, im.size.x);
  write_real_group(w, 23, im.size.y);
  write_text_group(w, 340, it->second.first);
  write_int_group(w, 70, im.display);
  write_int_group(w, 280, im.clipping ? 1 : 0);
  write_int_group(w, 281, capped_percent(im.brightness));
  write_int_group(w, 282, capped_percent(im.contrast));
  write_int_group(w, 283, capped_percent(im.fade));
  write_text_group(w, 360, it->second.second);
  if (im.clip.size() < 2) {
    write_int_group(w, 71, 1);
    write_int_group(w, 91, 2);
    write_point2_groups(w, 14, -0.5, -0.5);
    write_point2_groups(w, 14, im.size.x - 0.5, im.size.y - 0.5);
    return;
  }
  write_int_group(w, 71, im.clip.size() < 3 ? 1 : 2);
  write_int_group(w, 91, static_cast<std::int64_t>(im.clip.size()));
  for (const auto& p : im.clip) write_point2_groups(w, 14, p.x, p.y);
}

void write_pdf_underlay_record(DxfTagWriter& w, const doc::Entity& e, const doc::PdfUnderlay& u,
                               std::string_view owner, bool paper_space, const DxfWriteContext& ctx) {
  const auto it = ctx.underlay_map.find(e.handle.value);
  if (it == ctx.underlay_map.end()) return;
  const double page_w = u.size.x, page_h = u.size.y;
  const double ulen = std::hypot(u.u.x, u.u.y), vlen = std::hypot(u.v.x, u.v.y);
  write_text_group(w, 0, "PDFUNDERLAY");
  write_entity_head(w, e, owner, paper_space, "AcDbUnderlayReference", nullptr);
  write_text_group(w, 340, it->second);
  write_point_groups(w, 10, u.insert);
  write_real_group(w, 41, page_w > 0.0 ? ulen / page_w : 1.0);
  write_real_group(w, 42, page_h > 0.0 ? vlen / page_h : 1.0);
  write_real_group(w, 43, 1.0);
  write_real_group(w, 50, degrees(std::atan2(u.u.y, u.u.x)));
  write_point_groups(w, 210, {0.0, 0.0, 1.0});
  write_int_group(w, 280, (u.clipping ? 1 : 0) + (u.on ? 2 : 0) + (u.background ? 8 : 0));
  write_int_group(w, 281, capped_percent(u.contrast));
  write_int_group(w, 282, capped_percent(u.fade));
  const std::size_t clip_points = u.clipping ? std::min(u.clip.size(), kSheetClipWriteLimit) : 0;
  for (std::size_t i = 0; i < clip_points; ++i) write_point2_groups(w, 11, u.clip[i].x, u.clip[i].y);
  write_text_group(w, 1001, "OVIK_PDF");
  write_text_group(w, 1000, "PAGE");
  write_int_group(w, 1070, u.page == 0 ? 1 : u.page);
  write_text_group(w, 1000, "SIZE");
  write_real_group(w, 1040, page_w);
  write_real_group(w, 1040, page_h);
  write_text_group(w, 1000, "U");
  write_real_group(w, 1010, u.u.x);
  write_real_group(w, 1020, u.u.y);
  write_text_group(w, 1000, "V");
  write_real_group(w, 1010, u.v.x);
  write_real_group(w, 1020, u.v.y);
  write_text_group(w, 1000, "CLIP");
  write_int_group(w, 1070, static_cast<std::int64_t>(clip_points));
  for (std::size_t i = 0; i < clip_points; ++i) {
    write_real_group(w, 1010, u.clip[i].x);
    write_real_group(w, 1020, u.clip[i].y);
  }
  write_text_group(w, 1000, "BG");
  write_int_group(w, 1070, u.background ? 1 : 0);
  if (!u.name.empty()) {
    write_text_group(w, 1000, "NAME");
    write_text_group(w, 1000, cut_to_255_bytes(u.name));
  }
}

}  // namespace ovik::io
