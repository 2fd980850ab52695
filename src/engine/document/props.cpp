#include "engine/document/props.hpp"

#include <fmt/core.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "base/strings.hpp"
#include "doc/annoscale.hpp"
#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/kinds/dimension.hpp"
#include "doc/kinds/hatch.hpp"
#include "doc/kinds/leader.hpp"
#include "doc/tables.hpp"
#include "engine/document/edit.hpp"

namespace ovik::engine {

namespace {

const std::string* props_header_text(const doc::Drawing& d, std::string_view name) {
  const doc::HeaderValue* v = doc::header_var(d.header, name);
  return v ? std::get_if<std::string>(v) : nullptr;
}

std::optional<std::int64_t> props_header_int(const doc::Drawing& d, std::string_view name) {
  const doc::HeaderValue* v = doc::header_var(d.header, name);
  return v ? doc::header_value_as_int(*v) : std::nullopt;
}

// An integer converted, a real as it is, a text trimmed and read as a real; `fallback` when the
// value is missing, a point, unreadable or not finite.
doc::Color props_color_of_number(std::int64_t n) {
  const auto c = static_cast<std::uint16_t>(static_cast<std::uint64_t>(n));
  if (c == 0) return colour::ByBlock{};
  if (c <= 255) return colour::Index{static_cast<std::uint8_t>(c)};
  return colour::ByLayer{};
}

doc::Lineweight props_lineweight_of_number(std::int64_t n) {
  const auto v = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(n)));
  if (v == -3) return doc::LineweightDefault{};
  if (v == -2) return doc::LineweightByBlock{};
  if (v >= 0 && v <= 211) return doc::LineweightMm100{static_cast<std::uint16_t>(v)};
  return doc::LineweightByLayer{};
}

// Whether the object's own style makes it annotative: the text style of a text, the block of a
// block reference, the dimension style, the multileader style, and HPANNOTATIVE for hatches.
bool props_style_annotative(const doc::Drawing& d, const doc::EntityKind& kind) {
  if (const auto* t = doc::kind_if<doc::Text>(kind)) {
    const doc::TextStyle* s = doc::find_text_style(d.text_styles, t->style);
    return s && s->annotative;
  }
  if (const auto* t = doc::kind_if<doc::MText>(kind)) {
    const doc::TextStyle* s = doc::find_text_style(d.text_styles, t->style);
    return s && s->annotative;
  }
  if (const auto* r = doc::kind_if<doc::Insert>(kind)) {
    const doc::Block* b = d.blocks.find(r->block);
    return b && b->annotative;
  }
  if (const auto* dim = doc::kind_if<doc::Dimension>(kind)) {
    const doc::DimStyle* s = doc::find_dim_style(d.dim_styles, dim->style);
    return s && s->annotative;
  }
  if (const auto* ml = doc::kind_if<doc::MLeader>(kind)) {
    for (const doc::MLeaderStyle& s : d.mleader_styles) {
      if (base::iequals_ascii(s.name, ml->style)) return s.annotative;
    }
    return false;
  }
  if (doc::kind_if<doc::Hatch>(kind)) return props_header_int(d, "HPANNOTATIVE").value_or(0) != 0;
  return false;
}

bool props_kind_has_thickness(const doc::EntityKind& kind) {
  switch (doc::kind_index(kind)) {
    case doc::KindIndex::Line:
    case doc::KindIndex::Point:
    case doc::KindIndex::Circle:
    case doc::KindIndex::Arc:
    case doc::KindIndex::LwPolyline:
    case doc::KindIndex::Solid:
      return true;
    default:
      return false;
  }
}

}  // namespace

doc::EntityCommon drawing_entity_props(const doc::Drawing& d) {
  doc::EntityCommon c;
  if (const std::string* layer = props_header_text(d, "CLAYER")) c.layer = *layer;
  if (const auto n = props_header_int(d, "CECOLOR")) c.color = props_color_of_number(*n);
  if (const std::string* lt = props_header_text(d, "CELTYPE")) c.linetype = *lt;
  if (const auto n = props_header_int(d, "CELWEIGHT")) c.lineweight = props_lineweight_of_number(*n);
  c.ltscale = doc::header_real(d.header, "CELTSCALE", 1.0);
  if (const std::string* ps = props_header_text(d, "CPLOTSTYLE")) c.plotStyle = *ps;
  return c;
}

doc::EntityCommon current_entity_props(const Session& session) {
  const doc::Drawing* d = active_drawing(session);
  return d ? drawing_entity_props(*d) : doc::EntityCommon{};
}

void apply_new_object_settings(const doc::Drawing& d, const doc::EntityKind& kind, doc::EntityCommon& common) {
  if (const auto n = props_header_int(d, "CECOLOR_RGB")) {
    const auto bits = static_cast<std::uint64_t>(*n);
    common.color = colour::True{colour::Rgb{static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 8),
                                            static_cast<std::uint8_t>(bits)}};
  }
  if (props_style_annotative(d, kind)) common.annoScales_mut() = {doc::current_anno_scale(d)};
  if (props_kind_has_thickness(kind)) common.thickness = doc::header_real(d.header, "THICKNESS", 0.0);
}

void set_current_color(doc::Drawing& d, const doc::Color& color) {
  if (const auto* t = std::get_if<colour::True>(&color)) {
    doc::set_header_int(d.header, "CECOLOR", colour::nearest_palette_index(t->rgb));
    doc::set_header_int(d.header, "CECOLOR_RGB", (std::int64_t{t->rgb.r} << 16) | (std::int64_t{t->rgb.g} << 8) | t->rgb.b);
    return;
  }
  doc::set_header_int(d.header, "CECOLOR", colour::color_number(color));
  if (doc::header_var(d.header, "CECOLOR_RGB")) doc::remove_header_var(d.header, "CECOLOR_RGB");
}

std::string current_color_value(const doc::Drawing& d) {
  if (const auto rgb = props_header_int(d, "CECOLOR_RGB"); rgb && *rgb >= 0 && *rgb <= 0xFFFFFFFF) {
    const auto bits = static_cast<std::uint64_t>(*rgb);
    return fmt::format("RGB:{},{},{}", (bits >> 16) & 0xFF, (bits >> 8) & 0xFF, bits & 0xFF);
  }
  const std::int64_t n = props_header_int(d, "CECOLOR").value_or(256);
  const auto c = static_cast<std::uint16_t>(static_cast<std::uint64_t>(n));
  if (c == 0) return "BYBLOCK";
  if (c <= 255) return std::to_string(c);
  return "BYLAYER";
}

}  // namespace ovik::engine
