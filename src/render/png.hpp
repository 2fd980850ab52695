#pragma once
// PNG files written a band of rows at a time: rows are filtered and deflated in jobs of about
// 512 KiB on the data-parallel pool while later rows still arrive, and the jobs' raw deflate
// streams (sync-flushed) join into one zlib stream. This is the one PNG row compressor of the
// program; the bytes do not depend on the number of threads.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "render/raster.hpp"

namespace ovik::render {

// One compressed job of rows.
struct CompressedRows {
  std::vector<std::uint8_t> bytes;
  std::size_t filtered_length = 0;
  std::uint32_t adler = 1;
};

// Filters each row (the filter with the smallest sum of absolute signed bytes: None, Sub, Up,
// Average, Paeth; earlier wins ties) and raw-deflates consecutive jobs of `rows_per_job` rows;
// every job ends with a sync flush, the last one with the final block when `last`. `previous`
// is the row above the first (none: zeros).
std::expected<std::vector<CompressedRows>, std::string> compress_png_rows(
    std::span<const std::uint8_t> rows, std::optional<std::span<const std::uint8_t>> previous, std::size_t row_bytes,
    std::size_t bytes_per_pixel, std::size_t rows_per_job, int level, bool last, unsigned threads);

// An 8-bit RGBA PNG written band by band into `out`.
class BandedPngWriter {
 public:
  static std::expected<BandedPngWriter, std::string> begin(std::string& out, std::uint32_t width, std::uint32_t height,
                                                           unsigned compression_class = 2);
  // Whole rows of straight RGBA bytes (a multiple of width × 4), top to bottom.
  std::expected<void, std::string> write_band(std::span<const std::uint8_t> rows);
  std::expected<void, std::string> finish();

 private:
  BandedPngWriter(std::string& out) : out_(&out) {}
  std::string* out_;
  std::vector<std::uint8_t> pending_;
  std::vector<std::uint8_t> previous_;
  std::uint32_t width_ = 0, height_ = 0, rows_written_ = 0;
  std::uint32_t adler_ = 1;
  bool header_written_ = false;
  unsigned class_ = 2;
};

// The PNG of a premultiplied pixmap (alpha undone band by band); an error when it has no row.
std::expected<std::string, std::string> encode_pixmap_png(const Pixmap& pixmap);

// Sets every pixel outside the rectangle (pixels; rounded, clamped) to opaque white.
void paint_outside_rect(Pixmap& pixmap, double x0, double y0, double x1, double y1);

}  // namespace ovik::render
