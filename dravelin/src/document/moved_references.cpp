#include <utility>

#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/document/post_read.hpp"
#include "dravelin/src/document/remap.hpp"

namespace dravelin {

namespace {

// Takes the entry stored under `from` out of the map and stores it under `to`, after `change`.
template <class Map, class F>
void move_entry(Map& map, Handle from, Handle to, F&& change) {
  auto node = map.extract(from);
  if (node.empty()) return;
  change(node.mapped());
  node.key() = to;
  map.insert_or_assign(to, std::move(node.mapped()));
}

}  // namespace

void rewrite_moved_object_references(CadDocument& doc, std::span<const std::pair<Handle, Handle>> renames) {
  if (renames.empty()) return;
  const RemapTable remap(renames.begin(), renames.end());
  const auto follow = [&](Handle& h) { remap_handle_slot(h, remap); };

  for (auto& [key, object] : doc.objects) remap_object_handles(object, remap);

  // Side maps: entries stored under a moved object follow it.
  for (const auto& [from, to] : renames) {
    move_entry(doc.visibility_parameters, from, to,
               [&](VisibilityParameter& p) { remap_visibility_parameter_handles(p, remap); });
    move_entry(doc.field_records, from, to, [&](FieldRecord& r) {
      follow(r.handle);
      follow(r.other);
      remap_handle_slot(r.handles, remap);
    });
    move_entry(doc.extension_dictionaries, from, to, follow);
    move_entry(doc.object_handle_map_a, from, to, follow);
    move_entry(doc.object_handle_map_b, from, to, follow);
    move_entry(doc.record_reactors, from, to, [&](std::vector<Handle>& list) { remap_handle_slot(list, remap); });
    move_entry(doc.record_extended_data, from, to, [](auto&) {});
    move_entry(doc.object_record_lists, from, to, [](auto&) {});
  }
  for (auto& [key, p] : doc.visibility_parameters) remap_visibility_parameter_handles(p, remap);
  for (auto& [key, r] : doc.field_records) {
    follow(r.other);
    remap_handle_slot(r.handles, remap);
  }
  for (auto* map : {&doc.extension_dictionaries, &doc.object_handle_map_a, &doc.object_handle_map_b}) {
    for (auto& [key, value] : *map) follow(value);
  }
  for (auto& [key, list] : doc.record_reactors) remap_handle_slot(list, remap);

  HeaderVariables& h = doc.header;
  for (Handle* slot : {&h.current_multiline_style_handle, &h.named_objects_dictionary_handle,
                       &h.group_dictionary_handle, &h.multiline_style_dictionary_handle, &h.layout_dictionary_handle,
                       &h.plot_settings_dictionary_handle, &h.plot_style_dictionary_handle,
                       &h.material_dictionary_handle, &h.colour_dictionary_handle,
                       &h.visual_style_dictionary_handle}) {
    follow(*slot);
  }

  for (BlockRecord& b : doc.block_records.records_mut()) follow(b.layout_handle);
  for (ViewRecord& v : doc.views.records_mut()) {
    follow(v.background_handle);
    follow(v.live_section_handle);
    follow(v.visual_style_handle);
    follow(v.sun_handle);
  }
  for (VPortRecord& v : doc.vports.records_mut()) {
    follow(v.background_handle);
    follow(v.visual_style_handle);
    follow(v.sun_handle);
  }

  // Entities: their owners and reactors name records and entities, which never move here.
  for (std::size_t i = 0; i < doc.entity_count(); ++i) {
    EntityType& e = doc.entity_at_mut(i);
    CadEntityCommon& common = e.common_mut();
    remap_handle_slot(common.extension_dictionary, remap);
    remap_handle_slot(common.color_book_handle, remap);
    if (auto* insert = std::get_if<Insert>(&e.record_mut())) {
      remap_handle_slot(insert->view_rep_handle, remap);
    } else if (auto* image = std::get_if<RasterImage>(&e.record_mut())) {
      remap_handle_slot(image->image_definition, remap);
    } else if (auto* viewport = std::get_if<Boxed<Viewport>>(&e.record_mut())) {
      Viewport& v = **viewport;
      for (Handle* slot : {&v.background_handle, &v.visual_style_handle, &v.shade_plot_handle, &v.sun_handle})
        follow(*slot);
    }
  }
}

}  // namespace dravelin
