#pragma once
// The member lists and enumeration names of the small value shapes: the spline with its fit
// options, the helix, and the names of small enumerations. For the forms library's own sources.

#include <array>
#include <string_view>

#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/mline.hpp"
#include "doc/kinds/text.hpp"
#include "forms/members.hpp"
#include "geom/spline.hpp"

namespace ovik::forms {

template <>
inline constexpr auto kEnumNames<geom::KnotParam> =
    NameList<3>{"enum KnotParam", {"Chord", "SqrtChord", "Uniform"}};
template <>
inline constexpr auto kEnumNames<doc::HelixConstrain> =
    NameList<3>{"enum HelixConstrain", {"turnHeight", "turns", "height"}};
template <>
inline constexpr auto kEnumNames<doc::HAlign> =
    NameList<6>{"enum HAlign", {"left", "center", "right", "aligned", "middle", "fit"}};
template <>
inline constexpr auto kEnumNames<doc::VAlign> = NameList<4>{"enum VAlign", {"baseline", "bottom", "middle", "top"}};
template <>
inline constexpr auto kEnumNames<doc::MLineJust> = NameList<3>{"enum MLineJust", {"top", "zero", "bottom"}};
template <>
inline constexpr auto kEnumNames<doc::MTextColumnType> =
    NameList<2>{"enum MTextColumnType", {"static", "dynamic"}};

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
