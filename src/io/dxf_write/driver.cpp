#include "io/dxf_write/driver.hpp"

#include "io/dxf_write/kept_merge.hpp"
#include "io/dxf_write/mtext_records.hpp"
#include "io/dxf_write/shape_records.hpp"

#include <tbb/blocked_range.h>
#include <tbb/parallel_reduce.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cstdint>
#include <span>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "base/numeric.hpp"
#include "base/phase_times.hpp"
#include "base/strings.hpp"
#include "doc/extents.hpp"
#include "doc/kinds/viewport.hpp"
#include "dxf/release.hpp"
#include "io/dxf_write/blocks.hpp"
#include "io/dxf_write/classes.hpp"
#include "io/dxf_write/entity.hpp"
#include "io/dxf_write/enumerate.hpp"
#include "io/dxf_write/generated_blocks.hpp"
#include "io/dxf_write/handle_base.hpp"
#include "io/dxf_write/header.hpp"
#include "io/dxf_write/objects.hpp"
#include "io/dxf_write/plans.hpp"
#include "io/dxf_write/preview_section.hpp"
#include "io/dxf_write/sheet_records.hpp"
#include "io/dxf_write/table_records.hpp"
#include "io/dxf_write/tables.hpp"

namespace ovik::io {

namespace {

// A prepared copy when a step made one, else the drawing it was given.
struct WriterDrawingRef {
  const doc::Drawing* current;
  std::optional<doc::Drawing> owned;
  void take(std::optional<doc::Drawing> copy) {
    if (copy) {
      owned = std::move(copy);
      current = &*owned;
    }
  }
};

// Reactors of hatches that this build does not write would point at records missing from the
// file: they are left out until the hatch kind has a writer.
void drop_unwritten_reactors(HatchReactorMap& map) {
  if (!entity_kind_has_writer(doc::KindIndex::Hatch)) map.clear();
}

// Large tag lists are backed by huge pages where the system offers them on request: a drawing
// of a million entities fills a quarter of a gigabyte, and faulting it in 4 KiB pages is slow.
void advise_large_buffer(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
  if (bytes < 8 * kHuge) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHuge - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

// The extents the HEADER and the active view are written with: those of the visible model-space
// entities, empty for an empty model space.
SpaceExtents model_space_extents(const doc::Drawing& d) {
  // Measured on all cores for a large model space: the parts' boxes are united in order and
  // a union of bounds does not depend on how the parts are grouped, so the box is that of one
  // pass bit for bit.
  const geom::Box2 box = doc::space_extents(d, doc::SpaceRef::model());
  return SpaceExtents{box.min.x, box.min.y, box.max.x, box.max.y};
}

std::uint64_t highest_written_handle(const std::vector<DxfTag>& tags) {
  const auto top_of = [&](std::size_t from, std::size_t to, std::uint64_t top) {
    for (std::size_t i = from; i < to; ++i) {
      const DxfTag& t = tags[i];
      if (t.code != 5 && t.code != 105) continue;
      if (auto h = read_hex_handle(t.value.text())) top = std::max(top, *h);
    }
    return top;
  };
  constexpr std::size_t kGroupsPerRange = std::size_t(1) << 16;
  if (tags.size() < 4 * kGroupsPerRange || tbb::this_task_arena::max_concurrency() < 2) return top_of(0, tags.size(), 0);
  return tbb::parallel_reduce(
      tbb::blocked_range<std::size_t>(0, tags.size(), kGroupsPerRange), std::uint64_t{0},
      [&](const tbb::blocked_range<std::size_t>& r, std::uint64_t top) { return top_of(r.begin(), r.end(), top); },
      [](std::uint64_t a, std::uint64_t b) { return std::max(a, b); });
}

}  // namespace

DxfTagsOutput document_to_dxf_tags(const doc::Drawing& drawing, std::uint8_t release, std::uint8_t target_release,
                                   bool ac1015_forms, bool for_dwg) {
  base::PhaseTimes times("dxf-groups");
  DxfTagWriter w;
  DxfWriteContext ctx;

  // ---- preparation: the order fixes which handle each record gets ----
  WriterDrawingRef ref{&drawing, std::nullopt};
  ref.take(prepare_drawing_for_export(*ref.current));
  EntityCensus census = drawing_entity_census(*ref.current);
  // A prepared copy may hold other kinds than the drawing it was made from.
  const auto take_and_count = [&](std::optional<doc::Drawing> copy) {
    if (!copy) return;
    ref.take(std::move(copy));
    census = drawing_entity_census(*ref.current);
  };
  if (census.has(doc::KindIndex::MText)) take_and_count(prepare_mtext_columns(*ref.current, target_release));
  if (census.has(doc::KindIndex::Insert)) take_and_count(add_clip_filters(*ref.current));
  w.next_handle = writer_handle_base(*ref.current);
  {
    const doc::Drawing& d0 = *ref.current;
    std::size_t n = 1 + d0.model_space.size();
    for (const auto& l : d0.layouts) n += l.entities.size();
    for (const auto& [name, b] : d0.blocks) n += b->entities.size();
    // Most entity records take 10 to 20 groups, polylines and meshes more, and their sequence
    // records draw handles of their own (the census counted both); growing a list of millions of
    // groups costs more than reserving address space that may stay untouched.
    const std::size_t groups = 16 + census.groups;
    const std::size_t fresh = census.fresh_handles;
    // The handles of a drawing run mostly from 1 up to its seed, and new ones are drawn just
    // above: as bits they cost a few megabytes, where a hash table of millions costs far more time.
    w.used_handles = HandleSet(base::saturating_add(w.next_handle, static_cast<std::uint64_t>(n + fresh + 4096)));
    w.tags.reserve(groups + 8192);
    advise_large_buffer(w.tags.data(), w.tags.capacity() * sizeof(DxfTag));
    for_each_entity_handle(d0, [&](std::uint64_t h) { w.used_handles.insert(h); });
    w.used_handles.insert(d0.handle_seed);
    if (census.has(doc::KindIndex::Hatch)) w.reactors = hatch_reactor_map(d0);
    drop_unwritten_reactors(w.reactors);
  }
  times.lap("prepare");
  const std::string model_record = allocate_handle_text(w);
  take_and_count(strip_xref_dependent_symbols(*ref.current));
  const doc::Drawing& d = *ref.current;
  w.drawing = &d;
  const std::vector<const doc::Layout*> layouts = doc::layouts_by_tab_order(d);

  BlocksInput blocks;
  blocks.model_handle = model_record;
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    PaperSpaceBlock p;
    p.name = i == 0 ? std::string("*Paper_Space") : "*Paper_Space" + std::to_string(i - 1);
    p.handle = allocate_handle_text(w);
    p.layout = layouts[i];
    blocks.layouts.push_back(std::move(p));
  }

