#pragma once
// Small geometric queries on the data of single entity kinds, shared by grips, curves,
// rendering, the file readers and writers and the inquiry commands.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "doc/kinds/surface.hpp"

namespace ovik::doc {

// One polyface face resolved against the mesh's vertex list. Bit i of `hidden_edges` hides
// the edge from corner i to corner i + 1 (the fourth edge runs back to corner 0). A triangle
// repeats its third corner as the fourth.
struct ResolvedPolyfaceFace {
  std::array<Vec3, 4> corners{};
  std::uint8_t hidden_edges = 0;
  friend bool operator==(const ResolvedPolyfaceFace&, const ResolvedPolyfaceFace&) = default;
};

// The underlay's boundary in drawing coordinates: its clip polygon (three or more points), the
// rectangle spanned by a two-point clip, or else the whole page; page units map through
// `insert`, `u` / width and `v` / height (a factor of 0 where the size is not positive).
std::vector<Vec2> underlay_outline(const PdfUnderlay& underlay);

// The face's corners and hidden edges, or nothing when one of the first three indices is 0 or
// an index lies outside the vertex list.
std::optional<ResolvedPolyfaceFace> polyface_face(std::span<const Vec3> vertices, const PolyfaceFace& face);
// The faces that resolve, in face order.
std::vector<ResolvedPolyfaceFace> polyface_faces(const PolyfaceMesh& mesh);

// The number of leader lines over all roots.
std::size_t mleader_leader_count(const MLeader& mleader);
// Copies of every leader line, root by root.
std::vector<std::vector<Vec3>> mleader_leader_lines(const MLeader& mleader);
// The first root's landing point, or (0, 0, 0) without roots.
Vec3 mleader_first_landing(const MLeader& mleader);
// The first root's landing length, or 0 without roots.
double mleader_first_dogleg(const MLeader& mleader);
// Sets the first root's landing length, adding an empty root when there is none.
void set_mleader_dogleg(MLeader& mleader, double length);

// Whether the table is shown in parts: breaks present and enabled, with `height` or one of
// `heights` a finite number above 0.
bool table_breaks_in_force(const Table& table);

}  // namespace ovik::doc
