#pragma once
// Helpers for the modify command tests: objects put straight into the active drawing, read
// back by handle, and the undo history's length.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"
#include "doc/tables.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"

namespace modify_test {

namespace doc = ovik::doc;
namespace engine = ovik::engine;

inline doc::Drawing& drawing_mut(engine::Session& s) { return **engine::active_drawing_mut(s); }

inline doc::Handle add(engine::Session& s, doc::EntityKind kind, std::string_view layer = "0",
                       const doc::SpaceRef& space = doc::SpaceRef::model()) {
  doc::EntityCommon common;
  common.layer = std::string(layer);
  auto h = doc::add_entity(drawing_mut(s), space, std::move(common), std::move(kind));
  EXPECT_TRUE(h);
  return h ? *h : doc::Handle{};
}

inline doc::Handle add_line(engine::Session& s, double x0, double y0, double x1, double y1,
                            std::string_view layer = "0") {
  return add(s, doc::make_kind(doc::Line{{x0, y0, 0.0}, {x1, y1, 0.0}}), layer);
}

inline void lock_layer(engine::Session& s, std::string_view name) {
  doc::Drawing& d = drawing_mut(s);
  doc::ensure_layer(d, std::string(name));
  doc::layer_mut_by_name(d.layers, name)->locked = true;
}

inline std::optional<doc::Line> line_of(const engine::Session& s, doc::Handle h) {
  const auto e = doc::find_entity(*engine::active_drawing(s), h);
  if (!e) return std::nullopt;
  const doc::Line* l = doc::kind_if<doc::Line>(e->kind);
  return l ? std::optional<doc::Line>(*l) : std::nullopt;
}

inline std::string hex(doc::Handle h) { return doc::handle_hex(h); }

inline doc::Handle handle_of(const nlohmann::json& text) {
  const auto h = doc::parse_handle_hex(text.get<std::string>());
  EXPECT_TRUE(h) << text;
  return h ? *h : doc::Handle{};
}

inline std::vector<doc::Handle> model_handles(const engine::Session& s) {
  std::vector<doc::Handle> out;
  for (const doc::Entity& e : engine::active_drawing(s)->model_space) out.push_back(e.handle);
  return out;
}

inline std::size_t undo_steps(const engine::Session& s) { return engine::active_slot(s)->undo.undo_list.size(); }

// Both ends within 1e-9 of the expected points (x and y).
inline void expect_line(const engine::Session& s, doc::Handle h, double x0, double y0, double x1, double y1) {
  const std::optional<doc::Line> l = line_of(s, h);
  ASSERT_TRUE(l) << hex(h);
  EXPECT_NEAR(l->a.x, x0, 1e-9) << hex(h);
  EXPECT_NEAR(l->a.y, y0, 1e-9) << hex(h);
  EXPECT_NEAR(l->b.x, x1, 1e-9) << hex(h);
  EXPECT_NEAR(l->b.y, y1, 1e-9) << hex(h);
}

}  // namespace modify_test
