#include "dxf/format_ranges.hpp"

#include <tbb/parallel_for.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <atomic>
#include <memory>
#include <vector>

#include "dxf/reader_common.hpp"

namespace ovik::dxf::detail {

namespace {

constexpr std::size_t kGroupsPerRange = std::size_t(1) << 15;

}  // namespace

void format_in_ranges(std::span<const DxfTag> tags, std::string& out, const RangeFormat& format) {
  const std::size_t ranges = (tags.size() + kGroupsPerRange - 1) / kGroupsPerRange;
  if (ranges < 4 || tbb::this_task_arena::max_concurrency() < 2) {
    format(tags, out);
    return;
  }
  std::vector<std::string> pieces(ranges);
  tbb::parallel_for(std::size_t{0}, ranges, [&](std::size_t i) {
    const std::span<const DxfTag> part = tags.subspan(i * kGroupsPerRange, std::min(kGroupsPerRange, tags.size() - i * kGroupsPerRange));
    format(part, pieces[i]);
  });
  std::size_t total = out.size();
  for (const auto& p : pieces) total += p.size();
  std::string joined;
  joined.reserve(total);
  advise_huge_pages(joined.data(), joined.capacity());
  joined += out;
  for (auto& p : pieces) {
    joined += p;
    std::string().swap(p);
  }
  out = std::move(joined);
}

bool format_ranges_into(std::span<const DxfTag> tags, const RangeFormat& format,
                        const std::function<bool(std::string_view)>& sink) {
  const std::size_t ranges = (tags.size() + kGroupsPerRange - 1) / kGroupsPerRange;
  const auto range_at = [&](std::size_t i) {
    return tags.subspan(i * kGroupsPerRange, std::min(kGroupsPerRange, tags.size() - i * kGroupsPerRange));
  };
  const int threads = tbb::this_task_arena::max_concurrency();
  if (ranges < 4 || threads < 2) {
    // One buffer, reused: the bytes go out as each range is done.
    std::string piece;
    for (std::size_t i = 0; i < ranges; ++i) {
      piece.clear();
      format(range_at(i), piece);
      if (!sink(piece)) return false;
    }
    return true;
  }
  // Ranges are handed out in order, formatted on any core and passed to the sink in order; the
  // number in flight bounds what is held to a few ranges per core.
  std::size_t next = 0;
  std::atomic<bool> refused{false};
  using Piece = std::shared_ptr<std::string>;
  tbb::parallel_pipeline(
      static_cast<std::size_t>(threads) * 2,
      tbb::make_filter<void, std::size_t>(tbb::filter_mode::serial_in_order,
                                          [&](tbb::flow_control& fc) -> std::size_t {
                                            if (next >= ranges || refused.load(std::memory_order_relaxed)) {
                                              fc.stop();
                                              return 0;
                                            }
                                            return next++;
                                          }) &
          tbb::make_filter<std::size_t, Piece>(tbb::filter_mode::parallel,
                                               [&](std::size_t i) {
                                                 auto piece = std::make_shared<std::string>();
                                                 if (!refused.load(std::memory_order_relaxed)) format(range_at(i), *piece);
                                                 return piece;
                                               }) &
          tbb::make_filter<Piece, void>(tbb::filter_mode::serial_in_order, [&](const Piece& piece) {
            if (refused.load(std::memory_order_relaxed)) return;
            if (!sink(*piece)) refused.store(true, std::memory_order_relaxed);
          }));
  return !refused.load();
}

}  // namespace ovik::dxf::detail
