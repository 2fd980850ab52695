#include "render/png.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include <fmt/core.h>
#include <tbb/parallel_for.h>
#include <zlib.h>

namespace ovik::render {
namespace {

void put_u32(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

void put_chunk(std::string& out, const char type[4], std::span<const std::uint8_t> data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t at = out.size();
  out.append(type, 4);
  out.append(reinterpret_cast<const char*>(data.data()), data.size());
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data() + at), static_cast<uInt>(4 + data.size()));
  put_u32(out, static_cast<std::uint32_t>(crc));
}

std::uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  if (pb <= pc) return static_cast<std::uint8_t>(b);
  return static_cast<std::uint8_t>(c);
}

// Filters one row into out (filter byte first).
void filter_row(const std::uint8_t* row, const std::uint8_t* above, std::size_t n, std::size_t bpp,
                std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> best, cand(n);
  std::uint64_t best_sum = ~std::uint64_t{0};
  int best_type = 0;
  for (int type = 0; type < 5; ++type) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const int a = i >= bpp ? row[i - bpp] : 0;
      const int b = above[i];
      const int c = i >= bpp ? above[i - bpp] : 0;
      int pred = 0;
      switch (type) {
        case 1: pred = a; break;
        case 2: pred = b; break;
        case 3: pred = (a + b) / 2; break;
        case 4: pred = paeth(a, b, c); break;
        default: break;
      }
      const auto v = static_cast<std::uint8_t>(row[i] - pred);
      cand[i] = v;
      sum += static_cast<std::uint64_t>(std::abs(static_cast<int>(static_cast<std::int8_t>(v))));
    }
    if (sum < best_sum) {
      best_sum = sum;
      best_type = type;
      best.swap(cand);
      cand.resize(n);
      if (sum == 0) break;
    }
  }
  out.push_back(static_cast<std::uint8_t>(best_type));
  out.insert(out.end(), best.begin(), best.end());
}

std::expected<CompressedRows, std::string> compress_job(std::span<const std::uint8_t> rows, const std::uint8_t* above,
                                                        std::size_t row_bytes, std::size_t bpp, int level, bool final) {
  const std::size_t count = rows.size() / row_bytes;
  std::vector<std::uint8_t> filtered;
  filtered.reserve(count * (row_bytes + 1));
  const std::vector<std::uint8_t> zeros(above ? 0 : row_bytes, 0);
  for (std::size_t r = 0; r < count; ++r) {
    const std::uint8_t* row = rows.data() + r * row_bytes;
    const std::uint8_t* up = r == 0 ? (above ? above : zeros.data()) : row - row_bytes;
    filter_row(row, up, row_bytes, bpp, filtered);
  }
  CompressedRows job;
  job.filtered_length = filtered.size();
  job.adler = static_cast<std::uint32_t>(adler32(1L, filtered.data(), static_cast<uInt>(filtered.size())));
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::unexpected("deflate could not start");
  const std::size_t limit = filtered.size() + filtered.size() / 8 + 1024;
  job.bytes.resize(limit);
  zs.next_in = filtered.data();
  zs.avail_in = static_cast<uInt>(filtered.size());
  zs.next_out = job.bytes.data();
  zs.avail_out = static_cast<uInt>(limit);
  const int rc = deflate(&zs, final ? Z_FINISH : Z_SYNC_FLUSH);
  const bool ok = final ? rc == Z_STREAM_END : (rc == Z_OK && zs.avail_in == 0 && zs.avail_out > 0);
  job.bytes.resize(limit - zs.avail_out);
  deflateEnd(&zs);
  if (!ok) return std::unexpected("compressed rows outgrew their bound");
  return job;
}

}  // namespace

