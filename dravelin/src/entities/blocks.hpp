#pragma once
// The block reference (INSERT, and MINSERT when it is an array) with its attributes, and the
// entity that opens a block definition.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dravelin/src/entities/interface.hpp"
#include "dravelin/src/entities/text.hpp"

namespace dravelin {

struct Insert {
  CadEntityCommon common;
  // Present for a drawing-view representation reference.
  std::optional<Handle> view_rep_handle;
  // The SEQEND that closed the attributes as read; writers give the SEQEND a new handle.
  std::optional<Handle> seqend_handle;
  std::string block_name;
  std::vector<Attribute> attributes;  // in file order
  Vector3 insertion_point;            // OCS of the normal
  Vector3 scale{1.0, 1.0, 1.0};       // signed; readers never store a magnitude below 1e-12
  double rotation = 0.0;              // radians, about the normal
  Vector3 normal = kWorldZ;
  double column_spacing = 0.0;  // along the rotated block X direction
  double row_spacing = 0.0;     // along the rotated block Y direction
  std::uint16_t column_count = 1;
  std::uint16_t row_count = 1;
  bool is_multiple = false;  // read from a MINSERT record

  friend bool operator==(const Insert&, const Insert&) = default;
};

struct BlockBegin {
  CadEntityCommon common;
  std::string name;
  std::string description;
  std::string xref_path;
  Vector3 base_point;  // world

  friend bool operator==(const BlockBegin&, const BlockBegin&) = default;
};

Insert new_insert(std::string block_name, const Vector3& insertion_point);
BlockBegin new_block_entity(std::string name, const Vector3& base_point);

// An array (two or more columns or rows) or a record read as MINSERT.
constexpr bool is_minsert(const Insert& e) noexcept {
  return e.column_count >= 2 || e.row_count >= 2 || e.is_multiple;
}

// The insertion point as stored (OCS values): the block's geometry is not the reference's.
BoundingBox bounding_box(const Insert& e) noexcept;
BoundingBox bounding_box(const BlockBegin& e) noexcept;

// Moves the insertion point by the world offset, and every attribute in its own OCS.
void translate(Insert& e, const Vector3& v) noexcept;
void translate(BlockBegin& e, const Vector3& v) noexcept;

void apply_matrix(Insert& e, const Matrix4& m) noexcept;
void apply_matrix(BlockBegin& e, const Matrix4& m) noexcept;

// The checked transform: a mirror is carried by the sign of the X scale with the rotation
// turned half a turn, the spacings keep their signs along the new axes, and the attributes
// take the checked text transform.
void transform_insert_checked(Insert& e, const Matrix4& m, const TransformOptions& options) noexcept;

inline void transform_with_options(Insert& e, const Matrix4& m, const TransformOptions& o) noexcept {
  transform_insert_checked(e, m, o);
}
inline void transform_with_options(BlockBegin& e, const Matrix4& m, const TransformOptions&) noexcept {
  apply_matrix_checked(e, m);
}

}  // namespace dravelin
