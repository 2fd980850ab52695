// The spatial index must not change any answer: every selection over a space of 255 objects
// (scanned) equals the same selection over the same objects padded to 256 and more with objects
// that cannot be selected (indexed), before and after objects move.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "doc/store.hpp"
#include "engine/select/area.hpp"
#include "engine/spatial/index.hpp"
#include "select_test_util.hpp"

using namespace select_test;

namespace {

class RandomDrawing {
 public:
  explicit RandomDrawing(std::uint64_t seed) : rng_(seed) {}

  double u(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  Vec2 point() { return {u(0, 100), u(0, 100)}; }

  EntityKind kind() {
    const Vec2 p = point();
    switch (pick(12)) {
      case 0: return line_kind(p, p + Vec2{u(-20, 20), u(-20, 20)});
      case 1: return circle_kind(p, u(0.1, 15));
      case 2: {
        ovik::doc::Arc a{{p.x, p.y, 0}, u(0.5, 10), u(0, 6.28), u(0, 6.28)};
        return ovik::doc::make_kind(a);
      }
      case 3: return point_kind(p);
      case 4: {
        ovik::doc::LwPolyline pl;
        const int n = 2 + pick(4);
        for (int i = 0; i < n; ++i) pl.vertices.push_back({p + Vec2{u(-15, 15), u(-15, 15)}, pick(3) == 0 ? u(-1, 1) : 0.0});
        pl.closed = pick(2) == 0;
        return ovik::doc::make_kind(std::move(pl));
      }
      case 5: return pick(2) ? ray_kind(p, {u(-1, 1), u(-1, 1)}) : xline_kind(p, {u(-1, 1), u(-1, 1)});
      case 6: {
        const double w = u(1, 10), h = u(1, 10);
        return pick(2) ? solid_kind(p, p + Vec2{w, 0}, p + Vec2{0, h}, p + Vec2{w, h})
                       : trace_kind(p, p + Vec2{w, 0}, p + Vec2{0, h}, p + Vec2{w, h});
      }
      case 7: return blank_mtext_kind(p, u(0.5, 5), u(0, 8), static_cast<std::uint8_t>(1 + pick(9)), u(0, 6.28));
      case 8: {
        ovik::doc::Hatch h;
        h.solid = pick(2) == 0;
        h.pattern = h.solid ? "SOLID" : "ANSI31";
        const Vec2 q = p + Vec2{u(2, 20), u(2, 20)};
        h.loops = {square_loop(p, q)};
        if (pick(2)) h.loops.push_back(square_loop(p + (q - p) * 0.3, p + (q - p) * 0.6));
        return ovik::doc::make_kind(std::move(h));
      }
      case 9: {
        ovik::doc::Ellipse e{{p.x, p.y, 0}, {u(-10, 10), u(-10, 10), 0}, u(0.1, 1), u(0, 6.28), u(0, 6.28)};
        return ovik::doc::make_kind(std::move(e));
      }
      case 10: {
        ovik::doc::Polyline3d p3;
        for (int i = 0; i < 3; ++i) p3.points.push_back({p.x + u(-9, 9), p.y + u(-9, 9), u(-5, 5)});
        p3.closed = pick(2) == 0;
        return ovik::doc::make_kind(std::move(p3));
      }
      default: return line_kind(p, p + Vec2{u(-2, 2), u(-2, 2)});
    }
  }

  std::vector<Vec2> points(int lo, int hi) {
    std::vector<Vec2> out;
    const int n = lo + pick(hi - lo + 1);
    for (int i = 0; i < n; ++i) out.push_back({u(-10, 110), u(-10, 110)});
    return out;
  }

  Box2 rect() {
    const Vec2 a{u(-10, 110), u(-10, 110)};
    return Box2::of(a, a + Vec2{u(0, 60), u(0, 60)});
  }

 private:
  std::mt19937_64 rng_;
};

// The same objects in two drawings: on their own (scanned), and between unselectable padding
// (indexed). Handles differ, so results are compared as object numbers.
struct TwinDrawings {
  Drawing scan = drawing_with_off_layer();
  Drawing indexed = drawing_with_off_layer();
  std::vector<Handle> scan_handles, indexed_handles;
  std::map<Handle, int> number_in_scan, number_in_indexed;

  void add_real(const EntityKind& k, const std::string& layer) {
    const int n = static_cast<int>(scan_handles.size());
    scan_handles.push_back(add_to(scan, k, layer));
    indexed_handles.push_back(add_to(indexed, k, layer));
    number_in_scan[scan_handles.back()] = n;
    number_in_indexed[indexed_handles.back()] = n;
  }

