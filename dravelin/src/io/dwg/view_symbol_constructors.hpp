#pragma once
// The starting values of the model-documentation entities the DWG reader builds by class name:
// the border of a drawing view (class AcDbViewBorder) and a section symbol (class
// AcDbSectionSymbol) whose own record could not be read. The reader copies what it decodes over
// them.

#include "dravelin/src/entities/entity_type.hpp"

namespace dravelin {

// The default common data, a scale of 1.0, and every other value zero.
DrawingView new_view_border();

// The default common data, a view-symbol value of 1.0, no points, and every other value zero.
SectionLine new_section_symbol();

}  // namespace dravelin
