#pragma once
// What every reader of the object data needs besides the record itself: the AcDb:AcDbObjects
// bytes, the handle map, the release, the code page of 8-bit texts and the MESH budgets that keep
// a damaged or hostile record from exhausting memory. Shared read-only by the record jobs.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "dravelin/src/document/version.hpp"
#include "dravelin/src/error/codec_error.hpp"
#include "dravelin/src/io/code_page.hpp"
#include "dravelin/src/io/dwg/version_class.hpp"

namespace dravelin {

struct MeshLimits {
  std::uint64_t max_mesh_faces = 250000;
  std::uint64_t max_mesh_face_indices = 1000000;
  friend bool operator==(const MeshLimits&, const MeshLimits&) = default;
};

// The budgets for a memory share m: the smaller of total / 8 and available / 4 (the non-zero one
// when the other figure is 0); the fixed minimums when both are unknown or m is below 240.
MeshLimits mesh_limits_for_memory(std::optional<std::uint64_t> total, std::optional<std::uint64_t> available) noexcept;
// The same for this machine, asked once per call.
MeshLimits mesh_limits_from_physical_memory();

struct DwgReadContext {
  std::shared_ptr<const std::vector<std::uint8_t>> data;
  TextEncoding code_page = TextEncoding::standard(StandardEncoding::Windows1252);
  std::unordered_map<std::uint64_t, std::uint64_t> handle_map;
  std::uint64_t max_mesh_faces = 250000;
  std::uint64_t max_mesh_face_indices = 1000000;
  DwgVersionClass version_class = DwgVersionClass::AC15;
  CadVersion version = CadVersion::UNKNOWN;
  bool failsafe = true;
  std::shared_ptr<const std::function<void(std::uint16_t)>> progress;
};

// UNKNOWN is refused ("Unknown"); the data and the map are dropped with the call.
std::expected<DwgReadContext, CodecError> new_read_context(std::vector<std::uint8_t> data, CadVersion version,
                                                           std::unordered_map<std::uint64_t, std::uint64_t> handle_map);
std::expected<DwgReadContext, CodecError> new_read_context_with_code_page(
    std::vector<std::uint8_t> data, CadVersion version, std::unordered_map<std::uint64_t, std::uint64_t> handle_map,
    TextEncoding code_page);

void attach_progress_callback(DwgReadContext& context, std::shared_ptr<const std::function<void(std::uint16_t)>> progress);

}  // namespace dravelin
