#include "dxf/format_ranges.hpp"

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <vector>

#include "dxf/reader_common.hpp"

namespace ovik::dxf::detail {

namespace {

constexpr std::size_t kGroupsPerRange = std::size_t(1) << 15;

}  // namespace

void format_in_ranges(std::span<const DxfTag> tags, std::string& out,
                      const std::function<void(std::span<const DxfTag>, std::string&)>& format) {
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

}  // namespace ovik::dxf::detail
