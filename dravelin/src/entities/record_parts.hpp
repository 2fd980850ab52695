#pragma once
// Small value types that entity and object records share: binary payloads cut into chunks with
// their bit counts, DXF groups kept as read, and handle references with their kind.

#include <cstdint>
#include <string>
#include <vector>

#include "dravelin/src/handle.hpp"
#include "dravelin/src/xdata/extended_data.hpp"

namespace dravelin {

struct BinaryChunk {
  Bytes bytes;  // 1 to 127 bytes
  std::int32_t index = 0;
  std::uint32_t bit_offset = 0;  // bits of the payload before this chunk
  std::uint32_t bit_count = 0;   // valid bits in this chunk

  friend bool operator==(const BinaryChunk&, const BinaryChunk&) = default;
};

struct BinaryChunkList {
  std::vector<BinaryChunk> chunks;
  std::uint32_t total_bits = 0;
  std::uint8_t flag = 0;  // kept as the caller gives it

  friend bool operator==(const BinaryChunkList&, const BinaryChunkList&) = default;
};

// A DXF group kept as read (code and the value's text) for a record whose groups the codec
// does not model one by one.
struct KeptGroup {
  std::int32_t code = 0;
  std::string text;

  friend bool operator==(const KeptGroup&, const KeptGroup&) = default;
};

// A handle a proxy record refers to, with the kind of the reference: 0 none given, 1 soft
// owner, 2 hard owner, 3 soft pointer, 4 hard pointer.
struct ProxyReference {
  Handle handle = 0;
  std::uint8_t kind = 0;

  friend bool operator==(const ProxyReference&, const ProxyReference&) = default;
};

}  // namespace dravelin
