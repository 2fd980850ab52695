#pragma once
// Extended data: the values that registered applications attach to entities, table records and
// objects, and the operations the readers and writers use on one owner's list.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "dravelin/src/geometry/vector.hpp"
#include "dravelin/src/handle.hpp"

namespace dravelin {

using Bytes = std::vector<std::uint8_t>;

// One value. The variant's index is the value kind; the DXF group a writer uses is given with
// each kind.
struct ExtendedDataValue {
  enum Kind : std::uint8_t {
    Text = 0,               // 1000
    ControlString = 1,      // 1002, "{" or "}"
    LayerName = 2,          // 1003
    BinaryChunk = 3,        // 1004
    DatabaseHandle = 4,     // 1005
    Point = 5,              // 1010/1020/1030
    WorldPosition = 6,      // 1011/1021/1031
    WorldDisplacement = 7,  // 1012/1022/1032
    WorldDirection = 8,     // 1013/1023/1033
    Real = 9,               // 1040
    Distance = 10,          // 1041
    ScaleFactor = 11,       // 1042
    Int16 = 12,             // 1070
    Int32 = 13,             // 1071
  };

  using Value = std::variant<std::string, std::string, std::string, Bytes, Handle, Vector3, Vector3, Vector3,
                             Vector3, double, double, double, std::int16_t, std::int32_t>;

  Value value;

  Kind kind() const noexcept { return static_cast<Kind>(value.index()); }

  static ExtendedDataValue text(std::string s) { return {Value(std::in_place_index<Text>, std::move(s))}; }
  static ExtendedDataValue control(std::string s) {
    return {Value(std::in_place_index<ControlString>, std::move(s))};
  }
  static ExtendedDataValue layer_name(std::string s) { return {Value(std::in_place_index<LayerName>, std::move(s))}; }
  static ExtendedDataValue binary(Bytes b) { return {Value(std::in_place_index<BinaryChunk>, std::move(b))}; }
  static ExtendedDataValue handle(Handle h) { return {Value(std::in_place_index<DatabaseHandle>, h)}; }
  static ExtendedDataValue point(Vector3 p) { return {Value(std::in_place_index<Point>, p)}; }
  static ExtendedDataValue world_position(Vector3 p) { return {Value(std::in_place_index<WorldPosition>, p)}; }
  static ExtendedDataValue world_displacement(Vector3 p) {
    return {Value(std::in_place_index<WorldDisplacement>, p)};
  }
  static ExtendedDataValue world_direction(Vector3 p) { return {Value(std::in_place_index<WorldDirection>, p)}; }
  static ExtendedDataValue real(double v) { return {Value(std::in_place_index<Real>, v)}; }
  static ExtendedDataValue distance(double v) { return {Value(std::in_place_index<Distance>, v)}; }
  static ExtendedDataValue scale_factor(double v) { return {Value(std::in_place_index<ScaleFactor>, v)}; }
  static ExtendedDataValue int16(std::int16_t v) { return {Value(std::in_place_index<Int16>, v)}; }
  static ExtendedDataValue int32(std::int32_t v) { return {Value(std::in_place_index<Int32>, v)}; }

  // The text of a control string, or none for any other kind.
  std::optional<std::string_view> control_text() const noexcept;

  // Same kind and equal contents; reals compare numerically, so a NaN equals nothing.
  friend bool operator==(const ExtendedDataValue&, const ExtendedDataValue&) = default;
};

bool xdata_values_equal(const ExtendedDataValue& a, const ExtendedDataValue& b) noexcept;

// The values of one registered application. Application names compare byte for byte.
struct ExtendedDataEntry {
  std::string application;
  std::vector<ExtendedDataValue> values;

  friend bool operator==(const ExtendedDataEntry&, const ExtendedDataEntry&) = default;
};

// Extended data the DWG reader keeps undecoded: the application's handle and the bytes.
struct RawExtendedData {
  Handle application = 0;
  Bytes bytes;

  friend bool operator==(const RawExtendedData&, const RawExtendedData&) = default;
};

// The extended data of one owner: the decoded entries, at most one per application in normal
// use, and the raw entries kept from a DWG file.
struct ExtendedData {
  std::vector<ExtendedDataEntry> entries;
  std::vector<RawExtendedData> raw;

  bool empty() const noexcept { return entries.empty() && raw.empty(); }

  friend bool operator==(const ExtendedData&, const ExtendedData&) = default;
};

// The first entry of exactly that application, or none.
const ExtendedDataEntry* find_xdata_for_app(const std::vector<ExtendedDataEntry>& entries,
                                            std::string_view application) noexcept;

// Takes the first entry of that application out of the list; the others keep their order.
std::optional<ExtendedDataEntry> take_xdata_for_app(std::vector<ExtendedDataEntry>& entries,
                                                    std::string_view application);

// The entry takes the place of the first one of its application, or is appended.
void replace_xdata_for_app(std::vector<ExtendedDataEntry>& entries, ExtendedDataEntry entry);

// Merges the entry's values into those of its application: a brace group replaces the group
// with the same key, other values replace the next value of their kind. The merged entry moves
// to the end of the list.
void set_xdata_value(std::vector<ExtendedDataEntry>& entries, ExtendedDataEntry entry);

}  // namespace dravelin
