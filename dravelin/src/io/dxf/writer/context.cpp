#include "dravelin/src/io/dxf/writer/context.hpp"

#include <algorithm>
#include <array>

#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/io/dxf/writer/colors.hpp"

namespace dravelin {

std::size_t DxfLeftOut::total() const noexcept {
  std::size_t n = 0;
  for (const auto& [kind, count] : counts) n += count;
  return n;
}

std::optional<std::string> left_out_note(const DxfLeftOut& left_out) {
  if (left_out.empty()) return std::nullopt;
  std::vector<std::pair<std::string, std::size_t>> kinds(left_out.counts.begin(), left_out.counts.end());
  // By count, most first; the map's name order breaks ties.
  std::stable_sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string list;
  const std::size_t shown = std::min<std::size_t>(6, kinds.size());
  for (std::size_t i = 0; i < shown; ++i) {
    if (i) list += ", ";
    list += kinds[i].first + " \xC3\x97 " + std::to_string(kinds[i].second);
  }
  if (kinds.size() > shown) list += ", " + std::to_string(kinds.size() - shown) + " more types";
  return "DWG: " + std::to_string(left_out.total()) + " records of kinds this build can't write to DXF yet were left out (" +
         list + "); saving over the original file would lose them";
}

std::expected<Handle, CodecError> DxfWriterContext::allocate_handle() {
  if (next_handle >= handle_limit) return std::unexpected(CodecError(codec_error::InvalidHandle{next_handle}));
  return next_handle++;
}

bool handle_is_written(const DxfWriterContext& ctx, Handle handle) {
  return ctx.written_handles.empty() || ctx.written_handles.contains(handle);
}

std::vector<Handle> retain_written_handles(const DxfWriterContext& ctx, std::span<const Handle> handles) {
  std::vector<Handle> out;
  out.reserve(handles.size());
  for (const Handle h : handles) {
    if (h != 0 && handle_is_written(ctx, h)) out.push_back(h);
  }
  return out;
}

WriteResult write_xdictionary_group(DxfWriterContext& ctx, const CadDocument& doc, Handle owner) {
  const auto dict = doc.extension_dictionary_of(owner);
  if (!dict || *dict == 0 || !handle_is_written(ctx, *dict)) return {};
  if (auto r = ctx.writer.write_string(102, "{ACAD_XDICTIONARY"); !r) return r;
  if (auto r = ctx.writer.write_handle(360, *dict); !r) return r;
  return ctx.writer.write_string(102, "}");
}

WriteResult write_extended_data(DxfWriterContext& ctx, std::span<const ExtendedDataEntry> entries) {
  DxfGroupWriter& w = ctx.writer;
  for (const auto& entry : entries) {
    if (auto r = w.write_string(1001, entry.application); !r) return r;
    for (const auto& value : entry.values) {
      const auto point = [&](std::int32_t code, const Vector3& p) { return w.write_point(code, p.x, p.y, p.z); };
      WriteResult r;
      switch (value.kind()) {
        case ExtendedDataValue::Text: r = w.write_string(1000, std::get<0>(value.value)); break;
        case ExtendedDataValue::ControlString: r = w.write_string(1002, std::get<1>(value.value)); break;
        case ExtendedDataValue::LayerName: r = w.write_string(1003, std::get<2>(value.value)); break;
        case ExtendedDataValue::BinaryChunk: r = w.write_binary(1004, std::get<3>(value.value)); break;
        case ExtendedDataValue::DatabaseHandle: r = w.write_handle(1005, std::get<4>(value.value)); break;
        case ExtendedDataValue::Point: r = point(1010, std::get<5>(value.value)); break;
        case ExtendedDataValue::WorldPosition: r = point(1011, std::get<6>(value.value)); break;
        case ExtendedDataValue::WorldDisplacement: r = point(1012, std::get<7>(value.value)); break;
        case ExtendedDataValue::WorldDirection: r = point(1013, std::get<8>(value.value)); break;
        case ExtendedDataValue::Real: r = w.write_double(1040, std::get<9>(value.value)); break;
        case ExtendedDataValue::Distance: r = w.write_double(1041, std::get<10>(value.value)); break;
        case ExtendedDataValue::ScaleFactor: r = w.write_double(1042, std::get<11>(value.value)); break;
        case ExtendedDataValue::Int16: r = w.write_i16(1070, std::get<12>(value.value)); break;
        case ExtendedDataValue::Int32: r = w.write_i32(1071, std::get<13>(value.value)); break;
      }
      if (!r) return r;
    }
  }
  return {};
}

WriteResult write_group_color_value(DxfWriterContext& ctx, std::int32_t code, const CadColor& color) {
  return ctx.writer.write_i32(code, color_word(color));
}

std::int32_t reference_group_code(std::uint8_t kind) noexcept {
  switch (kind) {
    case 1: return 350;
    case 2: return 360;
    case 4: return 340;
    default: return 330;
  }
}

WriteResult write_handle_reference_list(DxfWriterContext& ctx, std::span<const ObjectReference> references) {
  if (references.empty()) return {};
  for (const auto& ref : references) {
    if (auto r = ctx.writer.write_handle(reference_group_code(ref.kind), ref.handle); !r) return r;
  }
  return ctx.writer.write_i32(94, 0);
}

Bytes bit_stream_to_bytes(const BitStream& stream) {
  // The stored bit count is only a claim: the bytes are bounded by what the runs hold, so a
  // damaged count cannot make the writer invent megabytes of zeros.
  std::uint64_t covered = 0;
  for (const auto& run : stream.runs) covered = std::max(covered, run.bit_position / 8 + run.bytes.size());
  const std::uint64_t claimed = (std::uint64_t{stream.total_bits} + 7) / 8;
  Bytes out(static_cast<std::size_t>(std::min(claimed, covered)), 0);
  for (const auto& run : stream.runs) {
    const std::size_t at = static_cast<std::size_t>(run.bit_position / 8);
    if (at >= out.size()) continue;
    const std::size_t n = std::min(run.bytes.size(), out.size() - at);
    std::copy_n(run.bytes.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(at));
  }
  if (!out.empty() && out.size() == claimed && stream.total_bits % 8 != 0) {
    out.back() &= static_cast<std::uint8_t>(0xFF << (8 - stream.total_bits % 8));
  }
  return out;
}

WriteResult write_binary_chunks(DxfGroupWriter& writer, std::int32_t code, std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size(); i += 127) {
    if (auto r = writer.write_binary(code, bytes.subspan(i, std::min<std::size_t>(127, bytes.size() - i))); !r) return r;
  }
  return {};
}

