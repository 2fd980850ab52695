// Point and derivative evaluation up to degree 10 must not allocate. The global allocation
// functions are replaced (for this test executable) by counting ones.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "geom/spline.hpp"

namespace {
std::atomic<long> g_allocations{0};

void* counted_alloc(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return counted_alloc(n); }
void* operator new[](std::size_t n) { return counted_alloc(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace ovik::geom;

TEST(SplineEval, NoAllocationUpToDegreeTen) {
  for (std::size_t p : {1u, 3u, 7u, 10u, 11u}) {
    Spline s;
    s.degree = p;
    const std::size_t n = p + 6;
    for (std::size_t i = 0; i < n; ++i) {
      s.control.push_back({static_cast<double>(i), static_cast<double>(i % 3)});
      s.weights.push_back(1.0 + 0.1 * static_cast<double>(i));
    }
    for (std::size_t i = 0; i < n + p + 1; ++i) s.knots.push_back(static_cast<double>(i));
    ASSERT_TRUE(spline_is_valid(s));

    const long before = g_allocations.load();
    double acc = 0.0;
    for (int i = 0; i <= 100; ++i) {
      const double t = static_cast<double>(p) + i * 0.06;
      acc += spline_point_at(s, t).x + spline_derivative_at(s, t).y + spline_tangent_at(s, t).x;
    }
    const long made = g_allocations.load() - before;
    EXPECT_TRUE(std::isfinite(acc));
    if (p <= 10) {
      EXPECT_EQ(made, 0) << "degree " << p;
    } else {
      EXPECT_GT(made, 0) << "degree " << p;  // the counter does see allocations
    }
  }
}
