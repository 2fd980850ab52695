#pragma once
// Small operations on DXF text that the DWG bridge shares: completing the HEADER of freshly
// written DXF, finding one header value, reading group pairs one at a time, and trimming.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "dravelin/src/document/header.hpp"
#include "dravelin/src/io/code_page.hpp"

namespace dravelin {

// Adds $ANGBASE, $ANGDIR, $FILLETRAD, $CHAMFERA, $CHAMFERB, $ELEVATION and $THICKNESS, those the
// HEADER lacks, before its ENDSEC; any other text (binary DXF, a leading comment) is returned
// unchanged.
std::string complete_dxf_header(std::string dxf, const HeaderVariables& header);

struct HeaderValue {
  std::size_t offset = 0;  // of the first byte of the trimmed value
  std::string value;
};
// The value of a header variable (exact name, e.g. "$ACADVER"), looked for in the first section.
std::optional<HeaderValue> find_header_value(std::string_view dxf, std::string_view name);

// A forward reader of the (code, value) pairs of a DXF text.
struct DxfPairCursor {
  DxfPairCursor() = default;
  explicit DxfPairCursor(std::string_view bytes) : rest(bytes) {}

  std::string_view rest;
  bool ended = false;
  std::optional<TextEncoding> encoding;
  bool utf8 = false;
};

struct DxfPair {
  std::int32_t code = 0;
  std::string value;
};
struct DxfPairsEnd {};
struct DxfPairMalformed {};
using DxfPairStep = std::variant<DxfPair, DxfPairsEnd, DxfPairMalformed>;

// The next pair, its value decoded, the codec's escapes expanded and the caret escapes undone.
DxfPairStep next_dxf_pair(DxfPairCursor& cursor);

// Each byte as the character with the same number.
std::string latin1_to_string(std::string_view bytes);

// The text trimmed of Unicode white space, or the default when nothing is left.
std::string trimmed_or_default(std::string_view text, std::string_view fallback);

// The shortest decimal that reads back to the value, with no exponent and no ".0" on a whole
// number.
std::string shortest_decimal(double value);

}  // namespace dravelin
