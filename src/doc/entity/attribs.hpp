#pragma once
// Attributes and attribute definitions: a block's definitions by tag, an attribute's own
// property overrides laid over a base, and the multiline text of a multiline attribute.

#include <map>
#include <optional>
#include <string>
#include <string_view>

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

// The base properties with the attribute's own layer, line type, colour and line weight laid
// over them where it sets them.
EntityCommon overlay_entity_properties(const AttribProps& own, const EntityCommon& base);

// The multiline text of a multiline attribute; none for a single-line one. When the attribute's
// value is no longer the text its multiline part was read with, the contents are made from the
// value (line feeds as paragraph breaks, backslashes and braces escaped).
std::optional<MText> attribute_mtext(const Attrib& a);

}  // namespace ovik::doc
