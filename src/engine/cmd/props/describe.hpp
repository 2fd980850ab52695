#pragma once
// The property description of a set of objects: their types with counts and groups of typed
// rows, each row merged over every described object, with a ready-to-show text. It is what
// "properties.describe" answers, shaped for a property grid; a row's key is the key
// "properties.set" takes to change that property.
//
// Every description starts with the "General" group of common properties. Groups of their own
// for texts, dimensions, tables, multileaders and tolerances come with their row builders; a
// selection without one is described by "General" alone.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity.hpp"
#include "doc/handle.hpp"

namespace ovik::doc {
struct Drawing;
}

namespace ovik::engine {

// How a row's value is typed and shown; written in JSON by property_kind_name.
enum class PropertyKind : std::uint8_t {
  Text,
  Contents,
  Number,
  Distance,
  Angle,
  Direction,
  Bool,
  Choice,
  Color,
  Layer,
  Linetype,
  Lineweight,
  Transparency,
  TextStyle,
  DimStyle,
};
std::string_view property_kind_name(PropertyKind kind);

struct PropertyOption {
  nlohmann::json value;
  std::string label;
};

struct PropertyRow {
  std::string_view key;
  std::string_view label;
  PropertyKind kind = PropertyKind::Text;
  nlohmann::json value;  // null when the objects differ
  bool varies = false;
  std::string display;  // "*VARIES*" when the objects differ
  bool editable = false;
  std::optional<std::string> note;
  bool overridden = false;
  std::vector<PropertyOption> options;
  bool quick = false;
};

struct PropertyGroup {
  std::string_view name;
  std::vector<PropertyRow> rows;
};

struct TypeCount {
  std::string_view type;
  std::uint64_t count = 0;
};

struct PropertyDescription {
  std::vector<TypeCount> types;        // before filtering, in order of first appearance
  std::optional<std::string_view> filter;  // the canonical type name that narrowed it
  std::uint64_t count = 0;             // objects described
  std::vector<PropertyGroup> groups;   // "General" first
};

// The units rows are shown in, read once per description from the drawing's header.
struct PropertyUnits {
  std::int64_t lunits = 2;
  std::int64_t luprec = 4;
  std::int64_t aunits = 0;
  std::int64_t auprec = 0;
  double angbase = 0.0;
  bool clockwise = false;
  const doc::Drawing* drawing = nullptr;
};
PropertyUnits read_property_units(const doc::Drawing& d);

// Never fails: unknown handles are skipped, repeated ones described once. The filter is a type
// name compared trimmed and ignoring ASCII case with the types present; one that names none of
// them is dropped.
PropertyDescription describe_properties(const doc::Drawing& d, std::span<const doc::Handle> handles,
                                        std::optional<std::string_view> filter);
nlohmann::json property_description_json(const PropertyDescription& description);
nlohmann::json property_row_json(const PropertyRow& row);

// Row values compare equal when both are numbers that agree to 11 decimals (magnitudes below
// 1e-12 counting as 0), or as JSON values otherwise (1 and 1.0 are different values there).
bool property_value_eq(const nlohmann::json& a, const nlohmann::json& b);
// "" for null, a string itself, else its compact JSON text.
std::string property_value_text(const nlohmann::json& value);
// The text a row of that kind shows for an agreed value.
std::string property_display(PropertyKind kind, const nlohmann::json& value, const PropertyUnits& units,
                             std::span<const PropertyOption> options = {});
// "ByLayer", "ByBlock" or the stored number.
nlohmann::json transparency_value(const doc::Transparency& t);
// The objects of that type name (canonical spelling), in order; all of them without a filter.
std::vector<const doc::Entity*> filter_objects_by_type(std::span<const doc::Entity* const> objects,
                                                       std::optional<std::string_view> type);

// A row merged over the objects: the first object's value, or null and "*VARIES*" at the first
// object whose value differs (property_value_eq).
template <class ValueOf>
PropertyRow merged_row(std::string_view key, std::string_view label, PropertyKind kind, const PropertyUnits& units,
                       std::span<const doc::Entity* const> objects, ValueOf&& value_of) {
  PropertyRow row;
  row.key = key;
  row.label = label;
  row.kind = kind;
  row.editable = true;
  if (objects.empty()) return row;
  nlohmann::json first = value_of(*objects.front());
  for (std::size_t i = 1; i < objects.size(); ++i) {
    if (!property_value_eq(first, value_of(*objects[i]))) {
      row.varies = true;
      row.display = "*VARIES*";
      return row;
    }
  }
  row.display = property_display(kind, first, units, row.options);
  row.value = std::move(first);
  return row;
}

}  // namespace ovik::engine
