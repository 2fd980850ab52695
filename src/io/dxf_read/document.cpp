#include "io/dxf_read/document.hpp"

#include <fmt/core.h>

#include <array>
#include <cstdlib>

#include <tbb/task_group.h>

#include "base/pages.hpp"
#include "base/phase_times.hpp"
#include "base/strings.hpp"
#include "dxf/reader.hpp"
#include "dxf/sections.hpp"
#include "io/dxf_read/entity_section.hpp"
#include "io/dxf_read/definitions.hpp"
#include "io/dxf_read/header.hpp"
#include "io/dxf_read/kept_capture.hpp"
#include "io/dxf_read/kept_styles.hpp"
#include "io/dxf_read/losses.hpp"
#include "io/dxf_read/mline_styles.hpp"
#include "io/dxf_read/objects.hpp"
#include "io/dxf_read/draw_order.hpp"
#include "io/dxf_read/late_pass.hpp"
#include "io/dxf_read/passes.hpp"
#include "io/dxf_read/preview.hpp"
#include "io/dxf_read/small_passes.hpp"
#include "io/dxf_read/tables.hpp"
#include "base/numeric.hpp"

namespace ovik::io {
namespace {

constexpr std::uint64_t kTableCellBudget = 4'000'000;
constexpr std::uint64_t kLinetypeElementLimit = 256;

bool read_ends_with_eof(const std::vector<dxf::DxfTag>& tags) {
  if (tags.empty()) return false;
  const auto& last = tags.back();
  return last.code == 0 && last.value.kind() == dxf::DxfValue::Kind::Text &&
         base::iequals_ascii(base::trim_end(last.value.text()), "EOF");
}

std::string unread_label(std::string_view label) {
  if (label == "(no section)") return "outside any section";
  return fmt::format("in {}", label);
}

// Number values that did not read, for the notes: stored as 0, said once.
void add_bad_number_note(std::vector<std::string>& notes, const dxf::DxfTokens& tokens, bool binary) {
  const std::uint64_t n = tokens.bad_numbers;
  if (n == 0) return;
  const std::string where = fmt::format("{} {}", binary ? "byte" : "line", tokens.first_bad_number);
  if (n == 1) {
    notes.push_back(fmt::format("DXF: 1 value could not be read as a number and was read as 0 ({})", where));
  } else {
    notes.push_back(fmt::format("DXF: {} values could not be read as numbers and were read as 0 (first: {})", n, where));
  }
}

// Groups whose codes no DXF file holds, left out by the reader: said once.
void add_dropped_code_note(std::vector<std::string>& notes, const dxf::DxfTokens& tokens) {
  const std::uint64_t n = tokens.dropped_codes;
  if (n == 0) return;
  if (n == 1) {
    notes.push_back(fmt::format("DXF: 1 group has a code no DXF file holds and was left out (line {})",
                                tokens.first_dropped_code));
  } else {
    notes.push_back(fmt::format("DXF: {} groups have codes no DXF file holds and were left out (first: line {})", n,
                                tokens.first_dropped_code));
  }
}

void add_read_notes(std::vector<std::string>& notes, const DxfReadState& state, const UnreadCounts& unread,
                    const PlacementTally& tally, bool complete) {
  const std::uint64_t cut = state.cut_linetype_count;
  if (cut == 1) {
    notes.push_back(fmt::format("DXF: 1 linetype has more than {} dash elements; only its first {} were read.",
                                kLinetypeElementLimit, kLinetypeElementLimit));
  } else if (cut > 1) {
    notes.push_back(fmt::format("DXF: {} linetypes have more than {} dash elements; only the first {} of each were read.",
                                cut, kLinetypeElementLimit, kLinetypeElementLimit));
  }
  if (const std::uint64_t n = state.approximated_hatches; n > 0) {
    notes.push_back(fmt::format("DXF: {} {} more boundary curve points than Ovik reads from one file; past that, "
                                "elliptic and spline edges were read coarsely.",
                                n, n == 1 ? "hatch has" : "hatches have"));
  }
  if (const std::uint64_t n = state.kept_hatches; n > 0) {
    notes.push_back(fmt::format("DXF: {} {} a boundary Ovik cannot read; {} kept as written.", n,
                                n == 1 ? "hatch or polygon has" : "hatches or polygons have", n == 1 ? "it is" : "they are"));
  }
  if (const std::uint64_t n = state.pathless_references; n > 0) {
    notes.push_back(fmt::format("DXF: {} {} left without the file path of {} definition: the drawing holds more "
                                "path text than Ovik reads from one file.",
                                n, n == 1 ? "image or underlay was" : "images or underlays were", n == 1 ? "its" : "their"));
  }
  std::uint64_t total = 0;
  std::string parts;
  for (const auto& [label, count] : unread) {
    total = base::saturating_add(total, count);
    if (!parts.empty()) parts += ", ";
    parts += fmt::format("{} {}", count, unread_label(label));
  }
  if (total == 1) notes.push_back(fmt::format("DXF: 1 record was not read ({}).", unread_label(unread.begin()->first)));
  else if (total > 1) notes.push_back(fmt::format("DXF: {} records were not read: {}.", total, parts));
  const std::uint64_t renumbered = state.renumbered_handles;
  if (renumbered == 1) {
    notes.push_back("DXF: 1 entity had a handle that was already in use and was given a new one.");
  } else if (renumbered > 1) {
    notes.push_back(fmt::format("DXF: {} entities had handles that were already in use and were given new ones.", renumbered));
  }
  if (tally.unplaced == 1) {
    notes.push_back("DXF: 1 entity was left out because the layout it belongs to does not exist.");
  } else if (tally.unplaced > 1) {
    notes.push_back(
        fmt::format("DXF: {} entities were left out because the layouts they belong to do not exist.", tally.unplaced));
  }
  if (tally.clashed == 1) {
    notes.push_back("DXF: 1 entity was left out because its handle was already in use.");
  } else if (tally.clashed > 1) {
    notes.push_back(fmt::format("DXF: {} entities were left out because their handles were already in use.", tally.clashed));
  }
  if (!complete) {
    notes.push_back("DXF: the file ends without its EOF record, so it looks truncated; the drawing shows what could be read.");
  }
}

// Calls f with runs of about kRecordBatch records of a section, cut only before a record that
// does not belong to the sequence before it, so that the record list of a large section is
// never built whole.
constexpr std::size_t kRecordBatch = 65536;

template <class F>
void for_each_record_batch(Groups tags, F&& f) {
  std::size_t begin = 0;
  std::size_t records = 0;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != 0) continue;
    if (records >= kRecordBatch) {
      const std::string_view kind = tags[i].value.kind() == dxf::DxfValue::Kind::Text ? tags[i].value.text() : "";
      if (kind != "ATTRIB" && kind != "VERTEX" && kind != "SEQEND") {
        f(tags.subspan(begin, i - begin));
        begin = i;
        records = 0;
      }
    }
    ++records;
  }
  if (begin < tags.size()) f(tags.subspan(begin));
}

