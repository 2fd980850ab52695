#include "dravelin/src/conversion/application_objects.hpp"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "base/numeric.hpp"
#include "base/strings.hpp"
#include "dravelin/src/conversion/application_proxies.hpp"
#include "dravelin/src/entities/helpers.hpp"
#include "dravelin/src/io/dwg/bit_writer.hpp"
#include "dravelin/src/io/dwg/common_data.hpp"
#include "dravelin/src/io/dwg/read_context.hpp"

namespace dravelin {
namespace {

constexpr std::uint64_t kMaxRecordBytes = 33'554'432;
constexpr std::size_t kMaxReferences = 100'000;

// Names that belong to the host application's own classes: never carried as proxies.
bool reserved_class(const DxfClass& c) {
  if (c.class_name.starts_with("AcDb")) return true;
  const std::string upper = ovik::base::to_ascii_upper(c.dxf_name);
  return upper.starts_with("ACDB") || upper.starts_with("ACAD");
}

const DxfClass* object_class_of(const DxfClassCollection& classes, std::string_view name) {
  for (const DxfClass& c : classes) {
    if (c.is_an_entity || !ovik::base::iequals_ascii(c.dxf_name, name)) continue;
    return reserved_class(c) ? nullptr : &c;
  }
  return nullptr;
}

bool has_object_class_number(const DxfClassCollection& classes, std::int32_t number) {
  for (const DxfClass& c : classes)
    if (!c.is_an_entity && c.class_number == number) return true;
  return false;
}

// DWG reference codes 2-5 as the proxy's reference kinds 1-4.
std::uint8_t reference_kind(unsigned dwg_code) {
  return dwg_code >= 2 && dwg_code <= 5 ? static_cast<std::uint8_t>(dwg_code - 1) : std::uint8_t{0};
}

// The proxy object for one undecoded object, or none when its record does not read back.
std::optional<ProxyObject> proxy_from_record(const CadDocument& document, const UndecodedObject& object,
                                             std::int32_t version_code) {
  const Bytes& bytes = *object.raw_data;
  const auto version = static_cast<CadVersion>(object.raw_version);
  const std::uint64_t record_bits = std::uint64_t{bytes.size()} * 8;
  if (bytes.size() > kMaxRecordBytes || object.raw_handle_stream_bits < 0 ||
      static_cast<std::uint64_t>(object.raw_handle_stream_bits) > record_bits)
    return std::nullopt;
  if (version == CadVersion::UNKNOWN || version > CadVersion::AC1032) return std::nullopt;

  // The record as the object data held it, so that the reader opens it as it did the first time.
  const DwgVersionClass vc = dwg_version_class(version);
  DwgBitWriter framing(vc, version);
  framing.write_modular_short(bytes.size());
  if (version >= CadVersion::AC1024) framing.write_modular_char(static_cast<std::uint64_t>(object.raw_handle_stream_bits));
  framing.write_bytes(bytes);
  auto context = new_read_context(std::move(framing).finish(), version, {});
  if (!context) return std::nullopt;
  auto opened = open_object_record_at(*context, 0);
  if (!opened) return std::nullopt;
  const std::uint16_t type = opened->first;
  DwgMergedReader& reader = opened->second;
  if (static_cast<std::int16_t>(type) < 500) return std::nullopt;
  const DwgCommonObjectData common = read_common_object_data(*context, reader, type);
  if (reader.first_stream_error() || common.prefix.handle != object.common.handle) return std::nullopt;

  auto data = collect_record_bits(record_bits, reader.main.remaining_bits(), [&] { return reader.main.read_bit(); });
  if (!data) return std::nullopt;
  BinaryChunkList strings;
  if (version >= CadVersion::AC1021 && reader.text && reader.text->text_cursor() >= 0 && reader.text->text_end() >= 0) {
    const std::int64_t length = reader.text->text_end() - reader.text->text_cursor();
    auto read = collect_record_bits(record_bits, length > 0 ? static_cast<std::uint64_t>(length) : 0,
                                    [&] { return reader.text->read_text_stream_bit(); });
    if (!read) return std::nullopt;
    strings = std::move(*read);
  } else if (version >= CadVersion::AC1021) {
    strings = *collect_record_bits(record_bits, 0, [] { return false; });
  }

  std::vector<ProxyReference> references;
  if (reader.handle) {
    DwgBitReader& handles = *reader.handle;
    std::uint64_t left = handles.remaining_bits();
    if (version >= CadVersion::AC1024) left = std::min(left, static_cast<std::uint64_t>(object.raw_handle_stream_bits));
    while (left >= 8) {
      if (references.size() >= kMaxReferences) return std::nullopt;
      DwgBitReader peek = handles;
      const unsigned code = peek.read_byte() >> 4;
      const std::int64_t before = handles.bit_position();
      const Handle h = handles.read_handle_reference(object.common.handle);
      const std::int64_t used = handles.bit_position() - before;
      if (used <= 0 || static_cast<std::uint64_t>(used) > left) break;
      references.push_back(ProxyReference{h, reference_kind(code)});
      left -= static_cast<std::uint64_t>(used);
    }
  }
  if (reader.first_stream_error()) return std::nullopt;
  if (!has_object_class_number(document.classes, static_cast<std::int16_t>(type))) return std::nullopt;

  ProxyObject proxy;
  proxy.common = object.common;
  proxy.application_class_id = static_cast<std::int16_t>(type);
  proxy.data = std::move(*data);
  proxy.string_data = std::move(strings);
  proxy.references = std::move(references);
  proxy.class_id = 499;
  proxy.version_code = version_code;
  proxy.maintenance_version = document.maintenance_version;
  proxy.drawing_format = static_cast<std::int32_t>(static_cast<std::uint32_t>(version_code & 0xFFFF) |
                                                   (std::uint32_t{document.maintenance_version} << 16));
  proxy.original_data_format = 0;
  return proxy;
}

}  // namespace

std::optional<BinaryChunkList> collect_record_bits(std::uint64_t record_bits, std::uint64_t count,
                                                   const std::function<bool()>& next_bit) {
  if (count > record_bits || count > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  Bytes bytes(static_cast<std::size_t>((count + 7) / 8), 0);
  for (std::uint64_t i = 0; i < count; ++i)
    if (next_bit()) bytes[static_cast<std::size_t>(i / 8)] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
  return split_binary_chunks(bytes, static_cast<std::uint32_t>(count), 1);
}

void transport_application_objects(CadDocument& document) {
  if (document.classes.empty()) return;
  const CadVersion release = document.output_version.value_or(document.version);
  const auto version_code = proxy_version_code(release);
  if (!version_code) return;
  for (auto& [handle, object] : document.objects) {
    const auto* undecoded = object.get_if<UndecodedObject>();
    if (undecoded == nullptr || !undecoded->raw_data || object_class_of(document.classes, undecoded->type_name) == nullptr)
      continue;
    // One object's failure is that object's alone: it stays undecoded and the pass goes on.
    try {
      if (auto proxy = proxy_from_record(document, *undecoded, *version_code)) object = ObjectType(std::move(*proxy));
    } catch (...) {
    }
  }
}

std::map<std::string, std::uint64_t> unpreservable_application_objects(const CadDocument& document) {
  std::map<std::string, std::uint64_t> counts;
  for (const auto& [handle, object] : document.objects) {
    const auto* undecoded = object.get_if<UndecodedObject>();
    if (undecoded == nullptr) continue;
    const DxfClass* c = document.classes.get(undecoded->type_name);
    if (c == nullptr || c->is_an_entity) continue;
    auto& n = counts[c->dxf_name];
    n = ovik::base::saturating_add(n, 1);
  }
  return counts;
}

}  // namespace dravelin
