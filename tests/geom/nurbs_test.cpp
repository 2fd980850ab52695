#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "geom/nurbs.hpp"

using namespace ovik::geom;

namespace {

using Matrix = std::vector<std::vector<double>>;

// Plain dense Gaussian elimination with full-column partial pivoting, as a reference.
std::vector<double> dense_solve(Matrix a, std::vector<double> b) {
  const std::size_t n = b.size();
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t piv = k;
    for (std::size_t r = k + 1; r < n; ++r)
      if (std::fabs(a[r][k]) > std::fabs(a[piv][k])) piv = r;
    std::swap(a[k], a[piv]);
    std::swap(b[k], b[piv]);
    for (std::size_t r = k + 1; r < n; ++r) {
      const double f = a[r][k] / a[k][k];
      for (std::size_t j = k; j < n; ++j) a[r][j] -= f * a[k][j];
      b[r] -= f * b[k];
    }
  }
  std::vector<double> x(n);
  for (std::size_t i = n; i-- > 0;) {
    double s = b[i];
    for (std::size_t j = i + 1; j < n; ++j) s -= a[i][j] * x[j];
    x[i] = s / a[i][i];
  }
  return x;
}

// A random diagonally dominant matrix with `kl` sub- and `ku` super-diagonals, plus optional
// wrapped corner entries like those of a periodic fit.
Matrix banded(std::mt19937_64& rng, std::size_t n, std::size_t kl, std::size_t ku, bool wrapped) {
  std::uniform_real_distribution<double> v(-1, 1);
  Matrix a(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i >= kl ? i - kl : 0; j <= std::min(n - 1, i + ku); ++j) a[i][j] = v(rng);
    a[i][i] = (a[i][i] >= 0 ? 1 : -1) * (0.1 + std::fabs(a[i][i]));  // not always dominant
  }
  if (wrapped && n > 3) {
    a[0][n - 1] = v(rng);
    a[n - 1][0] = v(rng);
  }
  return a;
}

}  // namespace

TEST(Basis, CubicBezierAtHalf) {
  const std::vector<double> u = {0, 0, 0, 0, 1, 1, 1, 1};
  const auto n = basis_functions(3, 0.5, 3, u);
  ASSERT_EQ(n.size(), 4u);
  EXPECT_DOUBLE_EQ(n[0], 0.125);
  EXPECT_DOUBLE_EQ(n[1], 0.375);
  EXPECT_DOUBLE_EQ(n[2], 0.375);
  EXPECT_DOUBLE_EQ(n[3], 0.125);
}

TEST(Basis, PartitionOfUnityAndMissingKnots) {
  std::mt19937_64 rng(9);
  std::uniform_real_distribution<double> step(0.1, 1.0);
  for (std::size_t p = 1; p <= 12; ++p) {
    std::vector<double> u;
    double v = 0;
    for (std::size_t i = 0; i < 2 * p + 6; ++i) u.push_back(v += step(rng));
    const std::size_t m = u.size() - p - 1;
    std::uniform_real_distribution<double> in(u[p], u[m]);
    for (int i = 0; i < 20; ++i) {
      const double t = in(rng);
      const std::size_t s = find_span(u, p, m, t);
      ASSERT_GE(t, u[s]);
      ASSERT_LT(t, u[s + 1]);
      double sum = 0;
      for (double b : basis_functions(s, t, p, u)) {
        EXPECT_GE(b, -1e-15);
        sum += b;
      }
      EXPECT_NEAR(sum, 1.0, 1e-13);
    }
  }
  // Knots past the end read as 0 and repeated knots give zero denominators: no failure.
  const auto n = basis_functions(5, 0.5, 4, std::vector<double>{0, 1});
  EXPECT_EQ(n.size(), 5u);
  const auto z = basis_functions(2, 0.0, 2, std::vector<double>{0, 0, 0, 0, 0, 0});
  for (double b : z) EXPECT_TRUE(std::isfinite(b));
}

TEST(FindSpan, LastSpanAndMissingKnots) {
  const std::vector<double> u = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  EXPECT_EQ(find_span(u, 3, 5, 1.0), 4u);
  EXPECT_EQ(find_span(u, 3, 5, 0.0), 3u);
  EXPECT_EQ(find_span(u, 3, 5, 0.5), 4u);
  EXPECT_EQ(find_span(u, 3, 5, std::numeric_limits<double>::quiet_NaN()), 4u);
  // Short knot vectors read missing knots as 0 (U[mid]) and 1 (U[mid + 1], U[m]).
  EXPECT_EQ(find_span(std::vector<double>{}, 3, 5, 0.5), 4u);  // neither test moves the first midpoint
  EXPECT_EQ(find_span(std::vector<double>{}, 3, 5, 2.0), 4u);
}

