#pragma once
// Single-line text and the two attribute kinds, which share its geometry: an insertion point,
// an optional alignment point, height, rotation, width factor and slant in the OCS of the normal.

#include <cstdint>
#include <optional>
#include <string>

#include "dravelin/src/entities/boxed.hpp"
#include "dravelin/src/entities/interface.hpp"
#include "dravelin/src/entities/mtext.hpp"

namespace dravelin {

// Generation flags: the text is written backwards (mirrored in X) or upside down (in Y).
inline constexpr std::uint16_t kTextBackward = 2;
inline constexpr std::uint16_t kTextUpsideDown = 4;

struct TextEntity {
  CadEntityCommon common;
  Vector3 insertion_point;  // OCS: the left end of the baseline
  std::optional<Vector3> alignment_point;  // OCS; used when an alignment code is not 0
  std::string value;
  std::string style_name = "Standard";
  double height = 1.0;
  double rotation = 0.0;  // radians
  double width_factor = 1.0;
  double oblique_angle = 0.0;  // radians
  Vector3 normal = kWorldZ;
  double thickness = 0.0;
  std::int16_t generation_flags = 0;
  std::uint8_t horizontal_alignment = 0;  // 0 left, 1 center, 2 right, 3 aligned, 4 middle, 5 fit
  std::uint8_t vertical_alignment = 0;    // 0 baseline, 1 bottom, 2 middle, 3 top

  friend bool operator==(const TextEntity&, const TextEntity&) = default;
};

// The fields the attribute definition and the attribute share.
struct AttributeFields {
  std::string tag;
  std::string value;
  std::string style_name = "Standard";
  Vector3 insertion_point;  // OCS
  Vector3 alignment_point;  // OCS, always present
  double height = 2.5;
  double rotation = 0.0;
  double width_factor = 1.0;
  double oblique_angle = 0.0;
  Vector3 normal = kWorldZ;
  // The text of a multi-line attribute.
  std::optional<Boxed<MText>> embedded_mtext;
  bool invisible = false;
  bool constant = false;
  bool verify = false;
  bool preset = false;
  bool flag_16 = false;
  bool flag_128 = false;
  std::uint16_t generation_flags = 0;
  std::uint16_t field_length = 0;
  std::uint16_t line_count = 1;  // one more than the paragraph breaks of the value, as read
  bool is_multiline = false;
  bool lock_position = false;
  std::uint8_t vertical_alignment = 0;
  std::uint8_t attribute_type = 0;  // 0 single line, 2 multi-line attribute, 4 multi-line definition
  std::uint8_t horizontal_alignment = 0;

  friend bool operator==(const AttributeFields&, const AttributeFields&) = default;
};

struct AttributeDefinition : AttributeFields {
  CadEntityCommon common;
  std::string prompt;

  friend bool operator==(const AttributeDefinition&, const AttributeDefinition&) = default;
};

struct Attribute : AttributeFields {
  CadEntityCommon common;

  friend bool operator==(const Attribute&, const Attribute&) = default;
};

TextEntity new_text_entity();
AttributeDefinition new_attribute_definition(std::string tag, std::string prompt, std::string value);
Attribute new_attribute_entity(std::string tag, std::string value);

// A text with the defaults of new_text_entity, the given geometry and the alignment point present.
TextEntity text_from_attribute_parts(const std::string& value, const Vector3& insertion_point,
                                     const Vector3& alignment_point, double height, double rotation,
                                     double width_factor, double oblique_angle, const Vector3& normal,
                                     std::int16_t generation_flags, std::uint8_t horizontal_alignment,
                                     std::uint8_t vertical_alignment);

// Its own flag or the common one: clearing the common flag leaves an attribute whose own flag is
// set invisible.
inline bool attribute_is_invisible(const AttributeFields& a, const CadEntityCommon& common) noexcept {
  return a.invisible || common.invisible;
}

// The box of the estimated extent: from the insertion point, the estimated width across and the
// height up, in the OCS (rotation and alignment play no part).
BoundingBox bounding_box(const TextEntity& e) noexcept;
BoundingBox bounding_box(const AttributeDefinition& e) noexcept;
BoundingBox bounding_box(const Attribute& e) noexcept;

// The world offset expressed in the OCS moves both points; an embedded multiline text stays.
void translate(TextEntity& e, const Vector3& v) noexcept;
void translate(AttributeDefinition& e, const Vector3& v) noexcept;
void translate(Attribute& e, const Vector3& v) noexcept;

void apply_matrix(TextEntity& e, const Matrix4& m) noexcept;
void apply_matrix(AttributeDefinition& e, const Matrix4& m) noexcept;
void apply_matrix(Attribute& e, const Matrix4& m) noexcept;

// The checked transforms, which also keep mirrored text readable (or, with keep_mirrored, mark
// it backwards).
void transform_text_checked(TextEntity& e, const Matrix4& m, const TransformOptions& options) noexcept;
void transform_attribute_checked(Attribute& e, const Matrix4& m, const TransformOptions& options) noexcept;
void transform_attribute_definition_checked(AttributeDefinition& e, const Matrix4& m,
                                            const TransformOptions& options) noexcept;

inline void transform_text_with_defaults(TextEntity& e, const Matrix4& m) noexcept {
  transform_text_checked(e, m, {});
}
inline void transform_attribute_with_defaults(Attribute& e, const Matrix4& m) noexcept {
  transform_attribute_checked(e, m, {});
}
inline void transform_attribute_definition_with_defaults(AttributeDefinition& e, const Matrix4& m) noexcept {
  transform_attribute_definition_checked(e, m, {});
}

inline void transform_with_options(TextEntity& e, const Matrix4& m, const TransformOptions& o) noexcept {
  transform_text_checked(e, m, o);
}
inline void transform_with_options(AttributeDefinition& e, const Matrix4& m, const TransformOptions& o) noexcept {
  transform_attribute_definition_checked(e, m, o);
}
inline void transform_with_options(Attribute& e, const Matrix4& m, const TransformOptions& o) noexcept {
  transform_attribute_checked(e, m, o);
}

}  // namespace dravelin
