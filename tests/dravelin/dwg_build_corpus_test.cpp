// The DWG document builder on the corpus drawings: the same document whatever the number of
// threads, handles unique and below $HANDSEED, block membership and drawing order as in the
// twin DXF files, and damaged records skipped one by one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "dravelin/src/io/code_page.hpp"
#include "dravelin/src/io/dwg/builder/dwg_build.hpp"
#include "dravelin/src/io/dwg/dwg_read.hpp"
#include "dravelin/src/io/dwg/handle_map.hpp"
#include "dravelin/src/io/dwg/section_extract.hpp"
#include "dravelin/src/io/dxf/reader/version_names.hpp"
#include "dravelin/src/tables/table_key.hpp"
#include "dwg_r2000_objects.hpp"
#include "test_files.hpp"

using namespace dravelin;
using Bytes = std::vector<std::uint8_t>;

namespace {

namespace fs = std::filesystem;

fs::path corpus_dir() { return ovik_test::corpus_dxf_dir().parent_path(); }

const char* const kReleases[] = {"r13", "r14", "2000", "2004", "2007", "2010", "2013", "2018"};

Bytes file_bytes(const fs::path& p) {
  const std::string s = ovik_test::read_file_bytes(p);
  return Bytes(s.begin(), s.end());
}

std::pair<CadDocument, ReadSummary> read(const Bytes& bytes) {
  DwgReader r;
  r.input = std::make_shared<const std::vector<std::uint8_t>>(bytes);
  auto got = read_dwg_document(r);
  EXPECT_TRUE(got.has_value()) << got.error().text();
  return std::move(*got);
}

// What must not depend on the number of threads, as text.
std::string fingerprint(const CadDocument& doc, const ReadSummary& summary) {
  std::ostringstream out;
  out << "seed " << doc.header.HANDSEED << " root " << doc.header.named_objects_dictionary_handle << "\n";
  for (const EntityEntry& e : doc.iter_entities())
    out << "E " << e->handle() << " " << static_cast<int>(e->kind()) << " " << e->common().owner << " "
        << e->common().extended_data.entries.size() << "\n";
  for (const BlockRecord& b : doc.block_records.records()) {
    out << "B " << b.name << " " << b.handle << " " << b.block_entity_handle << " " << b.end_block_entity_handle << ":";
    for (const Handle h : b.entities) out << " " << h;
    out << "\n";
  }
  doc.for_each_table([&](const auto& t) {
    out << "T " << t.handle;
    for (const auto& e : t.entries()) out << " [" << e.key << "]" << e.record.handle;
    out << "\n";
  });
  std::set<Handle> objects;
  for (const auto& [h, o] : doc.objects) objects.insert(h);
  for (const Handle h : objects) out << "O " << h << "\n";
  for (const auto& n : doc.notifications.entries) out << "N " << int(n.kind) << " " << n.message << "\n";
  for (const auto& d : summary.diagnostics) out << "D " << d.code << " " << d.message << "\n";
  out << "C " << summary.counts.records_read << " " << summary.counts.failures << "\n";
  return out.str();
}

TEST(DwgBuildCorpus, SameDocumentWithOneAndEightThreads) {
  if (!fs::is_directory(corpus_dir() / "dwg")) GTEST_SKIP() << "no corpus";
  for (const char* rel : kReleases) {
    SCOPED_TRACE(rel);
    const Bytes bytes = file_bytes(corpus_dir() / "dwg" / (std::string("ldwg_example_") + rel + ".dwg"));
    std::string one, eight;
    run_with_thread_limit(1, [&] {
      const auto [doc, summary] = read(bytes);
      one = fingerprint(doc, summary);
    });
    run_with_thread_limit(8, [&] {
      const auto [doc, summary] = read(bytes);
      eight = fingerprint(doc, summary);
    });
    EXPECT_EQ(one, eight);
    EXPECT_GT(one.size(), 1000u);
  }
}

// Handles: nothing written twice, everything below $HANDSEED, the root dictionary a DICTIONARY,
// every block record with its own BLOCK and ENDBLK handles, no record skipped.
TEST(DwgBuildCorpus, HandlesAreUniqueAndBelowTheSeed) {
  if (!fs::is_directory(corpus_dir() / "dwg")) GTEST_SKIP() << "no corpus";
  for (const char* rel : kReleases) {
    SCOPED_TRACE(rel);
    const auto [doc, summary] =
        read(file_bytes(corpus_dir() / "dwg" / (std::string("ldwg_example_") + rel + ".dwg")));
    EXPECT_EQ(summary.counts.failures, 0u);
    EXPECT_GT(summary.counts.records_read, 100u);
    EXPECT_GT(doc.entity_count(), 10u);
    std::unordered_set<Handle> seen;
    auto add = [&](Handle h, const char* what) {
      EXPECT_NE(h, 0u) << what;
      EXPECT_LT(h, doc.header.HANDSEED) << what << " " << std::hex << h;
      EXPECT_TRUE(seen.insert(h).second) << what << " written twice: " << std::hex << h;
    };
    // BLOCK and ENDBLK entities are written from their block records' handles.
    for (const EntityEntry& e : doc.iter_entities())
      if (e->kind() != EntityKind::BLOCK && e->kind() != EntityKind::ENDBLK) add(e->handle(), "entity");
    for (const auto& [h, o] : doc.objects) add(h, "object");
    doc.for_each_table([&](const auto& t) {
      add(t.handle, "table");
      for (const auto& r : t.records()) add(r.handle, "record");
    });
    for (const BlockRecord& b : doc.block_records.records()) {
      add(b.block_entity_handle, "BLOCK");
      add(b.end_block_entity_handle, "ENDBLK");
    }
    const auto root = doc.objects.find(doc.header.named_objects_dictionary_handle);
    ASSERT_NE(root, doc.objects.end());
    EXPECT_NE(root->second.get_if<Dictionary>(), nullptr);
    EXPECT_NE(doc.block_records.get("*Model_Space"), nullptr);
    EXPECT_NE(doc.block_records.get("*Paper_Space"), nullptr);
  }
}

// The twin's blocks: (name, entity handles in order), model space as "*Model_Space"; the parts
// of other entities (attributes, vertices, SEQEND) are not listed.
std::map<std::string, std::vector<Handle>> twin_blocks(const std::string& text, std::map<Handle, std::string>& records) {
  std::vector<std::pair<int, std::string>> pairs;
  std::istringstream in(text);
  std::string code, value;
  auto trim = [](std::string& s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    s.erase(0, s.find_first_not_of(' '));
  };
  while (std::getline(in, code) && std::getline(in, value)) {
    trim(code);
    trim(value);
    pairs.emplace_back(std::atoi(code.c_str()), value);
  }
  std::map<std::string, std::vector<Handle>> blocks;
  std::string section, block, table;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].first != 0) continue;
    const std::string& kind = pairs[i].second;
    if (kind == "SECTION" && i + 1 < pairs.size()) section = pairs[i + 1].second;
    std::string name, handle;
    bool paper = false;
    for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j) {
      if (pairs[j].first == 2 && name.empty()) name = pairs[j].second;
      if (pairs[j].first == 5 && handle.empty()) handle = pairs[j].second;
      if (pairs[j].first == 67 && pairs[j].second == "1") paper = true;
    }
    if (section == "TABLES" && kind == "BLOCK_RECORD") records[std::strtoull(handle.c_str(), nullptr, 16)] = name;
    if (kind == "ATTRIB" || kind == "VERTEX" || kind == "SEQEND" || kind == "ENDBLK" || kind == "SECTION" ||
        kind == "ENDSEC")
      continue;
    if (section == "BLOCKS") {
      if (kind == "BLOCK") {
        block = name;
        blocks[block];
        continue;
      }
      blocks[block].push_back(std::strtoull(handle.c_str(), nullptr, 16));
    } else if (section == "ENTITIES" && !paper) {
      blocks["*Model_Space"].push_back(std::strtoull(handle.c_str(), nullptr, 16));
    }
  }
  return blocks;
}

