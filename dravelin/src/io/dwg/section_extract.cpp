#include "dravelin/src/io/dwg/section_extract.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include <tbb/parallel_for.h>

#include "dravelin/src/io/dwg/ac18_compression.hpp"
#include "dravelin/src/io/dwg/ac21_header.hpp"
#include "dravelin/src/io/dwg/file_bytes.hpp"
#include "dravelin/src/io/dwg/reed_solomon.hpp"
#include "dravelin/src/io/dwg/size_check.hpp"

namespace dravelin {

namespace {

CodecError parse_error(std::string text) { return CodecError(codec_error::Parse{std::move(text)}); }

std::string one_decimal(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

std::expected<std::vector<std::uint8_t>, CodecError> extract_ac15(DwgReader& reader, std::string_view name,
                                                                  const SectionLocator& loc) {
  const std::string n(name);
  if (loc.size <= 0 || loc.offset < 0)
    return std::unexpected(parse_error("Section '" + n + "' has invalid locator offset/size (" +
                                       std::to_string(loc.offset) + ", " + std::to_string(loc.size) + ")"));
  const std::uint64_t file = reader.size();
  const auto offset = static_cast<std::uint64_t>(loc.offset);
  const auto size = static_cast<std::uint64_t>(loc.size);
  const std::uint64_t available = offset >= file ? 0 : file - offset;
  if (!reader.options.failsafe && available < size)
    return std::unexpected(
        parse_error("Section '" + n + "' size " + std::to_string(size) + " runs past the end of the file"));
  const std::uint64_t got = std::min(available, size);
  std::vector<std::uint8_t> out;
  if (got > 0) {
    const auto* b = reader.input->data() + offset;
    out.assign(b, b + got);
  }
  if (got < size) {
    const std::string inner =
        "unexpected end of file after " + std::to_string(got) + " of " + std::to_string(size) + " bytes";
    std::int64_t at = 0;
    if (__builtin_add_overflow(loc.offset, static_cast<std::int64_t>(got), &at)) at = INT64_MAX;
    push_reader_note(reader, 2,
                     "Failsafe: truncated AC15 section '" + n + "' at byte " + std::to_string(at) + ": " + inner);
    record_failsafe_event(reader, "section-read-truncated", name, at,
                          "AC15 section read stopped after " + std::to_string(got) + " of " + std::to_string(size) +
                              " bytes: " + inner);
  }
  return out;
}

constexpr std::uint64_t kMaxSection = 1073741824;
constexpr std::uint64_t kMaxPage = 4194304;
constexpr std::int32_t kMaxAc18PageData = 10000000;

void print_perf(std::string_view name, const char* format, std::chrono::steady_clock::time_point t0,
                std::size_t bytes, const std::string& extra = {}) {
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::fprintf(stderr, "[perf] dwg-section name=%.*s format=%s time=%sms bytes=%zu%s\n", static_cast<int>(name.size()),
               name.data(), format, one_decimal(ms).c_str(), bytes, extra.c_str());
}

// Pages read on this thread per batch, decoded together on the pool.
std::size_t batch_size(std::size_t pages_left) {
  const unsigned n = std::thread::hardware_concurrency();
  if (n == 0) return pages_left;
  return std::min<std::size_t>(std::size_t{2} * n, pages_left);
}

struct Ac18Page {
  std::uint64_t start = 0;
  std::vector<std::uint8_t> data;
};

// One data page of a release-2004 section: the masked header at its file position, then its
// compressed data.
std::expected<Ac18Page, CodecError> read_ac18_page(DwgReader& reader, const DwgFileHeader& header,
                                                   const std::string& name, std::int64_t page_id) {
  const auto it = page_id >= INT32_MIN && page_id <= INT32_MAX ? header.page_map.find(static_cast<std::int32_t>(page_id))
                                                              : header.page_map.end();
  if (it == header.page_map.end())
    return std::unexpected(parse_error("AC18 page " + std::to_string(page_id) + " not found in page records for section '" +
                                       name + "'"));
  const std::int64_t position = it->second.position;
  if (position < 0)
    return std::unexpected(parse_error("AC18 page " + std::to_string(page_id) + " has a negative file offset " +
                                       std::to_string(position)));
  const auto pos = static_cast<std::uint64_t>(position);
  const std::uint8_t* h = dwg_bytes::take(reader, pos, 32);
  if (!h) return std::unexpected(dwg_bytes::end_of_data());
  const std::uint32_t mask = 0x4164536Bu ^ static_cast<std::uint32_t>(pos);
  const auto data_size = static_cast<std::int32_t>(static_cast<std::uint32_t>(dwg_bytes::le32(h + 8)) ^ mask);
  const std::uint64_t mask64 = (std::uint64_t{mask} << 32) | mask;
  const auto start = static_cast<std::int64_t>(static_cast<std::uint64_t>(dwg_bytes::le64(h + 16)) ^ mask64);
  if (data_size < 1 || data_size > kMaxAc18PageData)
    return std::unexpected(parse_error("invalid compressed size " + std::to_string(data_size)));
  if (start < 0) return std::unexpected(parse_error("negative destination offset " + std::to_string(start)));
  const std::uint8_t* d = dwg_bytes::take(reader, pos + 32, static_cast<std::uint64_t>(data_size));
  if (!d) return std::unexpected(dwg_bytes::end_of_data());
  return Ac18Page{static_cast<std::uint64_t>(start), std::vector<std::uint8_t>(d, d + data_size)};
}

std::expected<std::vector<std::uint8_t>, CodecError> extract_ac18(DwgReader& reader, const DwgFileHeader& header,
                                                                  const SectionDescriptor& s) {
  const std::string& name = s.name;
  const auto declared = check_size_range("AC18 section '" + name + "' size", static_cast<std::uint64_t>(s.data_size),
                                         SizeRange{0, kMaxSection, false});
  if (!declared) return std::unexpected(declared.error());
  const bool compressed = s.compression == 2;
  const auto page_size = check_size_range("AC18 section '" + name + "' page size",
                                          static_cast<std::uint64_t>(s.max_page_size), SizeRange{0, kMaxPage, false});
  if (!page_size) return std::unexpected(page_size.error());
  const std::uint64_t count = s.pages.size();
  std::uint64_t capacity = 0;
  if (!__builtin_mul_overflow(count, *page_size, &capacity) && capacity < *declared) {
    if (capacity == 0 || capacity * 2 < *declared)  // capacity < 1 GiB here: no overflow
      return std::unexpected(parse_error("AC18 section '" + name + "' size " + std::to_string(*declared) +
                                         " exceeds its " + std::to_string(count) + " page(s) of " +
                                         std::to_string(*page_size) + " bytes"));
    push_reader_note(reader, 2,
                     "AC18 section '" + name + "' declared size " + std::to_string(*declared) +
                         " is slightly larger than its " + std::to_string(count) + " page(s) of " +
                         std::to_string(*page_size) + " bytes; retaining the bounded section");
  }
  // The section grows as decoded pages arrive instead of being allocated at the size the file
  // declares; the declared size only caps it.
  std::vector<std::uint8_t> out;
  std::uint64_t skipped = 0;
  for (std::size_t first = 0; first < count;) {
    const std::size_t n = batch_size(count - first);
    std::vector<std::optional<Ac18Page>> batch(n);
    for (std::size_t i = 0; i < n; ++i) {
      const SectionPage& page = s.pages[first + i];
      auto got = read_ac18_page(reader, header, name, page.page_id);
      if (got) {
        batch[i] = std::move(*got);
        continue;
      }
      if (!reader.options.failsafe) return std::unexpected(got.error());
      ++skipped;
      const std::string text = got.error().text();
      push_reader_note(reader, 2,
                       "Failsafe: skipped corrupt AC18 page " + std::to_string(page.page_id) + " in section '" + name +
                           "': " + text);
      std::optional<std::int64_t> location;
      if (page.page_id >= INT32_MIN && page.page_id <= INT32_MAX) {
        const auto it = header.page_map.find(static_cast<std::int32_t>(page.page_id));
        if (it != header.page_map.end() && it->second.position >= 0) location = it->second.position;
      }
      record_failsafe_event(reader, "section-page-skipped", name, location,
                            "AC18 page " + std::to_string(page.page_id) + " skipped while reading section '" + name +
                                "': " + text);
    }
    if (compressed) {
      tbb::parallel_for(std::size_t{0}, n, [&](std::size_t i) {
        if (batch[i]) batch[i]->data = decompress_ac18(batch[i]->data, *page_size);
      });
    }
    for (auto& page : batch) {
      if (!page || page->start >= *declared) continue;
      const std::uint64_t len = std::min<std::uint64_t>(*declared - page->start, page->data.size());
      if (out.size() < page->start + len) out.resize(page->start + len);
      std::copy_n(page->data.begin(), len, out.begin() + static_cast<std::ptrdiff_t>(page->start));
    }
    first += n;
  }
  // A short tail the pages did not reach reads as zeros, as the format pads it; a declared size
  // far beyond what the pages hold is not taken on trust.
  if (out.size() < *declared && *declared - out.size() <= out.size()) out.resize(*declared);
  if (skipped > 0)
    push_reader_note(reader, 2,
                     "Failsafe: " + std::to_string(skipped) + " of " + std::to_string(count) +
                         " pages skipped in AC18 section '" + name + "'");
  return out;
}

struct Ac21Page {
  std::vector<std::uint8_t> raw;
  std::uint64_t aligned = 0;
  std::uint64_t blocks = 0;
  std::string error;  // set when the page could not be read (failsafe)
  bool failed = false;
};

std::expected<std::vector<std::uint8_t>, CodecError> extract_ac21(DwgReader& reader, const DwgFileHeader& header,
                                                                  const SectionDescriptor& s) {
  const std::string& name = s.name;
  const auto declared = check_size_range("AC21 section '" + name + "' size", static_cast<std::uint64_t>(s.data_size),
                                         SizeRange{0, kMaxSection, false});
  if (!declared) return std::unexpected(declared.error());
  std::uint64_t total = 0;
  for (const SectionPage& p : s.pages) {
    const std::string id = std::to_string(p.page_id);
    const auto d = check_size_range("AC21 section '" + name + "' page " + id + " decompressed size",
                                    static_cast<std::uint64_t>(p.decompressed_size), SizeRange{0, kMaxPage, false});
    if (!d) return std::unexpected(d.error());
    const auto c = check_size_range("AC21 section '" + name + "' page " + id + " compressed size",
                                    static_cast<std::uint64_t>(p.compressed_size), SizeRange{0, kMaxPage, false});
    if (!c) return std::unexpected(c.error());
    if (__builtin_add_overflow(total, *d, &total)) total = UINT64_MAX;
  }
  const auto page_total =
      check_size_range("AC21 section '" + name + "' page total", total, SizeRange{0, kMaxSection, false});
  if (!page_total) return std::unexpected(page_total.error());
  std::vector<std::uint8_t> out;
  out.reserve(std::min(*page_total, *declared));
  const bool plain = s.compression == 1;
  const std::uint64_t count = s.pages.size();
  std::uint64_t skipped = 0;
  for (std::size_t first = 0; first < count;) {
    const std::size_t n = batch_size(count - first);
    std::vector<Ac21Page> batch(n);
    for (std::size_t i = 0; i < n; ++i) {
      const SectionPage& page = s.pages[first + i];
      Ac21Page& slot = batch[i];
      auto fail = [&](CodecError e) -> std::optional<CodecError> {
        if (!reader.options.failsafe) return e;
        slot.failed = true;
        slot.error = e.text();
        return std::nullopt;
      };
      const auto it = page.page_id >= INT32_MIN && page.page_id <= INT32_MAX
                          ? header.page_map.find(static_cast<std::int32_t>(page.page_id))
                          : header.page_map.end();
      if (it == header.page_map.end()) {
        if (!reader.options.failsafe)
          return std::unexpected(parse_error("Page " + std::to_string(page.page_id) + " not found in page map"));
        slot.failed = true;
        slot.error = "page " + std::to_string(page.page_id) + " not found in page map";
        continue;
      }
      std::int64_t position = 0;
      if (__builtin_add_overflow(it->second.position, kAc21PageAreaStart, &position) || position < 0) {
        if (auto e = fail(CodecError(codec_error::InvalidFormat{"AC21 page " + std::to_string(page.page_id) +
                                                                " offset " + std::to_string(it->second.position) +
                                                                " is out of range"})))
          return std::unexpected(*e);
        continue;
      }
      const auto pos = static_cast<std::uint64_t>(position);
      if (plain) {
        const std::uint8_t* b = dwg_bytes::take(reader, pos, static_cast<std::uint64_t>(page.decompressed_size));
        if (!b) {
          if (auto e = fail(dwg_bytes::end_of_data())) return std::unexpected(*e);
          continue;
        }
        slot.raw.assign(b, b + page.decompressed_size);
        continue;
      }
      const auto aligned = ac21_aligned_page_size(static_cast<std::uint64_t>(page.compressed_size), 1);
      if (!aligned) {
        if (auto e = fail(aligned.error())) return std::unexpected(*e);
        continue;
      }
      slot.aligned = *aligned;
      slot.blocks = (*aligned + kRsDataBlock - 1) / kRsDataBlock;
      slot.raw.assign(slot.blocks * 255, 0);
      const std::uint64_t size = reader.size();
      const std::uint64_t got = pos < size ? std::min<std::uint64_t>(slot.raw.size(), size - pos) : 0;
      if (got > 0) std::copy_n(reader.input->data() + pos, got, slot.raw.begin());
      reader.position = pos + got;
      if (got < slot.raw.size())
        push_reader_note(reader, 2,
                         "AC21 page " + std::to_string(page.page_id) + " of section '" + name + "' ends " +
                             std::to_string(slot.raw.size() - got) + " bytes past the end of the file; read as zeros");
    }
    if (!plain) {
      tbb::parallel_for(std::size_t{0}, n, [&](std::size_t i) {
        Ac21Page& slot = batch[i];
        if (slot.failed) return;
        const SectionPage& page = s.pages[first + i];
        slot.raw = read_rs_page(slot.raw, slot.aligned, slot.blocks, kRsDataBlock,
                                static_cast<std::uint64_t>(page.compressed_size),
                                static_cast<std::uint64_t>(page.decompressed_size));
      });
    }
    for (std::size_t i = 0; i < n; ++i) {
      const SectionPage& page = s.pages[first + i];
      Ac21Page& slot = batch[i];
      if (slot.failed) {
        ++skipped;
        push_reader_note(reader, 3,
                         "Failsafe: skipped corrupt page " + std::to_string(page.page_id) + " in section '" + name +
                             "': " + slot.error);
        out.resize(out.size() + static_cast<std::size_t>(page.decompressed_size));
        continue;
      }
      out.insert(out.end(), slot.raw.begin(), slot.raw.end());
    }
    // Never past the declared size: what lies beyond it is cut anyway.
    if (out.size() > *declared) out.resize(*declared);
    first += n;
  }
  if (skipped > 0)
    push_reader_note(reader, 2,
                     "Failsafe: " + std::to_string(skipped) + " of " + std::to_string(count) +
                         " pages skipped in section '" + name + "'");
  if (out.size() > *declared) out.resize(*declared);
  return out;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, CodecError> extract_section(DwgReader& reader, const DwgFileHeader& header,
                                                                     std::string_view name) {
  const bool perf = std::getenv("PERF") != nullptr;
  const auto t0 = std::chrono::steady_clock::now();
  if (!header.locators.empty()) {
    const auto it = header.locators.find(std::string(name));
    if (it == header.locators.end())
      return std::unexpected(parse_error("Section '" + std::string(name) + "' not found in AC15 locator records"));
    auto result = extract_ac15(reader, name, it->second);
    if (perf && result) print_perf(name, "ac15", t0, result->size());
    return result;
  }
  const auto s = std::find_if(header.sections.begin(), header.sections.end(),
                              [&](const SectionDescriptor& d) { return d.name == name; });
  if (header.release_2004) {
    if (s == header.sections.end())
      return std::unexpected(parse_error("Section '" + std::string(name) + "' not found in AC18 file"));
    auto result = extract_ac18(reader, header, *s);
    if (perf) print_perf(name, "ac18", t0, result ? result->size() : 0);
    return result;
  }
  if (s == header.sections.end())
    return std::unexpected(parse_error("Section '" + std::string(name) + "' not found in file"));
  auto result = extract_ac21(reader, header, *s);
  if (perf && result) print_perf(name, "ac21", t0, result->size(), " pages=" + std::to_string(s->pages.size()));
  return result;
}

}  // namespace dravelin
