#include "dravelin/src/io/dwg/ac18_header.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.hpp"
#include "dravelin/src/io/dwg/ac18_compression.hpp"
#include "dravelin/src/io/dwg/file_bytes.hpp"
#include "dravelin/src/io/dwg/size_check.hpp"

namespace dravelin {

namespace {

using namespace dwg_bytes;

constexpr std::uint64_t kInnerHeaderAt = 0x80;
constexpr std::uint64_t kInnerHeaderSize = 0x6C;
constexpr std::int64_t kPageAreaStart = 0x100;
constexpr std::int32_t kMaxCompressedSystemPage = 10000000;
constexpr SizeRange kSystemPageRange{1, 16777216, false};

CodecError invalid(std::string text) { return CodecError(codec_error::InvalidFormat{std::move(text)}); }

// A system page at pos: its header, then its data decompressed or as stored.
std::expected<std::vector<std::uint8_t>, CodecError> read_system_page(DwgReader& r, std::uint64_t pos,
                                                                      std::string_view what) {
  const std::uint8_t* h = take(r, pos, 20);
  if (!h) return std::unexpected(end_of_data());
  const std::int32_t decompressed = le32(h + 4);
  const std::int32_t compressed = le32(h + 8);
  const std::int32_t compression = le32(h + 12);
  if (compressed < 1 || compressed > kMaxCompressedSystemPage)
    return std::unexpected(invalid("Invalid AC18 " + std::string(what) + " compressed size: " + std::to_string(compressed)));
  const auto size = check_size_range("AC18 " + std::string(what) + " decompressed size", decompressed, kSystemPageRange);
  if (!size) return std::unexpected(size.error());
  const std::uint8_t* data = take(r, pos + 20, static_cast<std::uint64_t>(compressed));
  if (!data) return std::unexpected(end_of_data());
  const std::span<const std::uint8_t> bytes(data, static_cast<std::size_t>(compressed));
  if (compression == 2) return decompress_ac18(bytes, *size);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::string hex_upper(std::uint64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace

const std::array<std::uint8_t, 256>& ac18_header_sequence() {
  static const std::array<std::uint8_t, 256> seq = [] {
    std::array<std::uint8_t, 256> s{};
    std::uint32_t x = 1;
    for (auto& b : s) {
      x = x * 0x343FDu + 0x269EC3u;
      b = static_cast<std::uint8_t>(x >> 16);
    }
    return s;
  }();
  return seq;
}

std::expected<void, CodecError> read_file_header_ac18(DwgReader& reader, DwgFileHeader& header) {
  const std::uint8_t* stored = take(reader, kInnerHeaderAt, kInnerHeaderSize);
  if (!stored) return std::unexpected(end_of_data());
  const auto& seq = ac18_header_sequence();
  std::array<std::uint8_t, kInnerHeaderSize> block{};
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = (i < 0x10 || (i >= 0x50 && i < 0x60)) ? static_cast<std::uint8_t>(stored[i] ^ seq[i]) : stored[i];
  static constexpr char kId[12] = {'A', 'c', 'F', 's', 's', 'F', 'c', 'A', 'J', 'M', 'B', '\0'};
  if (std::memcmp(block.data(), kId, sizeof kId) != 0)
    return std::unexpected(invalid("Invalid AC18 inner file header identifier"));
  header.release_2004 = true;
  // Checked: the address is a file value, and the page map lies 0x100 past it.
  const std::int64_t address = le64(block.data() + 0x54);
  std::uint64_t page_map = 0;
  if (__builtin_add_overflow(static_cast<std::uint64_t>(address), std::uint64_t{0x100}, &page_map))
    return std::unexpected(invalid("AC18 page map address " + std::to_string(address) + " is out of range"));
  const std::int32_t section_map = le32(block.data() + 0x5C);
  push_reader_note(reader, 2,
                   "AC18 inner header: page_map_address=" + hex_upper(page_map) +
                       ", section_map_id=" + std::to_string(section_map));
  if (auto r = read_page_map_ac18(reader, header, page_map); !r) return r;
  return read_section_map_ac18(reader, header, section_map);
}

std::expected<void, CodecError> read_page_map_ac18(DwgReader& reader, DwgFileHeader& header, std::uint64_t position) {
  auto data = read_system_page(reader, position, "page map");
  if (!data) return std::unexpected(data.error());
  std::int64_t running = kPageAreaStart;
  for (std::size_t at = 0; data->size() - at >= 8; at += 8) {
    const std::int32_t number = le32(data->data() + at);
    const std::int32_t size = le32(data->data() + at + 4);
    if (size <= 0) continue;
    if (number > 0) header.page_map[number] = PageLocation{running, size};
    running += size;  // at most 2 million records of under 2^31 bytes: no overflow
  }
  push_reader_note(reader, 2, "AC18: Read " + std::to_string(header.page_map.size()) + " page records from page map");
  return {};
}

std::expected<void, CodecError> read_section_map_ac18(DwgReader& reader, DwgFileHeader& header, std::int32_t page) {
  const auto it = header.page_map.find(page);
  if (it == header.page_map.end())
    return std::unexpected(invalid("AC18 section map page " + std::to_string(page) + " not found in page records"));
  auto data = read_system_page(reader, static_cast<std::uint64_t>(it->second.position), "section map");
  if (!data) return std::unexpected(data.error());
  const auto& d = *data;
  if (d.size() < 20) return std::unexpected(end_of_data());
  const std::int32_t count = le32(d.data());
  std::size_t at = 20;
  for (std::int32_t i = 0; i < count; ++i) {
    if (d.size() - at < 96) return std::unexpected(end_of_data());
    const std::uint8_t* p = d.data() + at;
    SectionDescriptor s;
    s.data_size = le64(p);
    s.page_count = le32(p + 8);
    s.max_page_size = le32(p + 12);
    s.compression = le32(p + 20);
    s.encryption = le32(p + 28);
    const auto* name = reinterpret_cast<const char*>(p + 32);
    s.name = ovik::base::utf8_lossy(std::string_view(name, strnlen(name, 64)));
    at += 96;
    // Each entry must be present, so the count is bounded by the data before anything grows.
    for (std::int64_t j = 0; j < s.page_count; ++j) {
      if (d.size() - at < 16) return std::unexpected(end_of_data());
      const std::uint8_t* e = d.data() + at;
      SectionPage pg;
      pg.page_id = le32(e);
      pg.compressed_size = le32(e + 4);
      pg.offset = le64(e + 8);
      pg.decompressed_size = s.max_page_size;
      s.pages.push_back(pg);
      at += 16;
    }
    if (!s.name.empty()) header.sections.push_back(std::move(s));
  }
  push_reader_note(reader, 2,
                   "AC18: Read " + std::to_string(header.sections.size()) + " section descriptors from section map");
  return {};
}

}  // namespace dravelin
