#pragma once
// The data at the head of every codec entity record.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dravelin/src/entities/values.hpp"
#include "dravelin/src/handle.hpp"
#include "dravelin/src/xdata/extended_data.hpp"

namespace dravelin {

// An entity's or object's record exactly as the DWG reader found it (without the leading size
// fields), shared read-only by every copy of the entity and by every entity built from the
// record. The DWG writer may copy it out again unchanged when it writes the same release; any
// change of the entity drops it.
struct RawRecordCache {
  Bytes data;
  std::uint64_t bit_count = 0;           // valid bits of `data`
  std::uint64_t handle_stream_bits = 0;  // the handle-stream size the record's framing gives; 0 before R2010
  std::uint8_t version = 0;              // CadVersion index of the file it came from

  friend bool operator==(const RawRecordCache&, const RawRecordCache&) = default;
};

// The reader's and the proxy conversions' names for the same shared record.
using DwgRecordBytes = RawRecordCache;
using RawDwgRecord = RawRecordCache;

// Data kept with an entity as read; copied with it and cleared when it is exploded.
struct KeptWords {
  std::vector<std::uint32_t> words;
  std::uint16_t first = 0;
  std::uint16_t second = 0;

  friend bool operator==(const KeptWords&, const KeptWords&) = default;
};

struct CadEntityCommon {
  Handle handle = 0;  // 0 until the document or a writer gives one
  Handle owner = 0;   // the owning block record; 0 = none
  // How the owner is given: 0 by `owner`, 1 paper space, 2 model space.
  std::optional<std::uint8_t> entity_mode;
  std::string layer = "0";
  std::optional<Handle> layer_handle;
  std::string line_type;  // empty and "ByLayer" both mean by layer
  std::optional<Handle> line_type_handle;
  double line_type_scale = 1.0;
  CadColor color = CadColor::by_layer();
  std::optional<std::string> color_name;  // book name, "$", colour name
  std::optional<Handle> color_book_handle;
  LineWeight line_weight = LineWeight::by_layer();
  Transparency transparency = Transparency::by_layer();
  bool invisible = false;
  // A present 0 counts as none.
  std::optional<Handle> extension_dictionary;
  std::vector<Handle> reactors;
  ExtendedData extended_data;
  std::optional<Bytes> proxy_graphics;
  std::array<std::optional<Handle>, 3> visual_style_handles;  // full, face, edge
  std::uint8_t plot_style_flags = 0;                          // 3 = by handle
  std::optional<Handle> plot_style_handle;
  std::uint8_t material_flags = 0;  // 3 = by handle
  std::optional<Handle> material_handle;
  std::uint8_t shadow_flags = 0;
  bool has_ds_data = false;
  std::optional<KeptWords> kept_words;
  // The record as read: every transform and every change through the document drops it.
  std::shared_ptr<const RawRecordCache> raw_record;

  // Field by field; the raw records compare by identity.
  friend bool operator==(const CadEntityCommon&, const CadEntityCommon&) = default;
};

// Layer "0", line-type scale 1.0, colour, line weight and transparency by layer, handle 0, all
// else empty or absent.
inline CadEntityCommon default_codec_entity_common() { return {}; }

}  // namespace dravelin