TEST(DwgBuildCorpus, BlocksListTheTwinsEntitiesInOrder) {
  if (!fs::is_directory(corpus_dir() / "dwg")) GTEST_SKIP() << "no corpus";
  // The R13 twin was written with handles of its own.
  for (const char* rel : {"r14", "2000", "2004", "2007", "2010", "2013", "2018"}) {
    SCOPED_TRACE(rel);
    const std::string stem = std::string("ldwg_example_") + rel;
    const auto [doc, summary] = read(file_bytes(corpus_dir() / "dwg" / (stem + ".dwg")));
    std::map<Handle, std::string> twin_records;
    const auto twin = twin_blocks(ovik_test::read_file_bytes(corpus_dir() / "dxf" / (stem + ".dxf")), twin_records);
    std::set<Handle> in_twin;
    for (const auto& [name, handles] : twin) in_twin.insert(handles.begin(), handles.end());
    std::size_t compared = 0;
    for (const auto& [name, handles] : twin) {
      if (name.starts_with("*") && name != "*Model_Space") continue;
      const BlockRecord* b = doc.block_records.get(name);
      ASSERT_NE(b, nullptr) << name;
      // The twin's writer leaves out kinds it does not write (lights, for one): compare the
      // entities both hold, and miss none of the twin's.
      std::vector<Handle> ours;
      for (const Handle h : b->entities)
        if (in_twin.contains(h)) ours.push_back(h);
      std::size_t first = 0;
      while (first < handles.size() && first < ours.size() && handles[first] == ours[first]) ++first;
      EXPECT_EQ(ours, handles) << name << ", first difference at " << first << ": "
                               << (first < ours.size() ? dwg_handle_text(ours[first]) : "end") << " for "
                               << (first < handles.size() ? dwg_handle_text(handles[first]) : "end");
      compared += handles.size();
    }
    EXPECT_GT(compared, 10u);
    // Layouts: the twin's paper-space block records are ours.
    std::set<std::string> ours, theirs;
    for (const BlockRecord& b : doc.block_records.records())
      if (is_paper_space_block_name(b.name)) ours.insert(unicode_upper(b.name));
    for (const auto& [h, n] : twin_records)
      if (is_paper_space_block_name(n)) theirs.insert(unicode_upper(n));
    // The release-2000 twin names every block record as the builder does, anonymous ones and
    // the second paper space included.
    if (std::string(rel) == "2000") {
      std::map<Handle, std::string> names;
      for (const BlockRecord& b : doc.block_records.records()) names[b.handle] = b.name;
      EXPECT_EQ(names, twin_records);
    }
    // A file may keep a paper-space record no layout shows; the twin's writer leaves it out.
    for (const std::string& n : theirs) EXPECT_TRUE(ours.contains(n)) << n;
  }
}

