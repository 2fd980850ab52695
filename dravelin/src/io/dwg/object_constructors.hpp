#pragma once
// The starting values of the objects the DWG record readers build: what a drawing holds when its
// file leaves a value out. The readers overwrite every value they decode.

#include <string>
#include <string_view>

#include "dravelin/src/entities/hatch.hpp"
#include "dravelin/src/objects/object_type.hpp"

namespace dravelin {

// A DICTIONARYVAR with copies of both texts; handle, owner and schema number 0.
DictionaryVariable new_dictionary_var(std::string_view name, std::string_view value);

// A SCALE; it is a unit scale when the two unit values differ by less than 1e-10.
AnnotationScale new_scale(std::string_view name, double paper_units, double drawing_units);

// A LAYOUT with the name: limits (0, 0) to (0, 0), extents (0, 0, 0) to (12, 9, 0), the UCS of the
// world, and the page set-up values of a new layout.
Layout new_layout(std::string_view name);

// An IMAGEDEF with the file name and every other value zero.
ImageDefinition new_image_definition(std::string_view file_name);

// A PLOTSETTINGS with the page set-up name: plot type 4, shade plot resolution level 2, 300 DPI,
// custom and standard scales 1.0, every other value zero or empty.
PlotSettings new_plot_settings(std::string_view page_setup_name);

// An MLINESTYLE with the name, no elements and end angles of a right angle.
MLineStyle new_mline_style(std::string_view name);

// The pattern part of a hatch with the name, an empty pattern text and no lines.
HatchPattern new_hatch_pattern(std::string_view name);

}  // namespace dravelin
