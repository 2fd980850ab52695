#pragma once
// The working state the phases of one DWG build share; private to the builder.

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dravelin/src/io/dwg/builder/dwg_build.hpp"

namespace dravelin::dwg_build {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0);

struct State {
  DwgReadContext context;
  CadDocument* doc = nullptr;
  const DwgEntityHook* hook = nullptr;
  Notifications notes;
  std::vector<ReaderDiagnostic> diagnostics;
  bool perf = false;
  bool raw_all = false;  // DRAVELIN_RAW_ALL: every record kept byte for byte
  Clock::time_point start;

  std::vector<std::uint64_t> handles;  // ascending
  std::unordered_map<std::uint16_t, std::uint16_t> class_type_codes;
  DwgClassMaps classes;

  std::vector<CatalogueEntry> catalogue;
  std::uint64_t catalogue_failures = 0;
  std::uint32_t table_skipped = 0;
  std::uint32_t entity_object_skipped = 0;
  std::uint64_t records_built = 0;

  // Pass 1.
  std::vector<TableRecordRead> table_records;
  std::unordered_map<Handle, std::string> block_names;
  std::unordered_map<Handle, std::string> style_names;
  std::unordered_map<Handle, std::string> ltype_names;
  std::unordered_map<Handle, std::string> layer_names;
  std::unordered_set<Handle> layer_handles;
  std::unordered_set<Handle> dimstyle_handles;
  std::vector<std::string> ltype_name_list;
  std::vector<Handle> block_control_entries;
  // The VX records in the order their control object lists them (the later control wins).
  std::vector<Handle> vx_control_entries;
  // Extended data of table records, kept undecoded until the extended-data phase.
  std::map<Handle, std::vector<RawExtendedData>> raw_extended_data;
  std::unordered_map<Handle, Handle> owner_links;
  // Block record handle to the entities it lists, in its order.
  std::unordered_map<Handle, std::vector<Handle>> block_entity_order;

  // Pass 2.
  DwgHandleNames names;
  std::map<Handle, Handle> next_entity_links;
  // Committed batches that still hold children for the post phase, in commit order.
  std::vector<DwgRecordBatch> child_batches;
};

void report_skip(State& s, std::string code, std::string message, std::optional<std::uint64_t> offset, Handle handle,
                 std::optional<std::uint16_t> type_code);

void run_catalogue(State& s);
void run_pass1(State& s);
void run_pass2(State& s);
void run_post(State& s);
void run_ownership(State& s);
void run_annotative(State& s);
void run_extended_data(State& s);
void run_acis_order(State& s);
void run_repair(State& s);

}  // namespace dravelin::dwg_build
