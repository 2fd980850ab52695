#include "io/dxf_write/arrowheads.hpp"

#include <algorithm>
#include <array>

#include "base/strings.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/surface.hpp"

namespace ovik::io {
namespace {

constexpr std::array<std::string_view, render::kArrowheadKindCount> kArrowBlockNames = {
    "_ClosedFilled", "_ClosedBlank", "_Closed",      "_Dot",        "_DotSmall", "_DotBlank", "_Oblique",
    "_ArchTick",     "_Open",        "_Open90",      "_Open30",     "_Origin",   "_Origin2",  "_Small",
    "_BoxFilled",    "_BoxBlank",    "_DatumFilled", "_DatumBlank", "_Integral", "_None",
};

doc::Entity arrowhead_part(doc::EntityKind kind) {
  doc::Entity e;
  e.common.layer = "0";
  e.common.color = colour::ByBlock{};
  e.kind = std::move(kind);
  return e;
}

geom::Vec3 flat(geom::Vec2 p) { return {p.x, p.y, 0.0}; }

}  // namespace

std::string_view arrow_block_name(render::ArrowheadKind kind) noexcept {
  const auto i = static_cast<std::size_t>(kind);
  return i < kArrowBlockNames.size() ? kArrowBlockNames[i] : kArrowBlockNames.back();
}

std::optional<ArrowBlockName> normalise_arrow_block_name(std::string_view name) {
  const std::string_view trimmed = base::trim(name);
  if (trimmed.empty()) return std::nullopt;
  const render::ArrowheadKind kind = render::parse_arrowhead_name(trimmed);
  std::string_view rest = trimmed;
  while (!rest.empty() && rest.front() == '_') rest.remove_prefix(1);
  const std::string key = base::to_ascii_lower(render::keep_ascii_alphanumerics(rest));
  // Every name the arrowheads do not know also selects the closed filled one: only its own
  // names count as asking for it.
  if (kind == render::ArrowheadKind::ClosedFilled && key != "filled" && key != "closedfilled") return std::nullopt;
  const std::string_view after = trimmed.substr(1);
  const bool written_as_block_name =
      trimmed.front() == '_' && !after.empty() && render::keep_ascii_alphanumerics(after).size() == after.size();
  return ArrowBlockName{std::string(written_as_block_name ? trimmed : arrow_block_name(kind)), kind};
}

std::vector<doc::Entity> arrowhead_block_entities(render::ArrowheadKind kind) {
  const render::ArrowheadShape g = render::arrowhead_shape(kind, {0.0, 0.0}, {1.0, 0.0}, 1.0);
  std::vector<doc::Entity> out;
  for (const auto& outline : g.outlines) {
    for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
      out.push_back(arrowhead_part(doc::make_kind(doc::Line{flat(outline[i]), flat(outline[i + 1])})));
    }
  }
  for (std::size_t i = 0; i + 3 <= g.triangles.size(); i += 3) {
    doc::Solid s;
    s.corners = {flat(g.triangles[i]), flat(g.triangles[i + 1]), flat(g.triangles[i + 2]), flat(g.triangles[i + 2])};
    out.push_back(arrowhead_part(doc::make_kind(s)));
  }
  return out;
}

}  // namespace ovik::io
