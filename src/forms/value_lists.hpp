#pragma once
// The member lists and enumeration names of the small value shapes: the spline with its fit
// options, the helix, and the names of small enumerations. For the forms library's own sources.

#include <array>
#include <string_view>

#include "doc/entity.hpp"
#include "forms/members.hpp"
#include "geom/spline.hpp"

namespace ovik::forms {

template <>
struct EnumNames<geom::KnotParam> {
  static constexpr std::array<std::string_view, 3> names{"Chord", "SqrtChord", "Uniform"};
  static constexpr std::size_t fallback = 0;
  static constexpr std::string_view type = "enum KnotParam";
};

template <>
struct EnumNames<doc::HelixConstrain> {
  static constexpr std::array<std::string_view, 3> names{"turnHeight", "turns", "height"};
  static constexpr std::size_t fallback = 0;
  static constexpr std::string_view type = "enum HelixConstrain";
};

template <>
struct EnumNames<doc::VAlign> {
  static constexpr std::array<std::string_view, 4> names{"baseline", "bottom", "middle", "top"};
  static constexpr std::size_t fallback = 0;
  static constexpr std::string_view type = "enum VAlign";
};

template <>
struct EnumNames<doc::MLineJust> {
  static constexpr std::array<std::string_view, 3> names{"top", "zero", "bottom"};
  static constexpr std::size_t fallback = 0;
  static constexpr std::string_view type = "enum MLineJust";
};

template <>
struct EnumNames<doc::MTextColumnType> {
  static constexpr std::array<std::string_view, 2> names{"static", "dynamic"};
  static constexpr std::size_t fallback = 0;
  static constexpr std::string_view type = "enum MTextColumnType";
};

// {knots, start_tangent, end_tangent, tolerance}; absent tangents read as none.
template <>
struct Members<geom::FitOptions> {
  using T = geom::FitOptions;
  static constexpr std::string_view type = "struct FitOptions";
  static constexpr auto list = std::tuple{
      member("knots", &T::knots),
      member("start_tangent", &T::start_tangent, Presence::Optional),
      member("end_tangent", &T::end_tangent, Presence::Optional),
      member("tolerance", &T::tolerance),
  };
};

template <>
struct Members<geom::Spline> {
  using T = geom::Spline;
  static constexpr std::string_view type = "struct Spline";
  static constexpr auto list = std::tuple{
      member("degree", &T::degree),     member("knots", &T::knots),   member("control", &T::control),
      member("weights", &T::weights),   member("fit", &T::fit),       member("closed", &T::closed),
      member("fit_opts", &T::fit_opts),
  };
};

template <>
struct Members<doc::Helix> {
  using T = doc::Helix;
  static constexpr auto list = std::tuple{
      member("center", &T::center), member("baseRadius", &T::baseRadius), member("topRadius", &T::topRadius),
      member("height", &T::height), member("turns", &T::turns),           member("startAngle", &T::startAngle),
      member("ccw", &T::ccw),       member("constrain", &T::constrain),
  };
};

}  // namespace ovik::forms
