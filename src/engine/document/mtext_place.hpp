#pragma once
// Multiline text made the way the multiline-text command, quick leaders and associative array
// edits make it: from the current multiline-text settings, a first corner and, optionally, the
// opposite corner of the text's reference rectangle.

#include <cstdint>
#include <optional>
#include <string>

#include "doc/kinds/text.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

// The current multiline-text settings.
struct MTextSettings {
  std::optional<double> width;
  std::string text;
  std::optional<doc::MTextColumns> columns;
  double height = 0.0;
  double line_spacing = 1.0;
  double rotation = 0.0;  // radians
  bool exact_spacing = false;
  // 1 top left to 9 bottom right, row by row; 0 reads as 1 and anything above 9 as 9.
  std::uint8_t attach = 1;
};

// The attachment as it is placed and stored: 0 as 1, above 9 as 9.
std::uint8_t normalized_attachment(std::uint8_t attach) noexcept;

// The text at `first`. With `opposite`, the rectangle spanned by both corners in the text's own
// axes decides the insertion point (the rectangle's point the attachment names) and the width;
// without, the insertion point is `first` and the width the settings' (0 when none). Column
// settings are kept only for a width above 0.
doc::MText build_mtext(const MTextSettings& settings, geom::Vec2 first, std::optional<geom::Vec2> opposite,
                       std::string style);

}  // namespace ovik::engine
