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

AttribsByTag attributes_by_tag(const Insert& reference) {
  AttribsByTag out;
  for (const Attrib& a : reference.attribs) out.emplace(a.tag, &a);
  return out;
}

EntityCommon attrib_common(const AttribProps& own, const EntityCommon& owner) {
  EntityCommon out = owner;
  if (own.layer) out.layer = *own.layer;
  if (own.color) out.color = *own.color;
  if (own.linetype) out.linetype = *own.linetype;
  if (own.lineweight) out.lineweight = *own.lineweight;
  return out;
}

std::optional<MText> effective_attrib_multiline(const Attrib& a) {
  if (!a.multiline) return std::nullopt;
  MText m = a.multiline->mtext;
  if (a.text.value != a.multiline->readAs) m.contents = mtext_escape(a.text.value);
  return m;
}

std::string mtext_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\n': out += "\\P"; break;
      case '\r': break;
      case '\\':
      case '{':
      case '}':
        out.push_back('\\');
        out.push_back(c);
        break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace ovik::doc
