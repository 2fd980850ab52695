#include "dravelin/src/io/dwg/ac21_header.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/strings.hpp"
#include "dravelin/src/io/dwg/ac21_compression.hpp"
#include "dravelin/src/io/dwg/file_bytes.hpp"
#include "dravelin/src/io/dwg/r12/ac21_metadata.hpp"
#include "dravelin/src/io/dwg/reed_solomon.hpp"
#include "dravelin/src/io/dwg/size_check.hpp"

namespace dravelin {

namespace {

using namespace dwg_bytes;

constexpr std::uint64_t kAc21HeaderBlockSize = 1024;
constexpr std::uint64_t kAc21HeaderWords = 3;
constexpr std::uint64_t kAc21MaxAlignedPage = 100000008;  // exclusive
constexpr SizeRange kAc21SystemPageRange{1, 16777216, false};

CodecError ac21_invalid(std::string text) { return CodecError(codec_error::InvalidFormat{std::move(text)}); }

std::string ac21_hex(std::uint64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%016llX", static_cast<unsigned long long>(v));
  return buf;
}

std::uint64_t ac21_u64(const std::uint8_t* p) { return static_cast<std::uint64_t>(le64(p)); }

std::expected<std::uint64_t, CodecError> ac21_checked_size(std::string label, std::uint64_t value) {
  return check_size_range(label, value, kAc21SystemPageRange);
}

// UTF-16LE code units to UTF-8; an odd last byte is ignored, a lone surrogate becomes U+FFFD.
std::string utf16le_to_utf8(const std::uint8_t* p, std::size_t n) {
  std::string out;
  auto put = [&out](std::uint32_t c) { ovik::base::append_utf8(out, static_cast<char32_t>(c)); };
  const std::size_t units = n / 2;
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint32_t u = le16(p + 2 * i);
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
      const std::uint32_t v = le16(p + 2 * i + 2);
      if (v >= 0xDC00 && v < 0xE000) {
        put(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        ++i;
        continue;
      }
    }
    put(u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
  }
  return out;
}

}  // namespace

std::uint64_t ac21_header_field(const Ac21HeaderData& data, std::size_t offset) noexcept {
  if (offset > data.size() - 8) return 0;
  return ac21_u64(data.data() + offset);
}

std::expected<std::uint64_t, CodecError> ac21_aligned_page_size(std::uint64_t compressed, std::uint64_t factor) {
  std::uint64_t aligned = 0;
  std::uint64_t n = 0;
  const bool overflow = __builtin_add_overflow(compressed, std::uint64_t{7}, &aligned);
  aligned &= ~std::uint64_t{7};
  if (overflow || __builtin_mul_overflow(aligned, factor, &n) || n < 8 || n >= kAc21MaxAlignedPage)
    return std::unexpected(ac21_invalid("Invalid page buffer size: " + (overflow ? std::string("overflow") : std::to_string(n)) +
                                   " (compressed=" + std::to_string(compressed) + ", factor=" + std::to_string(factor) +
                                   ", aligned=" + std::to_string(aligned) + ")"));
  return n;
}

std::expected<std::vector<std::uint8_t>, CodecError> read_section_pages_ac21(DwgReader& reader, std::uint64_t offset,
                                                                             std::uint64_t compressed,
                                                                             std::uint64_t decompressed,
                                                                             std::uint64_t factor) {
  const auto n = ac21_aligned_page_size(compressed, factor);
  if (!n) return std::unexpected(n.error());
  std::uint64_t position = 0;
  if (__builtin_add_overflow(offset, static_cast<std::uint64_t>(kAc21PageAreaStart), &position))
    return std::unexpected(ac21_invalid("AC21 page offset " + std::to_string(offset) + " is out of range"));
  const std::uint64_t blocks = (*n + kRsSystemBlock - 1) / kRsSystemBlock;
  std::vector<std::uint8_t> coded(blocks * 255, 0);  // n < 100000008: no overflow
  const std::uint64_t size = reader.size();
  if (position < size) {
    const std::uint64_t got = std::min<std::uint64_t>(coded.size(), size - position);
    std::copy_n(reader.input->data() + position, got, coded.begin());
    reader.position = position + got;
  } else {
    reader.position = size;
  }
  return read_rs_page(coded, *n, blocks, kRsSystemBlock, compressed, decompressed);
}

std::expected<void, CodecError> read_file_header_ac21(DwgReader& reader, DwgFileHeader& header) {
  const std::uint8_t* block = take(reader, reader.position, kAc21HeaderBlockSize);
  if (!block) return std::unexpected(end_of_data());
  // Three interleaved (255, 239) words: byte k of word j is block byte 3k + j; the data bytes
  // are taken as they are.
  std::array<std::uint8_t, kAc21HeaderWords * kRsSystemBlock> data{};
  for (std::uint64_t j = 0; j < kAc21HeaderWords; ++j)
    for (std::uint64_t k = 0; k < kRsSystemBlock; ++k) data[j * kRsSystemBlock + k] = block[3 * k + j];
  const std::uint64_t crc = ac21_u64(data.data());
  const std::uint64_t key = ac21_u64(data.data() + 8);
  const std::uint64_t data_crc = ac21_u64(data.data() + 0x10);
  const std::int32_t length = le32(data.data() + 0x18);
  header.ac21_crc = crc;
  header.ac21_unknown_key = key;
  header.ac21_compressed_data_crc = data_crc;
  push_reader_note(reader, 2,
                   "AC1021 header: CRC=" + ac21_hex(crc) + ", UnknownKey=" + ac21_hex(key) +
                       ", CompressedDataCRC=" + ac21_hex(data_crc) + ", ComprLen=" + std::to_string(length));

  std::array<std::uint8_t, kAc21MetadataSize> raw{};
  const std::span<const std::uint8_t> payload(data.data() + 0x20, data.size() - 0x20);
  if (length < 0) {
    const std::uint64_t plain = std::min<std::uint64_t>(-static_cast<std::int64_t>(length), raw.size());
    std::copy_n(payload.begin(), plain, raw.begin());
  } else {
    decompress_ac21(data, 0x20, static_cast<std::uint32_t>(length), raw);
  }
  const auto meta = read_ac21_metadata(raw);
  if (!meta) return std::unexpected(meta.error());
  const Ac21HeaderData& h = *meta;
  push_reader_note(reader, 2, "AC1021 Header CRC-64 extracted: " + ac21_hex(ac21_header_field(h, 0x108)));
  push_reader_note(reader, 2,
                   "AC1021 CRC Seeds: CrcSeed=" + ac21_hex(ac21_header_field(h, 0xF0)) +
                       ", CrcSeedEncoded=" + ac21_hex(ac21_header_field(h, 0xF8)) +
                       ", RandomSeed=" + ac21_hex(ac21_header_field(h, 0x100)));
  push_reader_note(reader, 2,
                   "AC1021 Pages Map CRC: compressed=" + ac21_hex(ac21_header_field(h, 0x10)) +
                       ", uncompressed=" + ac21_hex(ac21_header_field(h, 0x80)) +
                       ", seed=" + ac21_hex(ac21_header_field(h, 0x20)));
  push_reader_note(reader, 2,
                   "AC1021 Sections Map CRC: compressed=" + ac21_hex(ac21_header_field(h, 0xD0)) +
                       ", uncompressed=" + ac21_hex(ac21_header_field(h, 0xA8)) +
                       ", seed=" + ac21_hex(ac21_header_field(h, 0xE0)));
  if (auto r = read_page_map_ac21(reader, header, h); !r) return r;
  if (auto r = read_section_map_ac21(reader, header, h); !r) return r;
  header.ac21_header_data = h;
  return {};
}

std::expected<void, CodecError> read_page_map_ac21(DwgReader& reader, DwgFileHeader& header,
                                                   const Ac21HeaderData& data) {
  const auto compressed = ac21_checked_size("AC21 page map compressed size", ac21_header_field(data, 0x50));
  if (!compressed) return std::unexpected(compressed.error());
  const auto decompressed = ac21_checked_size("AC21 page map decompressed size", ac21_header_field(data, 0x58));
  if (!decompressed) return std::unexpected(decompressed.error());
  const auto page = read_section_pages_ac21(reader, ac21_header_field(data, 0x38), *compressed, *decompressed,
                                            ac21_header_field(data, 0x18));
  if (!page) return std::unexpected(page.error());
  const auto& d = *page;
  std::int64_t running = 0;
  for (std::size_t at = 0; at < d.size(); at += 16) {
    if (d.size() - at < 16) return std::unexpected(end_of_data());
    const std::int64_t size = le64(d.data() + at);
    const std::int64_t id = le64(d.data() + at + 8);
    if (size == 0 && id == 0) break;
    // The map is keyed by 32-bit page numbers: an id whose magnitude does not fit is damage,
    // as is a running offset that no longer fits 64 bits.
    if (id < -INT32_MAX || id > INT32_MAX)
      return std::unexpected(ac21_invalid("AC21 page id " + std::to_string(id) + " is out of range"));
    const auto key = static_cast<std::int32_t>(id < 0 ? -id : id);
    header.page_map[key] = PageLocation{running, size};
    if (__builtin_add_overflow(running, size, &running))
      return std::unexpected(ac21_invalid("AC21 page map offset overflows after page " + std::to_string(key)));
  }
  push_reader_note(reader, 2, "AC1021: Read " + std::to_string(header.page_map.size()) + " page records from page map");
  return {};
}

std::expected<void, CodecError> read_section_map_ac21(DwgReader& reader, DwgFileHeader& header,
                                                      const Ac21HeaderData& data) {
  const auto id = static_cast<std::int32_t>(static_cast<std::uint32_t>(ac21_header_field(data, 0xC0)));
  const auto it = header.page_map.find(id);
  if (it == header.page_map.end())
    return std::unexpected(ac21_invalid("Section map page ID " + std::to_string(id) + " not found in page records"));
  const auto compressed = ac21_checked_size("AC21 section map compressed size", ac21_header_field(data, 0xB0));
  if (!compressed) return std::unexpected(compressed.error());
  const auto decompressed = ac21_checked_size("AC21 section map decompressed size", ac21_header_field(data, 0xC8));
  if (!decompressed) return std::unexpected(decompressed.error());
  if (it->second.position < 0)
    return std::unexpected(ac21_invalid("AC21 section map page offset " + std::to_string(it->second.position) +
                                   " is out of range"));
  const auto page = read_section_pages_ac21(reader, static_cast<std::uint64_t>(it->second.position), *compressed,
                                            *decompressed, ac21_header_field(data, 0xD8));
  if (!page) return std::unexpected(page.error());
  const auto& d = *page;
  std::size_t at = 0;
  while (d.size() - at >= 64) {
    const std::uint8_t* p = d.data() + at;
    SectionDescriptor s;
    s.data_size = le64(p);
    s.max_page_size = le64(p + 0x08);
    s.encryption = le64(p + 0x10);
    s.hash_code = le64(p + 0x18);
    const std::int64_t name_length = le64(p + 0x20);
    s.compression = le64(p + 0x30);
    s.page_count = le64(p + 0x38);
    at += 64;
    if (name_length > 0) {
      if (static_cast<std::uint64_t>(name_length) > d.size() - at) break;
      s.name = utf16le_to_utf8(d.data() + at, static_cast<std::size_t>(name_length));
      while (!s.name.empty() && s.name.back() == '\0') s.name.pop_back();
      at += static_cast<std::size_t>(name_length);
    }
    // Each record is confirmed present before it is kept; a count beyond the data ends the pages.
    for (std::int64_t j = 0; j < s.page_count && d.size() - at >= 56; ++j) {
      const std::uint8_t* e = d.data() + at;
      SectionPage pg;
      pg.offset = le64(e);
      pg.size = le64(e + 0x08);
      pg.page_id = le64(e + 0x10);
      pg.decompressed_size = le64(e + 0x18);
      pg.compressed_size = le64(e + 0x20);
      pg.checksum = ac21_u64(e + 0x28);
      pg.crc = ac21_u64(e + 0x30);
      push_reader_note(reader, 2,
                       "  Section '" + s.name + "' page " + std::to_string(pg.page_id) + ": CRC=" + ac21_hex(pg.crc) +
                           ", Checksum=" + ac21_hex(pg.checksum) + ", CompSize=" + std::to_string(pg.compressed_size) +
                           ", DecompSize=" + std::to_string(pg.decompressed_size));
      s.pages.push_back(pg);
      at += 56;
    }
    if (name_length > 0) header.sections.push_back(std::move(s));
  }
  push_reader_note(reader, 2,
                   "AC1021: Read " + std::to_string(header.sections.size()) + " section descriptors from section map");
  return {};
}

}  // namespace dravelin
