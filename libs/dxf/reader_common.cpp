#include "dxf/reader_common.hpp"

#include "base/pages.hpp"

#include <fmt/core.h>
#include <sys/mman.h>
#include <tbb/parallel_for.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <string>

#include "base/strings.hpp"
#include "dxf/excerpt.hpp"
#include "dxf/number.hpp"

namespace ovik::dxf {

namespace {

std::optional<std::uint64_t> read_u64_file(const char* path) {
  std::ifstream f(path);
  std::string s;
  if (!f || !(f >> s)) return std::nullopt;
  const auto v = parse_dxf_i64(s);
  if (!v || *v < 0) return std::nullopt;  // "max" and the like: no limit here
  return std::uint64_t(*v);
}

std::optional<std::uint64_t> meminfo_available() {
  std::ifstream f("/proc/meminfo");
  std::string key;
  std::uint64_t kb = 0;
  std::string unit;
  while (f >> key >> kb) {
    std::getline(f, unit);
    if (key == "MemAvailable:") return kb * 1024;
  }
  return std::nullopt;
}

}  // namespace

std::string DxfReadError::message() const {
  struct Visitor {
    std::string operator()(const NotDxf&) const { return "not a DXF file"; }
    std::string operator()(const Syntax& s) const {
      return fmt::format("line {}: bad group code `{}`", s.line, message_excerpt(s.code));
    }
    std::string operator()(const UnexpectedEof&) const { return "unexpected end of file"; }
    std::string operator()(const TooManyTags& t) const {
      return fmt::format(
          "drawing too large: {} DXF group codes, more than the {} Tessaron reads (set OVIK_MAX_DXF_TAGS to read more)",
          t.count, t.limit);
    }
    std::string operator()(const NoMemory& n) const {
      return fmt::format("not enough memory to read this drawing's {} DXF group codes", n.count);
    }
    std::string operator()(const DamagedBinary& d) const {
      return fmt::format("binary DXF: the file is damaged at byte {}: {}", d.offset, d.what);
    }
  };
  return std::visit(Visitor{}, kind);
}

std::optional<std::uint64_t> available_memory_bytes() {
  std::optional<std::uint64_t> avail = meminfo_available();
  if (!avail) {
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && size > 0) avail = std::uint64_t(pages) * std::uint64_t(size);
  }
  // A container's own limit may be far below the machine's memory.
  const auto max = read_u64_file("/sys/fs/cgroup/memory.max");
  const auto cur = read_u64_file("/sys/fs/cgroup/memory.current");
  if (max && cur) {
    const std::uint64_t room = *max > *cur ? *max - *cur : 0;
    if (!avail || room < *avail) avail = room;
  }
  return avail;
}

std::optional<std::uint64_t> parse_dxf_tag_limit(std::string_view text) noexcept {
  std::uint64_t v = 0;
  bool any = false;
  std::size_t i = (!text.empty() && text[0] == '+') ? 1 : 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '_') continue;
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = std::uint64_t(c - '0');
    if (v > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
    any = true;
  }
  if (!any || v == 0) return std::nullopt;
  return v;
}

std::uint64_t dxf_tag_limit_from_env() {
  for (const char* name : {"OVIK_MAX_DXF_TAGS", "TESSARON_MAX_DXF_TAGS"}) {
    if (const char* v = std::getenv(name))
      if (auto limit = parse_dxf_tag_limit(v)) return *limit;
  }
  return DXF_TAG_LIMIT_DEFAULT;
}

bool is_binary_dxf(std::string_view bytes) noexcept {
  return bytes.size() >= BINARY_DXF_SENTINEL.size() && bytes.starts_with(BINARY_DXF_SENTINEL);
}

DxfReadResult tokenize_dxf(std::string_view bytes, std::uint64_t limit) {
  if (is_binary_dxf(bytes)) return read_binary_dxf_tags(bytes.substr(BINARY_DXF_SENTINEL.size()), limit);
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return read_text_dxf_bytes(bytes, limit);
}

namespace detail {

bool memory_allows(std::uint64_t bytes) {
  const auto avail = available_memory_bytes();
  return !avail || bytes <= *avail;
}

void advise_huge_pages(const void* p, std::size_t bytes) noexcept { base::advise_huge_pages(p, bytes); }

bool reserve_tags(std::vector<DxfTag>& tags, std::size_t n) noexcept {
  try {
    tags.reserve(n);
  } catch (const std::exception&) {
    return false;
  }
  advise_huge_pages(tags.data(), tags.capacity() * sizeof(DxfTag));
  return true;
}

bool size_tags(std::vector<DxfTag>& tags, std::size_t n) noexcept {
  if (!reserve_tags(tags, n)) return false;
  constexpr std::size_t kPart = std::size_t{16} << 20;
  const std::size_t bytes = tags.capacity() * sizeof(DxfTag);
  if (bytes >= 2 * kPart) {
    const char* const block = reinterpret_cast<const char*>(tags.data());
    try {
      tbb::parallel_for(std::size_t{0}, (bytes + kPart - 1) / kPart, [&](std::size_t i) {
        base::populate_for_write(block + i * kPart, std::min(kPart, bytes - i * kPart));
      });
    } catch (...) {
      // The pages are then backed as the groups are made.
    }
  }
  try {
    tags.resize(n);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool grow_for_one_more(std::vector<DxfTag>& tags) {
  if (tags.size() < tags.capacity()) return true;
  const std::size_t cap = std::max<std::size_t>(4, tags.capacity() * 2);
  if (cap > tags.max_size()) return false;
  // The new block is needed while the old one still lives.
  if (cap > 4096 && !memory_allows(std::uint64_t(cap) * kBytesPerGroupEstimate)) return false;
  // Reserve the new block untouched, ask for huge pages, then move the groups over (within the
  // reserved room, so the move allocates nothing more).
  std::vector<DxfTag> bigger;
  if (!reserve_tags(bigger, cap)) return false;
  bigger.insert(bigger.end(), std::make_move_iterator(tags.begin()), std::make_move_iterator(tags.end()));
  tags.swap(bigger);
  return true;
}

bool is_eof_tag(std::int32_t code, const DxfValue& v) noexcept {
  return code == 0 && v.kind() == DxfValue::Kind::Text && base::trim_end(v.text()) == "EOF";
}

std::optional<std::uint16_t> hex4_at(std::string_view s, std::size_t pos) noexcept {
  if (pos > s.size() || s.size() - pos < 4) return std::nullopt;
  unsigned v = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const char c = s[pos + i];
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return std::nullopt;
    v = v << 4 | unsigned(d);
  }
  return std::uint16_t(v);
}

}  // namespace detail

}  // namespace ovik::dxf