  ctx.new_forms = release >= 2 && !for_dwg;
  ctx.ac1015_forms = ac1015_forms;
  ctx.target = target_release;
  ctx.for_dwg = for_dwg;

  // Only dimensions make generated blocks here; tables and arrowheads add theirs below.
  GeneratedPlans generated = census.has(doc::KindIndex::Dimension) ? plan_generated_blocks(d, w, ctx) : GeneratedPlans{};
  std::unordered_set<std::string> dimension_only(generated.dimension_only_names.begin(),
                                                 generated.dimension_only_names.end());
  // A table's graphics are written as its own block, never also as an ordinary one.
  const std::unordered_set<std::string> table_only =
      census.has(doc::KindIndex::Table) ? plan_table_blocks(d, w, ctx, generated) : std::unordered_set<std::string>{};
  for (const auto& [name, b] : d.blocks) {
    if (dimension_only.contains(base::to_ascii_upper(name)) || table_only.contains(base::to_ascii_upper(name))) continue;
    blocks.blocks.push_back(UserBlock{name, allocate_handle_text(w), b.get()});
  }
  for (std::size_t i = 0; i < d.layouts.size(); ++i) {
    const doc::EntityStore& s = d.layouts[i].entities;
    bool has_paper_viewport = false;
    const doc::Entity* first_viewport = nullptr;
    for (const auto& e : s) {
      if (const auto* vp = doc::kind_if<doc::Viewport>(e.kind)) {
        if (!first_viewport) first_viewport = &e;
        has_paper_viewport = has_paper_viewport || vp->id == 1;
      }
    }
    if (!has_paper_viewport && first_viewport) ctx.fallback_overall_viewports.emplace(first_viewport->handle.value, i);
  }
  for (const auto& b : blocks.blocks) ctx.user_block_handles.insert_or_assign(upper_key(b.name), b.handle);

