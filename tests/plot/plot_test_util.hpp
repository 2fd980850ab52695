#pragma once
// What the plot tests share: running the PDF checkers (qpdf, poppler) on bytes, reading the
// pictures pdftoppm makes, and the DejaVu Sans fixture font with its character map.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fonts/faces.hpp"
#include "test_files.hpp"
#include "test_paths.hpp"

namespace plot_test {

inline std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline bool have(const char* tool) {
  return ovik_test::run_shell(std::string("command -v ") + tool + " >/dev/null 2>&1").status == 0;
}

// The built program with these arguments (English messages); standard error joins the output.
inline ovik_test::ShellOutput cli(const std::string& args) {
  return ovik_test::run_shell("OVIK_LOCALE=en " + quoted(ovik_test::cli_exe()) + " " + args + " 2>&1");
}

// True when qpdf, pdfinfo, pdffonts, pdftotext and pdftoppm are all there.
inline bool have_pdf_tools() {
  return have("qpdf") && have("pdfinfo") && have("pdffonts") && have("pdftotext") && have("pdftoppm");
}

// Runs `tool args <file>` on the bytes written to a temporary file; standard error joins the
// output.
inline ovik_test::ShellOutput run_on_pdf(const std::string& bytes, const std::string& tool_and_args,
                                         const std::string& tail = "") {
  ovik_test::TempFolder dir;
  const std::filesystem::path file = dir.path() / "t.pdf";
  std::ofstream(file, std::ios::binary) << bytes;
  return ovik_test::run_shell(tool_and_args + " " + quoted(file.string()) + " " + tail + " 2>&1");
}

inline bool qpdf_ok(const std::string& bytes) { return run_on_pdf(bytes, "qpdf --check").status == 0; }

// The file with every stream decompressed, for looking at page content.
inline std::string uncompressed(const std::string& bytes) {
  return run_on_pdf(bytes, "qpdf --qdf --object-streams=disable", "-").output;
}

// A picture of the first page as pdftoppm draws it (RGB, top row first).
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
  bool dark(int x, int y) const { return at(x, y)[0] < 100 && at(x, y)[1] < 100 && at(x, y)[2] < 100; }
  bool inked(int x, int y) const { return at(x, y)[0] + at(x, y)[1] + at(x, y)[2] < 3 * 230; }
  bool white(int x, int y) const { return at(x, y)[0] > 240 && at(x, y)[1] > 240 && at(x, y)[2] > 240; }
};

inline std::optional<Picture> rasterise(const std::string& bytes, int dpi = 72) {
  ovik_test::TempFolder dir;
  const std::filesystem::path file = dir.path() / "t.pdf";
  std::ofstream(file, std::ios::binary) << bytes;
  const auto r = ovik_test::run_shell("pdftoppm -r " + std::to_string(dpi) + " -singlefile " + quoted(file.string()) +
                                      " " + quoted((dir.path() / "p").string()) + " 2>&1");
  if (r.status != 0) return std::nullopt;
  const std::string ppm = ovik_test::read_file_bytes(dir.path() / "p.ppm");
  // P6, width, height, 255, one white-space byte, then the samples.
  std::size_t pos = 0;
  std::vector<int> header;
  if (ppm.compare(0, 2, "P6") != 0) return std::nullopt;
  pos = 2;
  while (header.size() < 3 && pos < ppm.size()) {
    while (pos < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[pos]))) ++pos;
    std::size_t end = pos;
    while (end < ppm.size() && std::isdigit(static_cast<unsigned char>(ppm[end]))) ++end;
    if (end == pos) return std::nullopt;
    header.push_back(std::stoi(ppm.substr(pos, end - pos)));
    pos = end;
  }
  ++pos;
  Picture p;
  p.width = header[0];
  p.height = header[1];
  const std::size_t n = static_cast<std::size_t>(p.width) * p.height * 3;
  if (header.size() != 3 || ppm.size() < pos + n) return std::nullopt;
  p.rgb.assign(ppm.begin() + static_cast<std::ptrdiff_t>(pos), ppm.begin() + static_cast<std::ptrdiff_t>(pos + n));
  return p;
}

