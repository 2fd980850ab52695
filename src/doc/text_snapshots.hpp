#pragma once
// The text records of a drawing as a DXF file gave them, each with the text style in force when
// it was read. An aligned or fitted text is stretched between its two points by a layout that
// depends on its font; while a text stays as it was read, a save takes its height from here
// instead of laying it out again.

#include <map>
#include <vector>

#include "doc/handle.hpp"
#include "doc/kinds/text.hpp"
#include "doc/tables.hpp"

namespace ovik::doc {

struct TextSnapshot {
  Text text;
  TextStyle style;
  friend bool operator==(const TextSnapshot&, const TextSnapshot&) = default;
};

// Entity handle -> its text records in order: the one of a text or attribute definition, the
// attributes of a block reference.
using TextSnapshotMap = std::map<Handle, std::vector<TextSnapshot>>;

}  // namespace ovik::doc
