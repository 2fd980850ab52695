#pragma once
// Attributes and attribute definitions: a block's definitions by tag, a reference's attributes
// by tag, the properties an attribute is written, drawn and exploded with, and the multiline
// text of a multiline attribute.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "doc/kinds/reference.hpp"
#include "doc/kinds/text.hpp"
#include "doc/store.hpp"

namespace ovik::doc {

// Tags compared byte by byte with ASCII A-Z read as a-z; a prefix sorts first.
struct AttributeTagLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept;
};

// The attribute definitions of a block's store by tag, ordered by `AttributeTagLess`. Of two
// definitions whose tags differ only in letter case the first in store order is kept, under its
// own spelling. The entities are those of the store, not copies.
using AttDefsByTag = std::map<std::string, const Entity*, AttributeTagLess>;
AttDefsByTag block_attdefs(const EntityStore& store);

// The attributes of a block reference by tag, ordered by `AttributeTagLess`; of two whose tags
// differ only in letter case the earlier is kept. The keys and records are the reference's own.
using AttribsByTag = std::map<std::string_view, const Attrib*, AttributeTagLess>;
AttribsByTag attributes_by_tag(const Insert& reference);

// True when the attribute sets none of its own layer, colour, line type and line weight.
inline bool attrib_props_is_empty(const AttribProps& props) noexcept { return props.empty(); }

// The owner's common properties with the attribute's own layer, colour, line type and line
// weight laid over them where it sets them ("ByBlock" and "ByLayer" taken as they stand).
EntityCommon attrib_common(const AttribProps& own, const EntityCommon& owner);

// The multiline text a multiline attribute shows; none for a single-line one. When the
// attribute's value is no longer the text its multiline part was read with, the contents are
// made from the value (`mtext_escape`), without the stored formatting.
std::optional<MText> effective_attrib_multiline(const Attrib& a);

// Plain text as multiline-text contents: a line feed becomes "\P", a carriage return is
// dropped, and a backslash or brace is escaped with a backslash.
std::string mtext_escape(std::string_view text);

}  // namespace ovik::doc