std::expected<std::vector<CompressedRows>, std::string> compress_png_rows(
    std::span<const std::uint8_t> rows, std::optional<std::span<const std::uint8_t>> previous, std::size_t row_bytes,
    std::size_t bpp, std::size_t rows_per_job, int level, bool last, unsigned threads) {
  if (row_bytes == 0 || rows_per_job == 0) return std::unexpected("empty rows");
  const std::size_t count = rows.size() / row_bytes;
  const std::size_t jobs = (count + rows_per_job - 1) / rows_per_job;
  std::vector<std::expected<CompressedRows, std::string>> results(jobs, std::unexpected(std::string()));
  const auto run = [&](std::size_t j) {
    const std::size_t first = j * rows_per_job;
    const std::size_t n = std::min(rows_per_job, count - first);
    const std::uint8_t* above = first > 0 ? rows.data() + (first - 1) * row_bytes
                                          : (previous && previous->size() >= row_bytes ? previous->data() : nullptr);
    results[j] = compress_job(rows.subspan(first * row_bytes, n * row_bytes), above, row_bytes, bpp, level,
                              last && j + 1 == jobs);
  };
  if (threads >= 2 && jobs >= 2) tbb::parallel_for(std::size_t{0}, jobs, run);
  else
    for (std::size_t j = 0; j < jobs; ++j) run(j);
  std::vector<CompressedRows> out;
  out.reserve(jobs);
  for (auto& r : results) {
    if (!r) return std::unexpected(r.error());
    out.push_back(std::move(*r));
  }
  return out;
}

