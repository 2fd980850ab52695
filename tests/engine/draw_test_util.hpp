#pragma once
// Helpers for the draw command tests: the objects of model space by kind, and typing lines at
// the command line.

#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/document/edit.hpp"

namespace draw_test {

template <class T>
std::vector<T> model_kinds(const ovik::engine::Session& s) {
  std::vector<T> out;
  const ovik::doc::Drawing* d = ovik::engine::active_drawing(s);
  if (!d) return out;
  for (const ovik::doc::Entity& e : d->model_space) {
    if (const T* k = ovik::doc::kind_if<T>(e.kind)) out.push_back(*k);
  }
  return out;
}

// Each text as one typed line; the first error is kept.
inline void type_lines(ovik::engine::Session& s, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) (void)ovik::engine::submit_line(s, line);
}

inline ovik::geom::Vec2 xy(const ovik::geom::Vec3& p) { return {p.x, p.y}; }

}  // namespace draw_test
