#include "engine/document/linetype_uses.hpp"

#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "doc/dimstyle.hpp"
#include "doc/kinds/dimension.hpp"
#include "doc/kinds/leader.hpp"
#include "doc/kinds/mline.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/text.hpp"
#include "forms/text_writer.hpp"

namespace ovik::engine {

namespace {

void attribute_linetypes(std::span<const doc::Attrib> attribs, std::vector<std::string>& out) {
  for (const doc::Attrib& a : attribs) {
    if (a.props.linetype) out.push_back(*a.props.linetype);
  }
}

bool names_dimension_linetype(std::string_view variable) {
  const auto field = doc::dimvar_style_field(variable);
  return field && (*field == "dimLinetype" || *field == "extLinetype1" || *field == "extLinetype2");
}

}  // namespace

std::vector<std::string> entity_inner_linetypes(const doc::Entity& entity) {
  std::vector<std::string> out;
  if (const auto* insert = doc::kind_if<doc::Insert>(entity.kind)) {
    attribute_linetypes(insert->attribs, out);
  } else if (const auto* leader = doc::kind_if<doc::MLeader>(entity.kind)) {
    if (!leader->blocks.empty()) attribute_linetypes(leader->blocks.front().attribs, out);
  } else if (const auto* dim = doc::kind_if<doc::Dimension>(entity.kind)) {
    for (const auto& [variable, value] : dim->overrides) {
      if (!names_dimension_linetype(variable)) continue;
      if (const auto* text = std::get_if<std::string>(&value)) {
        out.push_back(*text);
      } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        out.emplace_back();
        forms::append_json_int(out.back(), *integer);
      } else if (const auto* real = std::get_if<double>(&value); real && std::isfinite(*real)) {
        // (A real that is not finite is null in JSON, which names nothing.)
        out.emplace_back();
        forms::append_json_real(out.back(), *real);
      }
    }
  } else if (const auto* mline = doc::kind_if<doc::MLine>(entity.kind)) {
    for (const doc::MLineElement& element : mline->def.elements) out.push_back(element.linetype);
  }
  return out;
}

}  // namespace ovik::engine