std::expected<BandedPngWriter, std::string> BandedPngWriter::begin(std::string& out, std::uint32_t width,
                                                                   std::uint32_t height, unsigned compression_class) {
  if (width == 0 || height == 0) return std::unexpected("cannot encode an empty image");
  BandedPngWriter w(out);
  w.width_ = width;
  w.height_ = height;
  w.class_ = std::min(compression_class, 3u);
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.append(reinterpret_cast<const char*>(kSignature), 8);
  std::uint8_t ihdr[13] = {};
  for (int i = 0; i < 4; ++i) {
    ihdr[i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
    ihdr[4 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
  }
  ihdr[8] = 8;  // bit depth
  ihdr[9] = 6;  // RGBA
  put_chunk(out, "IHDR", ihdr);
  return w;
}

std::expected<void, std::string> BandedPngWriter::write_band(std::span<const std::uint8_t> rows) {
  const std::size_t row_bytes = static_cast<std::size_t>(width_) * 4;
  if (rows.size() % row_bytes != 0)
    return std::unexpected(fmt::format("a {} px wide band for a {} px wide image", rows.size() / 4, width_));
  const std::size_t band_rows = rows.size() / row_bytes;
  if (band_rows > height_ - rows_written_) return std::unexpected(fmt::format("more than the image's {} rows", height_));
  try {
    pending_.insert(pending_.end(), rows.begin(), rows.end());
  } catch (const std::bad_alloc&) {
    return std::unexpected("not enough memory for a band of rows");
  }
  rows_written_ += static_cast<std::uint32_t>(band_rows);
  const bool last = rows_written_ == height_;
  const std::size_t rows_per_job = std::max<std::size_t>(1, row_bytes + 1 <= 524288 ? 524288 / (row_bytes + 1) : 0);
  std::size_t complete = pending_.size() / row_bytes;
  if (!last) complete = complete / rows_per_job * rows_per_job;
  if (complete == 0) return {};
  unsigned threads = std::thread::hardware_concurrency();
  threads = threads == 0 ? 1 : std::min(threads, 32u);
  std::optional<std::span<const std::uint8_t>> prev;
  if (!previous_.empty()) prev = std::span<const std::uint8_t>(previous_);
  auto jobs = compress_png_rows(std::span<const std::uint8_t>(pending_).first(complete * row_bytes), prev, row_bytes, 4,
                                rows_per_job, static_cast<int>(3 * class_), last, threads);
  if (!jobs) return std::unexpected("a band of rows could not be compressed: " + jobs.error());
  std::vector<std::uint8_t> stream;
  std::size_t total = 6;
  for (const auto& j : *jobs) total += j.bytes.size();
  try {
    stream.reserve(total);
  } catch (const std::bad_alloc&) {
    return std::unexpected("not enough memory for PNG data");
  }
  if (!header_written_) {
    static constexpr std::uint8_t kFlg[4] = {0x01, 0x01, 0x9C, 0xDA};
    stream.push_back(0x78);
    stream.push_back(kFlg[class_]);
    header_written_ = true;
  }
  for (const auto& j : *jobs) {
    stream.insert(stream.end(), j.bytes.begin(), j.bytes.end());
    adler_ = static_cast<std::uint32_t>(adler32_combine(adler_, j.adler, static_cast<z_off_t>(j.filtered_length)));
  }
  if (last)
    for (int s = 24; s >= 0; s -= 8) stream.push_back(static_cast<std::uint8_t>(adler_ >> s));
  constexpr std::size_t kMaxChunk = std::size_t{1} << 30;
  for (std::size_t at = 0; at < stream.size(); at += kMaxChunk)
    put_chunk(*out_, "IDAT", std::span<const std::uint8_t>(stream).subspan(at, std::min(kMaxChunk, stream.size() - at)));
  previous_.assign(pending_.begin() + static_cast<std::ptrdiff_t>((complete - 1) * row_bytes),
                   pending_.begin() + static_cast<std::ptrdiff_t>(complete * row_bytes));
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(complete * row_bytes));
  return {};
}

std::expected<void, std::string> BandedPngWriter::finish() {
  if (rows_written_ != height_ || !pending_.empty())
    return std::unexpected(fmt::format("{} of the image's {} rows were written", rows_written_, height_));
  put_chunk(*out_, "IEND", {});
  return {};
}

std::expected<std::string, std::string> encode_pixmap_png(const Pixmap& pixmap) {
  const std::size_t row_bytes = static_cast<std::size_t>(pixmap.width) * 4;
  if (pixmap.width == 0 || pixmap.rgba.size() < row_bytes) return std::unexpected("cannot encode an empty image");
  const std::uint32_t rows = static_cast<std::uint32_t>(std::min<std::size_t>(pixmap.height, pixmap.rgba.size() / row_bytes));
  std::string out;
  auto writer = BandedPngWriter::begin(out, pixmap.width, rows);
  if (!writer) return std::unexpected(writer.error());
  // Rows are demultiplied into bands of 32 compression jobs (the most threads the writer uses),
  // so that the jobs of a band run in parallel. The band size is fixed, not taken from the
  // machine, because IDAT chunks follow the bands: the file is the same on every machine.
  const std::size_t rows_per_job = std::max<std::size_t>(1, row_bytes + 1 <= 524288 ? 524288 / (row_bytes + 1) : 0);
  const std::size_t band_rows = rows_per_job * 32;
  std::vector<std::uint8_t> band;
  for (std::uint32_t y = 0; y < rows;) {
    const std::size_t n = std::min<std::size_t>(band_rows, rows - y);
    band.resize(n * row_bytes);
    for (std::size_t r = 0; r < n; ++r, ++y) {
      const std::uint8_t* src = pixmap.rgba.data() + static_cast<std::size_t>(y) * row_bytes;
      std::uint8_t* dst = band.data() + r * row_bytes;
      for (std::size_t i = 0; i < row_bytes; i += 4) {
        const unsigned a = src[i + 3];
        if (a == 255) {
          std::memcpy(dst + i, src + i, 4);
          continue;
        }
        for (int c = 0; c < 3; ++c)
          dst[i + c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255.0, std::floor(src[i + c] / (a / 255.0) + 0.5)));
        dst[i + 3] = static_cast<std::uint8_t>(a);
      }
    }
    if (auto ok = writer->write_band(band); !ok) return std::unexpected(ok.error());
  }
  if (auto ok = writer->finish(); !ok) return std::unexpected(ok.error());
  return out;
}

void paint_outside_rect(Pixmap& pixmap, double x0, double y0, double x1, double y1) {
  const auto clampi = [](double v, std::uint32_t hi) -> std::int64_t {
    if (std::isnan(v)) return 0;
    return static_cast<std::int64_t>(std::clamp(std::round(v), 0.0, static_cast<double>(hi)));
  };
  const std::int64_t l = clampi(x0, pixmap.width), r = clampi(x1, pixmap.width);
  const std::int64_t t = clampi(y0, pixmap.height), b = clampi(y1, pixmap.height);
  for (std::int64_t y = 0; y < pixmap.height; ++y)
    for (std::int64_t x = 0; x < pixmap.width; ++x) {
      if (y >= t && y < b && x >= l && x < r) continue;
      const std::size_t i = (static_cast<std::size_t>(y) * pixmap.width + static_cast<std::size_t>(x)) * 4;
      if (i + 3 < pixmap.rgba.size()) std::memset(&pixmap.rgba[i], 255, 4);
    }
}

}  // namespace ovik::render
