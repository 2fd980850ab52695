#pragma once
// Grip lists of the kinds whose grips come from nested lists: block references with their
// attributes, multileaders, multi-polygons and PDF underlays. Each returns a new list in a
// fixed order; nothing is filtered or deduplicated unless stated.

#include <vector>

#include "doc/entity_fwd.hpp"
#include "geom/vec.hpp"

namespace ovik::doc {

// The justification point of a text: the insertion point when it is left-baseline, aligned or
// fit; otherwise its alignment point when it has one, else the insertion point.
Vec2 text_justification_point(const Text& text);

// The insertion point, then the justification point of every attribute that is neither
// invisible nor position-locked, in attribute order.
std::vector<Vec2> insert_grip_points(const Insert& insert);
// Every vertex of every leader line, root by root and line by line; then every root's landing.
std::vector<Vec2> mleader_grip_points(const MLeader& mleader);
// Every vertex of every loop, loop by loop.
std::vector<Vec2> mpolygon_grip_points(const MPolygon& mpolygon);
// The insertion point, then the underlay's outline in drawing coordinates.
std::vector<Vec2> underlay_grip_points(const PdfUnderlay& underlay);

}  // namespace ovik::doc
