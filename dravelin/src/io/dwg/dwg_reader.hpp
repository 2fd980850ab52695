#pragma once
// The state and settings of one DWG read: the file's bytes, the cursor of the file-header
// readers, the notes and the diagnostics the section readers add while extracting.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dravelin/src/document/notifications.hpp"
#include "dravelin/src/io/dxf/reader/diagnostics.hpp"

namespace dravelin {

struct DwgReadOptions {
  std::optional<std::uint64_t> max_mesh_faces;
  std::optional<std::uint64_t> max_mesh_face_indices;
  // Damage gives a partial result instead of an error.
  bool failsafe = true;
};

struct DwgReader {
  DwgReadOptions options;
  Notifications notes;
  std::vector<ReaderDiagnostic> extra_diagnostics;
  std::shared_ptr<const std::vector<std::uint8_t>> input;
  std::uint64_t position = 0;
  std::function<void(std::uint16_t)> progress;

  std::uint64_t size() const noexcept { return input ? input->size() : 0; }
};

// Notes of level 2 inform, of level 3 report a failure.
void push_reader_note(DwgReader& reader, std::uint8_t level, std::string message);

// One diagnostic of the sections stage with the event code, the section as its subject and,
// when known, the byte in the file where it happened.
void record_failsafe_event(DwgReader& reader, std::string_view code, std::string_view section,
                           std::optional<std::int64_t> location, std::string message);

}  // namespace dravelin