  // The list of every entity serves only the plans of kinds few drawings hold.
  const bool dimensions = census.has(doc::KindIndex::Dimension);
  const bool mlines = census.has(doc::KindIndex::MLine);
  const bool pictures = census.has(doc::KindIndex::Image) || census.has(doc::KindIndex::PdfUnderlay);
  const std::vector<const doc::Entity*> entities =
      dimensions || mlines || pictures ? all_drawing_entities(space_stores(d), d.blocks) : std::vector<const doc::Entity*>{};
  const std::vector<const doc::Entity*> none;
  plan_arrowhead_blocks(d, dimensions ? entities : none, w, ctx, generated.arrowhead_blocks);
  if (pictures) plan_image_and_underlay_definitions(entities, w, ctx);
  ctx.mline_styles = mline_style_plan(d, mlines ? entities : none, w);

  // Table styles, then multileader styles, each with a handle.
  std::vector<doc::TableStyle> table_styles = d.table_styles;
  if (table_styles.empty()) {
    doc::TableStyle standard = doc::standard_table_style();
    standard.name = "Standard";
    standard.textHeight = 0.18;
    standard.margin = 0.06;
    standard.title = true;
    standard.header = true;
    table_styles.push_back(std::move(standard));
  }
  for (const auto& s : table_styles) ctx.table_styles.emplace_back(s.name, allocate_handle_text(w));
  std::vector<doc::MLeaderStyle> mleader_styles = d.mleader_styles;
  if (mleader_styles.empty()) mleader_styles.push_back(doc::standard_mleader_style());
  for (const auto& s : mleader_styles) ctx.mleader_styles.emplace_back(s.name, allocate_handle_text(w));

  DxfObjectsContext objects;
  objects.drawing = &d;
  objects.entity_context = &ctx;
  objects.root_handle = allocate_handle_text(w);
  objects.group_dictionary = allocate_handle_text(w);
  objects.layout_dictionary = allocate_handle_text(w);
  objects.table_style_dictionary = allocate_handle_text(w);
  objects.program_records = payload_records(d, for_dwg, w, ctx.layer_states);
  if (!ctx.layer_states.layer_table_xdict.empty()) ctx.layer_table_xdict = ctx.layer_states.layer_table_xdict;
  objects.plot_style_name_dictionary = allocate_handle_text(w);
  objects.scales = scale_handles(d, w);
  objects.scale_list_dictionary = allocate_handle_text(w);
  objects.plot_style_names = gather_plot_style_names(d, w);
  objects.model_layout_handle = allocate_handle_text(w);
  const std::vector<std::string> layout_handles = layout_object_handles(blocks.layouts.size(), w);
  objects.model_block_record_handle = model_record;
  for (std::size_t i = 0; i < blocks.layouts.size(); ++i)
    objects.paper_layouts.push_back(PaperLayoutEntry{blocks.layouts[i].layout, blocks.layouts[i].handle});
  objects.layout_handles = layout_handles;
  objects.table_styles = &table_styles;
  objects.mleader_styles = &mleader_styles;
  {
    std::vector<std::pair<std::string, const doc::EntityStore*>> spaces{{model_record, &d.model_space}};
    for (const auto& p : blocks.layouts) spaces.emplace_back(p.handle, &p.layout->entities);
    for (const auto& b : blocks.blocks) spaces.emplace_back(b.handle, b.block ? &b.block->entities : nullptr);
    objects.sort_tables = plan_sort_tables(w, spaces);
  }

