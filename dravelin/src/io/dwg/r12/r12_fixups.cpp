#include "dravelin/src/io/dwg/r12/r12_fixups.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/strings.hpp"
#include "dravelin/src/conversion/dxf_text_utils.hpp"
#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/hex.hpp"
#include "dravelin/src/io/dxf/writer/context.hpp"
#include "dravelin/src/io/dxf/writer/sink.hpp"
#include "dravelin/src/io/dxf/writer/text_writer.hpp"
#include "dravelin/src/xdata/viewport_xdata.hpp"

namespace dravelin {

namespace {

std::optional<Handle> parse_hex_handle(std::string_view text) noexcept {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  Handle h = 0;
  for (const char c : text) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else return std::nullopt;
    if (h > (~Handle{0} >> 4)) return std::nullopt;
    h = (h << 4) | digit;
  }
  return h;
}

// The SEQEND handle the entity under the record's handle knows of.
std::optional<Handle> seqend_of(const CadDocument& doc, const R12RawRecord& record) {
  const EntityType* e = doc.entity(r12_record_handle(record));
  if (e == nullptr) return std::nullopt;
  if (const auto* mesh = std::get_if<PolyfaceMesh>(&e->record())) return mesh->seqend_handle;
  if (const auto* insert = std::get_if<Insert>(&e->record())) return insert->seqend_handle;
  return std::nullopt;
}

// The entry as text DXF groups, read back as (code, text) pairs.
std::expected<std::vector<R12RawGroup>, CodecError> entry_as_groups(const ExtendedDataEntry& entry) {
  DxfBufferSink sink;
  DxfTextWriter writer(sink, std::nullopt);
  DxfWriterContext ctx(writer, 0, 0);
  if (auto written = write_extended_data(ctx, std::span(&entry, 1)); !written) return std::unexpected(written.error());
  const std::vector<std::uint8_t>& bytes = sink.bytes();
  DxfPairCursor cursor(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  cursor.utf8 = true;
  std::vector<R12RawGroup> groups;
  for (;;) {
    DxfPairStep step = next_dxf_pair(cursor);
    if (std::holds_alternative<DxfPairsEnd>(step)) return groups;
    if (std::holds_alternative<DxfPairMalformed>(step))
      return std::unexpected(CodecError(codec_error::Parse{"Invalid DXF group code in viewport extended data"}));
    DxfPair& pair = std::get<DxfPair>(step);
    groups.emplace_back(pair.code, std::move(pair.value));
  }
}

}  // namespace

Handle r12_record_handle(const R12RawRecord& record) noexcept {
  const auto group = std::ranges::find_if(record.groups, [](const R12RawGroup& g) { return g.first == 5; });
  if (group == record.groups.end()) return 0;
  return parse_hex_handle(group->second).value_or(0);
}

void fix_r12_seqend_handles(const CadDocument& doc, std::vector<R12RawRecord>& records) {
  Handle pending = 0;
  for (R12RawRecord& record : records) {
    if (record.type_name == "POLYLINE" || record.type_name == "INSERT") {
      pending = seqend_of(doc, record).value_or(0);
    } else if (record.type_name == "SEQEND") {
      if (pending != 0) {
        std::erase_if(record.groups, [](const R12RawGroup& g) { return g.first == 5; });
        record.groups.emplace_back(5, hex_digits(pending));
      }
      pending = 0;
    }
  }
}

std::expected<void, CodecError> refresh_r12_viewport_xdata(const CadDocument& doc, std::vector<R12RawRecord>& records) {
  for (R12RawRecord& record : records) {
    if (record.type_name != "VIEWPORT") continue;
    const EntityType* e = doc.entity(r12_record_handle(record));
    const auto* viewport = e != nullptr ? std::get_if<Boxed<Viewport>>(&e->record()) : nullptr;
    if (viewport == nullptr) continue;
    auto groups = entry_as_groups(legacy_viewport_xdata(**viewport, doc.layers));
    if (!groups) return std::unexpected(std::move(groups.error()));
    bool in_acad = false;
    remove_acad_xdata_groups(record.groups, in_acad);
    record.groups.insert(record.groups.end(), std::make_move_iterator(groups->begin()),
                         std::make_move_iterator(groups->end()));
  }
  return {};
}

void remove_acad_xdata_groups(std::vector<R12RawGroup>& groups, bool& in_acad) {
  // The marker follows the groups in order, so the walk is an explicit one.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const R12RawGroup& g = groups[i];
    if (g.first == 1001) in_acad = g.second.size() == 4 && ovik::base::iequals_ascii(g.second, "ACAD");
    if (g.first >= 1000 && in_acad) continue;
    if (kept != i) groups[kept] = std::move(groups[i]);
    ++kept;
  }
  groups.resize(kept);
}

}  // namespace dravelin
