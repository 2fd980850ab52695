#include "dravelin/src/conversion/application_proxies.hpp"

#include <limits>
#include <vector>

#include "base/numeric.hpp"
#include "base/strings.hpp"
#include "dravelin/src/conversion/application_objects.hpp"
#include "dravelin/src/entities/helpers.hpp"
#include "dravelin/src/error/codec_error.hpp"
#include "dravelin/src/io/dwg/bit_writer.hpp"
#include "dravelin/src/io/dwg/common_data.hpp"
#include "dravelin/src/io/dwg/read_context.hpp"

namespace dravelin {
namespace {

constexpr std::string_view kMissingClass = "proxy names missing or ambiguous application class ";

constexpr std::string_view kConversionFailed = "application record conversion failed";

// The extended entity's part of that kind, or none.
template <class Part>
const Part* part_of(const EntityType& entity) {
  const auto* extended = std::get_if<ExtendedEntity>(&entity.record());
  return extended ? std::get_if<Part>(&*extended->part) : nullptr;
}

bool is_candidate(const EntityType& entity) {
  if (part_of<CadProxyEntity>(entity)) return true;
  const auto* registered = part_of<CadRegisteredEntity>(entity);
  return registered && (registered->decoded_properties.empty() || registered->data.total_bits != 0);
}

// Puts the part in place of the entity's own; the common data stays.
void replace_part(CadDocument& document, Handle handle, CadProxyEntity proxy) {
  EntityType* entity = document.entity_mut(handle);
  if (entity == nullptr) return;
  auto* extended = std::get_if<ExtendedEntity>(&entity->record_mut());
  if (extended == nullptr) return;
  *extended->part = std::move(proxy);
  extended->dxf_name = "ACAD_PROXY_ENTITY";
}

std::string cut(std::string_view text, std::size_t n) { return std::string(ovik::base::utf8_prefix(text, n)); }

template <class Map, class Key>
void add_class(Map& map, const Key& key, std::optional<std::int16_t> number) {
  const auto [it, inserted] = map.try_emplace(key, ClassRenumbering{number.has_value(), number.value_or(0)});
  if (!inserted) it->second.unique = false;
}

}  // namespace

std::optional<std::int32_t> proxy_version_code(CadVersion version) {
  switch (version) {
    case CadVersion::AC1012: return 19;
    case CadVersion::AC1014: return 21;
    case CadVersion::AC1015: return 23;
    case CadVersion::AC1018: return 25;
    case CadVersion::AC1021: return 27;
    case CadVersion::AC1024: return 29;
    case CadVersion::AC1027: return 31;
    case CadVersion::AC1032: return 33;
    default: return std::nullopt;
  }
}

std::string proxy_text_error(const CodecError& error) { return "DWG proxy text: " + error.text(); }

std::expected<BinaryChunkList, std::string> proxy_string_data(const RawDwgRecord* record) {
  const auto version = record ? static_cast<CadVersion>(record->version) : CadVersion::UNKNOWN;
  if (record == nullptr || version < CadVersion::AC1021 || version > CadVersion::AC1032) {
    BinaryChunkList empty;
    empty.flag = 1;
    return empty;
  }
  const std::uint64_t size = record->data.size();
  if (record->handle_stream_bits > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return std::unexpected("DWG proxy text: negative handle stream size");
  if (size >= (std::uint64_t{1} << 61)) return std::unexpected("DWG proxy text: record too large");
  if (record->handle_stream_bits > 8 * size) return std::unexpected("DWG proxy text: handle stream exceeds record");

  DwgBitWriter framing(dwg_version_class(version), version);
  framing.write_modular_short(size);
  if (version != CadVersion::AC1021) framing.write_modular_char(record->handle_stream_bits);
  framing.write_bytes(record->data);
  auto context = new_read_context(std::move(framing).finish(), version, {});
  if (!context) return std::unexpected(proxy_text_error(context.error()));
  auto opened = open_object_record_at(*context, 0);
  if (!opened) return std::unexpected(proxy_text_error(opened.error()));
  const std::uint16_t type = opened->first;
  DwgMergedReader& reader = opened->second;
  (void)read_common_entity_data(*context, reader, type);
  if (type == 498) {
    (void)reader.read_variable_text();
  } else if (static_cast<std::int16_t>(type) < 500) {
    return std::unexpected("DWG proxy text: registered entity has no application class");
  }
  if (auto error = reader.first_stream_error()) return std::unexpected(proxy_text_error(*error));

  std::uint64_t length = 0;
  if (reader.text && reader.text->text_cursor() >= 0 && reader.text->text_end() >= 0) {
    const std::int64_t rest = reader.text->text_end() - reader.text->text_cursor();
    length = rest > 0 ? static_cast<std::uint64_t>(rest) : 0;
    if (length > 8 * size) return std::unexpected("DWG proxy text: string stream exceeds record");
    if (length > std::numeric_limits<std::uint32_t>::max())
      return std::unexpected("DWG proxy text: string stream too large");
  }
  auto bits = collect_record_bits(8 * size, length, [&] { return reader.read_text_stream_bit(); });
  if (auto error = reader.first_stream_error()) return std::unexpected(proxy_text_error(*error));
  if (!bits) return std::unexpected("DWG proxy text: string stream exceeds record");
  return std::move(*bits);
}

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
  const std::int32_t version_code = *proxy_version_code(version);
  const std::int32_t drawing_format =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(version_code) |
                                (std::uint32_t{document.maintenance_version} << 16));
  std::vector<std::string> notes;
  std::uint64_t entities_left_out = 0;
  std::uint64_t objects_left_out = 0;
  std::uint64_t kept_registered = 0;