  std::vector<int> numbers(const std::vector<Handle>& hs, const std::map<Handle, int>& of) const {
    std::vector<int> out;
    for (Handle h : hs) out.push_back(of.at(h));
    return out;
  }
};

TwinDrawings make_twins(RandomDrawing& rnd, int pad_before, int pad_after) {
  TwinDrawings t;
  for (int i = 0; i < pad_before; ++i) add_to(t.indexed, rnd.kind(), "off");
  for (int i = 0; i < 255; ++i) t.add_real(rnd.kind(), rnd.pick(8) == 0 ? "Excluded" : "0");
  for (int i = 0; i < pad_after; ++i) add_to(t.indexed, rnd.kind(), "off");
  return t;
}

void compare_queries(TwinDrawings& t, RandomDrawing& rnd, int rounds) {
  const SpaceRef model = SpaceRef::model();
  ASSERT_LT(t.scan.model_space.size(), ovik::engine::kSpatialIndexMinEntities);
  ASSERT_GE(t.indexed.model_space.size(), ovik::engine::kSpatialIndexMinEntities);
  const std::vector<std::string> excluded_sets[] = {{}, {"excluded"}};
  std::size_t selected = 0;
  for (int round = 0; round < rounds; ++round) {
    const auto& excluded = excluded_sets[round % 2];
    auto same = [&](const std::vector<Handle>& a, const std::vector<Handle>& b, const char* what) {
      const auto na = t.numbers(a, t.number_in_scan);
      EXPECT_EQ(na, t.numbers(b, t.number_in_indexed)) << what << " round " << round;
      selected += na.size();
    };
    for (bool cross : {false, true}) {
      const Box2 r = rnd.rect();
      same(ovik::engine::select_in_rect(t.scan, model, excluded, r, cross),
           ovik::engine::select_in_rect(t.indexed, model, excluded, r, cross), cross ? "crossing" : "window");
      const auto poly = rnd.points(3, 6);
      same(ovik::engine::select_in_polygon(t.scan, model, excluded, poly, cross),
           ovik::engine::select_in_polygon(t.indexed, model, excluded, poly, cross), cross ? "cpolygon" : "wpolygon");
    }
    const auto f = rnd.points(2, 5);
    same(ovik::engine::select_fence(t.scan, model, excluded, f), ovik::engine::select_fence(t.indexed, model, excluded, f),
         "fence");
    const Vec2 p{rnd.u(0, 100), rnd.u(0, 100)};
    const double radius = rnd.pick(5) == 0 ? 0.0 : rnd.u(0, 3);
    const auto ps = ovik::engine::pick_at_point(t.scan, model, excluded, p.x, p.y, radius);
    const auto pi = ovik::engine::pick_at_point(t.indexed, model, excluded, p.x, p.y, radius);
    same(ps ? std::vector<Handle>{*ps} : std::vector<Handle>{}, pi ? std::vector<Handle>{*pi} : std::vector<Handle>{},
         "pick");
  }
  // The queries must actually select things for the comparison to mean anything.
  EXPECT_GT(selected, static_cast<std::size_t>(rounds) * 10);
}

// Moves a few of the real objects the same way in both drawings.
void move_some(TwinDrawings& t, RandomDrawing& rnd, int count) {
  for (int i = 0; i < count; ++i) {
    const int n = rnd.pick(static_cast<int>(t.scan_handles.size()));
    const EntityKind replacement = rnd.kind();
    ovik::doc::store_get_mut(t.scan.model_space, t.scan_handles[n])->kind = replacement;
    ovik::doc::store_get_mut(t.indexed.model_space, t.indexed_handles[n])->kind = replacement;
  }
}

}  // namespace

TEST(SelectionProperty, ScanAndIndexGiveTheSameLists) {
  struct Padding {
    int before, after;
  };
  for (const Padding pad : {Padding{0, 1}, Padding{900, 3000}}) {
    SCOPED_TRACE(testing::Message() << "padding " << pad.before << " + " << pad.after);
    RandomDrawing rnd(0x5e1ec7 + pad.before);
    TwinDrawings t = make_twins(rnd, pad.before, pad.after);
    compare_queries(t, rnd, 60);
    move_some(t, rnd, 12);
    compare_queries(t, rnd, 60);
    if (pad.before > 0) {
      // The edit was patched into the tree rather than rebuilt.
      const auto index = ovik::engine::spatial_index_for_space(t.indexed, SpaceRef::model());
      ASSERT_NE(index, nullptr);
      EXPECT_TRUE(index->build_stats().patched);
    }
  }
}
