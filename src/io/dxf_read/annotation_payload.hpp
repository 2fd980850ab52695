#pragma once
// The program's annotation payload applied to the drawing being read: the current annotation
// scale, the show-all switch, the annotative blocks, the scales and offsets of annotative
// entities and the annotation scale of viewports. What does not resolve is passed over.

#include "doc/drawing.hpp"
#include "io/dxf_read/payload_decoders.hpp"

namespace ovik::io {

void apply_annotation_payload(doc::Drawing& drawing, AnnoPayload payload);

}  // namespace ovik::io
