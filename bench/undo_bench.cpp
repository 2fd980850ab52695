// The undo history on a drawing of a million lines: 1,000 steps that each edit one line through
// JSON action execution (the whole recording path: snapshot, edit, finite check, upkeep, one
// undo record), what the history then holds, and the time of one undo and one redo, which
// should not depend on the size of the drawing.
//
// Counters:
// - BM_UndoHistory1000Edits: `rss_bytes_per_step`, the growth of the resident set over the 1,000
//   steps divided by 1,000 (run alone with --benchmark_filter for a clean figure);
//   `held_bytes_per_step`, an estimate from the structure: the chunks the history holds that the
//   live drawing does not, each with its entity references, handles and slots, plus each step's
//   drawing record and chunk list; `private_chunks_per_step`.
// - BM_UndoRedoStep/N (N entities): `undo_ns` and `redo_ns`, one step each, averaged over the
//   1,000 steps walked back and forth.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/store.hpp"
#include "engine/cmd/families.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/registry.hpp"
#include "engine/document/edit.hpp"
#include "engine/json_args.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "engine/session/undo.hpp"
#include "proc_status.hpp"

namespace {

namespace eng = ovik::engine;
namespace doc = ovik::doc;
using nlohmann::json;

constexpr std::uint64_t kFirst = 0x100;
constexpr int kSteps = 1000;

using bench::status_kib;

// Moves the end of the line with that handle: an edit of one object.
eng::CommandResult<json> bench_nudge(eng::Session& s, const json& args) {
  const auto h = eng::json_handle(args.value("handle", json()));
  auto d = eng::active_drawing_mut(s);
  if (!d) return std::unexpected(d.error());
  doc::Entity* e = h ? doc::store_get_mut((*d)->model_space, *h) : nullptr;
  auto* line = e ? doc::kind_if<doc::Line>(e->kind) : nullptr;
  if (!line) return std::unexpected(eng::failed("no such line"));
  line->b.y += 1.0;
  return json();
}

std::vector<eng::ActionDescriptor> bench_registrar() {
  eng::ActionDescriptor d;
  d.id = "bnudge";
  d.title = "Bench Nudge";
  d.availability = eng::require_open_drawing;
  d.handler = bench_nudge;
  d.edits_drawing = true;
  return {d};
}

[[maybe_unused]] const bool kBenchRegistered = eng::add_action_registrar(bench_registrar);
[[maybe_unused]] const bool kFamiliesInstalled = eng::install_command_families();

doc::Drawing lines_drawing(std::uint64_t count) {
  doc::Drawing d = doc::new_imperial_drawing();
  for (std::uint64_t i = 0; i < count; ++i) {
    const double x = static_cast<double>(i);
    doc::Entity e = doc::entity_from_kind(doc::make_kind(doc::Line{{x, 0, 0}, {x + 10, 5, 0}}), doc::Handle{kFirst + i});
    if (!doc::store_insert(d.model_space, std::move(e))) std::abort();
  }
  d.handle_seed = kFirst + count;
  return d;
}

// A session with the drawing open and `kSteps` one-line edits recorded, spread over the drawing.
eng::Session session_with_edits(std::uint64_t count) {
  eng::Session s = eng::new_session();
  eng::open_document(s, lines_drawing(count), "lines", std::nullopt);
  for (int i = 0; i < kSteps; ++i) {
    const std::uint64_t h = kFirst + (static_cast<std::uint64_t>(i) * 7919u) % count;
    if (!eng::execute_action(s, "bnudge", json{{"handle", doc::handle_hex(doc::Handle{h})}})) std::abort();
  }
  return s;
}

// Bytes of one chunk of n entities: its entity references, handles and hash slots.
double chunk_bytes(const doc::EntityStore::Chunk& c) {
  std::size_t slots = 1;
  while (slots < 2 * c.size()) slots *= 2;
  return static_cast<double>(c.size() * (sizeof(std::shared_ptr<const doc::Entity>) + sizeof(std::uint64_t)) +
                             slots * sizeof(std::uint16_t));
}

void BM_UndoHistory1000Edits(benchmark::State& st) {
  constexpr std::uint64_t kCount = 1'000'000;
  double rss_per_step = 0, held_per_step = 0, private_chunks = 0;
  for (auto _ : st) {
    st.PauseTiming();
    eng::Session s = eng::new_session();
    eng::open_document(s, lines_drawing(kCount), "lines", std::nullopt);
    const long rss0 = status_kib("VmRSS:");
    st.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) {
      const std::uint64_t h = kFirst + (static_cast<std::uint64_t>(i) * 7919u) % kCount;
      if (!eng::execute_action(s, "bnudge", json{{"handle", doc::handle_hex(doc::Handle{h})}})) std::abort();
    }
    st.PauseTiming();
    rss_per_step = static_cast<double>(status_kib("VmRSS:") - rss0) * 1024.0 / kSteps;
    const eng::DocumentSlot& slot = s.documents[0];
    std::set<const doc::EntityStore::Chunk*> live;
    for (const auto& c : slot.drawing->model_space.chunks()) live.insert(c.get());
    std::set<const doc::EntityStore::Chunk*> held;
    double bytes = 0;
    for (const eng::UndoRecord& r : slot.undo.undo_list) {
      bytes += sizeof(doc::Drawing) +
               static_cast<double>(r.drawing->model_space.chunks().size() * sizeof(std::shared_ptr<const void>));
      for (const auto& c : r.drawing->model_space.chunks()) {
        if (!live.contains(c.get()) && held.insert(c.get()).second) bytes += chunk_bytes(*c);
      }
    }
    held_per_step = bytes / kSteps;
    private_chunks = static_cast<double>(held.size()) / kSteps;
    st.ResumeTiming();
  }
  st.counters["rss_bytes_per_step"] = rss_per_step;
  st.counters["held_bytes_per_step"] = held_per_step;
  st.counters["private_chunks_per_step"] = private_chunks;
  st.counters["steps"] = kSteps;
}
BENCHMARK(BM_UndoHistory1000Edits)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_UndoRedoStep(benchmark::State& st) {
  const auto count = static_cast<std::uint64_t>(st.range(0));
  eng::Session s = session_with_edits(count);
  using Clock = std::chrono::steady_clock;
  Clock::duration undo{}, redo{};
  for (auto _ : st) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kSteps; ++i) {
      if (!eng::undo_one_step(s)) std::abort();
    }
    const auto t1 = Clock::now();
    for (int i = 0; i < kSteps; ++i) {
      if (!eng::redo_one_step(s)) std::abort();
    }
    undo += t1 - t0;
    redo += Clock::now() - t1;
  }
  const double steps = static_cast<double>(st.iterations()) * kSteps;
  st.counters["undo_ns"] = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(undo).count()) / steps;
  st.counters["redo_ns"] = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(redo).count()) / steps;
}
BENCHMARK(BM_UndoRedoStep)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace
