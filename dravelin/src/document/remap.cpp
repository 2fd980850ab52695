#include "dravelin/src/document/remap.hpp"

#include <string>
#include <string_view>
#include <type_traits>

#include "dravelin/src/hex.hpp"

namespace dravelin {

void remap_handle_slot(Handle& slot, const RemapTable& remap) {
  if (remap.empty()) return;
  if (const auto it = remap.find(slot); it != remap.end()) slot = it->second;
}

void remap_handle_slot(std::optional<Handle>& slot, const RemapTable& remap) {
  if (slot) remap_handle_slot(*slot, remap);
}

void remap_handle_slot(std::vector<Handle>& slots, const RemapTable& remap) {
  for (Handle& h : slots) remap_handle_slot(h, remap);
}

void remap_object_common(ObjectCommon& common, const RemapTable& remap) {
  remap_handle_slot(common.owner, remap);
  remap_handle_slot(common.reactors, remap);
  remap_handle_slot(common.extension_dictionary, remap);
}

void remap_visibility_parameter_handles(VisibilityParameter& p, const RemapTable& remap) {
  remap_handle_slot(p.handle, remap);
  remap_handle_slot(p.owner, remap);
  if (Handle* value = std::get_if<Handle>(&p.value)) remap_handle_slot(*value, remap);
  remap_handle_slot(p.controlled_entities, remap);
  for (VisibilityState& state : p.states) {
    remap_handle_slot(state.entities, remap);
    remap_handle_slot(state.other_handles, remap);
  }
}

std::optional<std::string> remap_handle_text(std::string_view text, const RemapTable& remap) {
  if (text == "+" || text == "-") return std::nullopt;
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  Handle value = 0;
  for (const char c : text) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else {
      return std::nullopt;
    }
    if (value > (kLastHandle >> 4)) return std::nullopt;  // more than 64 bits
    value = (value << 4) | digit;
  }
  const auto it = remap.find(value);
  if (it == remap.end()) return std::nullopt;
  return hex_digits(it->second);
}

namespace {

void remap_xrecord(XRecord& x, const RemapTable& remap) {
  remap_object_common(x.common, remap);
  for (XRecordEntry& entry : x.entries) {
    if (Handle* h = std::get_if<Handle>(&entry.value)) remap_handle_slot(*h, remap);
  }
}

void remap_layout(Layout& layout, const RemapTable& remap) {
  remap_object_common(layout.common, remap);
  remap_handle_slot(layout.block_record, remap);
  remap_handle_slot(layout.last_active_viewport, remap);
  remap_handle_slot(layout.viewports, remap);
  remap_handle_slot(layout.ucs, remap);
  remap_handle_slot(layout.base_ucs, remap);
  remap_handle_slot(layout.plot_view, remap);
  remap_handle_slot(layout.shade_plot, remap);
  for (KeptGroup& group : layout.extra_groups) {
    if (group.code != 333) continue;
    if (auto text = remap_handle_text(group.text, remap)) group.text = std::move(*text);
  }
}

}  // namespace

void remap_object_handles(ObjectType& object, const RemapTable& remap) {
  if (remap.empty()) return;
  std::visit(
      [&](auto& r) {
        using R = std::remove_cvref_t<decltype(r)>;
        if constexpr (std::is_same_v<R, Dictionary>) {
          remap_handle_slot(r.common.owner, remap);
          for (DictionaryEntry& e : r.entries) remap_handle_slot(e.handle, remap);
        } else if constexpr (std::is_same_v<R, DictionaryWithDefault>) {
          remap_handle_slot(r.common.owner, remap);
          for (DictionaryEntry& e : r.entries) remap_handle_slot(e.handle, remap);
          remap_handle_slot(r.default_entry, remap);
        } else if constexpr (std::is_same_v<R, Layout>) {
          remap_layout(r, remap);
        } else if constexpr (std::is_same_v<R, XRecord>) {
          remap_xrecord(r, remap);
        } else if constexpr (std::is_same_v<R, MLineStyle> || std::is_same_v<R, DictionaryVariable> ||
                             std::is_same_v<R, Placeholder> || std::is_same_v<R, FieldObject> ||
                             std::is_same_v<R, FieldListObject> || std::is_same_v<R, BlockVisibilityParameter>) {
          // The members of fields, field lists and visibility parameters that name other objects
          // arrive with their readers; what the model holds of them is the owner.
          remap_handle_slot(r.common.owner, remap);
        } else if constexpr (std::is_same_v<R, ProxyObject>) {
          remap_object_common(r.common, remap);
          for (ProxyReference& ref : r.references) remap_handle_slot(ref.handle, remap);
        } else if constexpr (std::is_same_v<R, LineStyleComponent>) {
          remap_object_common(r.common, remap);
          remap_handle_slot(r.component, remap);
          for (auto& listed : r.listed_components) remap_handle_slot(listed.first, remap);
        } else if constexpr (std::is_same_v<R, PlotSettings> || std::is_same_v<R, ContextData> ||
                             std::is_same_v<R, GeoData> || std::is_same_v<R, MiscObject> ||
                             std::is_same_v<R, CustomClassObject> || std::is_same_v<R, TableContent> ||
                             std::is_same_v<R, DynamicBlockObject> || std::is_same_v<R, AssocObject> ||
                             std::is_same_v<R, StubObject>) {
          remap_object_common(r.common, remap);
        } else {
          // Groups, sort tables, styles, image and underlay definitions, materials and the other
          // kinds keep their references as they are.
        }
      },
      object.record_mut());
}

}  // namespace dravelin
