#include "doc/hatch_patterns.hpp"

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/header.hpp"

namespace ovik::doc {
namespace {

// The spacing of GRASS's upright strokes: the square root of one half.
constexpr double kHalfRoot = 0.7071067811865476;

}  // namespace

// Each line: angle in degrees; origin; offset to the next line (along, across); dashes.
std::vector<HatchPattern> builtin_hatch_patterns() {
  return {
      {"SOLID", "Solid fill", "Solid",
       {}},
      {"ANSI31", "Iron, brick, stone masonry", "Lines",
       {{45.0, {0.0, 0.0}, {0.0, 0.125}, {}}}},
      {"ANSI32", "Steel", "Lines",
       {{45.0, {0.0, 0.0}, {0.0, 0.375}, {}},
        {45.0, {0.176777, 0.0}, {0.0, 0.375}, {}}}},
      {"ANSI33", "Bronze, brass, copper", "Lines",
       {{45.0, {0.0, 0.0}, {0.0, 0.25}, {}},
        {45.0, {0.176777, 0.0}, {0.0, 0.25}, {0.125, -0.0625}}}},
      {"ANSI34", "Plastic, rubber", "Lines",
       {{45.0, {0.0, 0.0}, {0.0, 0.75}, {}},
        {45.0, {0.0883885, 0.0}, {0.0, 0.75}, {}},
        {45.0, {0.176777, 0.0}, {0.0, 0.75}, {}},
        {45.0, {0.2651655, 0.0}, {0.0, 0.75}, {}}}},
      {"ANSI35", "Fire brick, refractory", "Lines",
       {{45.0, {0.0, 0.0}, {0.0, 0.25}, {}},
        {45.0, {0.176777, 0.0}, {0.0, 0.25}, {0.3125, -0.0625, 0.0, -0.0625}}}},
      {"ANSI36", "Marble, slate, glass", "Lines",
       {{45.0, {0.0, 0.0}, {0.21875, 0.125}, {0.3125, -0.0625, 0.0, -0.0625}}}},
      {"ANSI37", "Lead, zinc, magnesium", "Lines",
       {{45.0, {0.0, 0.0}, {0.0, 0.125}, {}},
        {135.0, {0.0, 0.0}, {0.0, 0.125}, {}}}},
      {"ANSI38", "Aluminum", "Lines",
       {{45.0, {0.0, 0.0}, {0.0, 0.125}, {}},
        {135.0, {0.0, 0.0}, {0.25, 0.125}, {0.3125, -0.1875}}}},
      {"LINE", "Parallel horizontal lines", "Lines",
       {{0.0, {0.0, 0.0}, {0.0, 0.125}, {}}}},
      {"DASH", "Dashed lines", "Lines",
       {{0.0, {0.0, 0.0}, {0.125, 0.125}, {0.125, -0.125}}}},
      {"OVIK-DIAG30", "Parallel lines at 30 degrees", "Lines",
       {{30.0, {0.0, 0.0}, {0.0, 0.15625}, {}}}},
      {"OVIK-DIAG60", "Parallel lines at 60 degrees", "Lines",
       {{60.0, {0.0, 0.0}, {0.0, 0.15625}, {}}}},
      {"OVIK-DIAG-CROSS", "Crossed lines at 30 and 120 degrees", "Lines",
       {{30.0, {0.0, 0.0}, {0.0, 0.25}, {}},
        {-60.0, {0.0, 0.0}, {0.0, 0.25}, {}}}},
      {"NET", "Horizontal / vertical grid", "Grids",
       {{0.0, {0.0, 0.0}, {0.0, 0.125}, {}},
        {90.0, {0.0, 0.0}, {0.0, 0.125}, {}}}},
      {"NET3", "Network pattern 0-60-120", "Grids",
       {{0.0, {0.0, 0.0}, {0.0, 0.125}, {}},
        {60.0, {0.0, 0.0}, {0.0, 0.125}, {}},
        {120.0, {0.0, 0.0}, {0.0, 0.125}, {}}}},
      {"SQUARE", "Small aligned squares", "Grids",
       {{0.0, {0.0, 0.0}, {0.0, 0.125}, {0.125, -0.125}},
        {90.0, {0.0, 0.0}, {0.0, 0.125}, {0.125, -0.125}}}},
      {"OVIK-GRID-FINE", "Fine square grid", "Grids",
       {{0.0, {0.0, 0.0}, {0.0, 0.0625}, {}},
        {90.0, {0.0, 0.0}, {0.0, 0.0625}, {}}}},
      {"OVIK-GRID-BOLD", "Wide square grid", "Grids",
       {{0.0, {0.0, 0.0}, {0.0, 0.25}, {}},
        {90.0, {0.0, 0.0}, {0.0, 0.25}, {}}}},
      {"OVIK-LATTICE", "Diagonal diamond lattice", "Grids",
       {{45.0, {0.0, 0.0}, {0.0, 0.176777}, {}},
        {135.0, {0.0, 0.0}, {0.0, 0.176777}, {}}}},
      {"OVIK-TRIANGLE", "Equilateral triangle grid", "Grids",
       {{30.0, {0.0, 0.0}, {0.0, 0.1875}, {}},
        {90.0, {0.0, 0.0}, {0.0, 0.1875}, {}},
        {150.0, {0.0, 0.0}, {0.0, 0.1875}, {}}}},
      {"BRICK", "Brick or masonry-type surface", "Masonry",
       {{0.0, {0.0, 0.0}, {0.0, 0.25}, {}},
        {90.0, {0.0, 0.0}, {0.0, 0.5}, {0.25, -0.25}},
        {90.0, {0.25, 0.0}, {0.0, 0.5}, {-0.25, 0.25}}}},
      {"OVIK-BRICK-STACK", "Stack bond masonry, joints aligned course to course", "Masonry",
       {{0.0, {0.0, 0.0}, {0.0, 0.25}, {}},
        {90.0, {0.0, 0.0}, {0.0, 0.5}, {0.25, -0.25}}}},
      {"OVIK-BRICK-HEADER", "Header bond masonry, short bricks", "Masonry",
       {{0.0, {0.0, 0.0}, {0.0, 0.25}, {}},
        {90.0, {0.0, 0.0}, {0.0, 0.25}, {0.25, -0.25}}}},
      {"OVIK-TILE-ROOF", "Overlapping roof tiles in staggered courses", "Tiles",
       {{0.0, {0.0, 0.0}, {0.0, 0.125}, {}},
        {90.0, {0.0, 0.0}, {0.0, 0.25}, {0.0625, -0.0625}},
        {90.0, {0.125, 0.0625}, {0.0, 0.25}, {-0.0625, 0.0625}}}},
      {"OVIK-TILE-DIAMOND", "Diamond-shaped tiles", "Tiles",
       {{45.0, {0.0, 0.0}, {0.0, 0.25}, {}},
        {-45.0, {0.125, 0.0}, {0.0, 0.25}, {}}}},
      {"OVIK-TILE-SCALE", "Fan-shaped scale tiles", "Tiles",
       {{0.0, {0.0, 0.0}, {0.0625, 0.125}, {0.0625, -0.0625}},
        {60.0, {0.0625, 0.0}, {0.0625, 0.125}, {0.0625, -0.0625}},
        {-60.0, {0.125, 0.0}, {0.0625, 0.125}, {0.0625, -0.0625}}}},
      {"DOTS", "A series of dots", "Dots",
       {{0.0, {0.0, 0.0}, {0.03125, 0.0625}, {0.0, -0.0625}}}},
      {"OVIK-DOT-FINE", "Fine staggered dots", "Dots",
       {{0.0, {0.0, 0.0}, {0.03125, 0.03125}, {0.0, -0.03125}}}},
      {"OVIK-DOT-COARSE", "Widely spaced dots", "Dots",
       {{0.0, {0.0, 0.0}, {0.125, 0.125}, {0.0, -0.125}}}},
      {"OVIK-SAND-FINE", "Fine sand grain", "Dots",
       {{20.0, {0.0, 0.0}, {0.08, 0.05}, {0.0, -0.05}},
        {75.0, {0.02, 0.0}, {0.07, 0.06}, {0.0, -0.06}},
        {-35.0, {0.01, 0.01}, {0.09, 0.07}, {0.0, -0.07}}}},
      {"CROSS", "A series of crosses", "Crosses",
       {{0.0, {0.0, 0.0}, {0.25, 0.25}, {0.125, -0.375}},
        {90.0, {0.0625, -0.0625}, {0.25, 0.25}, {0.125, -0.375}}}},
      {"OVIK-CROSS-FINE", "Small crosses", "Crosses",
       {{0.0, {0.0, 0.0}, {0.125, 0.125}, {0.0625, -0.1875}},
        {90.0, {0.03125, -0.03125}, {0.125, 0.125}, {0.0625, -0.1875}}}},
      {"OVIK-CROSS-DIAG", "Diagonal crosses", "Crosses",
       {{45.0, {0.0, 0.0}, {0.25, 0.25}, {0.125, -0.375}},
        {-45.0, {0.0625, -0.0625}, {0.25, 0.25}, {0.125, -0.375}}}},
      {"ZIGZAG", "Staircase effect", "Zigzag",
       {{0.0, {0.0, 0.0}, {0.125, 0.125}, {0.125, -0.125}},
        {90.0, {0.125, 0.0}, {0.125, 0.125}, {0.125, -0.125}}}},
      {"OVIK-ZIGZAG-FINE", "Fine staircase", "Zigzag",
       {{0.0, {0.0, 0.0}, {0.0625, 0.0625}, {0.0625, -0.0625}},
        {90.0, {0.0625, 0.0}, {0.0625, 0.0625}, {0.0625, -0.0625}}}},
      {"OVIK-CHEVRON", "V-shaped chevrons", "Zigzag",
       {{45.0, {0.0, 0.0}, {0.125, 0.125}, {0.125, -0.125}},
        {-45.0, {0.0625, 0.0}, {0.125, 0.125}, {0.125, -0.125}}}},
      {"OVIK-WAVE-SINE", "Wavy lines", "Waves",
       {{15.0, {0.0, 0.0}, {0.0625, 0.25}, {0.125, -0.125}},
        {-15.0, {0.125, 0.0}, {0.0625, 0.25}, {0.125, -0.125}}}},
      {"OVIK-WAVE-DOUBLE", "Two rows of waves", "Waves",
       {{15.0, {0.0, 0.0}, {0.0625, 0.25}, {0.125, -0.125}},
        {-15.0, {0.125, 0.0}, {0.0625, 0.25}, {0.125, -0.125}},
        {35.0, {0.0, 0.125}, {0.0625, 0.25}, {0.0625, -0.1875}},
        {-35.0, {0.125, 0.125}, {0.0625, 0.25}, {0.0625, -0.1875}}}},
      {"OVIK-SCALLOP", "Scalloped fan scales", "Waves",
       {{0.0, {0.0, 0.0}, {0.0625, 0.125}, {0.0625, -0.0625}},
        {60.0, {0.0625, 0.0}, {0.0625, 0.125}, {0.0625, -0.0625}},
        {-60.0, {0.125, 0.0}, {0.0625, 0.125}, {0.0625, -0.0625}}}},
      {"OVIK-LEAF", "Leaf-like diagonal dashes", "Nature",
       {{45.0, {0.0, 0.0}, {0.0625, 0.125}, {0.125, -0.125}},
        {-45.0, {0.0625, 0.0625}, {0.0625, 0.125}, {0.125, -0.125}}}},
      {"OVIK-GRASS-TUFT", "Tufts of grass", "Nature",
       {{80.0, {0.0, 0.0}, {0.125, 0.5}, {0.1875, -0.8125}},
        {40.0, {0.0625, 0.0}, {0.125, 0.5}, {0.1875, -0.8125}},
        {140.0, {0.125, 0.0}, {0.125, 0.5}, {0.1875, -0.8125}}}},
      {"OVIK-FOLIAGE", "Dense foliage", "Nature",
       {{0.0, {0.0, 0.0}, {0.125, 0.25}, {0.125, -0.125}},
        {45.0, {0.0625, 0.0}, {0.125, 0.25}, {0.125, -0.125}},
        {90.0, {0.125, 0.0}, {0.125, 0.25}, {0.125, -0.125}},
        {135.0, {0.1875, 0.0}, {0.125, 0.25}, {0.125, -0.125}}}},
      {"EARTH", "Earth or ground (subterranean)", "Nature",
       {{0.0, {0.0, 0.0}, {0.25, 0.25}, {0.25, -0.25}},
        {0.0, {0.0, 0.09375}, {0.25, 0.25}, {0.25, -0.25}},
        {0.0, {0.0, 0.1875}, {0.25, 0.25}, {0.25, -0.25}},
        {90.0, {0.03125, 0.21875}, {0.25, 0.25}, {0.25, -0.25}},
        {90.0, {0.125, 0.21875}, {0.25, 0.25}, {0.25, -0.25}},
        {90.0, {0.21875, 0.21875}, {0.25, 0.25}, {0.25, -0.25}}}},
      {"GRASS", "Grass area", "Nature",
       {{90.0, {0.0, 0.0}, {kHalfRoot, kHalfRoot}, {0.1875, -1.226}},
        {45.0, {0.0, 0.0}, {0.0, 1.0}, {0.1875, -0.8125}},
        {135.0, {0.0, 0.0}, {0.0, 1.0}, {0.1875, -0.8125}}}},
      {"HONEY", "Honeycomb pattern", "Nature",
       {{0.0, {0.0, 0.0}, {0.1875, 0.108253}, {0.125, -0.25}},
        {120.0, {0.0, 0.0}, {0.1875, 0.108253}, {0.125, -0.25}},
        {60.0, {0.125, 0.0}, {0.1875, 0.108253}, {0.125, -0.25}}}},
      {"AR-CONC", "Random dot and stone pattern", "Dots",
       {{50.0, {0.0, 0.0}, {6.4, 4.0}, {2.4, -9.6}},
        {355.0, {0.0, 0.0}, {4.32, 4.8}, {1.92, -8.0}},
        {100.0, {1.92, 0.8}, {5.6, 5.28}, {1.6, -8.8}},
        {0.0, {1.12, 0.32}, {3.36, 2.72}, {0.0, -6.4}}}},
      {"AR-SAND", "Random dot pattern", "Dots",
       {{37.5, {0.0, 0.0}, {1.792, 1.4592}, {0.0, -3.52, 0.0, -2.24}},
        {7.5, {0.0, 0.0}, {2.512, 1.1584}, {0.0, -3.04, 0.0, -4.96}},
        {-32.5, {0.0, 0.0}, {1.456, 2.0992}, {0.0, -4.32, 0.0, -1.76}}}},
  };
}

std::optional<HatchPattern> hatch_pattern_by_name(std::vector<HatchPattern> patterns, std::string_view name) {
  for (HatchPattern& pattern : patterns) {
    if (base::iequals_ascii(pattern.name, name)) return std::move(pattern);
  }
  return std::nullopt;
}

std::optional<HatchPattern> builtin_hatch_pattern(std::string_view name) {
  return hatch_pattern_by_name(builtin_hatch_patterns(), name);
}

std::optional<HatchPattern> builtin_hatch_pattern_for_units(const Drawing& d, std::string_view name) {
  auto pattern = builtin_hatch_pattern(name);
  if (!pattern) return std::nullopt;
  const HeaderValue* measurement = header_var(d.header, "MEASUREMENT");
  const auto units = measurement ? header_value_as_int(*measurement) : std::nullopt;
  if (units && *units == 1) {
    for (auto& l : pattern->lines) {
      l.origin = l.origin * 25.4;
      l.delta = l.delta * 25.4;
      for (double& dash : l.dashes) dash *= 25.4;
    }
  }
  return pattern;
}

}  // namespace ovik::doc
