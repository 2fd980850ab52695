#pragma once
// Extended data as a DWG file stores it: per application a block of items, each a one-byte item
// code and its payload. Decoded here into the values the codec keeps; the document builder
// names the application and resolves layer references while decoding.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "dravelin/src/handle.hpp"
#include "dravelin/src/xdata/extended_data.hpp"

namespace dravelin {

// The values of one block, or none when an item code is unknown or an item runs past the end.
// From release 2007 on strings are UTF-16 (`utf16_strings`), before that code-page text.
// Layer items give an empty layer name.
std::optional<std::vector<ExtendedDataValue>> decode_dwg_xdata_items(std::span<const std::uint8_t> bytes,
                                                                     bool utf16_strings);

// What the builder knows to decode one application's block of one object.
struct DwgXdataContext {
  const std::unordered_map<Handle, std::string>* applications = nullptr;  // handle to name
  std::vector<std::string> excluded_applications;                         // compared exactly
  bool utf16_strings = false;
  const std::unordered_map<Handle, std::string>* layers = nullptr;  // handle to name; may be absent
};

// The entry of a known, not excluded application with its decoded values, layer items named
// through the layer map; none otherwise or for a malformed block.
std::optional<ExtendedDataEntry> decode_dwg_xdata_entry(const RawExtendedData& raw, const DwgXdataContext& context);

}  // namespace dravelin
