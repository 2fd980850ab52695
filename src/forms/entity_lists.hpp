#pragma once
// The member lists of the entity form: the common properties with the small values they hold,
// the entity record, and the kind objects. For the forms library's own sources.
//
// A kind without a list here carries only its "type" so far.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "doc/entity.hpp"
#include "doc/kinds/all.hpp"
#include "doc/visit_kind.hpp"
#include "forms/entity.hpp"
#include "forms/members.hpp"
#include "forms/value_lists.hpp"

namespace ovik::forms {

// ---- small values of the common properties ---------------------------------------------------

// A variant written as a word for each of its plain alternatives (Names::words, by index), or as
// {Names::key: n} for the alternative N, the last, that carries the number.
template <class V, class N, auto Number, class Names>
struct WordOrNumber {
  using Value = V;
  static std::string_view word(const V& v) { return Names::words[std::min(v.index(), Names::words.size() - 1)]; }
  static void text(std::string& out, const V& v) {
    if (const auto* n = std::get_if<N>(&v)) {
      JsonTextObject o(out);
      append_json_uint(o.key(Names::key), (*n).*Number);
      o.end();
      return;
    }
    append_json_string(out, word(v));
  }
  template <class J>
  static J tree(const V& v) {
    if (const auto* n = std::get_if<N>(&v)) {
      J j = J::object();
      j[std::string(Names::key)] = (*n).*Number;
      return j;
    }
    return J(std::string(word(v)));
  }
  static bool finite(const V&) { return true; }
};

struct LineweightNames {
  static constexpr std::array<std::string_view, 3> words{"byLayer", "byBlock", "default"};
  static constexpr std::string_view key = "mm100";
};
using LineweightForm =
    WordOrNumber<doc::Lineweight, doc::LineweightMm100, &doc::LineweightMm100::mm100, LineweightNames>;

struct TransparencyNames {
  static constexpr std::array<std::string_view, 2> words{"byLayer", "byBlock"};
  static constexpr std::string_view key = "percent";
};
using TransparencyForm =
    WordOrNumber<doc::Transparency, doc::TransparencyPercent, &doc::TransparencyPercent::percent, TransparencyNames>;

template <>
struct FormOf<doc::Lineweight> {
  using type = LineweightForm;
};
template <>
struct FormOf<doc::Transparency> {
  using type = TransparencyForm;
};

// An entity's layer, line-type or plot-style name: written as its text.
struct NameText {
  using Value = doc::Name;
  static void text(std::string& out, const doc::Name& v) { Text::text(out, v.str()); }
  template <class J>
  static J tree(const doc::Name& v) {
    return Text::tree<J>(v.str());
  }
  static bool finite(const doc::Name&) { return true; }
  static base::Result<doc::Name> read(const Json& j) {
    auto t = Text::read(j);
    if (!t) return std::unexpected(t.error());
    return doc::Name(*t);
  }
};

template <>
struct FormOf<doc::Name> {
  using type = NameText;
};

template <>
struct Members<doc::AnnoScale> {
  using T = doc::AnnoScale;
  static constexpr auto list = std::tuple{member("name", &T::name), member("paperUnits", &T::paperUnits),
                                          member("drawingUnits", &T::drawingUnits)};
};

template <>
struct Members<doc::AnnoOffset> {
  using T = doc::AnnoOffset;
  static constexpr auto list = std::tuple{member("scale", &T::scale), member("offset", &T::offset)};
};

// An extended-data item, and a kept DXF group: {code, value}.
template <>
struct Members<doc::DxfGroup> {
  using T = doc::DxfGroup;
  static constexpr auto list = std::tuple{member("code", &T::code), member("value", &T::value)};
};

template <>
struct Members<doc::EntityCommon> {
  using T = doc::EntityCommon;
  static const std::vector<doc::AnnoScale>& anno_scales(const T& c) { return c.annoScales(); }
  static std::vector<doc::AnnoScale>& anno_scales_mut(T& c) { return c.annoScales_mut(); }
  static const std::vector<doc::AnnoOffset>& anno_offsets(const T& c) { return c.annoOffsets(); }
  static std::vector<doc::AnnoOffset>& anno_offsets_mut(T& c) { return c.annoOffsets_mut(); }
  static const std::vector<doc::DxfGroup>& xdata(const T& c) { return c.xdata(); }
  static std::vector<doc::DxfGroup>& xdata_mut(T& c) { return c.xdata_mut(); }
  static constexpr auto list = std::tuple{
      member("layer", &T::layer),
      member("color", &T::color),
      member("linetype", &T::linetype),
      member("lineweight", &T::lineweight),
      member("ltscale", &T::ltscale),
      member("transparency", &T::transparency),
      member("visible", &T::visible),
      member("thickness", &T::thickness),
      member("extrusion", &T::extrusion),
      member("plotStyle", &T::plotStyle),
      member_via("annoScales", &anno_scales, &anno_scales_mut, Presence::UnlessEmpty),
      member_via("annoOffsets", &anno_offsets, &anno_offsets_mut, Presence::UnlessEmpty),
      member_via("xdata", &xdata, &xdata_mut, Presence::UnlessEmpty),
  };
};

// ---- the entity record ------------------------------------------------------------------------

// The kind object: "type" with the kind's tag first, then the members of the kind's list.
struct KindForm {
  using Value = doc::EntityKind;
  static void text(std::string& out, const doc::EntityKind& kind);
  template <class J>
  static J tree(const doc::EntityKind& kind);
  static bool finite(const doc::EntityKind& kind);
};

// A handle as an unsigned integer in decimal.
struct HandleForm {
  using Value = doc::Handle;
  static void text(std::string& out, doc::Handle h) { append_json_uint(out, h.value); }
  template <class J>
  static J tree(doc::Handle h) {
    return J(h.value);
  }
  static bool finite(doc::Handle) { return true; }
};

template <>
struct FormOf<doc::EntityKind> {
  using type = KindForm;
};
template <>
struct FormOf<doc::Handle> {
  using type = HandleForm;
};

template <>
struct Members<doc::Entity> {
  using T = doc::Entity;
  static constexpr auto list =
      std::tuple{member("handle", &T::handle), member("common", &T::common), member("kind", &T::kind)};
};

// ---- the kinds ------------------------------------------------------------------------------------

template <>
struct Members<geom::BulgeVertex> {
  using T = geom::BulgeVertex;
  static constexpr auto list =
      std::tuple{member(kVertexKeys.p, &T::p), member(kVertexKeys.bulge, &T::bulge),
                 member(kVertexKeys.start_width, &T::start_width), member(kVertexKeys.end_width, &T::end_width)};
};

template <>
struct Members<doc::Line> {
  using T = doc::Line;
  static constexpr auto list = std::tuple{member("a", &T::a), member("b", &T::b)};
};

template <>
struct Members<doc::Point> {
  using T = doc::Point;
  static constexpr auto list = std::tuple{member("p", &T::p), member("angle", &T::angle)};
};

template <>
struct Members<doc::Circle> {
  using T = doc::Circle;
  static constexpr auto list = std::tuple{member("center", &T::center), member("radius", &T::radius)};
};

template <>
struct Members<doc::Arc> {
  using T = doc::Arc;
  static constexpr auto list = std::tuple{member("center", &T::center), member("radius", &T::radius),
                                          member("start", &T::start), member("end", &T::end)};
};

template <>
struct Members<doc::Ellipse> {
  using T = doc::Ellipse;
  static constexpr auto list = std::tuple{member("center", &T::center), member("major", &T::major),
                                          member("ratio", &T::ratio), member("start", &T::start),
                                          member("end", &T::end)};
};

template <>
struct Members<doc::LwPolyline> {
  using T = doc::LwPolyline;
  static constexpr auto list =
      std::tuple{member("vertices", &T::vertices), member("closed", &T::closed),
                 member("const_width", &T::const_width), member("elevation", &T::elevation),
                 member("plinegen", &T::plinegen)};
};

template <>
struct Members<doc::Polyline3d> {
  using T = doc::Polyline3d;
  static constexpr auto list = std::tuple{member("points", &T::points), member("closed", &T::closed)};
};

template <>
struct Members<doc::Ray> {
  using T = doc::Ray;
  static constexpr auto list = std::tuple{member("base", &T::base), member("dir", &T::dir)};
};

template <>
struct Members<doc::XLine> {
  using T = doc::XLine;
  static constexpr auto list = std::tuple{member("base", &T::base), member("dir", &T::dir)};
};

template <>
struct Members<doc::Solid> {
  using T = doc::Solid;
  static constexpr auto list = std::tuple{member("corners", &T::corners)};
};

template <>
struct Members<doc::Trace> {
  using T = doc::Trace;
  static constexpr auto list = std::tuple{member("corners", &T::corners)};
};

template <>
struct Members<doc::Face3d> {
  using T = doc::Face3d;
  static constexpr auto list = std::tuple{member("corners", &T::corners), member("hidden_edges", &T::hidden_edges)};
};

template <>
struct Members<doc::PolyfaceMesh> {
  using T = doc::PolyfaceMesh;
  static constexpr auto list = std::tuple{member("vertices", &T::vertices), member("faces", &T::faces)};
};

template <>
struct Members<doc::Unknown> {
  using T = doc::Unknown;
  static constexpr auto list = std::tuple{member("dxf_type", &T::dxf_type), member("tags", &T::tags),
                                          member("graphics", &T::graphics, Presence::UnlessEmpty)};
};

// ---- texts and tolerance frames ----------------------------------------------------------------

// The second alignment point is written as null when the text has none.
template <>
struct Members<doc::Text> {
  using T = doc::Text;
  static constexpr auto list = std::tuple{
      member("insert", &T::insert),   member("alignPt", &T::alignPt),   member("height", &T::height),
      member("value", &T::value),     member("rotation", &T::rotation), member("widthFactor", &T::widthFactor),
      member("oblique", &T::oblique), member("style", &T::style),       member("halign", &T::halign),
      member("valign", &T::valign),
  };
};

template <>
struct Members<doc::MTextColumns> {
  using T = doc::MTextColumns;
  static constexpr auto list = std::tuple{
      member("type", &T::type),
      member("count", &T::count),
      member("gutter", &T::gutter),
      member("height", &T::height),
      member("autoHeight", &T::autoHeight),
      member("heights", &T::heights, Presence::UnlessEmpty),
      member("flowReversed", &T::flowReversed),
  };
};

template <>
struct Members<doc::MText> {
  using T = doc::MText;
  static constexpr auto list = std::tuple{
      member("insert", &T::insert),
      member("height", &T::height),
      member("width", &T::width),
      member("attach", &T::attach),
      member("rotation", &T::rotation),
      member("style", &T::style),
      member("contents", &T::contents),
      member("lineSpacing", &T::lineSpacing),
      member("lineSpacingExact", &T::lineSpacingExact),
      member("columns", &T::columns, Presence::UnlessNone),
  };
};

template <>
struct Members<doc::Tolerance> {
  using T = doc::Tolerance;
  static constexpr auto list = std::tuple{member("insert", &T::insert), member("dir", &T::dir),
                                          member("style", &T::style), member("text", &T::text)};
};

// ---- multilines, wipeouts and clip boundaries ---------------------------------------------------

template <>
struct Members<doc::MLineElement> {
  using T = doc::MLineElement;
  static constexpr auto list =
      std::tuple{member("offset", &T::offset), member("color", &T::color), member("linetype", &T::linetype)};
};

template <>
struct Members<doc::MLineCap> {
  using T = doc::MLineCap;
  static constexpr auto list = std::tuple{member("line", &T::line), member("outerArc", &T::outerArc),
                                          member("innerArcs", &T::innerArcs), member("angle", &T::angle)};
};

// The fill is written as null when the style has none.
template <>
struct Members<doc::MLineStyle> {
  using T = doc::MLineStyle;
  static constexpr auto list = std::tuple{
      member("name", &T::name),           member("description", &T::description), member("elements", &T::elements),
      member("startCaps", &T::startCaps), member("endCaps", &T::endCaps),         member("joints", &T::joints),
      member("fill", &T::fill),
  };
};

template <>
struct Members<doc::MLineCut> {
  using T = doc::MLineCut;
  static constexpr auto list =
      std::tuple{member("element", &T::element), member("start", &T::start), member("end", &T::end)};
};

template <>
struct Members<doc::MLineVertex> {
  using T = doc::MLineVertex;
  static constexpr auto list = std::tuple{member("p", &T::p), member("cuts", &T::cuts, Presence::UnlessEmpty)};
};

template <>
struct Members<doc::MLine> {
  using T = doc::MLine;
  static constexpr auto list = std::tuple{
      member("style", &T::style),
      member("def", &T::def),
      member("scale", &T::scale),
      member("justification", &T::justification),
      member("closed", &T::closed),
      member("noStartCaps", &T::noStartCaps),
      member("noEndCaps", &T::noEndCaps),
      member("vertices", &T::vertices),
  };
};

template <>
struct Members<doc::Wipeout> {
  using T = doc::Wipeout;
  static constexpr auto list = std::tuple{member("boundary", &T::boundary)};
};

template <>
struct Members<doc::InsertClip> {
  using T = doc::InsertClip;
  static constexpr auto list =
      std::tuple{member("points", &T::points), member("enabled", &T::enabled), member("inverted", &T::inverted)};
};

// Only the clip boundary so far: a reference without one carries its "type" alone.
template <>
struct Members<doc::Insert> {
  using T = doc::Insert;
  static constexpr auto list = std::tuple{member("clip", &T::clip, Presence::UnlessNone)};
};

// ---- hatches, multi-polygons and regions ----------------------------------------------------------

// A 2D value as the array [x, y] (the origin and offset of a pattern line, as a pattern file has
// them).
struct PairArray {
  using Value = geom::Vec2;
  static void text(std::string& out, const geom::Vec2& v) {
    JsonTextArray a(out);
    append_json_real(a.next(), v.x);
    append_json_real(a.next(), v.y);
    a.end();
  }
  template <class J>
  static J tree(const geom::Vec2& v) {
    J a = J::array();
    a.push_back(Real::tree<J>(v.x));
    a.push_back(Real::tree<J>(v.y));
    return a;
  }
  static bool finite(const geom::Vec2& v) { return v.is_finite(); }
};

// Angles in degrees, as in a pattern file.
template <>
struct Members<doc::PatternLine> {
  using T = doc::PatternLine;
  static constexpr auto list = std::tuple{member("angle", &T::angle), member<PairArray>("origin", &T::origin),
                                          member<PairArray>("delta", &T::delta), member("dashes", &T::dashes)};
};

// Source objects are handles as plain integers.
template <>
struct Members<doc::BoundaryLoop> {
  using T = doc::BoundaryLoop;
  static constexpr auto list = std::tuple{
      member("vertices", &T::vertices),
      member("outer", &T::outer),
      member("boundary_flags", &T::boundary_flags, Presence::UnlessNone),
      member("sources", &T::sources, Presence::UnlessEmpty),
  };
};

template <>
struct Members<doc::Gradient> {
  using T = doc::Gradient;
  static constexpr auto list = std::tuple{member("name", &T::name), member("color1", &T::color1),
                                          member("color2", &T::color2), member("angle", &T::angle),
                                          member("centered", &T::centered)};
};

// The gradient and the background are written as null when absent.
template <>
struct Members<doc::Hatch> {
  using T = doc::Hatch;
  static constexpr auto list = std::tuple{
      member("pattern", &T::pattern),
      member("solid", &T::solid),
      member("loops", &T::loops),
      member("scale", &T::scale),
      member("angle", &T::angle),
      member("associative", &T::associative),
      member("style", &T::style),
      member("elevation", &T::elevation),
      member("gradient", &T::gradient),
      member("origin", &T::origin),
      member("background", &T::background),
      member("patternLines", &T::patternLines, Presence::UnlessEmpty),
  };
};

template <>
struct Members<doc::MPolygon> {
  using T = doc::MPolygon;
  static constexpr auto list = std::tuple{
      member("loops", &T::loops),   member("pattern", &T::pattern),     member("solid", &T::solid),
      member("fill", &T::fill),     member("scale", &T::scale),         member("angle", &T::angle),
      member("origin", &T::origin), member("elevation", &T::elevation),
      member("patternLines", &T::patternLines, Presence::UnlessEmpty),
  };
};

template <>
struct Members<doc::Region> {
  using T = doc::Region;
  static constexpr auto list = std::tuple{member("loops", &T::loops)};
};

// ---- the kind object, now that every list is known ----------------------------------------------

inline void KindForm::text(std::string& out, const doc::EntityKind& kind) {
  JsonTextObject o(out);
  append_json_string(o.key("type"), doc::kind_json_tag(kind));
  doc::visit_kind(
      [&](const auto& k) {
        if constexpr (HasMembers<std::decay_t<decltype(k)>>) append_members(o, k);
      },
      kind);
  o.end();
}

template <class J>
J KindForm::tree(const doc::EntityKind& kind) {
  J j = J::object();
  j["type"] = std::string(doc::kind_json_tag(kind));
  doc::visit_kind(
      [&](const auto& k) {
        if constexpr (HasMembers<std::decay_t<decltype(k)>>) put_members(j, k);
      },
      kind);
  return j;
}

inline bool KindForm::finite(const doc::EntityKind& kind) {
  return doc::visit_kind(
      [](const auto& k) {
        if constexpr (HasMembers<std::decay_t<decltype(k)>>) return members_finite(k);
        else return true;
      },
      kind);
}

}  // namespace ovik::forms
