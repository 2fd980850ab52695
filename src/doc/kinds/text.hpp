#pragma once
// Text kinds: single-line text, multiline text, and the attribute record that is both the
// attribute-definition kind (AttDef) and an attribute value attached to a block reference.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc/entity.hpp"

namespace ovik::doc {

enum class HAlign : std::uint8_t { Left, Center, Right, Aligned, Middle, Fit };
enum class VAlign : std::uint8_t { Baseline, Bottom, Middle, Top };

struct Text {
  Vec3 insert;
  std::optional<Vec3> alignPt;
  double height = 0.0;
  std::string value;
  double rotation = 0.0;
  double widthFactor = 0.0;
  double oblique = 0.0;
  std::string style;
  HAlign halign = HAlign::Left;
  VAlign valign = VAlign::Baseline;
  // The text's own mirroring (DXF group 71: 2 backwards, 4 upside down) as the file gave it;
  // none for a text that takes its style's.
  std::optional<std::uint8_t> generation;
  friend bool operator==(const Text&, const Text&) = default;
};

enum class MTextColumnType : std::uint8_t { Static, Dynamic };

struct MTextColumns {
  MTextColumnType type = MTextColumnType::Static;
  std::uint16_t count = 0;
  double gutter = 0.0;
  double height = 0.0;
  bool autoHeight = false;
  std::vector<double> heights;
  bool flowReversed = false;
  friend bool operator==(const MTextColumns&, const MTextColumns&) = default;
};

struct MText {
  Vec3 insert;
  double height = 0.0;
  double width = 0.0;
  std::uint8_t attach = 0;
  double rotation = 0.0;
  std::string style;
  std::string contents;
  double lineSpacing = 0.0;
  bool lineSpacingExact = false;
  std::optional<MTextColumns> columns;
  friend bool operator==(const MText&, const MText&) = default;
};

// An attribute's own property overrides against its owner; absent takes the owner's.
struct AttribProps {
  std::optional<std::string> layer;
  std::optional<Color> color;
  std::optional<std::string> linetype;
  std::optional<Lineweight> lineweight;
  bool empty() const noexcept { return !layer && !color && !linetype && !lineweight; }
  friend bool operator==(const AttribProps&, const AttribProps&) = default;
};

struct AttribModes {
  bool verify = false;
  bool preset = false;
  bool lockPosition = false;
  bool any() const noexcept { return verify || preset || lockPosition; }
  friend bool operator==(const AttribModes&, const AttribModes&) = default;
};

struct AttribMultiline {
  MText mtext;
  std::string readAs;
  friend bool operator==(const AttribMultiline&, const AttribMultiline&) = default;
};

// An attribute definition, and an attribute value attached to a block reference.
struct Attrib {
  std::string tag;
  Text text;
  bool invisible = false;
  bool constant = false;
  std::string prompt;
  AttribProps props;
  std::optional<AttribMultiline> multiline;
  AttribModes modes;
  friend bool operator==(const Attrib&, const Attrib&) = default;
};

}  // namespace ovik::doc
