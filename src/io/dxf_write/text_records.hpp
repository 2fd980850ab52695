#pragma once
// TEXT and ATTDEF records, and the single-line text body that ATTRIB records share with them.

#include <optional>
#include <string>
#include <string_view>

#include "doc/kinds/text.hpp"
#include "io/dxf_write/context.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

void write_text_record(DxfTagWriter& w, const doc::Entity& e, const doc::Text& t, std::string_view owner,
                       bool paper_space);
void write_attdef_record(DxfTagWriter& w, const doc::Entity& e, const doc::AttDef& a, std::string_view owner,
                         bool paper_space, const DxfWriteContext& ctx);

// What follows a text body: the plain TEXT subclass, or an attribute's (a definition's with its
// prompt) at a release index.
struct TextBodyAttribute {
  const doc::Attrib* attribute = nullptr;
  bool definition = false;
  std::uint8_t release = 5;
};

// The body groups of a TEXT, ATTDEF or ATTRIB record, from the first alignment point on; a
// tilted text carries its extrusion (written after the alignment point).
// An aligned or fitted text that stays as the file read gave it (its snapshot under `owner` at
// `position`) takes its height from the snapshot, scaled by how its baseline changed.
void write_text_body(DxfTagWriter& w, const doc::Text& t, const TextBodyAttribute* attribute,
                     const std::optional<geom::Vec3>& tilted, doc::Handle owner = {}, std::size_t position = 0);

// The text to write for an aligned or fitted text from its snapshot: none when the text has no
// snapshot or no longer matches it (value, style, alignment, slant, width or points).
std::optional<doc::Text> text_from_snapshot(const doc::Drawing& d, const doc::Text& t, doc::Handle owner,
                                            std::size_t position);

// The point written as group 10: the start of the baseline. Working it out from the alignment
// point takes the text's font, which is not available in this build; the stored insertion point
// serves, as it does whenever the start cannot be computed.
geom::Vec3 text_first_alignment_point(const doc::Text& t);

// User text in a single-line group: "^" as "^ ", then a tab as "^I" (line breaks stay, for the
// byte writer to escape).
std::string escape_caret_text(std::string_view text);

}  // namespace ovik::io
