#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/strings.hpp"
#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/document/post_read.hpp"

namespace dravelin {

namespace {

constexpr std::uint8_t kPaperSpaceMarker = 1;
constexpr std::uint8_t kModelSpaceMarker = 2;
constexpr std::uint8_t kBlockMarker = 0;

// "*Paper_Space" in any ASCII case, alone or followed by decimal digits only.
bool names_paper_space_layout(std::string_view name) {
  constexpr std::string_view prefix = "*Paper_Space";
  if (name.size() < prefix.size() || !ovik::base::iequals_ascii(name.substr(0, prefix.size()), prefix)) return false;
  return std::ranges::all_of(name.substr(prefix.size()), [](char c) { return c >= '0' && c <= '9'; });
}

std::unordered_set<Handle> paper_space_blocks(const CadDocument& doc) {
  std::unordered_set<Handle> set;
  for (const BlockRecord& b : doc.block_records.records()) {
    if (names_paper_space_layout(b.name)) set.insert(b.handle);
  }
  return set;
}

}  // namespace

void assign_entity_owners(CadDocument& doc) {
  const std::unordered_set<Handle> paper = paper_space_blocks(doc);
  if (doc.entity_count() != 0) {
    for (const BlockRecord& b : doc.block_records.records()) {
      for (const Handle h : b.entities) {
        EntityType* e = doc.entity_mut(h);
        if (e != nullptr && e->common().owner == 0) e->common_mut().owner = b.handle;
      }
    }
  }
  const Handle model = doc.header.model_space_block_record_handle;
  for (std::size_t i = 0; i < doc.entity_count(); ++i) {
    CadEntityCommon& common = doc.entity_at_mut(i).common_mut();
    if (common.owner == 0) {
      common.owner = common.entity_mode == kPaperSpaceMarker ? doc.header.paper_space_block_record_handle : model;
    }
    common.entity_mode = common.owner == model            ? kModelSpaceMarker
                         : paper.contains(common.owner) ? kPaperSpaceMarker
                                                        : kBlockMarker;
  }
}

void complete_image_file_names(CadDocument& doc) {
  std::unordered_map<Handle, std::string> files;
  for (const auto& [key, object] : doc.objects) {
    const auto* definition = object.get_if<ImageDefinition>();
    if (definition != nullptr && !definition->file_name.empty()) files.emplace(key, definition->file_name);
  }
  if (files.empty()) return;
  for (std::size_t i = 0; i < doc.entity_count(); ++i) {
    const auto* image = std::get_if<RasterImage>(&doc.iter_entities()[i]->record());
    if (image == nullptr || !image->file_name.empty() || !image->image_definition) continue;
    const auto found = files.find(*image->image_definition);
    if (found == files.end()) continue;
    std::get<RasterImage>(doc.entity_at_mut(i).record_mut()).file_name = found->second;
  }
}

namespace {

struct BookColor {
  Handle handle = 0;
  CadColor color;
  std::optional<std::string> book_name;
  std::optional<std::string> color_name;
};

void link_one(CadEntityCommon& common, const std::vector<BookColor>& colors) {
  const BookColor* taken = nullptr;
  if (common.color_book_handle) {
    const auto it = std::ranges::find(colors, *common.color_book_handle, &BookColor::handle);
    if (it != colors.end()) taken = &*it;
  }
  if (taken == nullptr && common.color_name) {
    const std::string_view name = *common.color_name;
    const auto dollar = name.find('$');
    if (dollar != std::string_view::npos && dollar > 0 && dollar + 1 < name.size()) {
      const std::string_view book = name.substr(0, dollar);
      const std::string_view colour = name.substr(dollar + 1);
      const auto it = std::ranges::find_if(colors, [&](const BookColor& c) {
        return c.book_name && c.color_name && ovik::base::iequals_ascii(*c.book_name, book) &&
               ovik::base::iequals_ascii(*c.color_name, colour);
      });
      if (it != colors.end()) taken = &*it;
    }
  }
  if (taken == nullptr) return;
  common.color_book_handle = taken->handle;
  common.color = taken->color;
  if (taken->book_name && taken->color_name) {
    common.color_name = *taken->book_name + "$" + *taken->color_name;
  } else if (taken->book_name) {
    common.color_name = *taken->book_name + "$";
  } else if (taken->color_name) {
    common.color_name = *taken->color_name;
  } else {
    common.color_name.reset();
  }
}

}  // namespace

void link_color_book_colors(CadDocument& doc) {
  std::vector<BookColor> colors;
  for (const auto& [key, object] : doc.objects) {
    if (const auto* c = object.get_if<ColorBookColor>()) {
      colors.push_back({c->common.handle, c->color, c->book_name, c->color_name});
    }
  }
  if (colors.empty()) return;
  // A fixed order, so that the same file links the same way every time.
  std::ranges::sort(colors, {}, &BookColor::handle);
  for (std::size_t i = 0; i < doc.entity_count(); ++i) {
    EntityType& e = doc.entity_at_mut(i);
    link_one(e.common_mut(), colors);
    if (auto* insert = std::get_if<Insert>(&e.record_mut())) {
      for (Attribute& a : insert->attributes) link_one(a.common, colors);
    }
  }
}

void name_xrecords_after_entries(CadDocument& doc) {
  if (doc.objects.empty()) return;
  std::vector<std::pair<Handle, std::string>> entries;
  for (const auto& [key, object] : doc.objects) {
    if (const auto* d = object.get_if<Dictionary>()) {
      for (const DictionaryEntry& e : d->entries) entries.emplace_back(e.handle, e.name);
    }
  }
  std::ranges::sort(entries);
  for (auto& [handle, name] : entries) {
    const auto it = doc.objects.find(handle);
    if (it == doc.objects.end()) continue;
    if (auto* x = it->second.get_if<XRecord>()) x->name = std::move(name);
  }
}

void finish_document_after_read(CadDocument& doc) {
  doc.next_handle_seed();
  assign_missing_record_handles(doc);
  rekey_objects_without_handles(doc);
  put_acad_application_first(doc);
  HandleRepair repair;
  move_colliding_table_handles(doc, repair);
  repair_block_entity_handles(doc, repair);
  move_colliding_objects(doc, repair);
  rewrite_moved_object_references(doc, repair.renames);
  assign_entity_owners(doc);
  complete_image_file_names(doc);
  link_color_book_colors(doc);
  name_xrecords_after_entries(doc);
  restore_attribute_and_material_data(doc);
  doc.header.HANDSEED = std::max(doc.header.HANDSEED, doc.next_handle);
}

}  // namespace dravelin
