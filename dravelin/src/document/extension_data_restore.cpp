#include <array>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/strings.hpp"
#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/document/post_read.hpp"

namespace dravelin {

namespace {

constexpr std::array<std::string_view, kMaterialChannelCount> kChannels = {
    "DIFFUSE", "SPECULAR", "REFLECTION", "OPACITY", "BUMP", "REFRACTION", "NORMAL"};

// The XRECORD listed first under the name (ASCII case ignored) in the dictionary, or none.
const XRecord* listed_xrecord(const CadDocument& doc, const Dictionary& d, std::string_view name) {
  const auto entry = std::ranges::find_if(
      d.entries, [&](const DictionaryEntry& e) { return ovik::base::iequals_ascii(e.name, name); });
  if (entry == d.entries.end()) return nullptr;
  const auto it = doc.objects.find(entry->handle);
  return it == doc.objects.end() ? nullptr : it->second.get_if<XRecord>();
}

const std::string* text_of(const XRecordEntry& e) { return std::get_if<std::string>(&e.value); }

std::optional<std::int32_t> integer_of(const XRecordValue& v) {
  if (const auto* b = std::get_if<std::uint8_t>(&v)) return *b;
  if (const auto* s = std::get_if<std::int16_t>(&v)) return *s;
  if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
  return std::nullopt;
}

std::optional<ProceduralMap> checker_map(const XRecord& x) {
  const bool is_checker = std::ranges::any_of(x.entries, [](const XRecordEntry& e) {
    const std::string* t = text_of(e);
    return e.code == 301 && t != nullptr && ovik::base::iequals_ascii(*t, "checker");
  });
  if (!is_checker) return std::nullopt;
  std::array<std::optional<std::int32_t>, 2> slots;
  std::size_t current = 0;
  bool active = false;
  for (const XRecordEntry& e : x.entries) {
    if (e.code == 300) {
      const std::string* t = text_of(e);
      if (t == nullptr) continue;
      if (ovik::base::iequals_ascii(*t, "map1")) {
        current = 0;
        active = true;
      } else if (ovik::base::iequals_ascii(*t, "map2")) {
        current = 1;
        active = true;
      } else if (ovik::base::iequals_ascii(*t, "mapper")) {
        active = false;
      }
    } else if (e.code == 420 && active) {
      if (const auto v = integer_of(e.value)) slots[current] = *v;
    }
  }
  if (!slots[0] || !slots[1]) return std::nullopt;
  ProceduralMap map;
  map.kind = 0;
  map.first = {.present = true, .value = *slots[0], .factor = 1.0, .method = 1};
  map.second = {.present = true, .value = *slots[1], .factor = 1.0, .method = 1};
  return map;
}

void apply_advanced_values(Material& m, const std::vector<XRecordEntry>& groups) {
  m.has_advanced_values = true;
  for (const XRecordEntry& g : groups) {
    if (const auto* real = std::get_if<double>(&g.value)) {
      // The file keeps 460-463 as percentages; 464 is a value of its own.
      if (g.code >= 460 && g.code <= 463) m.advanced_reals.at(static_cast<std::size_t>(g.code - 460)) = *real / 100.0;
      if (g.code == 464) m.advanced_reals[4] = *real;
    } else if (const auto* s = std::get_if<std::int16_t>(&g.value)) {
      if (g.code == 270) m.advanced_shorts[0] = *s;
      if (g.code == 272) m.advanced_shorts[1] = *s;
      if (g.code == 273) m.advanced_shorts[2] = *s;
    } else if (const auto* b = std::get_if<bool>(&g.value)) {
      if (g.code == 290) m.flag_290 = *b;
      if (g.code == 293) m.flag_293 = *b;
    }
  }
}

}  // namespace

void restore_attribute_and_material_data(CadDocument& doc) {
  std::unordered_map<Handle, std::string> tags;
  std::map<std::pair<Handle, std::size_t>, ProceduralMap> checkers;
  std::unordered_map<Handle, std::vector<XRecordEntry>> advanced;
  for (const auto& [key, object] : doc.objects) {
    const auto* d = object.get_if<Dictionary>();
    if (d == nullptr) continue;
    if (const XRecord* x = listed_xrecord(doc, *d, "ACAD_MLATT")) {
      for (const XRecordEntry& e : x->entries) {
        if (e.code == 1) break;
        const std::string* t = text_of(e);
        if (e.code == 2 && t != nullptr) {
          tags.insert_or_assign(d->common.owner, *t);
          break;
        }
      }
    }
    for (std::size_t c = 0; c < kChannels.size(); ++c) {
      const XRecord* x = listed_xrecord(doc, *d, kChannels[c]);
      if (x == nullptr) continue;
      if (auto map = checker_map(*x)) checkers.insert_or_assign({d->common.handle, c}, std::move(*map));
    }
    if (const XRecord* x = listed_xrecord(doc, *d, "ADVMATERIAL")) advanced.insert_or_assign(d->common.handle, x->entries);
  }

  if (!tags.empty()) {
    for (std::size_t i = 0; i < doc.entity_count(); ++i) {
      EntityType& e = doc.entity_at_mut(i);
      if (auto* insert = std::get_if<Insert>(&e.record_mut())) {
        for (Attribute& a : insert->attributes) {
          if (const auto it = tags.find(a.common.handle); it != tags.end()) a.tag = it->second;
        }
      } else if (auto* definition = std::get_if<AttributeDefinition>(&e.record_mut())) {
        if (const auto it = tags.find(definition->common.handle); it != tags.end()) definition->tag = it->second;
      }
    }
  }

  for (auto& [key, object] : doc.objects) {
    auto* m = object.get_if<Material>();
    if (m == nullptr || !m->common.extension_dictionary || *m->common.extension_dictionary == 0) continue;
    const Handle x = *m->common.extension_dictionary;
    if (const auto it = advanced.find(x); it != advanced.end()) apply_advanced_values(*m, it->second);
    for (std::size_t c = 0; c < kChannels.size(); ++c) {
      if (const auto it = checkers.find({x, c}); it != checkers.end()) m->procedural_maps.at(c) = it->second;
    }
  }
}

}  // namespace dravelin
