// The preview picture of a DXF file (its THUMBNAILIMAGE section) is kept with the drawing and
// written back at every release, text and binary; a damaged section is read as far as it is
// sound and named in the read notes.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>

#include "dxf_read_test_util.hpp"
#include "dxf_write_check.hpp"
#include "dxf_write_test_util.hpp"
#include "io/dxf_read/preview.hpp"
#include "io/open.hpp"
#include "io/save.hpp"
#include "test_files.hpp"

namespace dxf_preview_image_tests {

namespace fs = std::filesystem;
using namespace ovik;
using dxf_read_test::Dxf;
using dxf_read_test::I;
using dxf_read_test::T;
using dxfw_test::kAllReleases;
using ovik::dxf::DxfTag;
using ovik::dxf::DxfVersion;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(const std::shared_ptr<const Bytes>& p) { return p ? *p : Bytes{}; }

Dxf drawing_with(std::vector<DxfTag> preview) {
  Dxf d;
  d.section("HEADER").add({T(9, "$ACADVER"), T(1, "AC1021")}).endsec();
  d.section("ENTITIES").add(dxf_read_test::line("A0", "0", 0, 0, 1, 1)).endsec();
  d.section("OBJECTS").add({T(0, "DICTIONARY"), T(5, "C"), T(330, "0"), T(100, "AcDbDictionary")}).endsec();
  d.section("THUMBNAILIMAGE").add(preview).endsec();
  d.eof();
  return d;
}

// The THUMBNAILIMAGE sections of a file as (byte count, bytes), and the sections in order.
struct WrittenPreview {
  std::vector<std::pair<std::string, Bytes>> sections;
  std::vector<std::string> order;
  std::size_t largest_chunk = 0;
};

// The groups of a text DXF file whose lines end in LF or CR LF (the corpus has both).
std::vector<dxf_check::Group> text_groups(std::string_view file) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < file.size()) {
    std::size_t end = file.find('\n', at);
    if (end == std::string_view::npos) end = file.size();
    std::string_view line = file.substr(at, end - at);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    at = end + 1;
  }
  std::vector<dxf_check::Group> out;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    int code = 0;
    if (!dxf_check::parse_int(lines[i], code)) break;
    out.push_back({code, lines[i + 1]});
  }
  return out;
}

WrittenPreview written_preview(std::string_view file, bool any_line_ends = false) {
  WrittenPreview out;
  const auto groups = any_line_ends ? text_groups(file) : dxf_check::groups_of(file);
  bool in = false;
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
    const auto& g = groups[i];
    if (g.code == 0 && dxf_check::trimmed(g.value) == "SECTION" && groups[i + 1].code == 2) {
      const std::string name = dxf_check::trimmed(groups[i + 1].value);
      out.order.push_back(name);
      in = name == "THUMBNAILIMAGE";
      if (in) out.sections.emplace_back();
      continue;
    }
    if (g.code == 0) in = false;
    if (!in) continue;
    if (g.code == 90) out.sections.back().first = dxf_check::trimmed(g.value);
    if (g.code == 310) {
      const std::string hex = dxf_check::trimmed(g.value);
      out.largest_chunk = std::max(out.largest_chunk, hex.size() / 2);
      for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
        out.sections.back().second.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(k, 2), nullptr, 16)));
    }
  }
  return out;
}

