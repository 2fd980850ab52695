#pragma once
// The readers of what a sheet shows besides lines and text: paper-space viewports onto model
// space, raster images and PDF underlays. Nothing here fails: absent or unusable groups give
// the defaults a fresh entity of the kind has.
//
// Images and underlays point at definition objects of the OBJECTS section; the readers leave
// the file path (and an image's name) empty, and a pass after the sections fills them in.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/kinds/image.hpp"
#include "doc/kinds/viewport.hpp"
#include "io/dxf_read/groups.hpp"

namespace ovik::io {

// A VIEWPORT record that is not the paper view of its layout.
doc::Viewport read_dxf_viewport(Groups tags);

// The model-space view centre of a viewport: the centre written in the display frame (groups
// `center_code` and +10), turned back by the twist and moved by the view target (groups
// `target_code` and +10). The written centre when the result is not finite.
geom::Vec2 viewport_view_center(Groups tags, std::int32_t center_code, std::int32_t target_code, double twist);

// The texts of the groups 1000 among the first `n` groups.
std::vector<std::string> xdata_group_texts(Groups groups, std::size_t n);
// Texts taken two at a time as (layer name, colour text); pairs whose colour does not read are
// dropped, and a trailing odd text is ignored.
std::vector<std::pair<std::string, doc::Color>> layer_color_overrides(const std::vector<std::string>& texts);

doc::Image read_dxf_image(Groups tags);
// The i-th group 14 paired with the i-th group 24, at most `n` points.
std::vector<geom::Vec2> collect_clip_vertices(Groups tags, std::size_t n);

doc::PdfUnderlay read_dxf_pdf_underlay(Groups tags);
// The i-th group 11 paired with the i-th group 21, at most `n` points.
std::vector<geom::Vec2> collect_clip_points(Groups tags, std::size_t n);
// The first run of ASCII digits of the trimmed text as a page number; 1 when there is none,
// when it is 0 or when it does not fit 32 bits.
std::uint32_t page_number_from_text(std::string_view text);

}  // namespace ovik::io
