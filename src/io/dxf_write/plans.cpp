#include "io/dxf_write/plans.hpp"

#include <tbb/blocked_range.h>
#include <tbb/parallel_reduce.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "base/strings.hpp"
#include "doc/kinds/mline.hpp"
#include "doc/mline_style.hpp"
#include "io/dxf_write/enumerate.hpp"

namespace ovik::io {

namespace {

constexpr std::size_t kPlotStyleNameLimit = 100'000;

bool positive_finite(double v) noexcept { return std::isfinite(v) && v > 0.0; }

}  // namespace

MLineStylePlan mline_style_plan(const doc::Drawing& d, const std::vector<const doc::Entity*>& entities,
                                DxfTagWriter& w) {
  std::vector<doc::MLineStyle> list = d.mline_styles;
  const auto has_style = [&](std::string_view name) {
    return std::any_of(list.begin(), list.end(), [&](const doc::MLineStyle& s) { return base::iequals_ascii(s.name, name); });
  };
  if (!has_style("standard")) list.insert(list.begin(), doc::standard_mline_style());
  for (const doc::Entity* e : entities) {
    const auto* m = doc::kind_if<doc::MLine>(e->kind);
    if (!m) continue;
    const std::string_view key = base::trim(m->style);
    if (has_style(key)) continue;
    doc::MLineStyle style = m->def;
    style.name = std::string(key);
    list.push_back(std::move(style));
  }
  MLineStylePlan plan;
  plan.dictionary_handle = allocate_handle_text(w);
  for (auto& style : list) {
    if (base::trim(style.name).empty()) continue;
    std::string handle = allocate_handle_text(w);
    plan.planned_styles.push_back(MlineStyleEntry{std::move(style), std::move(handle)});
  }
  return plan;
}

std::vector<std::pair<const doc::AnnoScale*, std::string>> scale_handles(const doc::Drawing& d, DxfTagWriter& w) {
  std::vector<std::pair<const doc::AnnoScale*, std::string>> out;
  for (const auto& s : d.anno_scales) {
    if (!positive_finite(s.paperUnits) || !positive_finite(s.drawingUnits) ||
        !positive_finite(s.drawingUnits / s.paperUnits))
      continue;
    out.emplace_back(&s, allocate_handle_text(w));
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> gather_plot_style_names(const doc::Drawing& d, DxfTagWriter& w) {
  std::vector<std::string> names{"Normal"};
  std::unordered_set<std::string> seen{"normal"};
  // ByBlock, ByLayer and blank names name no plot style of the dictionary.
  const auto names_a_style = [](std::string_view name) {
    return !name.empty() && !base::iequals_ascii(name, "ByBlock") && !base::iequals_ascii(name, "ByLayer");
  };
  const auto add = [&](std::string_view candidate) {
    const std::string_view name = base::trim(candidate);
    if (!names_a_style(name)) return;
    if (names.size() >= kPlotStyleNameLimit) return;
    if (seen.insert(base::to_ascii_lower(name)).second) names.emplace_back(name);
  };
  for (const auto& layer : d.layers) add(layer.plotStyle);
  // Layer states keep plot-style names only in named plot-style mode (PSTYLEMODE 0).
  const doc::HeaderValue* mode = doc::header_var(d.header, "PSTYLEMODE");
  const auto named_mode = mode ? doc::header_value_as_int(*mode) : std::nullopt;
  if (named_mode && *named_mode == 0)
    for (const auto& state : d.layer_states)
      for (const auto& layer : state.layers) add(layer.plotStyle);
  // The entities' names are read on all cores, most of them ByLayer; those that name a style are
  // then added in entity order, as one pass would.
  const std::vector<const doc::EntityStore::Chunk*> chunks = drawing_chunks(d);
  const auto styled = [&](std::size_t from, std::size_t to, std::vector<std::string_view> acc) {
    for (std::size_t i = from; i < to; ++i)
      for (const auto& e : chunks[i]->entities())
        if (names_a_style(base::trim(e->common.plotStyle))) acc.push_back(e->common.plotStyle);
    return acc;
  };
  constexpr std::size_t kChunksPerRange = 16;
  std::vector<std::string_view> entity_names;
  if (chunks.size() < 4 * kChunksPerRange || tbb::this_task_arena::max_concurrency() < 2) {
    entity_names = styled(0, chunks.size(), {});
  } else {
    entity_names = tbb::parallel_deterministic_reduce(
        tbb::blocked_range<std::size_t>(0, chunks.size(), kChunksPerRange), std::vector<std::string_view>{},
        [&](const tbb::blocked_range<std::size_t>& r, std::vector<std::string_view> acc) {
          return styled(r.begin(), r.end(), std::move(acc));
        },
        [](std::vector<std::string_view> a, const std::vector<std::string_view>& b) {
          a.insert(a.end(), b.begin(), b.end());
          return a;
        });
  }
  for (const std::string_view name : entity_names) add(name);

  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(names.size());
  for (auto& name : names) {
    std::string handle = allocate_handle_text(w);
    w.plot_style_handles.insert_or_assign(upper_key(name), handle);
    out.emplace_back(std::move(name), std::move(handle));
  }
  return out;
}

}  // namespace ovik::io