WriteResult write_proxy_payload(DxfWriterContext& ctx, CadVersion version, const ProxyPayload& proxy) {
  DxfGroupWriter& w = ctx.writer;
  const std::uint8_t v = version_byte(version);
  const std::int32_t f = proxy.format_version;
  if (auto r = w.write_i32(90, proxy.class_id); !r) return r;
  if (auto r = w.write_i32(91, proxy.application_class_id); !r) return r;
  if (v <= 8) {
    const std::uint32_t word = (static_cast<std::uint32_t>(proxy.maintenance_version) << 16) +
                               (static_cast<std::uint32_t>(f) & 0xFFFFu);
    if (auto r = w.write_i32(95, static_cast<std::int32_t>(word)); !r) return r;
  } else {
    if (auto r = w.write_i16(71, static_cast<std::int16_t>(f)); !r) return r;
    if (auto r = w.write_i32(97, proxy.maintenance_version); !r) return r;
  }
  if (auto r = w.write_bool(70, proxy.dxf_custom_data); !r) return r;
  if (proxy.graphics) {
    const auto size = static_cast<std::int64_t>(proxy.graphics->size());
    if (auto r = v <= 6 ? w.write_i32(92, static_cast<std::int32_t>(size)) : w.write_i64(160, size); !r) return r;
    if (auto r = write_binary_chunks(w, 310, *proxy.graphics); !r) return r;
  }
  const Bytes data = bit_stream_to_bytes(proxy.data);
  const Bytes strings = bit_stream_to_bytes(proxy.strings);
  // The counts written never claim more than the bytes that follow.
  const auto bits_of = [](const BitStream& s, const Bytes& b) {
    return static_cast<std::int32_t>(std::min<std::uint64_t>(s.total_bits, std::uint64_t{b.size()} * 8));
  };
  if (v >= 6 && f >= 27) {
    if (auto r = v <= 6 ? w.write_i32(96, bits_of(proxy.strings, strings)) : w.write_i64(162, bits_of(proxy.strings, strings));
        !r) {
      return r;
    }
  }
  if (auto r = v <= 6 ? w.write_i32(93, bits_of(proxy.data, data)) : w.write_i64(161, bits_of(proxy.data, data)); !r) {
    return r;
  }
  Bytes all = data;
  all.insert(all.end(), strings.begin(), strings.end());
  if (auto r = write_binary_chunks(w, 310, all); !r) return r;
  for (const auto& ref : proxy.references) {
    if (auto r = w.write_handle(reference_group_code(ref.kind), ref.handle); !r) return r;
  }
  return w.write_i32(94, 0);
}

bool is_valid_lineweight(std::int16_t weight) noexcept {
  static constexpr std::array<std::int16_t, 55> kWeights = {
      0,   5,   9,   13,  14,  15,  16,  18,  20,  23,  25,  30,  35,  40,  45,  50,  53,  55,  60,
      65,  70,  75,  78,  80,  85,  90,  95,  100, 103, 105, 106, 109, 112, 118, 120, 125, 130, 135,
      140, 145, 150, 155, 158, 160, 165, 170, 175, 180, 185, 190, 195, 200, 205, 209, 211};
  return std::binary_search(kWeights.begin(), kWeights.end(), weight);
}

}  // namespace dravelin
