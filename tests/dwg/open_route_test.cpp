// The file opener's DWG route: converted hatches as the codec wrote them, and the program's own
// words.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "doc/kinds/hatch.hpp"
#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/io/dxf/writer/document_writer.hpp"
#include "io/dxf_read/document.hpp"
#include "io/dwg_words.hpp"

namespace ovik::io {
namespace {

// The codec writes the angles of an elliptic boundary edge in degrees, as every reader of DXF
// takes them; the opener passes its DXF on untouched, so the engine draws the edge the codec
// holds: a quarter of the ellipse of half-axes 2 and 1, closed by two lines through the centre.
TEST(DwgOpenRoute, AConvertedHatchsEllipseEdgesReachTheEngineAsWritten) {
  dravelin::CadDocument codec;
  dravelin::Hatch h = dravelin::new_hatch_entity();
  dravelin::HatchBoundaryPath path;
  path.flags = 1;
  path.edges.emplace_back(dravelin::EllipticArcEdge{{0, 0}, {2, 0}, 0.5, 0.0, std::numbers::pi / 2, true});
  path.edges.emplace_back(dravelin::LineEdge{{0, 1}, {0, 0}});
  path.edges.emplace_back(dravelin::LineEdge{{0, 0}, {2, 0}});
  h.boundary_paths.push_back(path);
  ASSERT_TRUE(codec.add_entity_to_space(dravelin::Boxed<dravelin::Hatch>(std::move(h))));
  const auto written = dravelin::write_dxf_to_bytes({codec, 255, false});
  ASSERT_TRUE(written.has_value());
  const auto read = read_dxf_document(std::string(written->bytes.begin(), written->bytes.end()));
  ASSERT_TRUE(read.has_value()) << read.error().text();
  const doc::Hatch* hatch = nullptr;
  for (const auto& e : read->drawing.model_space)
    if (const auto* k = doc::kind_if<doc::Hatch>(e.kind)) hatch = k;
  ASSERT_NE(hatch, nullptr);
  ASSERT_EQ(hatch->loops.size(), 1u);
  const auto& vertices = hatch->loops[0].vertices;
  ASSERT_GT(vertices.size(), 3u);
  bool top = false;
  for (const auto& v : vertices) {
    const double on_ellipse = v.p.x * v.p.x / 4 + v.p.y * v.p.y;
    const bool on_lines = std::abs(v.p.x) < 1e-9 || std::abs(v.p.y) < 1e-9;
    EXPECT_TRUE(on_lines || std::abs(on_ellipse - 1) < 1e-6) << v.p.x << ", " << v.p.y;
    EXPECT_GE(v.p.x, -1e-9);
    EXPECT_GE(v.p.y, -1e-9);
    top = top || (std::abs(v.p.x) < 1e-9 && std::abs(v.p.y - 1) < 1e-9);
  }
  EXPECT_TRUE(top);
}

TEST(DwgOpenRoute, BridgeWordsBecomeTheProgramsOwn) {
  const std::pair<const char*, const char*> cases[] = {
      {"DWG: the file is 600 MB, larger than the 512 MB accepted by this bridge",
       "DWG: the file is 600 MB, larger than the 512 MB Ovik opens"},
      {"DWG: 2 objects of types this bridge can't preserve were left out (A \u00d7 2)",
       "DWG: 2 objects of types Ovik doesn't keep were left out (A \u00d7 2)"},
      {"DWG version `x` can't be written (this bridge writes 2000)", "DWG version `x` can't be written (Ovik writes 2000)"},
      {"larger than accepted for DWG conversion, twice accepted for DWG conversion",
       "larger than Ovik converts to DWG, twice Ovik converts to DWG"},
      {"nothing to change", "nothing to change"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(reword_dwg_bridge_message(in), want);
}

}  // namespace
}  // namespace ovik::io
