#pragma once
// The identity of every table, record, entity and object of a codec drawing.

#include <cstdint>
#include <limits>

namespace dravelin {

// 0 means "none" or "not given yet" and is never handed out.
using Handle = std::uint64_t;

inline constexpr Handle kLastHandle = std::numeric_limits<Handle>::max();

// h + 1, or the last handle when h already is it: handle counters stop at the top instead of
// wrapping to 0.
constexpr Handle handle_after(Handle h) noexcept { return h == kLastHandle ? h : h + 1; }

}  // namespace dravelin
