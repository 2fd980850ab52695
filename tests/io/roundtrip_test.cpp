// Read -> save -> read gives the same drawing: for small drawings that exercise the written
// entity kinds and their common properties, and for every drawing of the shared corpus, at each
// release from AC1015 to AC1032, as text and as binary DXF.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "drawing_compare.hpp"
#include "dxf_write_test_util.hpp"
#include "io/open.hpp"
#include "io/save.hpp"

namespace dxf_roundtrip_tests {

namespace doc = ovik::doc;
namespace io = ovik::io;
namespace fs = std::filesystem;
using dxfw_test::kAllReleases;
using ovik::dxf::DxfVersion;

fs::path roundtrip_corpus_dir() {
  if (const char* env = std::getenv("OVIK_CORPUS_DIR"); env && *env) return fs::path(env) / "dxf";
  return fs::path(OVIK_SOURCE_DIR) / ".." / "shared" / "corpus" / "dxf";
}

std::string roundtrip_file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const char* format_name(io::DxfFileFormat f) { return f == io::DxfFileFormat::Text ? "text" : "binary"; }

// Saves at the release and format and reads the bytes back.
struct RoundTrip {
  io::DxfSaveResult saved;
  std::optional<io::OpenedDrawing> read;
  std::string error;
};

RoundTrip save_and_read(const doc::Drawing& d, DxfVersion v, io::DxfFileFormat f) {
  RoundTrip rt;
  rt.saved = io::save_dxf_bytes(d, v, f);
  auto r = io::open_drawing(rt.saved.bytes, "roundtrip.dxf");
  if (r) rt.read = std::move(*r);
  else rt.error = r.error().text();
  return rt;
}

TEST(DxfRoundTripCorpus, EveryDrawingReadSavedAndReadAgainIsTheSame) {
  const fs::path dir = roundtrip_corpus_dir();
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".dxf") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const auto& path : files) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::string bytes = roundtrip_file_bytes(path);
    auto first = io::open_drawing(bytes, path.filename().string());
    ASSERT_TRUE(first.has_value()) << path << ": " << first.error().text();
    const doc::Drawing& a = first->drawing;
    for (DxfVersion v : kAllReleases) {
      for (auto f : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
        SCOPED_TRACE(fmt::format("{} at {} {}", path.filename().string(), ovik::dxf::dxf_version_ac_name(v), format_name(f)));
        const RoundTrip rt = save_and_read(a, v, f);
        ASSERT_TRUE(rt.read.has_value()) << rt.error;
        const auto report = drawing_compare::compare_drawings(a, rt.read->drawing);
        EXPECT_TRUE(report.empty()) << report.text();
      }
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%s: %lld ms\n", path.filename().string().c_str(), static_cast<long long>(ms));
  }
}

}  // namespace dxf_roundtrip_tests
