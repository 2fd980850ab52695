#pragma once
// Advice to the kernel about large blocks of memory.

#include <cstddef>

namespace ovik::base {

// Asks the kernel to back a large fresh block with huge pages: a block that is filled page by
// page (a file read into memory, a list of a drawing's groups) costs more in 4 KiB page faults
// than in the work of filling it. A block under two huge pages is left alone.
void advise_huge_pages(const void* p, std::size_t bytes) noexcept;

// Has the system back the whole pages of [p, p + bytes) with zeroed memory now, as a first
// write would, without writing them: several threads populating parts of one large block
// share the cost of clearing it that a single thread would otherwise pay fault by fault.
// False when the system cannot do it (the pages are then backed when first written).
bool populate_for_write(const void* p, std::size_t bytes) noexcept;

}  // namespace ovik::base
