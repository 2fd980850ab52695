#include "dravelin/src/conversion/application_proxies.hpp"

#include <vector>

#include "base/numeric.hpp"
#include "base/strings.hpp"
#include "dravelin/src/error/codec_error.hpp"

namespace dravelin {
namespace {

constexpr std::string_view kMissingClass = "proxy names missing or ambiguous application class ";

template <class Map, class Key>
void add_class(Map& map, const Key& key, std::optional<std::int16_t> number) {
  const auto [it, inserted] = map.try_emplace(key, ClassRenumbering{number.has_value(), number.value_or(0)});
  if (!inserted) it->second.unique = false;
}

}  // namespace

std::optional<std::int16_t> application_class_number(std::size_t place) {
  if (place > 32'267) return std::nullopt;
  return static_cast<std::int16_t>(500 + place);
}

ClassMaps build_class_maps(const DxfClassCollection& classes) {
  ClassMaps maps;
  std::size_t place = 0;
  for (const DxfClass& c : classes) {
    const auto number = application_class_number(place++);
    add_class(maps.by_number, static_cast<std::int32_t>(c.class_number), number);
    add_class(maps.by_key, ClassKey{c.dxf_name, c.class_name, c.is_an_entity}, number);
  }
  return maps;
}

void note_left_out_proxy(std::vector<std::string>& notes, std::string_view kind, Handle handle,
                         std::string_view message) {
  if (notes.size() > 5) return;
  notes.push_back("DWG: proxy " + std::string(kind) + " " + hex_form(handle) + " left out: " +
                  std::string(ovik::base::utf8_prefix(message, 256)));
}

void renumber_proxy_objects(std::unordered_map<Handle, ObjectType>& objects, const ClassNumberMap& numbers,
                            std::uint64_t& left_out, std::vector<std::string>& notes) {
  for (auto it = objects.begin(); it != objects.end();) {
    ProxyObject* proxy = it->second.get_if<ProxyObject>();
    if (!proxy || !proxy->application_class_id) {
      ++it;
      continue;
    }
    const std::int32_t id = *proxy->application_class_id;
    const auto found = numbers.find(id);
    if (found != numbers.end() && found->second.unique) {
      proxy->application_class_id = found->second.new_number;
      ++it;
      continue;
    }
    left_out = ovik::base::saturating_add(left_out, 1);
    note_left_out_proxy(notes, "object", it->first, std::string(kMissingClass) + std::to_string(id));
    it = objects.erase(it);
  }
}

std::vector<std::string> prepare_application_proxies(CadDocument& document) {
  const ClassMaps maps = build_class_maps(document.classes);
  const CadVersion version = document.output_version.value_or(document.version);
  if (version == CadVersion::UNKNOWN || version == CadVersion::AC1009) return {};
  std::vector<std::string> notes;
  // The entity half (proxy entities and registered-class entities) waits for the codec to model
  // those records; the entities it would act on are kept as the reader built them.
  const std::uint64_t entities_left_out = 0;
  std::uint64_t objects_left_out = 0;
  renumber_proxy_objects(document.objects, maps.by_number, objects_left_out, notes);
  if (entities_left_out > 0 || objects_left_out > 0)
    notes.insert(notes.begin(), "DWG: partial read; application proxy records left out (entities: " +
                                    std::to_string(entities_left_out) +
                                    ", objects: " + std::to_string(objects_left_out) + ")");
  return notes;
}

}  // namespace dravelin