// Reads the batches of a large entity section in order through `walk`, each prepared on all
// cores while the walk goes over the one before: the walk is the part that must run in file
// order on one thread.
template <class Walk>
void read_entity_batches(Groups tags, Walk&& walk, const DxfReadState& state) {
  std::vector<Groups> batches;
  for_each_record_batch(tags, [&](Groups batch) { batches.push_back(batch); });
  // Two sets of lists, used again batch after batch: new memory costs its page faults.
  std::array<std::vector<dxf::DxfRecord>, 2> records;
  std::array<PreparedEntityRecords, 2> prepared;
  const auto prepare = [&](std::size_t k) {
    dxf::split_dxf_records(batches[k], records[k % 2]);
    prepare_entity_records(records[k % 2], state, prepared[k % 2]);
  };
  if (batches.empty()) return;
  prepare(0);
  for (std::size_t k = 0; k < batches.size(); ++k) {
    tbb::task_group next;
    // The next batch is never left running past this walk, even when the walk fails.
    struct Join {
      tbb::task_group& g;
      ~Join() {
        try {
          g.wait();
        } catch (...) {
        }
      }
    } join{next};
    if (k + 1 < batches.size()) next.run([&prepare, k] { prepare(k + 1); });
    walk(prepared[k % 2]);
    next.wait();
  }
}

}  // namespace