  times.lap("plan");
  // ---- sections ----
  const SpaceExtents extents = model_space_extents(d);
  times.lap("extents");
  const std::size_t handseed_at = write_header_section(w, d, release, extents);
  write_classes_section(w, ctx, census);

  TablesRequest request;
  request.cap_linetype_elements = for_dwg;
  request.element_cap = 255;
  request.drawing = &d;
  request.context = &ctx;
  request.extents = extents;
  request.version = release;
  TablesResult tables = write_dxf_tables(w, request);

  BlockRecordTableInput records;
  records.model_handle = model_record;
  records.model_layout_handle = objects.model_layout_handle;
  for (std::size_t i = 0; i < blocks.layouts.size(); ++i)
    records.layouts.push_back(PaperRecordEntry{blocks.layouts[i].name, blocks.layouts[i].handle,
                                               i < layout_handles.size() ? layout_handles[i] : std::string()});
  for (const auto& b : blocks.blocks) records.blocks.push_back(BlockRecordEntry{b.name, b.handle, b.block});
  for (const auto& g : generated.dimension_blocks) records.dimension_blocks.push_back({g.name, g.record_handle, nullptr});
  for (const auto& g : generated.arrowhead_blocks) records.arrowhead_blocks.push_back({g.name, g.record_handle, nullptr});
  for (const auto& g : generated.table_blocks) records.table_blocks.push_back({g.name, g.record_handle, nullptr});
  write_block_record_table(w, d, records);

  times.lap("tables");
  write_blocks_section(w, d, ctx, blocks, generated);
  times.lap("blocks");
  write_entities_section(w, d, ctx, blocks);
  times.lap("entities");
  objects.linetype_handles = &tables.linetype_handles;
  write_dxf_objects(w, objects);
  write_text_group(w, 0, "EOF");
  times.lap("objects");

  // ---- end passes ----
  w.tags[handseed_at] = DxfTag(5, DxfValue::from_text(handle_text(writer_handle_seed(w, highest_written_handle(w.tags)))));
  times.lap("handseed");
  DxfTagsOutput out;
  out.handle_remap = merge_raw_dxf_records(w.tags, d, w, KeptMergeOptions{release, for_dwg});
  times.lap("kept-merge");
  reorder_constraint_group_entries(w.tags, release >= 4);
  {
    std::optional<std::uint8_t> source;
    if (d.objects && d.objects->source_version)
      if (const auto v = dxf::parse_dxf_version(*d.objects->source_version)) source = static_cast<std::uint8_t>(*v);
    adjust_render_settings_version(w.tags, source, release);
  }
  write_kept_acds_data(w.tags, d, target_release >= 4);
  // Only a DXF file carries the section; the groups handed to the DWG conversion go without it.
  if (!for_dwg) write_preview_section(w.tags, d);
  if (target_release >= 1) count_class_instances(w.tags);
  else strip_class_instance_counts(w.tags);
  mark_xref_blocks(w.tags, d);
  strip_shade_plot_groups(w.tags, target_release, objects_section_handles(w.tags));
  times.lap("end-passes");

  out.tags = std::move(w.tags);
  out.capped_linetypes = tables.capped_linetypes;
  // What reading the file could not keep is missing from this file too.
  for (const auto& [kind, count] : d.read_losses)
    w.unwritten.push_back(UnwrittenRecords{UnwrittenReason::LeftOut, kind, count, doc::Handle{}});
  out.unwritten = std::move(w.unwritten);
  return out;
}

}  // namespace ovik::io
