#pragma once
// Pieces shared by the text and binary readers.

#include <cstdint>
#include <optional>
#include <string_view>

#include "dxf/reader.hpp"

namespace ovik::dxf::detail {

// What one group costs in memory on average: the tag itself plus the heap text of the longer
// values (about 11 bytes a group on real drawings), with some room to spare.
inline constexpr std::uint64_t kBytesPerGroupEstimate = sizeof(DxfTag) + 16;

// True when `bytes` more can be had. Linux promises memory it may not have, so a reservation
// that succeeds proves nothing: the readers compare their need with what is really available.
bool memory_allows(std::uint64_t bytes);

// Asks the kernel to back a large fresh block with huge pages: a drawing's group list is touched
// page by page as it fills, and with 4 KiB pages the faults cost more than the parsing.
void advise_huge_pages(const void* p, std::size_t bytes) noexcept;

// Reserves room for `n` groups in an empty `tags`, untouched and backed by huge pages where they
// pay; false when the memory is not there.
bool reserve_tags(std::vector<DxfTag>& tags, std::size_t n) noexcept;

// Makes an empty `tags` hold `n` empty groups, for a reader that then fills them on all cores:
// the block's pages are backed on all cores first, as backing them one fault at a time on the
// calling thread costs more than the fill. False when the memory is not there.
bool size_tags(std::vector<DxfTag>& tags, std::size_t n) noexcept;

// Grows `tags` to hold one more group; false when the memory is not there.
bool grow_for_one_more(std::vector<DxfTag>& tags);

// Code 0 with a text reading "EOF" once trailing white space is removed.
bool is_eof_tag(std::int32_t code, const DxfValue& v) noexcept;

// The value of the four hexadecimal digits (either case) at `pos`, as "\U+" and "\M+" escapes
// write them; none when fewer than four remain or one is no hexadecimal digit.
std::optional<std::uint16_t> hex4_at(std::string_view s, std::size_t pos) noexcept;

}  // namespace ovik::dxf::detail
