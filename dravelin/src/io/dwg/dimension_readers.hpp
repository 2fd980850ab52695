#pragma once
// The dimension records: the data every kind shares, then the points of the kind. None checks a
// value or fails; a read past the record's data stays recorded in the reader and leaves zeros.

#include "dravelin/src/io/dwg/entity_readers.hpp"

namespace dravelin {

// Version byte (2010 on), extrusion, text midpoint with the elevation as its z, flags, user
// text, text rotation, horizontal direction, block scale and rotation; from 2000 on attachment,
// line spacing and the measurement; from 2007 on three bits; the clone point and the style and
// block handles.
DwgDimensionCommon read_dimension_common(DwgMergedReader& r, DwgVersionClass vc);

DwgDimensionData read_dwg_dimension_ordinate(DwgMergedReader& r, DwgVersionClass vc);
DwgDimensionData read_dwg_dimension_linear(DwgMergedReader& r, DwgVersionClass vc);
DwgDimensionData read_dwg_dimension_aligned(DwgMergedReader& r, DwgVersionClass vc);
DwgDimensionData read_dwg_dimension_angular_3pt(DwgMergedReader& r, DwgVersionClass vc);
DwgDimensionData read_dwg_dimension_angular_2line(DwgMergedReader& r, DwgVersionClass vc);
// Radius and diameter records share their layout.
DwgDimensionData read_dwg_dimension_radial(DwgMergedReader& r, DwgVersionClass vc);
DwgDimensionData read_dwg_large_radial_dimension(DwgMergedReader& r, DwgVersionClass vc);
DwgDimensionData read_dwg_arc_dimension(DwgMergedReader& r, DwgVersionClass vc);

}  // namespace dravelin
