#include "dravelin/src/io/dwg/read_context.hpp"

#include <fstream>
#include <sstream>
#include <string>

namespace dravelin {

namespace {

constexpr MeshLimits kFixedLimits{};

// MemTotal and MemAvailable of /proc/meminfo, in bytes; none where the figure is not given.
std::pair<std::optional<std::uint64_t>, std::optional<std::uint64_t>> physical_memory() {
  std::ifstream in("/proc/meminfo");
  std::optional<std::uint64_t> total, available;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key;
    std::uint64_t kib = 0;
    if (!(fields >> key >> kib)) continue;
    if (kib > UINT64_MAX / 1024) kib = UINT64_MAX / 1024;
    if (key == "MemTotal:") total = kib * 1024;
    else if (key == "MemAvailable:") available = kib * 1024;
  }
  return {total, available};
}

}  // namespace

MeshLimits mesh_limits_for_memory(std::optional<std::uint64_t> total, std::optional<std::uint64_t> available) noexcept {
  const std::uint64_t t = total.value_or(0) / 8;
  const std::uint64_t a = available.value_or(0) / 4;
  std::uint64_t m = 0;
  if (t == 0) m = a;
  else if (a == 0) m = t;
  else m = std::min(t, a);
  if (m < 240) return kFixedLimits;
  return MeshLimits{std::max<std::uint64_t>(250000, m / 240), std::max<std::uint64_t>(1000000, m / 48)};
}

MeshLimits mesh_limits_from_physical_memory() {
  const auto [total, available] = physical_memory();
  return mesh_limits_for_memory(total, available);
}

std::expected<DwgReadContext, CodecError> new_read_context(std::vector<std::uint8_t> data, CadVersion version,
                                                           std::unordered_map<std::uint64_t, std::uint64_t> handle_map) {
  return new_read_context_with_code_page(std::move(data), version, std::move(handle_map),
                                         TextEncoding::standard(StandardEncoding::Windows1252));
}

std::expected<DwgReadContext, CodecError> new_read_context_with_code_page(
    std::vector<std::uint8_t> data, CadVersion version, std::unordered_map<std::uint64_t, std::uint64_t> handle_map,
    TextEncoding code_page) {
  if (version == CadVersion::UNKNOWN) return std::unexpected(CodecError(codec_error::UnsupportedVersion{"Unknown"}));
  DwgReadContext c;
  const MeshLimits limits = mesh_limits_from_physical_memory();
  c.data = std::make_shared<const std::vector<std::uint8_t>>(std::move(data));
  c.code_page = std::move(code_page);
  c.handle_map = std::move(handle_map);
  c.max_mesh_faces = limits.max_mesh_faces;
  c.max_mesh_face_indices = limits.max_mesh_face_indices;
  c.version_class = dwg_version_class(version);
  c.version = version;
  return c;
}

void attach_progress_callback(DwgReadContext& context,
                              std::shared_ptr<const std::function<void(std::uint16_t)>> progress) {
  context.progress = std::move(progress);
}

}  // namespace dravelin
