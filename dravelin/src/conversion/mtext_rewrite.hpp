#pragma once
// Rewrites, in DXF the codec has written, the text groups of every MTEXT whose text holds a TAB,
// a line feed or a caret: its text groups go, and the full text stands once, cut into groups of
// 125 characters and escaped, where the first of them stood. Every other byte passes unchanged.

#include <cstdint>
#include <expected>
#include <map>
#include <string>

#include "dravelin/src/conversion/size_limited_writer.hpp"
#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/error/codec_error.hpp"

namespace dravelin {

inline constexpr std::string_view kIncompletePairText = "incomplete DWG bridge DXF pair";

// The texts to rewrite by handle. Two MTEXT entities that share a handle cannot be told apart in
// the written text, so neither is rewritten.
std::map<std::uint64_t, std::string> mtext_replacements(const CadDocument& document);

// The pass over the sink's bytes with the given replacements; `encoding` is the code page of the
// values (none: UTF-8).
std::expected<void, CodecError> rewrite_mtext_pairs(const std::map<std::uint64_t, std::string>& replacements,
                                                    const std::optional<TextEncoding>& encoding,
                                                    SizeLimitedWriter& sink);

// Both, with the document's code page for releases before AC1021.
std::expected<void, CodecError> rewrite_mtext_texts(const CadDocument& document, SizeLimitedWriter& sink);

}  // namespace dravelin
