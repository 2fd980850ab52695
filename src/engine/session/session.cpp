#include "engine/session/session.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "base/log.hpp"
#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "engine/command/guard.hpp"
#include "engine/command/lisp.hpp"
#include "engine/command/state.hpp"
#include "engine/document/view.hpp"
#include "engine/input/point_state.hpp"
#include "engine/input/selection_state.hpp"
#include "engine/session/document.hpp"
#include "engine/session/output.hpp"
#include "engine/session/profile.hpp"

namespace ovik::engine {

Session::Session() = default;
Session::Session(Session&&) = default;
Session& Session::operator=(Session&&) = default;

bool interrupt_requested(const Session& session) noexcept {
  return session.interrupt && session.interrupt->load(std::memory_order_relaxed);
}
Session::~Session() = default;

Session new_session() { return Session{}; }

std::uint64_t next_document_id() {
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

DocumentSlot load_into_slot(doc::Drawing drawing, std::string name, std::optional<std::filesystem::path> path) {
  DocumentSlot slot;
  slot.drawing = std::make_shared<doc::Drawing>(std::move(drawing));
  slot.saved_drawing = slot.drawing;
  slot.change_counter = 1;
  slot.id = next_document_id();
  slot.name = std::move(name);
  slot.path = std::move(path);
  return slot;
}

namespace {

std::size_t add_document(Session& session, DocumentSlot slot) {
  if (session.command->active_command) cancel_command(session);
  session.documents.push_back(std::move(slot));
  session.active = session.documents.size() - 1;
  ++session.documents_generation;
  return session.active;
}

// The twist of the drawing's "*Active" viewport configuration in [0, 2pi); 0 without one.
double active_viewport_twist(const doc::Drawing& d) {
  const doc::ViewportConfig* config = active_viewport_config(d);
  return config && !config->tiles.empty() ? normalized_twist(config->tiles.front().twist) : 0.0;
}

// The box of the visible model-space objects. Entity extents are not part of the document
// store yet: until they are, every drawing counts as empty here and keeps its current view.
geom::Box2 model_space_extents(const doc::Drawing&) { return geom::Box2::empty(); }

}  // namespace

std::size_t start_new_drawing(Session& session, bool metric) {
  ++session.drawing_counter;
  std::string name = fmt::format("Drawing{}", session.drawing_counter);
  DocumentSlot slot =
      load_into_slot(metric ? doc::new_metric_drawing() : doc::new_imperial_drawing(), std::move(name), std::nullopt);
  const View view = metric ? View{{210.0, 148.5}, 297.0, 0.0} : View{{6.0, 4.5}, 10.0, 0.0};
  set_document_view(slot, view);
  return add_document(session, std::move(slot));
}

std::size_t open_document(Session& session, doc::Drawing drawing, std::string name,
                          std::optional<std::filesystem::path> path) {
  DocumentSlot slot = load_into_slot(std::move(drawing), std::move(name), std::move(path));
  const doc::Drawing& d = *slot.drawing;
  const std::optional<doc::HeaderView> saved = doc::header_view(d.header);
  const geom::Box2 extents = model_space_extents(d);
  const double twist = active_viewport_twist(d);

  bool applied = false;
  if (saved && std::isfinite(saved->x) && std::isfinite(saved->y) && std::isfinite(saved->size) &&
      saved->size > 1e-12) {
    set_document_view(slot, View{{saved->x, saved->y}, saved->size, twist});
    applied = true;
  } else if (extents.is_valid()) {
    const FittedView fit = fit_view_to_box(extents, twist);
    double second = fit.width * session.settings->view_height_px / std::max(session.settings->view_width_px, 1.0);
    if (std::isnan(second)) second = fit.height;
    const double height = std::max(std::max(fit.height, second) * 1.1, 1e-6);
    if (fit.center.is_finite() && std::isfinite(twist) && std::isfinite(height)) {
      set_document_view(slot, View{fit.center, height, twist});
      applied = true;
    }
  }
  if (!applied) {
    const View current = current_view(slot);
    if (current.center.is_finite() && std::isfinite(current.height) && std::isfinite(current.twist) &&
        current.height > 1e-12) {
      set_document_view(slot, current);
    }
  }
  return add_document(session, std::move(slot));
}

void print_line(Session& session, std::string line) {
  if (log::enabled(log::Level::Debug)) log::write(log::Level::Debug, "ovik_engine", line);
  auto& lines = session.output->lines;
  const bool full = lines.size() >= kOutputLineLimit;
  lines.push_back(std::move(line));
  if (!full) return;
  // Drop the oldest lines, but say so: a note at the front tells how many have gone in all.
  const bool had_note = session.output->dropped > 0;
  session.output->dropped += had_note ? kOutputLineDrop - 1 : kOutputLineDrop;
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(kOutputLineDrop));
  lines.insert(lines.begin(), fmt::format("{} earlier lines dropped", session.output->dropped));
}

void print_str(Session& session, std::string_view line) { print_line(session, std::string(line)); }

double session_angbase(const Session& session) {
  if (session.active >= session.documents.size()) return 0.0;
  const doc::HeaderValue* v = doc::header_var(session.documents[session.active].drawing->header, "ANGBASE");
  if (!v) return 0.0;
  std::optional<double> r;
  if (const auto* d = std::get_if<double>(v)) {
    r = *d;
  } else if (const auto* i = std::get_if<std::int64_t>(v)) {
    r = static_cast<double>(*i);
  } else if (std::holds_alternative<std::string>(*v)) {
    r = doc::header_value_as_real(*v);
  }
  return r && std::isfinite(*r) ? *r : 0.0;
}

bool document_modified(const DocumentSlot& slot) {
  if (!slot.block_editing || !slot.block_editing->saved) return slot.drawing != slot.saved_drawing;
  const DocumentSlot& outside = *slot.block_editing->saved;
  if (outside.drawing != outside.saved_drawing) return true;
  return slot.drawing != slot.saved_drawing;
}

}  // namespace ovik::engine