TEST(SolveBanded, SmallCases) {
  // Diagonal: division alone; a zero on the diagonal is singular.
  auto d = solve_banded({{2, 0, 0}, {0, 4, 0}, {0, 0, -8}}, {2, 2, 2});
  ASSERT_TRUE(d);
  EXPECT_EQ(*d, (std::vector<double>{1, 0.5, -0.25}));
  EXPECT_FALSE(solve_banded({{2, 0}, {0, 0}}, {1, 1}));
  // Swapped rows: the pivot for column 0 is row 1.
  auto s = solve_banded({{0, 1}, {1, 0}}, {2, 3});
  ASSERT_TRUE(s);
  EXPECT_EQ(*s, (std::vector<double>{3, 2}));
  // The pivot threshold: 1e-15 is singular, 1e-14 is accepted.
  EXPECT_FALSE(solve_banded({{1e-15}}, {1}));
  auto tiny = solve_banded({{1e-14}}, {1});
  ASSERT_TRUE(tiny);
  EXPECT_DOUBLE_EQ((*tiny)[0], 1e14);
  // Empty system.
  auto e = solve_banded({}, {});
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->empty());
}

TEST(SolveBanded, AgreesWithDenseElimination) {
  std::mt19937_64 rng(31337);
  std::uniform_real_distribution<double> v(-10, 10);
  struct Shape {
    std::size_t n, kl, ku;
    bool wrapped;
  };
  const Shape shapes[] = {{1, 0, 0, false},  {5, 1, 1, false},  {40, 3, 3, false}, {40, 0, 3, false},
                          {40, 3, 0, false}, {40, 2, 5, true},  {60, 3, 3, true},  {25, 24, 24, false},
                          {200, 4, 4, false}};
  for (const Shape& sh : shapes) {
    for (int round = 0; round < 5; ++round) {
      Matrix a = banded(rng, sh.n, sh.kl, sh.ku, sh.wrapped);
      std::vector<double> b(sh.n);
      for (double& x : b) x = v(rng);
      const auto want = dense_solve(a, b);
      const auto got = solve_banded(a, b);
      ASSERT_TRUE(got) << sh.n << " " << sh.kl << " " << sh.ku;
      // Residual check as well as agreement with the reference.
      double xmax = 0;
      for (double x : want) xmax = std::max(xmax, std::fabs(x));
      for (std::size_t i = 0; i < sh.n; ++i) {
        EXPECT_NEAR((*got)[i], want[i], 1e-9 * xmax);
        double r = -b[i], mag = std::fabs(b[i]);
        for (std::size_t j = 0; j < sh.n; ++j) {
          r += a[i][j] * (*got)[j];
          mag += std::fabs(a[i][j] * (*got)[j]);
        }
        EXPECT_NEAR(r, 0.0, 1e-10 * mag);
      }
    }
  }
}

TEST(SolveBanded, RowWindowsGiveTheSameSolutionBitForBit) {
  std::mt19937_64 rng(8);
  std::uniform_real_distribution<double> v(-10, 10);
  for (std::size_t n : {1u, 2u, 7u, 50u, 120u}) {
    for (bool wrapped : {false, true}) {
      const Matrix a = banded(rng, n, 2, 3, wrapped);
      std::vector<double> b(n);
      for (double& x : b) x = v(rng);
      // Windows from the first to the last non-zero entry of each row; some rows padded with
      // stored zeros, one row given fully.
      std::vector<RowWindow> rows;
      for (std::size_t i = 0; i < n; ++i) {
        std::size_t lo = n, hi = 0;
        for (std::size_t j = 0; j < n; ++j)
          if (a[i][j] != 0.0) lo = std::min(lo, j), hi = j;
        if (i == n / 2) lo = 0, hi = n - 1;
        if (i % 3 == 1 && hi + 1 < n) ++hi;
        rows.push_back({lo, std::vector<double>(a[i].begin() + lo, a[i].begin() + hi + 1)});
      }
      const auto dense = solve_banded(a, b);
      const auto sparse = solve_banded_rows(rows, b);
      ASSERT_TRUE(dense && sparse);
      EXPECT_EQ(*dense, *sparse) << n << " " << wrapped;
    }
  }
  // Missing rows are zero rows: singular.
  EXPECT_FALSE(solve_banded_rows({{0, {1.0}}}, {1, 1}));
}

TEST(SolveBanded, HugeEntriesUseTheFullWidthWithTheSameSolution) {
  const Matrix a = {{4, 1, 0, 0}, {1, 4, 1, 0}, {0, 1, 4, 1}, {0, 0, 1, 4}};
  const std::vector<double> small = {1, 2, 3, 4};
  std::vector<double> big = {1e101, 2e101, 3e101, 4e101};
  const auto s = solve_banded(a, small);
  const auto g = solve_banded(a, big);
  ASSERT_TRUE(s && g);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR((*g)[i] / 1e101, (*s)[i], 1e-14);
  // NaN entries take the full width too and propagate into the solution without failing.
  auto n = solve_banded(a, {1, std::numeric_limits<double>::quiet_NaN(), 3, 4});
  ASSERT_TRUE(n);
  EXPECT_TRUE(std::isnan((*n)[0]));
}