// The twin's heavy polylines (vertex and face counts) and block references (attribute handles),
// by handle.
struct TwinChildren {
  std::map<Handle, std::pair<std::size_t, std::size_t>> polylines;
  std::map<Handle, std::vector<Handle>> inserts;
};

TwinChildren twin_children(const std::string& text) {
  std::vector<std::pair<int, std::string>> pairs;
  std::istringstream in(text);
  std::string code, value;
  auto trim = [](std::string& s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    s.erase(0, s.find_first_not_of(' '));
  };
  while (std::getline(in, code) && std::getline(in, value)) {
    trim(code);
    trim(value);
    pairs.emplace_back(std::atoi(code.c_str()), value);
  }
  TwinChildren out;
  std::optional<Handle> polyline, insert;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].first != 0) continue;
    const std::string& kind = pairs[i].second;
    Handle handle = 0;
    int flags = 0;
    for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j) {
      if (pairs[j].first == 5 && handle == 0) handle = std::strtoull(pairs[j].second.c_str(), nullptr, 16);
      if (pairs[j].first == 70) flags = std::atoi(pairs[j].second.c_str());
    }
    if (kind == "POLYLINE") {
      polyline = handle;
      out.polylines[handle];
      insert.reset();
    } else if (kind == "VERTEX" && polyline) {
      const bool face = (flags & 128) != 0 && (flags & 64) == 0;
      (face ? out.polylines[*polyline].second : out.polylines[*polyline].first)++;
    } else if (kind == "INSERT") {
      insert = handle;
      out.inserts[handle];
      polyline.reset();
    } else if (kind == "ATTRIB" && insert) {
      out.inserts[*insert].push_back(handle);
    } else if (kind != "SEQEND") {
      polyline.reset();
      insert.reset();
    }
  }
  return out;
}

