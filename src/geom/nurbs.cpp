#include "geom/nurbs.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ovik::geom {

namespace nurbs_detail {
namespace {

// ⌊(a + b)/2⌋ without overflow.
constexpr std::size_t floor_mid(std::size_t a, std::size_t b) noexcept {
  return a / 2 + b / 2 + (a % 2 + b % 2) / 2;
}

constexpr int kSpanSteps = 200;

std::size_t bisect_span(std::span<const double> knots, std::size_t low, std::size_t high, double t) noexcept {
  std::size_t mid = floor_mid(low, high);
  for (int step = 0; step < kSpanSteps; ++step) {
    if (t < knot_or(knots, mid, 0.0)) {
      high = mid;
    } else if (t >= knot_or(knots, mid + 1, 1.0)) {
      low = mid;
    } else {
      return mid;
    }
    mid = floor_mid(low, high);
  }
  return mid;
}

}  // namespace

std::size_t span_of(std::span<const double> knots, std::size_t p, std::size_t n, double t) noexcept {
  const std::size_t last = n == 0 ? 0 : n - 1;
  if (t >= knot_or(knots, last + 1, 1.0)) return last;
  return bisect_span(knots, p, last + 1, t);
}

void basis_into(double* n, double* left, double* right, double* lower, std::size_t s, double t,
                std::size_t p, std::span<const double> knots) noexcept {
  n[0] = 1.0;
  if (lower != nullptr && p == 1) lower[0] = 1.0;
  for (std::size_t j = 1; j <= p; ++j) {
    // max(s + 1 - j, 0) without going below zero in unsigned arithmetic.
    left[j] = t - knot_or(knots, j <= s + 1 ? s + 1 - j : 0, 0.0);
    right[j] = knot_or(knots, s + j, 0.0) - t;
    double saved = 0.0;
    for (std::size_t r = 0; r < j; ++r) {
      const double den = right[r + 1] + left[j - r];
      const double temp = std::fabs(den) > 1e-300 ? n[r] / den : 0.0;
      n[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    n[j] = saved;
    if (lower != nullptr && j + 1 == p) std::copy(n, n + p, lower);
  }
}

}  // namespace nurbs_detail

std::size_t find_span(std::span<const double> knots, std::size_t p, std::size_t m, double u) noexcept {
  const std::size_t last = m == 0 ? 0 : m - 1;
  if (!(u < nurbs_detail::knot_or(knots, last + 1, 1.0))) return last;
  return nurbs_detail::span_of(knots, p, m, u);
}

std::vector<double> basis_functions(std::size_t s, double u, std::size_t p, std::span<const double> knots) {
  std::vector<double> n(p + 1), left(p + 1), right(p + 1);
  nurbs_detail::basis_into(n.data(), left.data(), right.data(), nullptr, s, u, p, knots);
  return n;
}

namespace {

// A row window that reads zero outside itself and grows to cover the columns it is written in.
class Row {
 public:
  explicit Row(RowWindow w) : first_(w.first), v_(std::move(w.values)) {}

  double at(std::size_t j) const noexcept {
    return j >= first_ && j - first_ < v_.size() ? v_[j - first_] : 0.0;
  }
  // Makes columns a..b writable (zeros where nothing was stored).
  void cover(std::size_t a, std::size_t b) {
    if (v_.empty()) {
      first_ = a;
      v_.assign(b - a + 1, 0.0);
      return;
    }
    if (a < first_) {
      v_.insert(v_.begin(), first_ - a, 0.0);
      first_ = a;
    }
    if (b - first_ >= v_.size()) v_.resize(b - first_ + 1, 0.0);
  }
  double& ref(std::size_t j) noexcept { return v_[j - first_]; }
  // The first and last non-zero column below n, if any.
  bool nonzero_range(std::size_t n, std::size_t& lo, std::size_t& hi) const noexcept {
    bool any = false;
    for (std::size_t k = 0; k < v_.size() && first_ + k < n; ++k) {
      if (v_[k] != 0.0) {
        if (!any) lo = first_ + k;
        hi = first_ + k;
        any = true;
      }
    }
    return any;
  }
  bool any_wild() const noexcept {
    return std::any_of(v_.begin(), v_.end(), [](double v) { return std::isnan(v) || std::fabs(v) > 1e100; });
  }

 private:
  std::size_t first_;
  std::vector<double> v_;
};

}  // namespace

std::optional<std::vector<double>> solve_banded(std::vector<std::vector<double>> a, std::vector<double> b) {
  std::vector<RowWindow> rows;
  rows.reserve(a.size());
  for (auto& r : a) rows.push_back({0, std::move(r)});
  return solve_banded_rows(std::move(rows), std::move(b));
}

std::optional<std::vector<double>> solve_banded_rows(std::vector<RowWindow> windows, std::vector<double> b) {
  const std::size_t n = b.size();
  if (n == 0) return std::vector<double>{};

  std::vector<Row> a;
  a.reserve(n);
  for (auto& w : windows) {
    if (a.size() == n) break;
    a.emplace_back(std::move(w));
  }
  while (a.size() < n) a.emplace_back(RowWindow{});

  bool wild = std::any_of(a.begin(), a.end(), [](const Row& r) { return r.any_wild(); });
  wild = wild || std::any_of(b.begin(), b.end(), [](double v) { return std::isnan(v) || std::fabs(v) > 1e100; });

  std::size_t kl = 0, ku = 0;
  if (wild) {
    kl = ku = n;
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t first = 0, last = 0;
      if (!a[i].nonzero_range(n, first, last)) continue;  // an all-zero row says nothing
      if (i > first) kl = std::max(kl, i - first);
      if (last > i) ku = std::max(ku, last - i);
    }
  }

  const auto row_end = [n](std::size_t k, std::size_t width) { return std::min(n - 1, k + std::min(width, n)); };

  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t lower_end = row_end(k, kl);
    std::size_t pivot = k;
    double best = std::fabs(a[k].at(k));
    for (std::size_t r = k + 1; r <= lower_end; ++r) {
      const double mag = std::fabs(a[r].at(k));
      if (mag >= best) {  // equal magnitudes: the later row wins
        best = mag;
        pivot = r;
      }
    }
    if (best < 1e-14) return std::nullopt;
    if (pivot != k) {
      std::swap(a[k], a[pivot]);
      std::swap(b[k], b[pivot]);
    }
    const std::size_t col_end = row_end(k, kl + ku);
    const Row& prow = a[k];
    const double diag = prow.at(k);
    for (std::size_t r = k + 1; r <= lower_end; ++r) {
      const double f = a[r].at(k) / diag;
      if (f == 0.0) continue;
      a[r].cover(k, col_end);
      for (std::size_t j = k; j <= col_end; ++j) a[r].ref(j) -= prow.at(j) * f;
      b[r] -= f * b[k];
    }
  }

  std::vector<double> x(n, 0.0);
  for (std::size_t i = n; i-- > 0;) {
    double sum = b[i];
    const std::size_t col_end = row_end(i, kl + ku);
    for (std::size_t j = i + 1; j <= col_end; ++j) sum -= a[i].at(j) * x[j];
    x[i] = sum / a[i].at(i);
  }
  return x;
}

}  // namespace ovik::geom
