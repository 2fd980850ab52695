#pragma once
// The names of the entity model that most headers need: the entity, its holder and common
// properties, the kind index and every kind's data type, all declared but not defined. A header
// that only holds, passes or returns entities and kind data includes this one; a source that
// reads or builds kind data includes the header of that kind's family (doc/kinds/*.hpp, named
// beside each kind in doc/kinds.def), and one that visits every kind includes
// doc/visit_kind.hpp.

#include <cstddef>
#include <cstdint>

#include "doc/handle.hpp"

namespace ovik::geom {
struct Spline;
struct Vec2;
struct Vec3;
}  // namespace ovik::geom

namespace ovik::doc {

using geom::Vec2;
using geom::Vec3;

struct Entity;
struct EntityCommon;
class EntityKind;

// Kind indexes by name, in the fixed kind order (kind indexes and per-kind tables follow it).
enum class KindIndex : std::uint8_t {
#define OVIK_KIND(T, I, INPLACE, DISPLAY, JSON, DXF) I,
#include "doc/kinds.def"
};

inline constexpr std::size_t kKindCount = 0
#define OVIK_KIND(T, I, INPLACE, DISPLAY, JSON, DXF) +1
#include "doc/kinds.def"
    ;

// The kinds' data types. Two are other names: the Spline kind holds the geometry's spline value
// directly, and the AttDef kind holds exactly an attribute record.
using Spline = geom::Spline;
struct Attrib;
using AttDef = Attrib;
#define OVIK_KIND(T, I, INPLACE, DISPLAY, JSON, DXF) struct T;
#define OVIK_KIND_ALIAS(T, I, INPLACE, DISPLAY, JSON, DXF)
#include "doc/kinds.def"

}  // namespace ovik::doc