// Heavy polylines carry their vertices and faces, block references their attributes, as in the
// twins (once the record reader decodes these kinds).
TEST(DwgBuildCorpus, PolylinesAndInsertsCarryTheirChildren) {
  if (!fs::is_directory(corpus_dir() / "dwg")) GTEST_SKIP() << "no corpus";
  std::size_t polylines = 0, attributes = 0;
  for (const char* rel : {"r14", "2000", "2004", "2007", "2010", "2013", "2018"}) {
    SCOPED_TRACE(rel);
    const std::string stem = std::string("ldwg_example_") + rel;
    const auto [doc, summary] = read(file_bytes(corpus_dir() / "dwg" / (stem + ".dwg")));
    const TwinChildren twin = twin_children(ovik_test::read_file_bytes(corpus_dir() / "dxf" / (stem + ".dxf")));
    for (const EntityEntry& e : doc.iter_entities()) {
      const Handle h = e->handle();
      std::optional<std::pair<std::size_t, std::size_t>> counts;
      if (const auto* p = std::get_if<Polyline2D>(&e->record())) counts = std::pair{p->vertices.size(), std::size_t{0}};
      if (const auto* p = std::get_if<Polyline3D>(&e->record())) counts = std::pair{p->vertices.size(), std::size_t{0}};
      if (const auto* p = std::get_if<PolyfaceMesh>(&e->record())) counts = std::pair{p->vertices.size(), p->faces.size()};
      if (const auto* p = std::get_if<PolygonMesh>(&e->record())) counts = std::pair{p->vertices.size(), std::size_t{0}};
      if (counts) {
        const auto it = twin.polylines.find(h);
        if (it == twin.polylines.end()) continue;
        EXPECT_EQ(*counts, it->second) << dwg_handle_text(h);
        ++polylines;
      }
      if (const auto* insert = std::get_if<Insert>(&e->record())) {
        const auto it = twin.inserts.find(h);
        if (it == twin.inserts.end()) continue;
        std::vector<Handle> ours;
        for (const Attribute& a : insert->attributes) ours.push_back(a.common.handle);
        EXPECT_EQ(ours, it->second) << dwg_handle_text(h);
        attributes += ours.size();
      }
    }
  }
  if (polylines == 0 && attributes == 0) GTEST_SKIP() << "the record reader does not decode polylines or inserts";
  EXPECT_GT(polylines, 0u);
  EXPECT_GT(attributes, 0u);
}

// The file's line types reach the table with their patterns, and layers name them.
TEST(DwgBuildCorpus, LineTypesAsInTheTwins) {
  if (!fs::is_directory(corpus_dir() / "dwg")) GTEST_SKIP() << "no corpus";
  for (const char* rel : {"2000", "2004", "2007", "2010", "2013", "2018"}) {
    SCOPED_TRACE(rel);
    const std::string stem = std::string("ldwg_example_") + rel;
    const auto [doc, summary] = read(file_bytes(corpus_dir() / "dwg" / (stem + ".dwg")));
    const std::string twin = ovik_test::read_file_bytes(corpus_dir() / "dxf" / (stem + ".dxf"));
    std::size_t found = 0;
    for (std::size_t at = twin.find("\nLTYPE\r\n"); at != std::string::npos; at = twin.find("\nLTYPE\r\n", at + 1)) {
      const std::size_t name = twin.find("\n  2\r\n", at);
      const std::size_t end = twin.find("\r\n", name + 6);
      const std::string n = twin.substr(name + 6, end - name - 6);
      const LineTypeRecord* lt = doc.line_types.get(n);
      EXPECT_NE(lt, nullptr) << n;
      found += lt != nullptr ? 1 : 0;
    }
    EXPECT_GE(found, 3u);
    for (const LayerRecord& l : doc.layers.records()) EXPECT_NE(doc.line_types.get(l.line_type), nullptr) << l.name;
  }
}

