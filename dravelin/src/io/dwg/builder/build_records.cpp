// Pass 2: every entity and object record decoded on the thread pool, one job per run of
// records, and committed on the builder's thread in handle order, so that nothing of the result
// depends on the number of threads or on which job finishes first.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "base/numeric.hpp"
#include "base/strings.hpp"
#include "dravelin/src/classes/assoc_names.hpp"
#include "dravelin/src/classes/dynblock_names.hpp"
#include "dravelin/src/classes/object_names.hpp"
#include "dravelin/src/io/dwg/builder/build_children.hpp"
#include "dravelin/src/io/dwg/builder/build_state.hpp"
#include "dravelin/src/io/dwg/builder/type_codes.hpp"
#include "dravelin/src/io/dwg/common_data.hpp"

namespace dravelin {

namespace {

constexpr std::size_t kChunkRecords = 512;
constexpr std::size_t kBatchRecordsPerThread = 2048;

constexpr std::array<std::string_view, 10> kAuxiliaryClasses = {
    "LSDEFINITION",
    "ASSOCGEOMDEPENDENCY",
    "ASSOCEDGEACTIONPARAM",
    "ASSOC2DCONSTRAINTGROUP",
    "ACDBASSOCGEOMDEPENDENCY",
    "ACDBASSOCEDGEACTIONPARAM",
    "LSSTROKEPATTERNCOMPONENT",
    "ACDBASSOCARRAYACTIONBODY",
    "ACDBASSOC2DCONSTRAINTGROUP",
    "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS",
};

std::string class_name_for_type(const DwgClassMaps& classes, std::uint16_t object_type) {
  const auto it = classes.dxf_names.find(object_type);
  if (it != classes.dxf_names.end()) return it->second;
  return undecoded_record_name(object_type);
}

// The record kept undecoded under its class name with its common object data.
std::optional<ObjectType> rescue_object(const DwgDecodeContext& ctx, const CatalogueEntry& e) {
  auto opened = open_object_record_at(*ctx.read, e.offset);
  if (!opened || opened->first != e.object_type) return std::nullopt;
  DwgMergedReader& r = opened->second;
  DwgCommonObjectData common;
  try {
    common = read_common_object_data(*ctx.read, r, e.type_code);
  } catch (...) {
    return std::nullopt;
  }
  if (common.prefix.handle != e.handle || r.first_stream_error()) return std::nullopt;
  UndecodedObject o;
  o.common.handle = common.prefix.handle;
  o.common.owner = common.owner;
  o.common.extension_dictionary = common.xdictionary;
  o.common.reactors = common.reactors;
  for (const EedBlock& b : common.prefix.extended_data)
    o.common.extended_data.raw.push_back(RawExtendedData{b.application_handle, Bytes(b.data.begin(), b.data.end())});
  o.type_name = class_name_for_type(*ctx.classes, e.object_type);
  o.raw_data = Bytes(r.main.buffer()->begin(), r.main.buffer()->end());
  o.raw_version = version_byte(ctx.read->version);
  o.raw_handle_stream_bits = static_cast<std::int64_t>(r.handle_stream_bits);
  return ObjectType(std::move(o));
}

}  // namespace

std::shared_ptr<const RawDwgRecord> raw_record_of(const DwgMergedReader& reader, CadVersion version) {
  auto raw = std::make_shared<RawDwgRecord>();
  if (const auto& buffer = reader.main.buffer()) raw->data.assign(buffer->begin(), buffer->end());
  raw->bit_count = std::uint64_t{raw->data.size()} * 8;  // record sizes are far below 2^61
  raw->handle_stream_bits = reader.handle_stream_bits;
  raw->version = version_byte(version);
  return raw;
}

void run_with_thread_limit(std::size_t threads, const std::function<void()>& f) {
  tbb::task_arena arena(static_cast<int>(std::clamp<std::size_t>(threads, 1, 4096)));
  arena.execute(f);
}

bool is_raw_copy_class(const DwgClassMaps& classes, std::uint16_t object_type) {
  const auto it = classes.dxf_names.find(object_type);
  if (it == classes.dxf_names.end()) return false;
  const std::string& name = it->second;
  return name == "DIMASSOC" || name == "ACSH_EXTRUSION_CLASS" || is_assoc_action_class(name) ||
         is_dynblock_class_name(name);
}

bool is_auxiliary_object_class(const DwgClassMaps& classes, std::uint16_t object_type, std::uint16_t type_code) {
  auto it = classes.dxf_names.find(object_type);
  if (it == classes.dxf_names.end()) it = classes.dxf_names.find(type_code);
  if (it == classes.dxf_names.end()) return false;
  std::string upper = ovik::base::to_ascii_upper(it->second);
  return std::ranges::find(kAuxiliaryClasses, upper) != kAuxiliaryClasses.end();
}

DecodedChunk read_dwg_record(const DwgDecodeContext& ctx, std::span<const CatalogueEntry> entries) {
  DecodedChunk chunk;
  DwgRecordBatch& batch = chunk.batch;
  batch.model_space = ctx.model_space;
  batch.paper_space = ctx.paper_space;
  batch.version = ctx.version;
  batch.entities.reserve(entries.size());
  batch.objects.reserve(entries.size() / 8);
  for (const CatalogueEntry& e : entries) {
    const std::string h = dwg_handle_text(e.handle);
    const std::string code_text = std::to_string(static_cast<std::int16_t>(e.type_code));
    auto opened = open_object_record_at(*ctx.read, e.offset);
    if (!opened) {
      chunk.failures.push_back({"Could not read record at handle " + h + ", type_code=" + code_text + ": " +
                                    opened.error().text(),
                                "record-read-failed", e.handle, e.offset, e.type_code, false});
      continue;
    }
    DwgMergedReader& r = opened->second;
    const std::size_t raw_records = chunk.raw_records.size();
    if (ctx.raw_all || is_raw_copy_class(*ctx.classes, e.object_type))
      chunk.raw_records.push_back({e.handle, e.object_type, raw_record_of(r, ctx.read->version)});
    const std::size_t entities = batch.entities.size();
    const std::size_t objects = batch.objects.size();
    const std::size_t chain = batch.entity_chain.size();
    const std::size_t notes = batch.notes.size();
    const ChildMarks children = child_marks(batch);
    std::optional<std::string> thrown;
    try {
      if (ctx.decoder) {
        ctx.decoder(*ctx.read, e.handle, e.object_type, e.type_code, r, batch, *ctx.names, *ctx.classes);
      } else {
        read_dwg_object(*ctx.read, e.handle, e.object_type, e.type_code, r, batch, *ctx.names, *ctx.classes);
      }
    } catch (...) {
      // Also an exhausted allocation: it fails this record, not the others.
      thrown = failure_text_of_current_exception();
    }
    std::optional<std::string> failure;
    if (const auto err = r.first_stream_error()) {
      failure = err->text();
    } else if (thrown) {
      failure = std::move(thrown);
    }
    if (!failure) continue;
    batch.entities.resize(entities);
    batch.objects.erase(batch.objects.begin() + static_cast<std::ptrdiff_t>(objects), batch.objects.end());
    batch.entity_chain.resize(chain);
    batch.notes.resize(notes);
    roll_back_children(batch, children, e.handle);
    chunk.raw_records.resize(raw_records);
    const bool rescuable = e.object_type >= 500 && !ctx.classes->entity_class_numbers.contains(e.object_type) &&
                           !is_entity_type_code(e.type_code) &&
                           (ctx.read->failsafe || is_auxiliary_object_class(*ctx.classes, e.object_type, e.type_code));
    if (rescuable) {
      if (auto kept = rescue_object(ctx, e)) {
        batch.objects.emplace_back(e.handle, std::move(*kept));
        chunk.failures.push_back({"Preserved auxiliary object " + class_name_for_type(*ctx.classes, e.object_type) +
                                      " at handle " + h + ", type_code=" +
                                      std::to_string(static_cast<std::int16_t>(e.object_type)) +
                                      " as raw DWG data after decode failure: " + *failure,
                                  "auxiliary-object-preserved", e.handle, e.offset, e.type_code, true});
        continue;
      }
    }
    chunk.failures.push_back({"Invalid record at handle " + h + ", type_code=" + code_text + ": " + *failure,
                              "record-decode-failed", e.handle, e.offset, e.type_code, false});
  }
  return chunk;
}

namespace dwg_build {

namespace {

void commit_chunk(State& s, DecodedChunk& chunk) {
  CadDocument& doc = *s.doc;
  DwgRecordBatch& b = chunk.batch;
  if (s.raw_all) {
    // Children read with their owner's record: a DWG save writes them from the owner.
    for (const auto& [owner, list] : b.vertices)
      for (const auto& v : list) doc.raw_record_owners[v.handle] = owner;
    for (const auto& [owner, seqend] : b.seqend_owners) doc.raw_record_owners[seqend] = owner;
    for (const auto& [owner, list] : b.attributes)
      for (const Attribute& a : list) doc.raw_record_owners[a.common.handle] = owner;
  }
  for (KeptRawRecord& raw : chunk.raw_records)
    doc.preserved_records.insert_or_assign(raw.handle, PreservedRecord{raw.object_type, std::move(raw.raw)});
  s.records_built = ovik::base::saturating_add(s.records_built, b.entities.size() + b.objects.size());
  for (auto& [h, o] : b.objects) doc.objects.insert_or_assign(h, std::move(o));
  for (const auto& [h, next] : b.entity_chain) s.next_entity_links[h] = next;
  if (s.hook != nullptr && *s.hook) {
    for (auto& e : b.entities) {
      EntityType value = e.use_count() == 1 ? std::move(*e) : EntityType(*e);
      e.reset();
      if (auto kept = (*s.hook)(doc, std::move(value))) (void)doc.add_entity(std::move(*kept));
    }
  } else {
    std::vector<EntityEntry> entries;
    entries.reserve(b.entities.size());
    for (auto& e : b.entities) {
      entries.emplace_back(e.use_count() == 1 ? std::move(*e) : EntityType(*e));
      e.reset();
    }
    (void)doc.insert_entities(entries);
  }
  for (RecordFailure& f : chunk.failures) {
    if (!f.preserved) ++s.entity_object_skipped;
    report_skip(s, f.code, std::move(f.message), f.offset, f.handle, f.type_code);
  }
  for (std::string& note : b.notes) add_reader_notification(s.notes, 2, std::move(note));
  if (holds_children(b)) {
    b.entities.clear();
    b.objects.clear();
    b.entity_chain.clear();
    b.notes.clear();
    s.child_batches.push_back(std::move(b));
  }
}

}  // namespace

void run_pass2(State& s) {
  std::vector<CatalogueEntry> list;
  list.reserve(s.catalogue.size());
  for (const CatalogueEntry& e : s.catalogue)
    if (e.type_code < 48 || e.type_code > 71) list.push_back(e);
  s.doc->reserve_entities(s.doc->entity_count() + list.size());
  const std::size_t threads = std::max(1, tbb::this_task_arena::max_concurrency());
  const auto t0 = Clock::now();
  double decode_ms = 0.0;
  double commit_ms = 0.0;

  DwgDecodeContext ctx;
  ctx.read = &s.context;
  ctx.names = &s.names;
  ctx.classes = &s.classes;
  ctx.model_space = s.doc->header.model_space_block_record_handle;
  ctx.paper_space = s.doc->header.paper_space_block_record_handle;
  ctx.version = s.doc->version;
  s.raw_all = std::getenv("DRAVELIN_RAW_ALL") != nullptr;
  ctx.raw_all = s.raw_all;

  const std::size_t batch_size = threads * kBatchRecordsPerThread;
  const std::size_t total = std::max<std::size_t>(list.size(), 1);
  std::uint64_t done = 0;
  for (std::size_t start = 0; start < list.size(); start += batch_size) {
    const std::size_t end = std::min(list.size(), start + batch_size);
    const std::size_t chunks = (end - start + kChunkRecords - 1) / kChunkRecords;
    const auto td = Clock::now();
    std::vector<DecodedChunk> results(chunks);
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, chunks, 1), [&](const auto& range) {
      for (std::size_t k = range.begin(); k < range.end(); ++k) {
        const std::size_t a = start + k * kChunkRecords;
        const std::size_t z = std::min(end, a + kChunkRecords);
        results[k] = read_dwg_record(ctx, std::span<const CatalogueEntry>(list).subspan(a, z - a));
      }
    });
    decode_ms += ms_since(td);
    const auto tc = Clock::now();
    for (DecodedChunk& c : results) commit_chunk(s, c);
    commit_ms += ms_since(tc);
    done = ovik::base::saturating_add(done, end - start);
    if (s.context.progress && *s.context.progress)
      (*s.context.progress)(static_cast<std::uint16_t>(std::min<std::uint64_t>(110 + done * 760 / total, 870)));
  }
  if (s.perf)
    std::fprintf(stderr, "[perf] dwg-build pass2=%.1fms decode=%.1fms commit=%.1fms records=%zu threads=%zu\n",
                 ms_since(t0), decode_ms, commit_ms, list.size(), threads);
  if (s.context.progress && *s.context.progress) (*s.context.progress)(875);
}

}  // namespace dwg_build

}  // namespace dravelin
