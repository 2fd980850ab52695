#pragma once
// The kind's own part of the text records: single-line TEXT, ATTRIB and ATTDEF with their
// shared text body, and multi-line MTEXT, also the MTEXT object a multi-line attribute carries
// inside its record. None fails: problems stay recorded in the record reader.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dravelin/src/io/dwg/merged_reader.hpp"

namespace dravelin {

struct DwgMTextData {
  std::string text;
  std::vector<double> column_heights;
  DwgPoint3 insert_point, normal, x_axis_direction;
  double rect_width = 0.0;
  double rect_height = 0.0;
  double text_height = 0.0;
  double extents_height = 0.0;
  double extents_width = 0.0;
  std::uint64_t style_handle = 0;
  double line_spacing_factor = 1.0;
  double background_scale = 1.5;
  double column_width = 0.0;
  double column_gutter = 0.0;
  CadColor background_color = CadColor::by_layer();  // the colour value 0 when none is stored
  std::uint32_t background_flags = 0;
  std::uint32_t background_transparency = 0;
  std::int32_t column_count = 0;
  std::int16_t attachment = 0;
  std::int16_t drawing_direction = 0;
  std::int16_t line_spacing_style = 1;
  std::int16_t column_type = 0;
  bool spare_flag = false;
  bool annotative = false;
  bool column_flow_reversed = false;
  bool column_auto_height = false;
};

struct DwgTextData {
  std::string text_value;
  DwgPoint3 insert_point, alignment_point, normal;
  double thickness = 0.0, oblique_angle = 0.0, rotation = 0.0, height = 0.0, width_factor = 0.0;
  std::uint64_t style_handle = 0;
  std::int16_t generation_flags = 0, horizontal_alignment = 0, vertical_alignment = 0;
};

struct DwgAttributeData {
  DwgTextData text;
  std::string tag;
  std::string prompt;  // ATTDEF only
  std::optional<DwgMTextData> multiline_text;
  std::int16_t field_length = 0;
  bool lock_position = false;
  std::uint8_t version = 0;
  std::uint8_t attribute_type = 1;
  std::uint8_t flags = 0;
};

DwgTextData read_dwg_text_body(DwgMergedReader& r, DwgVersionClass vc);
DwgTextData read_dwg_text(DwgMergedReader& r, DwgVersionClass vc);
DwgAttributeData read_dwg_attrib(DwgMergedReader& r, DwgVersionClass vc, CadVersion version);
DwgAttributeData read_dwg_attdef(DwgMergedReader& r, DwgVersionClass vc, CadVersion version);

// One reading of the MTEXT body; `frame_announces_background` makes the text-frame bit of 2018
// files announce the background block.
DwgMTextData read_mtext_body(DwgMergedReader& r, DwgVersionClass vc, CadVersion version,
                             bool frame_announces_background);
// The MTEXT record: 2018 files whose text has a frame and no fill are read both ways and the
// reading that uses the record exactly is kept; "Invalid frame-only MTEXT layout" when none does.
DwgMTextData read_dwg_mtext(DwgMergedReader& r, DwgVersionClass vc, CadVersion version);
// The MTEXT object inside another record: an abbreviated common part, then the 2018 body.
DwgMTextData read_embedded_mtext(DwgMergedReader& r, CadVersion version);

}  // namespace dravelin