// Every dimension style and view of the twin is in the built tables, the dimension styles with
// their text style, and the header's current dimension style is one of them.
TEST(DwgBuildCorpus, DimensionStylesAndViewsAsInTheTwins) {
  if (!fs::is_directory(corpus_dir() / "dwg")) GTEST_SKIP() << "no corpus";
  const auto twin_names = [](const std::string& twin, const std::string& kind) {
    std::vector<std::string> names;
    const std::string head = "\n  0\r\n" + kind + "\r\n";
    for (std::size_t at = twin.find(head); at != std::string::npos; at = twin.find(head, at + 1)) {
      const std::size_t name = twin.find("\n  2\r\n", at);
      const std::size_t end = twin.find("\r\n", name + 6);
      names.push_back(twin.substr(name + 6, end - name - 6));
    }
    return names;
  };
  for (const char* rel : {"r14", "2000", "2004", "2007", "2010", "2013", "2018"}) {
    SCOPED_TRACE(rel);
    const std::string stem = std::string("ldwg_example_") + rel;
    const auto [doc, summary] = read(file_bytes(corpus_dir() / "dwg" / (stem + ".dwg")));
    const std::string twin = ovik_test::read_file_bytes(corpus_dir() / "dxf" / (stem + ".dxf"));
    const auto dim_styles = twin_names(twin, "DIMSTYLE");
    EXPECT_FALSE(dim_styles.empty());
    for (const std::string& n : dim_styles) {
      const DimStyleRecord* d = doc.dim_styles.get(n);
      ASSERT_NE(d, nullptr) << n;
      EXPECT_NE(d->handle, 0u) << n;
    }
    for (const std::string& n : twin_names(twin, "VIEW")) EXPECT_NE(doc.views.get(n), nullptr) << n;
    EXPECT_NE(doc.vports.get("*Active"), nullptr);
    EXPECT_TRUE(std::ranges::any_of(doc.dim_styles.records(), [&](const DimStyleRecord& d) {
      return d.handle == doc.header.current_dim_style_handle;
    }));
  }
}

// Where the release-2000 file keeps the record of an entity: its file offset by the handle map.
std::optional<std::uint64_t> file_offset_of_entity(const Bytes& file, const char* kind) {
  DwgReader r;
  r.input = std::make_shared<const std::vector<std::uint8_t>>(file);
  r.position = 6;
  const auto fh = read_dwg_file_header(r, DwgVersionClass::AC15);
  if (!fh) return std::nullopt;
  const auto handles = read_handle_map(extract_section(r, *fh, "AcDb:Handles").value());
  const std::string twin = ovik_test::read_file_bytes(corpus_dir() / "dxf" / "ldwg_example_2000.dxf");
  // The first entity of the kind in the twin's ENTITIES section.
  const std::size_t entities = twin.find("ENTITIES");
  const std::size_t at = twin.find(std::string("\n") + kind + "\r\n  5\r\n", entities);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t h = at + std::string(kind).size() + 8;
  const Handle handle = std::strtoull(twin.c_str() + h, nullptr, 16);
  const auto it = handles.find(handle);
  if (it == handles.end()) return std::nullopt;
  return static_cast<std::uint64_t>(it->second);
}

