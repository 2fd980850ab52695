#include "io/dxf_read/annotation_payload.hpp"

#include <cmath>
#include <map>
#include <unordered_map>

#include "base/strings.hpp"
#include "doc/handle.hpp"
#include "doc/header.hpp"
#include "doc/kinds/viewport.hpp"
#include "io/dxf_read/entity_updates.hpp"

namespace ovik::io {
namespace {

constexpr std::size_t kMaxScales = 1000;
constexpr std::size_t kMaxOffsets = 1000;
constexpr std::size_t kMaxNameBytes = 256;
constexpr std::size_t kMaxViewportScaleChars = 255;

bool positive_finite(double v) { return std::isfinite(v) && v > 0.0; }

std::size_t scalar_count(std::string_view s) noexcept {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::vector<doc::AnnoScale> kept_scales(const std::vector<doc::AnnoScale>& in) {
  std::vector<doc::AnnoScale> out;
  for (const auto& s : in) {
    if (out.size() >= kMaxScales) break;
    if (!positive_finite(s.paperUnits) || !positive_finite(s.drawingUnits)) continue;
    if (!positive_finite(s.drawingUnits / s.paperUnits)) continue;
    if (base::trim(s.name).empty()) continue;
    bool seen = false;
    for (const auto& k : out) seen = seen || base::iequals_ascii(k.name, s.name);
    if (!seen) out.push_back(s);
  }
  return out;
}

std::vector<doc::AnnoOffset> kept_offsets(const std::vector<doc::AnnoOffset>& in, const std::vector<doc::AnnoScale>& scales) {
  std::vector<doc::AnnoOffset> out;
  for (std::size_t i = 0; i < in.size() && i < kMaxOffsets; ++i) {
    const auto& o = in[i];
    if (!std::isfinite(o.offset.x) || !std::isfinite(o.offset.y) || base::trim(o.scale).empty()) continue;
    bool known = false;
    for (const auto& s : scales) known = known || base::iequals_ascii(s.name, o.scale);
    bool seen = false;
    for (const auto& k : out) seen = seen || base::iequals_ascii(k.scale, o.scale);
    if (known && !seen) out.push_back(o);
  }
  return out;
}

}  // namespace

void apply_annotation_payload(doc::Drawing& drawing, AnnoPayload payload) {
  // 1. Current annotation scale, kept as written.
  if (payload.cannoscale && !base::trim(*payload.cannoscale).empty() && payload.cannoscale->size() < kMaxNameBytes)
    doc::set_header_var(drawing.header, "CANNOSCALE", *payload.cannoscale);
  // 2. Whether every annotative object is shown.
  if (payload.annoallvisible) doc::set_header_var(drawing.header, "ANNOALLVISIBLE", std::int64_t{*payload.annoallvisible ? 1 : 0});
  // 3. Annotative blocks, by name in any case; of two names that differ only in case the one that
  // sorts last is the one marked.
  if (!payload.blocks.empty()) {
    std::unordered_map<std::string, std::string> by_upper;
    for (const auto& [name, block] : drawing.blocks) by_upper[base::to_ascii_upper(name)] = name;
    for (const auto& wanted : payload.blocks)
      if (const auto it = by_upper.find(base::to_ascii_upper(wanted)); it != by_upper.end())
        if (doc::Block* b = drawing.blocks.block_mut(it->second)) b->annotative = true;
  }
  // 4. Scales and offsets of annotative entities in model space and the layouts.
  if (!payload.objects.empty()) {
    std::unordered_map<std::uint64_t, std::size_t> layout_of;
    for (std::size_t i = 0; i < drawing.layouts.size(); ++i)
      for (const doc::Handle h : doc::collect_store_handles(drawing.layouts[i].entities)) layout_of.try_emplace(h.value, i);
    for (const auto& object : payload.objects) {
      const auto h = doc::parse_handle_hex(object.handle);
      if (!h) continue;
      doc::EntityStore* store = nullptr;
      if (doc::store_contains(drawing.model_space, *h)) store = &drawing.model_space;
      else if (const auto it = layout_of.find(h->value); it != layout_of.end())
        store = &drawing.layouts.records_mut()[it->second].entities;
      if (!store) continue;
      const doc::Entity* found = doc::store_find(*store, *h);
      if (!found || !carries_anno_scales(found->kind.index())) continue;
      auto scales = kept_scales(object.scales);
      auto offsets = kept_offsets(object.offsets, scales);
      if (doc::Entity* e = doc::store_get_mut(*store, *h)) {
        e->common.annoScales_mut() = std::move(scales);
        e->common.annoOffsets_mut() = std::move(offsets);
      }
    }
  }
  // 5. Viewport annotation scales.
  for (const auto& vp : payload.viewports) {
    const auto h = doc::parse_handle_hex(vp.handle);
    if (!h) continue;
    const std::string_view scale = base::trim(vp.scale);
    if (scale.empty() || scalar_count(scale) > kMaxViewportScaleChars) continue;
    doc::EntityStore* store = nullptr;
    if (doc::store_contains(drawing.model_space, *h)) store = &drawing.model_space;
    else
      for (auto& layout : drawing.layouts.records_mut())
        if (doc::store_contains(layout.entities, *h)) {
          store = &layout.entities;
          break;
        }
    if (!store) continue;
    if (!doc::kind_if<doc::Viewport>(doc::store_find(*store, *h)->kind)) continue;
    if (doc::Entity* e = doc::store_get_mut(*store, *h)) doc::kind_if<doc::Viewport>(e->kind)->annoScale = std::string(scale);
  }
}

}  // namespace ovik::io
