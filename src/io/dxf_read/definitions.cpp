#include "io/dxf_read/definitions.hpp"

#include <optional>
#include <vector>

#include "doc/kinds/image.hpp"
#include "io/dxf_read/groups.hpp"
#include "io/dxf_read/sheet_readers.hpp"

namespace ovik::io {
namespace {

struct ImageDefinition {
  std::string name;
  std::string path;
  std::optional<geom::Vec2> pixel_size;
  std::uint8_t resolution = 0;
};

struct PdfDefinition {
  std::string name;
  std::string path;
  std::uint32_t page = 1;
};

Groups definition_from_marker(Groups tags, std::string_view marker) {
  for (std::size_t i = 0; i < tags.size(); ++i)
    if (tags[i].code == 100 && group_text_is(tags[i], marker)) return tags.subspan(i);
  return tags;
}

ImageDefinition read_image_definition(Groups tags) {
  const Groups r = definition_from_marker(tags, "AcDbRasterImageDef");
  ImageDefinition d;
  const auto w = group_real(r, 11);
  const auto h = group_real(r, 21);
  // Groups 11 and 21 give the size of one pixel in drawing units; the image's size in pixels
  // is the entity's own.
  if (w && h && *w > 0.0 && *h > 0.0) d.pixel_size = geom::Vec2{*w, *h};
  const std::int64_t unit = group_int_or(r, 281, 0);
  d.resolution = unit >= 0 && unit <= 255 ? static_cast<std::uint8_t>(unit) : 0;
  d.path = group_text_or_empty(r, 1);
  return d;
}

PdfDefinition read_pdf_definition(Groups tags) {
  const Groups r = definition_from_marker(tags, "AcDbPdfDefinition");
  PdfDefinition d;
  d.path = group_text_or_empty(r, 1);
  const auto page = group_text(r, 2);
  d.page = page ? page_number_from_text(*page) : 1;
  return d;
}

template <class Definition>
struct DefinitionPass {
  std::string_view record;  // "IMAGEDEF" or "PDFDEFINITION"
  bool later_name_wins;
  Definition (*read)(Groups);
};

// The definitions of the OBJECTS sections by handle text, named by the dictionaries that list them.
template <class Definition>
std::unordered_map<std::string, Definition> read_definitions(std::span<const dxf::DxfSection> sections,
                                                             const DefinitionPass<Definition>& pass) {
  std::unordered_map<std::string, Definition> defs;
  std::unordered_map<std::string, std::string> names;
  for (const auto& section : sections) {
    if (section.name != "OBJECTS") continue;
    for (const auto& rec : dxf::split_dxf_records(section.tags)) {
      const Groups tags = rec.tags;
      if (rec.kind == "DICTIONARY") {
        std::optional<std::string> pending;
        for (const auto& t : tags) {
          if (t.code == 3) {
            pending = value_text(t.value);
          } else if ((t.code == 350 || t.code == 360) && pending) {
            const std::string key = handle_key_of(t.value);
            if (pass.later_name_wins) names.insert_or_assign(key, std::move(*pending));
            else names.try_emplace(key, std::move(*pending));
            pending.reset();
          }
        }
      } else if (rec.kind == pass.record) {
        const auto* h = first_group(tags, 5);
        if (!h) continue;
        defs.insert_or_assign(handle_key_of(h->value), pass.read(tags));
      }
    }
  }
  for (auto& [handle, def] : defs)
    if (auto it = names.find(handle); it != names.end()) def.name = it->second;
  return defs;
}

void set_image_definition(doc::Image& im, const ImageDefinition& def, bool texts) {
  if (texts) {
    im.path = def.path;
    im.name = def.name;
  }
  if (def.pixel_size) im.pixelSize = *def.pixel_size;
  im.resolutionUnits = def.resolution;
}

void set_pdf_definition(doc::PdfUnderlay& u, const PdfDefinition& def, bool texts) {
  if (texts) {
    u.path = def.path;
    u.name = def.name;
  }
  u.page = def.page;
}

template <class Kind, class Definition>
struct Application {
  const std::unordered_map<std::uint64_t, const Definition*>& join;
  void (*set)(Kind&, const Definition&, bool);
  std::uint64_t budget;
  std::uint64_t pathless = 0;

  bool touches(const doc::EntityStore& store) const {
    for (const auto& e : store)
      if (doc::kind_if<Kind>(e.kind) && join.contains(e.handle.value)) return true;
    return false;
  }

  void apply(doc::EntityStore& store) {
    std::vector<std::pair<doc::Handle, const Definition*>> todo;
    for (const auto& e : store) {
      if (!doc::kind_if<Kind>(e.kind)) continue;
      if (auto it = join.find(e.handle.value); it != join.end()) todo.emplace_back(e.handle, it->second);
    }
    for (const auto& [handle, def] : todo) {
      const std::uint64_t cost = def->path.size() + def->name.size();
      const bool texts = budget >= cost;
      if (texts) budget -= cost;
      doc::Entity* e = doc::store_get_mut(store, handle);
      if (!e) continue;
      auto* k = doc::kind_if<Kind>(e->kind);
      if (!k) continue;
      set(*k, *def, texts);
      if (!texts && !def->path.empty() && k->path != def->path) ++pathless;
    }
  }
};

template <class Kind, class Definition>
std::uint64_t resolve_definitions(std::span<const dxf::DxfSection> sections, doc::Drawing& drawing,
                                  const DefinitionLinks& links, std::uint64_t budget,
                                  const DefinitionPass<Definition>& pass,
                                  void (*set)(Kind&, const Definition&, bool)) {
  // Every entity of the kind with a definition link is in `links`: without one nothing changes.
  if (links.empty()) return 0;
  const auto defs = read_definitions(sections, pass);
  std::unordered_map<std::uint64_t, const Definition*> join;
  for (const auto& [entity, handle] : links)
    if (auto it = defs.find(handle); it != defs.end()) join.emplace(entity, &it->second);
  if (join.empty()) return 0;
  Application<Kind, Definition> app{join, set, budget};
  app.apply(drawing.model_space);
  bool layouts_touched = false;
  for (const auto& l : drawing.layouts) layouts_touched = layouts_touched || app.touches(l.entities);
  if (layouts_touched)
    for (auto& l : drawing.layouts.records_mut()) app.apply(l.entities);
  std::vector<std::string> blocks;
  for (const auto& [name, b] : drawing.blocks)
    if (app.touches(b->entities)) blocks.push_back(name);
  for (const auto& name : blocks)
    if (doc::Block* b = drawing.blocks.block_mut(name)) app.apply(b->entities);
  return app.pathless;
}

}  // namespace

std::uint64_t resolve_image_definitions(std::span<const dxf::DxfSection> sections, doc::Drawing& drawing,
                                        const DefinitionLinks& links, std::uint64_t budget) {
  static constexpr DefinitionPass<ImageDefinition> pass{"IMAGEDEF", true, &read_image_definition};
  return resolve_definitions<doc::Image, ImageDefinition>(sections, drawing, links, budget, pass, &set_image_definition);
}

std::uint64_t resolve_pdf_definitions(std::span<const dxf::DxfSection> sections, doc::Drawing& drawing,
                                      const DefinitionLinks& links, std::uint64_t budget) {
  static constexpr DefinitionPass<PdfDefinition> pass{"PDFDEFINITION", false, &read_pdf_definition};
  return resolve_definitions<doc::PdfUnderlay, PdfDefinition>(sections, drawing, links, budget, pass,
                                                              &set_pdf_definition);
}

}  // namespace ovik::io