  std::vector<Handle> candidates;
  for (const EntityEntry& entry : document.iter_entities())
    if (is_candidate(*entry)) candidates.push_back(entry->handle());

  const auto leave_out = [&](Handle handle, std::string_view message) {
    document.remove_entity(handle);
    entities_left_out = ovik::base::saturating_add(entities_left_out, 1);
    note_left_out_proxy(notes, "entity", handle, message);
  };
  // What became of one candidate: kept (nothing to say) or the message it is left out with.
  const auto convert = [&](Handle handle) -> std::optional<std::string> {
    const EntityType* entity = document.entity(handle);
    if (entity == nullptr || entity->kind() != EntityKind::EXTENDED_ENTITY) return std::nullopt;
    if (const auto* proxy = part_of<CadProxyEntity>(*entity)) {
      const auto found = maps.by_number.find(proxy->application_class_id);
      if (found == maps.by_number.end() || !found->second.unique)
        return std::string(kMissingClass) + std::to_string(proxy->application_class_id);
      CadProxyEntity renumbered = *proxy;
      renumbered.application_class_id = found->second.new_number;
      replace_part(document, handle, std::move(renumbered));
      return std::nullopt;
    }
    const auto* registered = part_of<CadRegisteredEntity>(*entity);
    if (registered == nullptr) return std::nullopt;
    if (!registered->decoded_properties.empty()) {
      kept_registered = ovik::base::saturating_add(kept_registered, 1);
      return std::nullopt;
    }
    const auto found = maps.by_key.find(ClassKey{registered->dxf_name, registered->class_name, true});
    if (found == maps.by_key.end() || !found->second.unique)
      return "missing or ambiguous application CLASS for " + cut(registered->dxf_name, 80) + " (" +
             cut(registered->class_name, 80) + ")";
    auto strings = proxy_string_data(entity->common().raw_record.get());
    if (!strings) return std::move(strings.error());
    CadProxyEntity proxy;
    const auto& graphics = entity->common().proxy_graphics;
    proxy.graphics = graphics ? split_binary_chunks(*graphics, bits_of_length(graphics->size()), 0)
                              : split_binary_chunks({}, 0, 0);
    proxy.entity_data = registered->data;
    proxy.string_data = std::move(*strings);
    proxy.references = registered->references;
    proxy.class_id = 498;
    proxy.application_class_id = found->second.new_number;
    proxy.drawing_format = drawing_format;
    proxy.version_code = version_code;
    proxy.maintenance_version = document.maintenance_version;
    proxy.original_data_format = 0;
    replace_part(document, handle, std::move(proxy));
    return std::nullopt;
  };
  for (const Handle handle : candidates) {
    std::optional<std::string> left_out;
    try {
      left_out = convert(handle);
    } catch (...) {
      left_out = std::string(kConversionFailed);
    }
    if (left_out) leave_out(handle, *left_out);
  }

  renumber_proxy_objects(document.objects, maps.by_number, objects_left_out, notes);
  if (entities_left_out > 0 || objects_left_out > 0)
    notes.insert(notes.begin(), "DWG: partial read; application proxy records left out (entities: " +
                                    std::to_string(entities_left_out) +
                                    ", objects: " + std::to_string(objects_left_out) + ")");
  if (kept_registered > 0)
    notes.push_back("DWG: " + std::to_string(kept_registered) +
                    " registered entities with decoded properties keep them, without their other data; saving "
                    "over the original file would lose it");
  return notes;
}

}  // namespace dravelin
