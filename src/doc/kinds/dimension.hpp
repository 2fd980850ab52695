#pragma once
// Dimension kinds: dimensions of every type, with their associations and marks, and geometric
// tolerance frames.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "doc/entity.hpp"

namespace ovik::doc {

struct DimLinear { double rotation = 0.0; friend bool operator==(DimLinear, DimLinear) = default; };
struct DimAligned { friend bool operator==(DimAligned, DimAligned) = default; };
struct DimAngular { friend bool operator==(DimAngular, DimAngular) = default; };
struct DimAngular3P { friend bool operator==(DimAngular3P, DimAngular3P) = default; };
struct DimDiameter { friend bool operator==(DimDiameter, DimDiameter) = default; };
struct DimRadius { friend bool operator==(DimRadius, DimRadius) = default; };
struct DimOrdinate { bool x_type = false; friend bool operator==(DimOrdinate, DimOrdinate) = default; };
struct DimArcLength { friend bool operator==(DimArcLength, DimArcLength) = default; };
using DimKind = std::variant<DimLinear, DimAligned, DimAngular, DimAngular3P, DimDiameter, DimRadius,
                             DimOrdinate, DimArcLength>;

struct SnapStart { friend bool operator==(SnapStart, SnapStart) = default; };
struct SnapEnd { friend bool operator==(SnapEnd, SnapEnd) = default; };
struct SnapMid { friend bool operator==(SnapMid, SnapMid) = default; };
struct SnapCenter { friend bool operator==(SnapCenter, SnapCenter) = default; };
struct SnapOnCircle { double angle = 0.0; friend bool operator==(SnapOnCircle, SnapOnCircle) = default; };
struct SnapIntersection { Handle other; friend bool operator==(SnapIntersection, SnapIntersection) = default; };
struct SnapVertex { std::uint64_t index = 0; friend bool operator==(SnapVertex, SnapVertex) = default; };
// In this order: their numbers in a file's extended data are the positions 0 to 6.
using AssocSnap = std::variant<SnapStart, SnapEnd, SnapMid, SnapCenter, SnapOnCircle, SnapIntersection, SnapVertex>;

// Binds one definition point ("defpt", "p13" ... "p16") to a point of another object.
struct DimAssoc {
  AssocSnap snap;
  std::string point;
  Handle handle;
  friend bool operator==(const DimAssoc&, const DimAssoc&) = default;
};

struct DimJogged {
  Vec3 center;
  Vec3 jog;
  friend bool operator==(const DimJogged&, const DimJogged&) = default;
};

struct DimBreak {
  std::vector<Handle> objects;
  Vec3 at;
  double size = 0.0;
  bool auto_ = false;  // JSON key "auto"
  friend bool operator==(const DimBreak&, const DimBreak&) = default;
};

struct DimInspect {
  std::uint8_t shape = 0;
  std::string label;
  std::string rate;
  friend bool operator==(const DimInspect&, const DimInspect&) = default;
};

struct DimMarks {
  std::optional<double> oblique;
  std::optional<Vec3> jogLine;
  std::optional<DimJogged> jogged;
  std::vector<DimBreak> breaks;
  std::optional<DimInspect> inspect;
  friend bool operator==(const DimMarks&, const DimMarks&) = default;
};

// True when the marks are all at their defaults: no oblique angle, jog line, jog or inspection
// record, and no break.
inline bool dim_marks_is_empty(const DimMarks& m) noexcept {
  return !m.oblique && !m.jogLine && !m.jogged && m.breaks.empty() && !m.inspect;
}

// A dimension-style override value as given in JSON: a number, a text or a boolean.
// Integers and reals are kept apart so values write back as they came.
using DimOverrideValue = std::variant<bool, std::int64_t, double, std::string>;

struct Dimension {
  DimKind kind = DimLinear{};
  Vec3 defpt;
  Vec3 textMid;
  Vec3 p13, p14, p15, p16;
  std::string text;
  std::string style;
  double measurement = 0.0;
  double textRotation = 0.0;
  bool userTextPos = false;
  std::optional<std::string> block;
  Vec3 insertionPoint;
  // Dimension-variable name -> value, ordered by name.
  std::map<std::string, DimOverrideValue> overrides;
  std::vector<DimAssoc> assoc;
  DimMarks marks;
  friend bool operator==(const Dimension&, const Dimension&) = default;
};

struct Tolerance {
  Vec3 insert;
  Vec3 dir;
  std::string style;
  std::string text;
  friend bool operator==(const Tolerance&, const Tolerance&) = default;
};

}  // namespace ovik::doc
