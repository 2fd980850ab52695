#include "doc/entity/attribs.hpp"

#include "base/strings.hpp"

namespace ovik::doc {

bool AttributeTagLess::operator()(std::string_view a, std::string_view b) const noexcept {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(base::ascii_lower(a[i]));
    const auto y = static_cast<unsigned char>(base::ascii_lower(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

AttDefsByTag block_attdefs(const EntityStore& store) {
  AttDefsByTag out;
  for (const Entity& e : store)
    if (const auto* def = kind_if<AttDef>(e.kind)) out.emplace(def->tag, &e);
  return out;
}

EntityCommon overlay_entity_properties(const AttribProps& own, const EntityCommon& base) {
  EntityCommon out = base;
  if (own.layer) out.layer = *own.layer;
  if (own.linetype) out.linetype = *own.linetype;
  if (own.color) out.color = *own.color;
  if (own.lineweight) out.lineweight = *own.lineweight;
  return out;
}

std::optional<MText> attribute_mtext(const Attrib& a) {
  if (!a.multiline) return std::nullopt;
  MText m = a.multiline->mtext;
  if (a.text.value != a.multiline->readAs) {
    std::string contents;
    contents.reserve(a.text.value.size());
    for (char c : a.text.value) {
      if (c == '\n') {
        contents += "\\P";
        continue;
      }
      if (c == '\\' || c == '{' || c == '}') contents.push_back('\\');
      contents.push_back(c);
    }
    m.contents = std::move(contents);
  }
  return m;
}

}  // namespace ovik::doc
