#pragma once
// Proxy graphics: the drawing a record that the document does not model carries for programs
// that do not know it, as a stream of drawing opcodes. Decoded into plain entities (lines,
// circles, arcs, ellipses, polylines, texts and solid fills), they stand for the record wherever
// the drawing is shown or measured.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "doc/entity.hpp"

namespace ovik::doc {

struct Unknown;

// What the stream's indices are resolved against: the source file's layer and line-type names
// in table order, and its text styles with their font files.
struct ProxyGraphicsContext {
  std::span<const std::string> layers;
  std::span<const std::string> linetypes;
  std::span<const std::pair<std::string, std::string>> text_styles;  // (style name, font file)
};

// The graphics bytes held in a kept record's group-310 chunks; empty when there are none.
std::vector<std::uint8_t> proxy_graphics_bytes(const Unknown& record);

// The entities drawn by a proxy-graphics stream, in stream order, each with the given handle and
// the layer, line type, colour, line weight and line-type scale in force when it was drawn.
// Never fails: what cannot be read is skipped; at most 100,000 entities.
std::vector<Entity> decode_proxy_graphics(std::span<const std::uint8_t> bytes, const ProxyGraphicsContext& context,
                                          Handle handle);

// The groups of an ACAD_PROXY_ENTITY whose graphics name layers by their position in the layer
// table: rewritten so that each index names, in the file being written (`target_layers`, in
// its table order), the layer the decoded graphics stand on now; what cannot be told keeps an
// index past every layer. None when nothing changes or the record cannot be rewritten.
std::optional<std::vector<DxfGroup>> remap_proxy_layer_indices(const Unknown& proxy,
                                                               std::span<const std::string> source_layers,
                                                               std::span<const std::string> target_layers);

}  // namespace ovik::doc