TEST(DwgBuildCorpus, ScrambledEntityRecordIsSkippedAlone) {
  if (!fs::is_directory(corpus_dir() / "dwg")) GTEST_SKIP() << "no corpus";
  const Bytes whole = file_bytes(corpus_dir() / "dwg" / "ldwg_example_2000.dwg");
  const auto offset = file_offset_of_entity(whole, "LINE");
  ASSERT_TRUE(offset.has_value());
  Bytes damaged = whole;
  // Keep the size and type, scramble the handle and what follows.
  for (std::size_t i = 4; i < 12; ++i) damaged[*offset + i] ^= 0x5A;
  const auto [good, good_summary] = read(whole);
  const auto [doc, summary] = read(damaged);
  EXPECT_EQ(summary.counts.failures, 1u);
  EXPECT_EQ(summary.counts.records_and_failures, good_summary.counts.records_and_failures);
  EXPECT_EQ(doc.entity_count() + 1, good.entity_count());
  std::vector<std::string> failed;
  for (const auto& d : summary.diagnostics)
    if (d.code.ends_with("-failed")) failed.push_back(d.code + ": " + d.message);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_TRUE(failed[0].starts_with("record-decode-failed: Invalid record at handle 0x") ||
              failed[0].starts_with("record-read-failed: Could not read record at handle 0x"))
      << failed[0];
  bool summary_note = false;
  for (const auto& n : doc.notifications.entries)
    summary_note |= n.kind == 2 && n.message.starts_with("DWG build summary: ") &&
                    n.message.ends_with("1 records skipped (0 table, 1 entity/object)");
  EXPECT_TRUE(summary_note);
  // Every other entity is there.
  std::set<Handle> kept;
  for (const EntityEntry& e : doc.iter_entities()) kept.insert(e->handle());
  std::size_t missing = 0;
  for (const EntityEntry& e : good.iter_entities()) missing += kept.contains(e->handle()) ? 0 : 1;
  EXPECT_EQ(missing, 1u);
}

// The decode job's safety net, with decoders that fail in every way a record decoder can.
TEST(DwgBuildCorpus, FailingDecodersAreRolledBackRecordByRecord) {
  if (!fs::is_directory(corpus_dir() / "dwg")) GTEST_SKIP() << "no corpus";
  const Bytes file = file_bytes(corpus_dir() / "dwg" / "ldwg_example_2000.dwg");
  auto objects = dravelin_test::open_r2000_objects(file);
  ASSERT_TRUE(objects.has_value());
  DwgReadContext* context = &objects->context;
  // Three LINE records (type 19) of the file.
  const std::vector<CatalogueEntry> entries = dravelin_test::r2000_line_entries(*objects, 3);
  ASSERT_EQ(entries.size(), 3u);
  DwgHandleNames names;
  DwgClassMaps classes;
  DwgDecodeContext ctx;
  ctx.read = &*context;
  ctx.names = &names;
  ctx.classes = &classes;

  struct Case {
    const char* what;
    std::function<void()> fail;  // run for the middle record after it added its entity
    std::string text;
  };
  const std::vector<Case> cases = {
      {"exception", [] { throw std::runtime_error("arc with no radius"); }, "arc with no radius"},
      {"allocation", [] { throw std::bad_alloc(); }, "std::bad_alloc"},
      {"other payload", [] { throw 42; }, "Record decoder failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ctx.decoder = [&](const DwgReadContext& rc, std::uint64_t h, std::uint16_t t, std::uint16_t code,
                      DwgMergedReader& reader, DwgRecordBatch& batch, const DwgHandleNames& n,
                      const DwgClassMaps& k) {
      read_dwg_object(rc, h, t, code, reader, batch, n, k);
      batch.objects.emplace_back(h, ObjectType(new_dictionary(h, 0)));
      if (h == entries[1].handle) c.fail();
    };
    const DecodedChunk chunk = read_dwg_record(ctx, entries);
    ASSERT_EQ(chunk.batch.entities.size(), 2u);
    EXPECT_EQ(chunk.batch.entities[0]->handle(), entries[0].handle);
    EXPECT_EQ(chunk.batch.entities[1]->handle(), entries[2].handle);
    EXPECT_EQ(chunk.batch.objects.size(), 2u);  // the failed record's additions are gone
    ASSERT_EQ(chunk.failures.size(), 1u);
    EXPECT_EQ(chunk.failures[0].code, "record-decode-failed");
    EXPECT_EQ(chunk.failures[0].message,
              "Invalid record at handle " + dwg_handle_text(entries[1].handle) + ", type_code=19: " + c.text);
    EXPECT_FALSE(chunk.failures[0].preserved);
  }
  // A record that cannot be opened: one failure, with the opener's text, nothing else.
  ctx.decoder = nullptr;
  const std::vector<CatalogueEntry> outside = {{0x7777, context->data->size() + 10, 19, 19}};
  const DecodedChunk chunk = read_dwg_record(ctx, outside);
  ASSERT_EQ(chunk.failures.size(), 1u);
  EXPECT_EQ(chunk.failures[0].code, "record-read-failed");
  EXPECT_TRUE(chunk.failures[0].message.starts_with("Could not read record at handle 0x7777, type_code=19: Parse error: Object offset"))
      << chunk.failures[0].message;
  EXPECT_TRUE(chunk.batch.entities.empty());
}