std::uint64_t count_records_outside_sections(Groups tags) {
  bool inside = false;
  std::uint64_t n = 0;
  for (const auto& t : tags) {
    if (t.code != 0) continue;
    const std::string_view v = t.value.kind() == dxf::DxfValue::Kind::Text ? t.value.text() : std::string_view();
    if (v == "SECTION") inside = true;
    else if (v == "ENDSEC") inside = false;
    else if (v == "EOF") continue;
    else if (!inside) n = base::saturating_add(n, 1);
  }
  return n;
}

namespace {
OpenResult read_document(std::string_view bytes, std::string* owned);
}  // namespace

OpenResult read_dxf_document(std::string_view bytes) { return read_document(bytes, nullptr); }

OpenResult read_dxf_document(std::string&& bytes) { return read_document(bytes, &bytes); }

namespace {

OpenResult read_document(std::string_view bytes, std::string* owned) {
  static constexpr std::string_view kBinaryPrefix = "AutoCAD Binary DXF";
  if (bytes.size() >= kBinaryPrefix.size() && bytes.starts_with(kBinaryPrefix) && !dxf::is_binary_dxf(bytes))
    return std::unexpected(OpenError::message(std::string(kBinarySentinelMessage)));

  base::PhaseTimes times("dxf-read");
  auto tokens = dxf::tokenize_dxf(bytes, dxf::dxf_tag_limit_from_env());
  if (!tokens) return std::unexpected(OpenError::message(tokens.error().message()));
  // The groups own their values: the file's bytes are not needed any more.
  const bool binary = dxf::is_binary_dxf(bytes);
  if (owned) std::string().swap(*owned);
  bytes = {};
  times.lap("tokenize");
  const std::vector<dxf::DxfTag>& tags = tokens->tags;
  const bool complete = read_ends_with_eof(tags);

  const std::vector<dxf::DxfSection> sections = dxf::split_dxf_sections(tags);
  if (sections.empty()) return std::unexpected(OpenError::message("no sections found"));

  OpenedDrawing out;
  doc::Drawing& drawing = out.drawing;
  drawing = doc::new_drawing();
  drawing.header = doc::imperial_header_defaults();
  drawing.layouts.records_mut().clear();
  doc::set_header_var(drawing.header, "INSUNITS", std::int64_t{0});

  DxfReadState state;
  state.plot_style_handles = scan_plot_style_names(sections);
  times.lap("sections");
  std::uint64_t table_cell_budget = kTableCellBudget;
  UnreadCounts unread;
  std::vector<ReadBlock> blocks;
  std::vector<ReadEntity> entities;
  std::vector<LayoutObject> layout_objects;
  DxfObjectIndex objects;
  std::vector<doc::MLineStyle> mline_styles;
  const HandleSet entities_section_handles = scan_entity_handles(sections);
  times.lap("handles");
  prescan_handle_seed(sections, drawing);
  // Handles given in this read are those of the file (below the seed) and fresh ones counted up
  // from it, one at most per entity record.
  std::uint64_t entity_records = 0;
  for (const auto& section : sections)
    if (section.name == "BLOCKS" || section.name == "ENTITIES")
      for (const auto& t : section.tags) entity_records += t.code == 0 ? 1 : 0;
  HandleSet assigned(base::saturating_add(drawing.handle_seed, entity_records));
  entities.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(entity_records, 1u << 24)));
  base::advise_huge_pages(entities.data(), entities.capacity() * sizeof(ReadEntity));
  add_unread_count(unread, "(no section)", count_records_outside_sections(tags));
  times.lap("seed");

  for (const auto& section : sections) {
    if (section.name == "HEADER") {
      read_dxf_header_variables(section.tags, drawing);
    } else if (section.name == "TABLES") {
      read_dxf_tables(section.tags, drawing, state);
    } else if (section.name == "BLOCKS") {
      auto read = read_dxf_blocks(section.tags, drawing, state, table_cell_budget, unread, assigned, entities_section_handles);
      blocks.insert(blocks.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    } else if (section.name == "THUMBNAILIMAGE" && !drawing.preview_image) {
      PreviewSection preview = read_preview_section(section.tags);
      drawing.preview_image = std::move(preview.bytes);
      if (preview.note) out.notes.push_back(std::move(*preview.note));
    } else if (section.name == "OBJECTS") {
      read_dxf_objects(section.tags, objects, layout_objects);
      read_mline_styles(section.tags, mline_styles);
    } else if (section.name == "ENTITIES") {
      std::uint64_t skipped = 0;
      read_entity_batches(section.tags, [&](PreparedEntityRecords& prepared) {
        read_prepared_entity_records(prepared, drawing, state, skipped, table_cell_budget,
                                     HandleSets{assigned, entities_section_handles, true}, entities);
      }, state);
      add_unread_count(unread, "ENTITIES", skipped);
    }
    times.lap(section.name);
  }

  restore_table_order(drawing, state);
  const auto stored_seed = handle_seed_payload(objects);
  const LayoutBlockIndex layout_index = assemble_layouts(drawing, std::move(layout_objects), state);
  PlacementTally tally;
  build_block_definitions(drawing, std::move(blocks), state, layout_index, tally);
  times.lap("assemble");
  place_section_entities(drawing, std::move(entities), state, layout_index, tally);
  times.lap("place");
  apply_proxy_dimension_graphics(drawing);
  {
    std::unordered_set<std::size_t> with_paper_view;
    layouts_with_viewports(state.paper_views, state, layout_index, with_paper_view);
    number_paper_viewports(drawing, with_paper_view);
  }
  apply_sort_tables(drawing, objects.sort_tables, state, layout_index);
  apply_stored_handle_seed(drawing, stored_seed);
  merge_mline_styles(drawing, std::move(mline_styles));
  refresh_drawing_mlines(drawing);
  if (!drawing.layers.find("0")) {
    auto& layers = drawing.layers.records_mut();
    layers.insert(layers.begin(), doc::default_layer());
  }
  times.lap("late");
  capture_raw_dxf_records(sections, drawing, state.mesh_faces);
  times.lap("capture");
  if (drawing.objects)
    for (const auto& r : drawing.objects->records()) state.kept_object_keys.insert(doc::handle_hex(r.handle));
  apply_insert_clips(drawing);
  keep_partly_read_styles(drawing, objects, state);
  count_section_losses(sections, drawing, objects, state);
  apply_objects_and_payloads(std::move(objects), drawing, state, out.notes);
  state.pathless_references = base::saturating_add(
      resolve_image_definitions(sections, drawing, state.image_references),
      resolve_pdf_definitions(sections, drawing, state.underlay_definitions));
  times.lap("apply");
  drawing.read_losses = std::move(state.losses);
  add_bad_number_note(out.notes, *tokens, binary);
  add_dropped_code_note(out.notes, *tokens);
  add_read_notes(out.notes, state, unread, tally, complete);
  out.unread_counts = std::move(unread);
  drawing.reserved_handles.clear();
  rebuild_text_snapshots(drawing);
  attach_as_read_states(drawing);
  times.lap("finish");
  return out;
}

}  // namespace

}  // namespace ovik::io