// How often `what` occurs in `text`.
inline std::size_t run_shell_count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The fixture TrueType face: DejaVu Sans, from the test data or the system's fonts.
inline std::shared_ptr<const ovik::fonts::FontFile> dejavu_sans() {
  for (const std::filesystem::path& p :
       {std::filesystem::path(ovik_test::test_data_dir()) / "fonts" / "DejaVuSans.ttf",
        std::filesystem::path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")}) {
    const std::string bytes = ovik_test::read_file_bytes(p);
    if (!bytes.empty())
      return std::make_shared<const ovik::fonts::FontFile>(
          ovik::fonts::FontFile{p.string(), std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
  }
  return nullptr;
}

// A font file of these bytes.
inline std::shared_ptr<const ovik::fonts::FontFile> font_file(std::vector<std::uint8_t> bytes) {
  return std::make_shared<const ovik::fonts::FontFile>(ovik::fonts::FontFile{"test", std::move(bytes)});
}

inline std::uint32_t be(const std::vector<std::uint8_t>& d, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | (at + i < d.size() ? d[at + i] : 0);
  return v;
}

// The offset of a table of a single-face font file; 0 when absent.
inline std::size_t table_offset(const std::vector<std::uint8_t>& d, const char tag[5], std::size_t* length = nullptr) {
  const std::uint32_t count = be(d, 4, 2);
  const std::uint32_t want = be(std::vector<std::uint8_t>(tag, tag + 4), 0, 4);
  for (std::uint32_t i = 0; i < count; ++i)
    if (be(d, 12 + i * 16, 4) == want) {
      if (length) *length = be(d, 12 + i * 16 + 12, 4);
      return be(d, 12 + i * 16 + 8, 4);
    }
  return 0;
}

// The glyph of a BMP character through the face's format-4 character map; 0 when none.
inline std::uint16_t glyph_of(const std::vector<std::uint8_t>& d, char32_t c) {
  const std::size_t cmap = table_offset(d, "cmap");
  if (!cmap) return 0;
  const std::uint32_t n = be(d, cmap + 2, 2);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::size_t sub = cmap + be(d, cmap + 4 + i * 8 + 4, 4);
    if (be(d, sub, 2) != 4) continue;
    const std::uint32_t segs = be(d, sub + 6, 2) / 2;
    const std::size_t ends = sub + 14, starts = ends + segs * 2 + 2, deltas = starts + segs * 2,
                      ranges = deltas + segs * 2;
    for (std::uint32_t s = 0; s < segs; ++s) {
      if (c > be(d, ends + s * 2, 2)) continue;
      const std::uint32_t start = be(d, starts + s * 2, 2);
      if (c < start) return 0;
      const std::uint32_t delta = be(d, deltas + s * 2, 2), range = be(d, ranges + s * 2, 2);
      if (range == 0) return static_cast<std::uint16_t>(c + delta);
      const std::uint32_t g = be(d, ranges + s * 2 + range + (c - start) * 2, 2);
      return g ? static_cast<std::uint16_t>(g + delta) : 0;
    }
  }
  return 0;
}

// The glyph's advance in ems.
inline double advance_em(const std::vector<std::uint8_t>& d, std::uint16_t glyph) {
  const std::size_t head = table_offset(d, "head"), hhea = table_offset(d, "hhea"), hmtx = table_offset(d, "hmtx");
  if (!head || !hhea || !hmtx) return 0.6;
  const std::uint32_t upem = be(d, head + 18, 2), metrics = be(d, hhea + 34, 2);
  if (upem == 0 || metrics == 0) return 0.6;
  const std::uint32_t i = glyph < metrics ? glyph : metrics - 1;
  return static_cast<double>(be(d, hmtx + i * 4, 2)) / upem;
}

// A copy of the face with the OS/2 embedding bits (fsType) replaced.
inline std::shared_ptr<const ovik::fonts::FontFile> with_fs_type(const ovik::fonts::FontFile& f, std::uint16_t fs_type) {
  std::vector<std::uint8_t> copy = f.bytes;
  const std::size_t os2 = table_offset(f.bytes, "OS/2");
  if (os2) {
    copy[os2 + 8] = static_cast<std::uint8_t>(fs_type >> 8);
    copy[os2 + 9] = static_cast<std::uint8_t>(fs_type & 0xFF);
  }
  return font_file(std::move(copy));
}

}  // namespace plot_test