// The catalogue and its report through a whole build: an empty handle map, a negative offset
// and an offset past the data.
TEST(DwgBuildCorpus, CatalogueFailuresAreNotedAndCounted) {
  CadDocument doc;
  std::unordered_map<std::uint64_t, std::uint64_t> map = {{0x1F, static_cast<std::uint64_t>(std::int64_t{-5})},
                                                           {0x20, 1000}};
  auto context = new_read_context(std::vector<std::uint8_t>(16, 0), CadVersion::AC1015, map);
  ASSERT_TRUE(context.has_value());
  const DwgBuildOutcome out = build_dwg_document(std::move(*context), doc);
  EXPECT_EQ(out.records_skipped, 2u);
  std::vector<std::string> notes;
  for (const auto& n : out.notes.entries) notes.push_back(std::to_string(n.kind) + " " + n.message);
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "3 Negative source offset -5 for handle 0x1F",
                       "3 Could not read record type at handle 0x20",
                       "2 DWG build summary: 0 of 2 handles processed, 2 records skipped (0 table, 0 entity/object)",
                   }));
  ASSERT_EQ(out.diagnostics.size(), 2u);
  EXPECT_EQ(out.diagnostics[0].code, "record-catalog-failed");
  EXPECT_FALSE(out.diagnostics[0].offset.has_value());
  EXPECT_EQ(out.diagnostics[1].offset, 1000u);
  EXPECT_EQ(out.diagnostics[1].section, "AcDb:AcDbObjects");
  EXPECT_EQ(out.diagnostics[1].offset_unit, "object-section-byte");

  CadDocument empty;
  auto none = new_read_context(std::vector<std::uint8_t>(16, 0), CadVersion::AC1015, {});
  ASSERT_TRUE(none.has_value());
  setenv("PERF", "", 1);
  testing::internal::CaptureStderr();
  const DwgBuildOutcome nothing = build_dwg_document(std::move(*none), empty);
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("PERF");
  EXPECT_EQ(nothing.records_skipped, 0u);
  EXPECT_TRUE(nothing.notes.entries.empty());
  EXPECT_NE(err.find("[perf] dwg-build catalog="), std::string::npos);
  EXPECT_NE(err.find(" records=0\n"), std::string::npos);
  EXPECT_NE(err.find("decode=0.0ms commit=0.0ms records=0 threads="), std::string::npos) << err;
  // The space block records are there again after the repair, the root dictionary too.
  EXPECT_NE(empty.block_records.get("*Model_Space"), nullptr);
  EXPECT_NE(empty.objects.find(empty.header.named_objects_dictionary_handle), empty.objects.end());
}

}  // namespace