TEST(DxfPreviewImage, SectionsAreReadAsFarAsTheyAreSound) {
  struct Case {
    const char* what;
    std::vector<DxfTag> groups;
    Bytes bytes;
    const char* note;  // a part of the note, or null for none
    // Whether a file holding the groups reads the same (the tokenizer completes an odd chunk
    // with a 0 digit before the section is read).
    bool same_from_file = true;
  };
  const Case cases[] = {
      {"one chunk", {I(90, 3), T(310, "0A0b0C")}, {0x0A, 0x0B, 0x0C}, nullptr},
      {"two chunks", {I(90, 4), T(310, "0A0B"), T(310, "0C0D")}, {0x0A, 0x0B, 0x0C, 0x0D}, nullptr},
      {"fewer bytes than the count", {I(90, 5), T(310, "0A0B")}, {0x0A, 0x0B}, "holds 2 bytes where its byte count says 5"},
      {"more bytes than the count", {I(90, 1), T(310, "0A0B")}, {0x0A}, "holds 2 bytes where its byte count says 1"},
      {"no count", {T(310, "0A0B")}, {0x0A, 0x0B}, "no usable byte count"},
      {"odd digits", {I(90, 3), T(310, "0A0B0"), T(310, "0C")}, {0x0A, 0x0B}, "odd number of hexadecimal digits", false},
      {"no hex digit", {I(90, 3), T(310, "0AZZ"), T(310, "0C")}, {0x0A}, "no hexadecimal digit"},
      {"nothing sound", {I(90, 2), T(310, "ZZ")}, {}, "it was left out"},
      {"empty", {I(90, 0)}, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const io::PreviewSection p = io::read_preview_section(c.groups);
    EXPECT_EQ(bytes_of(p.bytes), c.bytes);
    EXPECT_EQ(p.bytes == nullptr, c.bytes.empty());
    if (c.note) {
      ASSERT_TRUE(p.note);
      EXPECT_NE(p.note->find(c.note), std::string::npos) << *p.note;
    } else {
      EXPECT_FALSE(p.note) << *p.note;
    }
    if (!c.same_from_file) continue;
    // Read from a file, the same bytes are the drawing's, the note is the reader's, and only a
    // section with bytes none of which could be read is counted as left out.
    const auto read = io::open_drawing(drawing_with(c.groups).text(), "preview.dxf");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(bytes_of(read->drawing.preview_image), c.bytes);
    const bool noted = std::any_of(read->notes.begin(), read->notes.end(),
                                   [](const std::string& n) { return n.find("THUMBNAILIMAGE") != std::string::npos; });
    EXPECT_EQ(noted, c.note != nullptr);
    const bool lost = c.bytes.empty() && c.note;
    EXPECT_EQ(read->drawing.read_losses.contains("preview image"), lost);
  }
}

TEST(DxfPreviewImage, ThePictureIsWrittenBackLastAtEveryRelease) {
  Bytes picture(300);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i * 7);
  std::string hex;
  for (auto b : picture) hex += fmt::format("{:02X}", b);
  const auto read = io::open_drawing(drawing_with({I(90, 300), T(310, hex.substr(0, 256)), T(310, hex.substr(256))}).binary(),
                                     "preview.dxf");
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(bytes_of(read->drawing.preview_image), picture);
  EXPECT_TRUE(read->drawing.read_losses.empty());
  for (DxfVersion v : kAllReleases)
    for (auto f : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
      SCOPED_TRACE(fmt::format("{} {}", dxf::dxf_version_ac_name(v), f == io::DxfFileFormat::Text ? "text" : "binary"));
      const auto saved = io::save_dxf_bytes(read->drawing, v, f);
      EXPECT_EQ(saved.notes, std::vector<std::string>{});
      EXPECT_EQ(dxf_check::check_file(saved.bytes, dxf::dxf_version_ac_name(v)), std::vector<std::string>{});
      const WrittenPreview w = written_preview(saved.bytes);
      ASSERT_EQ(w.sections.size(), 1u);
      EXPECT_EQ(w.sections[0].first, "300");
      EXPECT_EQ(w.sections[0].second, picture);
      EXPECT_LE(w.largest_chunk, 127u);
      ASSERT_FALSE(w.order.empty());
      EXPECT_EQ(w.order.back(), "THUMBNAILIMAGE");
      const auto back = io::open_drawing(saved.bytes, "back.dxf");
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(bytes_of(back->drawing.preview_image), picture);
      EXPECT_TRUE(back->notes.empty()) << back->notes.front();
    }
  // A drawing without a picture writes no section.
  const auto none = io::save_dxf_bytes(doc::new_imperial_drawing(), DxfVersion::AC1032, io::DxfFileFormat::Text);
  EXPECT_TRUE(written_preview(none.bytes).sections.empty());
}

// The corpus drawings with a preview keep it byte for byte, and their conversion names it no more.
TEST(DxfPreviewImage, CorpusPreviewsAreKept) {
  const fs::path dir = ovik_test::corpus_dxf_dir();
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  std::size_t with_preview = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".dxf") continue;
    const std::string bytes = ovik_test::read_file_bytes(entry.path());
    if (bytes.starts_with("AutoCAD Binary DXF")) continue;
    const WrittenPreview source = written_preview(bytes, true);
    if (source.sections.empty()) continue;
    ++with_preview;
    SCOPED_TRACE(entry.path().filename().string());
    const auto read = io::open_drawing(bytes, entry.path().filename().string());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(bytes_of(read->drawing.preview_image), source.sections[0].second);
    EXPECT_EQ(std::to_string(bytes_of(read->drawing.preview_image).size()), source.sections[0].first);
    const auto saved = io::save_dxf_bytes(read->drawing, std::nullopt, io::DxfFileFormat::Text);
    for (const auto& n : saved.notes) EXPECT_EQ(n.find("preview"), std::string::npos) << n;
    EXPECT_EQ(written_preview(saved.bytes).sections.at(0).second, source.sections[0].second);
  }
  EXPECT_GT(with_preview, 0u);
}

}  // namespace dxf_preview_image_tests
