#include "engine/cmd/draw/rectang.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string_view>

#include "doc/header.hpp"
#include "doc/placement.hpp"
#include "doc/store.hpp"
#include "engine/cmd/draw/common.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/input/point.hpp"
#include "engine/json_args.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

// The bulge of a quarter circle: tan(π/8).
constexpr double kQuarterBulge = 0.41421356237309503;
// The area a fillet of radius 1 takes from each of the four corners together: 4 − π.
constexpr double kFilletCornerArea = 0.8584073464102069;
constexpr std::string_view kRectangId = "rectang";

geom::Vec2 rectang_unit_towards(geom::Vec2 from, geom::Vec2 to) {
  const geom::Vec2 d = to - from;
  const double len = d.length();
  return len > geom::kDirEps ? d / len : geom::Vec2{};
}

// (x, y) rotated by the angle.
geom::Vec2 rectang_rotated(geom::Vec2 v, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

bool fillet_in_force(double f) { return f > 0.0; }
bool chamfer_in_force(double c1, double c2) { return c1 > 0.0 && c2 > 0.0; }

std::string rectang_distance(const Session& session, double value) {
  const doc::Drawing* d = active_drawing(session);
  const std::int64_t lunits = d ? doc::header_int(d->header, "LUNITS", 2) : 2;
  const std::int64_t luprec = d ? doc::header_int(d->header, "LUPREC", 4) : 4;
  return format_distance(value, lunits, luprec);
}

// The rotation as the user reads angles: from ANGBASE in the current UCS, in ANGDIR's sense.
std::string rectang_rotation_text(const Session& session, double rotation) {
  const AngleSettings st = angle_settings_in_ucs(session);
  const double local = rotation - st.ucs_angle;
  const double shown = st.clockwise ? st.base - local : local - st.base;
  return format_angle(geom::normalize_angle(shown), st.aunits, 2);
}

bool rotation_shown(double rotation) {
  const std::string deg = format_decimal(geom::normalize_angle(rotation) * kDegreesPerRadian, 2);
  return deg != "0.00" && deg != "360.00";
}

CommandError rectang_requires_number() { return failed("Requires a number."); }
CommandError rectang_value_not_positive() { return failed("Value must be positive."); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Geometry

std::vector<geom::BulgeVertex> rectangle_outline(double x0, double y0, double x1, double y1, double f, double c1,
                                                 double c2) {
  const geom::Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  std::vector<geom::BulgeVertex> out;
  const bool fillet = fillet_in_force(f);
  if (!fillet && !chamfer_in_force(c1, c2)) {
    for (const geom::Vec2 p : corners) out.push_back({p, 0.0, 0.0, 0.0});
    return out;
  }
  const double t = fillet ? f : c1;
  const double u = fillet ? f : c2;
  // The fillet arcs turn the way the walk does.
  const double bulge = fillet ? ((x1 - x0) * (y1 - y0) >= 0.0 ? kQuarterBulge : -kQuarterBulge) : 0.0;
  const double needed = fillet ? 2.0 * f : c1 + c2;
  const bool fits = std::fmin(std::fabs(x1 - x0), std::fabs(y1 - y0)) + 1e-12 >= needed;
  out.reserve(8);
  for (std::size_t k = 0; k < 4; ++k) {
    const geom::Vec2 p = corners[k];
    if (!fits) {
      out.push_back({p, 0.0, 0.0, 0.0});
      out.push_back({p, 0.0, 0.0, 0.0});
      continue;
    }
    const geom::Vec2 prev = corners[(k + 3) % 4];
    const geom::Vec2 next = corners[(k + 1) % 4];
    out.push_back({p + rectang_unit_towards(p, prev) * t, bulge, 0.0, 0.0});
    out.push_back({p + rectang_unit_towards(p, next) * u, 0.0, 0.0, 0.0});
  }
  return out;
}

doc::LwPolyline rectangle_polyline(geom::Vec2 origin, double length, double width, double rotation, double f,
                                   double c1, double c2, double line_width, double elevation) {
  doc::LwPolyline pl;
  pl.vertices = rectangle_outline(0.0, 0.0, length, width, f, c1, c2);
  for (geom::BulgeVertex& v : pl.vertices) v.p = origin + rectang_rotated(v.p, rotation);
  pl.closed = true;
  pl.const_width = line_width > 0.0 ? line_width : 0.0;
  pl.elevation = elevation;
  return pl;
}

std::pair<double, double> dims_from_area(double area, double side, bool side_is_width, double f, double c1,
                                         double c2) {
  double other = area / side;
  double needed = 0.0;
  if (fillet_in_force(f)) {
    other = (kFilletCornerArea * f * f + area) / side;
    needed = 2.0 * f;
  } else if (chamfer_in_force(c1, c2)) {
    other = (2.0 * c1 * c2 + area) / side;
    needed = c1 + c2;
  }
  // A cut that will not fit is not drawn, so its area is not added either.
  if (needed > 0.0 && std::fmin(std::fabs(other), std::fabs(side)) + 1e-12 < needed) other = area / side;
  return side_is_width ? std::pair{other, side} : std::pair{side, other};
}

doc::StoreResult<void> set_entity_thickness(doc::Drawing& drawing, doc::Handle handle, double thickness) {
  const std::optional<doc::SpaceRef> space = doc::entity_space(drawing, handle);
  doc::EntityStore* store = space ? doc::space_store_mut(drawing, *space) : nullptr;
  doc::Entity* e = store ? doc::store_get_mut(*store, handle) : nullptr;
  if (!e) return std::unexpected(doc::StoreError::no_such_entity(handle));
  e->common.thickness = thickness;
  return {};
}

// ---------------------------------------------------------------------------------------------
// The command

std::string RectangCommand::machine_name() const { return "RECTANG"; }

StepResult RectangCommand::machine_start(Session& session) {
  values = session.command->rectang;
  std::vector<std::string> items;
  if (values.chamfer1 > 0.0 || values.chamfer2 > 0.0) {
    items.push_back(fmt::format("Chamfer={} x {}", rectang_distance(session, values.chamfer1),
                                rectang_distance(session, values.chamfer2)));
  }
  if (values.fillet > 0.0) items.push_back("Fillet=" + rectang_distance(session, values.fillet));
  if (values.elevation != 0.0) items.push_back("Elevation=" + rectang_distance(session, values.elevation));
  if (values.thickness != 0.0) items.push_back("Thickness=" + rectang_distance(session, values.thickness));
  if (values.width > 0.0) items.push_back("Width=" + rectang_distance(session, values.width));
  if (rotation_shown(values.rotation)) items.push_back("Rotation=" + rectang_rotation_text(session, values.rotation));
  if (!items.empty()) {
    std::string line = "Current rectangle modes:";
    for (const std::string& item : items) line += "  " + item;
    print_line(session, std::move(line));
  }
  return Step::Continue;
}

Prompt RectangCommand::machine_prompt(const Session& session) const {
  const PromptAccepts number{.number = true, .enter = true};
  auto numeric = [&](std::string_view message, double value) {
    return Prompt(message, number).with_default_string(four_decimals(value));
  };
  switch (ask) {
    case Ask::Main:
      break;
    case Ask::Chamfer1:
      return numeric("Specify first chamfer distance for rectangles", values.chamfer1);
    case Ask::Chamfer2:
      return numeric("Specify second chamfer distance for rectangles", values.chamfer2);
    case Ask::Fillet:
      return numeric("Specify fillet radius for rectangles", values.fillet);
    case Ask::Width:
      return numeric("Specify line width for rectangles", values.width);
    case Ask::Elevation:
      return numeric("Specify the elevation for rectangles", values.elevation);
    case Ask::Thickness:
      return numeric("Specify thickness for rectangles", values.thickness);
    case Ask::Area:
      return numeric("Enter area of rectangle in current units", area > 0.0 ? area : 100.0);
    case Ask::AreaBasis:
      return Prompt("Calculate rectangle dimensions based on", PromptAccepts{.text = true, .enter = true})
          .with_keywords({"Length", "Width"})
          .with_default("Length");
    case Ask::AreaLength:
      return numeric("Enter rectangle length", 10.0);
    case Ask::AreaWidth:
      return numeric("Enter rectangle width", 10.0);
    case Ask::DimLength:
      return numeric("Specify length for rectangles", dims ? dims->first : 10.0);
    case Ask::DimWidth:
      return numeric("Specify width for rectangles", dims ? dims->second : 10.0);
    case Ask::Rotation:
      return Prompt("Specify rotation angle", PromptAccepts{.point = true, .number = true, .enter = true})
          .with_keywords({"Pick points"})
          .with_default_string(rectang_rotation_text(session, values.rotation));
    case Ask::PickFirst:
      return Prompt("Specify first point", PromptAccepts{.point = true, .enter = true});
    case Ask::PickSecond: {
      Prompt prompt("Specify second point", PromptAccepts{.point = true, .enter = true});
      prompt.base_point = pick_point;
      return prompt;
    }
  }
  const PromptAccepts point{.point = true, .enter = true};
  if (!first) {
    return Prompt(centre_mode ? "Specify center point for rectangle" : "Specify first corner point", point)
        .with_keywords({"Chamfer", "CEnter", "Elevation", "Fillet", "Thickness", "Width"});
  }
  Prompt prompt = Prompt("Specify other corner point", point).with_keywords({"Area", "Dimensions", "Rotation"});
  prompt.base_point = first;
  return prompt;
}

// The signed local size (a, b) the point gives, before the zero-area test; none without a
// first point.
std::optional<std::pair<double, double>> RectangCommand::size_to(geom::Vec2 point) const {
  if (!first) return std::nullopt;
  const geom::Vec2 local = rectang_rotated(point - *first, -values.rotation);
  if (dims) {
    return std::pair{local.x < 0.0 ? -dims->first : dims->first, local.y < 0.0 ? -dims->second : dims->second};
  }
  const double k = centre_mode ? 2.0 : 1.0;
  return std::pair{local.x * k, local.y * k};
}

geom::Vec2 RectangCommand::origin_for(double a, double b) const {
  if (!centre_mode) return *first;
  return *first - rectang_rotated({a / 2.0, b / 2.0}, values.rotation);
}

StepResult RectangCommand::create(Session& session, double a, double b) {
  if (!first) return Step::Cancelled;
  session.command->rectang = values;
  if (std::fabs(a) < 1e-12 || std::fabs(b) < 1e-12) return std::unexpected(failed("The rectangle has no area."));
  doc::LwPolyline pl = rectangle_polyline(origin_for(a, b), a, b, values.rotation, values.fillet, values.chamfer1,
                                          values.chamfer2, values.width, values.elevation);
  CommandResult<doc::Handle> h = session_add_entity(session, doc::make_kind(std::move(pl)));
  if (!h) return std::unexpected(std::move(h.error()));
  CommandResult<doc::Drawing*> drawing = active_drawing_mut(session);
  if (!drawing) return std::unexpected(std::move(drawing.error()));
  if (auto set = set_entity_thickness(**drawing, *h, values.thickness); !set) {
    return std::unexpected(failed(doc::store_error_text(set.error())));
  }
  return Step::Done;
}

StepResult RectangCommand::machine_on_input(Session& session, CommandInput input) {
  const Ask asked = std::exchange(ask, Ask::Main);
  const auto* text = input.get_if<CommandInput::Text>();
  const bool enter = input.is<CommandInput::Enter>();

  // The questions that take a number: the typed value, or the current one on Enter. Text that
  // does not read and any other entry are refused, and the main prompt follows.
  auto number_or = [&](double current) -> CommandResult<double> {
    if (enter) return current;
    if (!text) return std::unexpected(rectang_requires_number());
    const auto value = parse_distance(text->text);
    if (!value) return std::unexpected(rectang_requires_number());
    return *value;
  };
  auto keep_settings = [&] { session.command->rectang = values; };

  switch (asked) {
    case Ask::Main:
      break;
    case Ask::Chamfer1: {
      auto v = number_or(values.chamfer1);
      if (!v) return std::unexpected(std::move(v.error()));
      values.chamfer1 = values.chamfer2 = std::fmax(*v, 0.0);
      keep_settings();
      ask = Ask::Chamfer2;
      return Step::Continue;
    }
    case Ask::Chamfer2: {
      auto v = number_or(values.chamfer2);
      if (!v) return std::unexpected(std::move(v.error()));
      values.chamfer2 = std::fmax(*v, 0.0);
      values.fillet = 0.0;
      keep_settings();
      return Step::Continue;
    }
    case Ask::Fillet: {
      auto v = number_or(values.fillet);
      if (!v) return std::unexpected(std::move(v.error()));
      values.fillet = std::fmax(*v, 0.0);
      values.chamfer1 = values.chamfer2 = 0.0;
      keep_settings();
      return Step::Continue;
    }
    case Ask::Width: {
      auto v = number_or(values.width);
      if (!v) return std::unexpected(std::move(v.error()));
      values.width = std::fmax(*v, 0.0);
      keep_settings();
      return Step::Continue;
    }
    case Ask::Elevation: {
      auto v = number_or(values.elevation);
      if (!v) return std::unexpected(std::move(v.error()));
      values.elevation = *v;
      keep_settings();
      return Step::Continue;
    }
    case Ask::Thickness: {
      auto v = number_or(values.thickness);
      if (!v) return std::unexpected(std::move(v.error()));
      values.thickness = *v;
      keep_settings();
      return Step::Continue;
    }
    case Ask::Area: {
      auto v = number_or(area > 0.0 ? area : 100.0);
      if (!v) return std::unexpected(std::move(v.error()));
      if (!(*v > 0.0)) {
        ask = Ask::Area;
        return std::unexpected(rectang_value_not_positive());
      }
      area = *v;
      ask = Ask::AreaBasis;
      return Step::Continue;
    }
    case Ask::AreaBasis: {
      std::string_view said;
      if (const auto* k = input.get_if<CommandInput::Keyword>()) said = k->keyword;
      if (text) said = text->text;
      ask = !said.empty() && (said.front() == 'w' || said.front() == 'W') ? Ask::AreaWidth : Ask::AreaLength;
      return Step::Continue;
    }
    case Ask::AreaLength:
    case Ask::AreaWidth: {
      auto v = number_or(10.0);
      if (!v) return std::unexpected(std::move(v.error()));
      if (!(*v > 0.0)) {
        ask = asked;
        return std::unexpected(rectang_value_not_positive());
      }
      const auto [length, width] =
          dims_from_area(area, *v, asked == Ask::AreaWidth, values.fillet, values.chamfer1, values.chamfer2);
      return create(session, length, width);
    }
    case Ask::DimLength: {
      auto v = number_or(dims ? dims->first : 10.0);
      if (!v) return std::unexpected(std::move(v.error()));
      dims = std::pair{std::fabs(*v), dims ? dims->second : 10.0};
      ask = Ask::DimWidth;
      return Step::Continue;
    }
    case Ask::DimWidth: {
      auto v = number_or(dims ? dims->second : 10.0);
      if (!v) return std::unexpected(std::move(v.error()));
      dims = std::pair{dims ? dims->first : 10.0, std::fabs(*v)};
      return Step::Continue;
    }
    case Ask::Rotation: {
      if (const auto* p = input.get_if<CommandInput::Point>()) {
        values.rotation = first ? geom::vec2_angle(p->point - *first) : 0.0;
      } else if (input.is<CommandInput::Keyword>()) {
        ask = Ask::PickFirst;
      } else if (text) {
        const AngleSettings st = angle_settings_in_ucs(session);
        const auto angle = parse_angle(text->text, st.aunits);
        if (!angle) return std::unexpected(failed("Requires a valid angle."));
        values.rotation = st.clockwise ? -angle->radians : angle->radians;
      }
      return Step::Continue;
    }
    case Ask::PickFirst:
      if (const auto* p = input.get_if<CommandInput::Point>()) {
        pick_point = p->point;
        ask = Ask::PickSecond;
      }
      return Step::Continue;
    case Ask::PickSecond:
      if (const auto* p = input.get_if<CommandInput::Point>(); p && pick_point) {
        values.rotation = geom::vec2_angle(p->point - *pick_point);
      }
      return Step::Continue;
  }

  if (const auto* p = input.get_if<CommandInput::Point>()) {
    if (!first) {
      first = p->point;
      return Step::Continue;
    }
    const auto size = size_to(p->point);
    return create(session, size->first, size->second);
  }
  if (const auto* k = input.get_if<CommandInput::Keyword>()) {
    static constexpr std::pair<std::string_view, Ask> kAsks[] = {
        {"Chamfer", Ask::Chamfer1},    {"Fillet", Ask::Fillet}, {"Width", Ask::Width},
        {"Elevation", Ask::Elevation}, {"Thickness", Ask::Thickness}, {"Area", Ask::Area},
        {"Dimensions", Ask::DimLength}, {"Rotation", Ask::Rotation}};
    if (k->keyword == "CEnter") {
      centre_mode = true;
      return Step::Continue;
    }
    for (const auto& [word, next] : kAsks) {
      if (k->keyword == word) ask = next;
    }
    return Step::Continue;
  }
  if (enter) return Step::Cancelled;
  return Step::Continue;
}

std::vector<TransientItem> RectangCommand::machine_preview(const Session&, geom::Vec2 cursor) const {
  if (ask != Ask::Main) return {};
  const auto size = size_to(cursor);
  if (!size || !(std::fabs(size->first) > 1e-12) || !(std::fabs(size->second) > 1e-12)) return {};
  return {doc::make_kind(rectangle_polyline(origin_for(size->first, size->second), size->first, size->second,
                                            values.rotation, values.fillet, values.chamfer1, values.chamfer2,
                                            values.width, values.elevation))};
}

MachinePtr new_rectang_command() { return std::make_unique<RectangCommand>(); }

// ---------------------------------------------------------------------------------------------
// The tool

CommandResult<json> rectang_action(Session& session, const json& args) {
  const PointTextReader reader = typed_point_reader(session);
  CommandResult<geom::Vec2> p1 = point_arg(kRectangId, args, "p1", reader);
  if (!p1) return std::unexpected(std::move(p1.error()));
  const bool centred = bool_arg(args, "center", false);
  const double rotation = number_arg_or(args, "rotation", 0.0) * kRadiansPerDegree;

  double d1 = 0.0;
  double d2 = 0.0;
  if (const json* chamfer = arg_value(args, "chamfer"); chamfer && chamfer->is_array()) {
    auto element = [&](std::size_t i) {
      if (i >= chamfer->size() || !(*chamfer)[i].is_number()) return 0.0;
      const double v = (*chamfer)[i].get<double>();
      return std::isfinite(v) ? v : 0.0;
    };
    d1 = element(0);
    d2 = element(1);
    if (d1 < 0.0 || d2 < 0.0) {
      return std::unexpected(invalid_params(kRectangId, "`chamfer` distances must be zero or positive"));
    }
  }
  CommandResult<std::optional<double>> fillet = positive_number_arg(kRectangId, args, "fillet", true);
  if (!fillet) return std::unexpected(std::move(fillet.error()));
  CommandResult<std::optional<double>> width = positive_number_arg(kRectangId, args, "width", true);
  if (!width) return std::unexpected(std::move(width.error()));
  const double f = fillet->value_or(0.0);

  double a = 0.0;
  double b = 0.0;
  const json* area = arg_value(args, "area");
  if (const json* dims = arg_value(args, "dimensions"); dims && dims->is_array()) {
    auto finite_at = [&](std::size_t i) -> std::optional<double> {
      if (i >= dims->size() || !(*dims)[i].is_number()) return std::nullopt;
      const double v = (*dims)[i].get<double>();
      return std::isfinite(v) ? std::optional{v} : std::nullopt;
    };
    const auto length = finite_at(0);
    const auto breadth = finite_at(1);
    if (!length || !breadth) return std::unexpected(invalid_params(kRectangId, "dimensions: [length, width]"));
    a = std::fabs(*length);
    b = std::fabs(*breadth);
    if (const auto p2 = opt_point_arg(args, "p2", reader)) {
      const geom::Vec2 local = rectang_rotated(*p2 - *p1, -rotation);
      if (local.x < 0.0) a = -a;
      if (local.y < 0.0) b = -b;
    }
  } else if (area && area->is_number() && std::isfinite(area->get<double>())) {
    const double amount = area->get<double>();
    if (amount <= 0.0) return std::unexpected(invalid_params(kRectangId, "area must be positive"));
    const double length = number_arg_or(args, "length", 0.0);
    const double breadth = number_arg_or(args, "breadth", 0.0);
    if (length > 0.0) {
      std::tie(a, b) = dims_from_area(amount, length, false, f, d1, d2);
    } else if (breadth > 0.0) {
      std::tie(a, b) = dims_from_area(amount, breadth, true, f, d1, d2);
    } else {
      return std::unexpected(invalid_params(kRectangId, "area needs `length` or `breadth`"));
    }
  } else {
    CommandResult<geom::Vec2> p2 = point_arg(kRectangId, args, "p2", reader);
    if (!p2) return std::unexpected(std::move(p2.error()));
    const geom::Vec2 local = rectang_rotated(*p2 - *p1, -rotation) * (centred ? 2.0 : 1.0);
    a = local.x;
    b = local.y;
  }
  if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(a) < 1e-12 || std::fabs(b) < 1e-12) {
    return std::unexpected(invalid_params(kRectangId, "rectangle has no area"));
  }
  const geom::Vec2 origin = centred ? *p1 - rectang_rotated({a / 2.0, b / 2.0}, rotation) : *p1;
  doc::LwPolyline pl = rectangle_polyline(origin, a, b, rotation, f, d1, d2, width->value_or(0.0),
                                          number_arg_or(args, "elevation", 0.0));
  CommandResult<doc::Handle> h = session_add_entity(session, doc::make_kind(std::move(pl)));
  if (!h) return std::unexpected(std::move(h.error()));
  CommandResult<doc::Drawing*> drawing = active_drawing_mut(session);
  if (!drawing) return std::unexpected(std::move(drawing.error()));
  if (auto set = set_entity_thickness(**drawing, *h, number_arg_or(args, "thickness", 0.0)); !set) {
    return std::unexpected(failed(doc::store_error_text(set.error())));
  }
  return handle_result(*h);
}

}  // namespace ovik::engine
