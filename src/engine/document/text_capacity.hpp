#pragma once
// Whether a text's content fits the in-place rich-text editor, which holds at most 100000
// characters, 20000 paragraphs, 64 levels of braces and 1000 pieces it does not interpret
// (fields and unsupported codes). TEXTEDIT edits a text that fits in the editor and asks for a
// longer one at the command line.

#include <cstddef>
#include <string_view>

namespace ovik::engine {

inline constexpr std::size_t kEditorCharLimit = 100000;
inline constexpr std::size_t kEditorParagraphLimit = 20000;
inline constexpr std::size_t kEditorBraceLimit = 64;
inline constexpr std::size_t kEditorSpecialLimit = 1000;
// How far after "%<" the ">%" that closes a field may stand, in code points.
inline constexpr std::size_t kEditorFieldReach = 4096;

// Reads the content (multiline-text format, with its backslash codes) as the editor loads it,
// counting what it would hold, and answers false at the first limit exceeded without reading
// further.
bool text_fits_editor(std::string_view content);

}  // namespace ovik::engine
