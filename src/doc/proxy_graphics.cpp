#include "doc/proxy_graphics.hpp"

#include <array>
#include <charconv>
#include <map>
#include <unordered_map>
#include <cmath>
#include <cstring>
#include <optional>

#include "base/strings.hpp"
#include "doc/caches.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/hatch.hpp"
#include "doc/kinds/text.hpp"
#include "doc/kinds/unknown.hpp"
#include "geom/polyline.hpp"

namespace ovik::doc {
namespace {

constexpr std::size_t kMaxProxyEntities = 100'000;
constexpr std::size_t kMaxProxyTransforms = 64;
constexpr std::uint32_t kMaxProxyPolylinePoints = 1'000'000;
constexpr double kProxyFullSweep = 6.283185306179586;
constexpr double kProxyTwoPi = 6.283185307179586;
constexpr int kSolidFillPoints = 72;

// One record's data, read from the front; every read fails without moving past the end.
class ProxyRecordData {
 public:
  explicit ProxyRecordData(std::span<const std::uint8_t> data) : data_(data) {}

  bool u32(std::uint32_t& v) {
    if (data_.size() - pos_ < 4) return false;
    v = std::uint32_t(data_[pos_]) | std::uint32_t(data_[pos_ + 1]) << 8 | std::uint32_t(data_[pos_ + 2]) << 16 |
        std::uint32_t(data_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }
  bool i32(std::int32_t& v) {
    std::uint32_t u = 0;
    if (!u32(u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
  }
  bool real(double& v) {
    if (data_.size() - pos_ < 8) return false;
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | data_[pos_ + std::size_t(i)];
    std::memcpy(&v, &bits, sizeof v);
    pos_ += 8;
    return true;
  }
  bool point(Vec3& p) { return real(p.x) && real(p.y) && real(p.z); }
  bool skip(std::size_t n) {
    if (data_.size() - pos_ < n) return false;
    pos_ += n;
    return true;
  }
  // Bytes up to a 0 byte, each the character of the same code (ISO 8859-1).
  bool string8(std::string& out) {
    out.clear();
    while (pos_ < data_.size() && data_[pos_] != 0) base::append_utf8(out, data_[pos_++]);
    if (pos_ >= data_.size()) return false;
    ++pos_;
    align();
    return true;
  }
  // UTF-16 little-endian code units up to a 0 unit; an unpaired surrogate becomes U+FFFD.
  bool string16(std::string& out) {
    out.clear();
    std::optional<char32_t> high;
    for (;;) {
      if (data_.size() - pos_ < 2) return false;
      const char32_t unit = char32_t(data_[pos_]) | char32_t(data_[pos_ + 1]) << 8;
      pos_ += 2;
      if (unit == 0) break;
      if (unit >= 0xDC00 && unit <= 0xDFFF && high) {
        base::append_utf8(out, 0x10000 + (*high - 0xD800) * 0x400 + (unit - 0xDC00));
        high.reset();
        continue;
      }
      if (high) base::append_utf8(out, 0xFFFD);
      high.reset();
      if (unit >= 0xD800 && unit <= 0xDBFF) high = unit;
      else if (unit >= 0xDC00 && unit <= 0xDFFF) base::append_utf8(out, 0xFFFD);
      else base::append_utf8(out, unit);
    }
    if (high) base::append_utf8(out, 0xFFFD);
    align();
    return true;
  }

 private:
  // Strings end on a multiple of 4 bytes from the start of the data.
  void align() { pos_ = std::min(data_.size(), (pos_ + 3) / 4 * 4); }

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

using ProxyMatrix = std::array<double, 12>;  // three rows of four

// The part of a file name between its folder and its first dot.
std::string_view font_stem(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  return name.substr(0, name.find('.'));
}

// Angles on a circle or ellipse: counter-clockwise from `from` to `to` (to >= from).
struct ProxyArcAngles {
  double from = 0.0;
  double to = 0.0;
};

class ProxyDecoder {
 public:
  ProxyDecoder(const ProxyGraphicsContext& context, Handle handle) : context_(context), handle_(handle) {}

  bool full() const noexcept { return out_.size() >= kMaxProxyEntities; }
  std::vector<Entity> take() { return std::move(out_); }

  void record(std::uint32_t opcode, ProxyRecordData data) {
    switch (opcode) {
      case 2: return circle(data);
      case 3: return circle_through_three(data);
      case 4: return circular_arc(data);
      case 5: return arc_through_three(data);
      case 6: case 32: return polyline(data, false);
      case 7: return polyline(data, true);
      case 10: return text(data, false, false);
      case 11: return text(data, false, true);
      case 36: return text(data, true, false);
      case 38: return text(data, true, true);
      case 14: return colour_index(data);
      case 16: return layer(data);
      case 18: return linetype(data);
      case 20: return fill_mode(data);
      case 22: return true_colour(data);
      case 23: return lineweight(data);
      case 24: return ltscale(data);
      case 29: case 30: return push_transform(data);
      case 31: if (!stack_.empty()) stack_.pop_back(); return;
      default: return;  // extents, meshes, markers and the like draw nothing here
    }
  }

 private:
  // ---- transforms, innermost first; the results lie in the XY plane --------------------------

  Vec3 apply(const ProxyMatrix& m, const Vec3& p, bool point) const {
    const double w = point ? 1.0 : 0.0;
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3] * w, m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7] * w,
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11] * w};
  }
  Vec2 map_point(Vec3 p) const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) p = apply(*it, p, true);
    return p.xy();
  }
  Vec2 map_direction(Vec3 d) const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) d = apply(*it, d, false);
    return d.xy();
  }

  // ---- output ------------------------------------------------------------------------------

  void emit(EntityKind kind) {
    if (full()) return;
    Entity e;
    e.handle = handle_;
    e.common = entity_common_default();
    e.common.layer = layer_;
    e.common.linetype = linetype_;
    e.common.color = color_;
    e.common.lineweight = lineweight_;
    e.common.ltscale = ltscale_;
    e.kind = std::move(kind);
    out_.push_back(std::move(e));
  }
  void emit_line(Vec2 a, Vec2 b) { emit(make_kind(Line{{a.x, a.y, 0.0}, {b.x, b.y, 0.0}})); }
  void emit_solid_fill(std::vector<BulgeVertex> vertices) {
    if (out_.size() >= kMaxProxyEntities - 1) return;
    Hatch h;
    h.pattern = "SOLID";
    h.solid = true;
    h.scale = 1.0;
    h.loops.push_back(BoundaryLoop{std::move(vertices), true, std::nullopt, {}});
    emit(make_kind(std::move(h)));
  }

  // ---- circles, arcs and ellipses -----------------------------------------------------------

  // A circle or arc of radius r about c in the plane of the unit axes ax, ay, as the transforms
  // show it: a circle, an ellipse, or a line when it collapses to a segment.
  void place_circle(const Vec3& c, const Vec3& ax, const Vec3& ay, double r, std::optional<ProxyArcAngles> arc) {
    if (!(std::isfinite(r) && r > 0.0)) return;
    const Vec2 centre = map_point(c);
    const Vec2 a = map_direction(ax) * r;
    const Vec2 b = map_direction(ay) * r;
    if (!centre.is_finite() || !a.is_finite() || !b.is_finite()) return;
    const double la = a.length();
    const double lb = b.length();
    const double longest = std::max(la, lb);
    if (longest == 0.0) return;
    const auto at = [&](double t) { return centre + a * std::cos(t) + b * std::sin(t); };
    if (std::fabs(la - lb) <= 1e-9 * longest && std::fabs(a.dot(b)) <= 1e-9 * la * lb) {
      if (!arc) {
        if (fill_) emit_solid_fill({{centre - Vec2{la, 0}, 1.0}, {centre + Vec2{la, 0}, 1.0}});
        emit(make_kind(Circle{{centre.x, centre.y, 0.0}, la}));
        return;
      }
      const Vec2 s = at(arc->from), m = at(0.5 * (arc->from + arc->to)), e = at(arc->to);
      const auto through = geom::arc_through_points(s, m, e);
      if (!through) return emit_line(s, e);
      emit(make_kind(Arc{{through->center.x, through->center.y, 0.0}, through->radius, through->start_angle,
                         through->end_angle}));
      return;
    }
    // Conjugate half-diameters to principal axes: at(θ) = centre + p cos(θ - t) + q sin(θ - t).
    const double t = 0.5 * std::atan2(2.0 * a.dot(b), a.dot(a) - b.dot(b));
    const Vec2 p = a * std::cos(t) + b * std::sin(t);
    const Vec2 q = b * std::cos(t) - a * std::sin(t);
    const bool p_major = p.length() >= q.length();
    const Vec2 major = p_major ? p : q;
    const Vec2 minor = p_major ? q : -p;  // at(θ) = centre + major cos(θ - d) + minor sin(θ - d)
    const double d = p_major ? t : t + kProxyTwoPi / 4.0;
    const double lmajor = major.length();
    const double lminor = minor.length();
    if (!(lmajor > 0.0) || !std::isfinite(lmajor)) return;
    if (lminor <= 1e-12 * lmajor) return emit_collapsed(centre, major, d, arc);
    // The ellipse kind measures its parameter counter-clockwise from the major axis.
    const bool counter_clockwise = major.cross(minor) > 0.0;
    const double ratio = lminor / lmajor;
    Ellipse el{{centre.x, centre.y, 0.0}, {major.x, major.y, 0.0}, ratio, 0.0, kProxyTwoPi};
    if (!arc) {
      if (fill_) {
        std::vector<BulgeVertex> ring;
        ring.reserve(kSolidFillPoints);
        for (int i = 0; i < kSolidFillPoints; ++i) ring.push_back({at(kProxyTwoPi * i / kSolidFillPoints), 0.0});
        emit_solid_fill(std::move(ring));
      }
      emit(make_kind(el));
      return;
    }
    const double s = arc->from - d;
    const double e = arc->to - d;
    el.start = norm_proxy_angle(counter_clockwise ? s : -e);
    el.end = norm_proxy_angle(counter_clockwise ? e : -s);
    emit(make_kind(el));
  }

  static double norm_proxy_angle(double x) {
    double r = std::fmod(x, kProxyTwoPi);
    if (r < 0.0) r += kProxyTwoPi;
    return r >= kProxyTwoPi ? 0.0 : r;
  }

  // A curve seen edge-on: the segment it covers along its major direction, where the curve's
  // point at θ lies |major| cos(θ - d) along it.
  void emit_collapsed(const Vec2& centre, const Vec2& major, double d, const std::optional<ProxyArcAngles>& arc) {
    if (!arc) return emit_line(centre - major, centre + major);
    const double length = major.length();
    double lo = std::min(std::cos(arc->from - d), std::cos(arc->to - d));
    double hi = std::max(std::cos(arc->from - d), std::cos(arc->to - d));
    // The ends of the segment lie at θ = d + kπ: even k at +|major|, odd k at -|major|.
    const double half = kProxyTwoPi / 2.0;
    for (double k = std::ceil((arc->from - d) / half); d + k * half <= arc->to && k <= std::ceil((arc->from - d) / half) + 2; ++k)
      (std::fmod(std::fabs(k), 2.0) == 0.0 ? hi : lo) = std::fmod(std::fabs(k), 2.0) == 0.0 ? 1.0 : -1.0;
    if (!(hi > lo)) return;
    const Vec2 u = major * (1.0 / length);
    emit_line(centre + u * (lo * length), centre + u * (hi * length));
  }

  // The circle through three points in their own plane: its centre, radius and the plane's axes
  // (x towards the first point).
  struct ProxyCircle3 {
    Vec3 centre;
    double radius = 0.0;
    Vec3 ax;
    Vec3 ay;
  };
  static std::optional<ProxyCircle3> circle_through(const Vec3& p1, const Vec3& p2, const Vec3& p3) {
    const Vec3 b = p2 - p1;
    const Vec3 c = p3 - p1;
    const Vec3 n = b.cross(c);
    const double ln = n.length();
    if (!std::isfinite(ln) || ln <= 1e-12 * b.length() * c.length() || ln == 0.0) return std::nullopt;
    const Vec3 u = b * (1.0 / b.length());
    const Vec3 nz = n * (1.0 / ln);
    const Vec3 v = nz.cross(u);
    const auto circle = geom::circle_through_points({0.0, 0.0}, {b.dot(u), b.dot(v)}, {c.dot(u), c.dot(v)});
    if (!circle) return std::nullopt;
    const Vec3 centre = p1 + u * circle->center.x + v * circle->center.y;
    const Vec3 to_first = p1 - centre;
    const double r = to_first.length();
    if (!(r > 0.0) || !centre.is_finite()) return std::nullopt;
    const Vec3 ax = to_first * (1.0 / r);
    return ProxyCircle3{centre, r, ax, nz.cross(ax)};
  }

  void circle(ProxyRecordData d) {
    Vec3 c;
    double r = 0.0;
    if (!d.point(c) || !d.real(r) || !c.is_finite()) return;
    place_circle(c, {1, 0, 0}, {0, 1, 0}, r, std::nullopt);
  }

  void circle_through_three(ProxyRecordData d) {
    Vec3 p1, p2, p3;
    if (!d.point(p1) || !d.point(p2) || !d.point(p3) || !p1.is_finite() || !p2.is_finite() || !p3.is_finite()) return;
    const auto c = circle_through(p1, p2, p3);
    if (c) place_circle(c->centre, c->ax, c->ay, c->radius, std::nullopt);
  }

  void circular_arc(ProxyRecordData d) {
    Vec3 c, normal, start;
    double r = 0.0, sweep = 0.0;
    if (!d.point(c) || !d.real(r) || !d.point(normal) || !d.point(start) || !d.real(sweep)) return;
    if (!c.is_finite() || !normal.is_finite() || !start.is_finite()) return;
    if (!(std::isfinite(r) && r > 0.0) || !std::isfinite(sweep) || sweep == 0.0) return;
    if (std::hypot(start.x, start.y) < 1e-12) return;
    const double a0 = std::atan2(start.y, start.x);
    if (normal.z < 0.0) sweep = -sweep;
    if (std::fabs(sweep) >= kProxyFullSweep) return place_circle(c, {1, 0, 0}, {0, 1, 0}, r, std::nullopt);
    const double a1 = a0 + sweep;
    place_circle(c, {1, 0, 0}, {0, 1, 0}, r, ProxyArcAngles{std::min(a0, a1), std::max(a0, a1)});
  }

  void arc_through_three(ProxyRecordData d) {
    Vec3 s, m, e;
    if (!d.point(s) || !d.point(m) || !d.point(e) || !s.is_finite() || !m.is_finite() || !e.is_finite()) return;
    const auto c = circle_through(s, m, e);
    if (!c) return emit_line(map_point(s), map_point(e));
    if (stack_.empty() && s.z == m.z && m.z == e.z) {
      const auto arc = geom::arc_through_points(s.xy(), m.xy(), e.xy());
      if (!arc || !(arc->radius > 0.0)) return emit_line(s.xy(), e.xy());
      emit(make_kind(Arc{{arc->center.x, arc->center.y, 0.0}, arc->radius, arc->start_angle, arc->end_angle}));
      return;
    }
    // In the circle's plane the first point lies at angle 0; the arc runs counter-clockwise
    // through the middle point.
    const auto angle_of = [&](const Vec3& p) {
      const Vec3 v = p - c->centre;
      return norm_proxy_angle(std::atan2(v.dot(c->ay), v.dot(c->ax)));
    };
    const double am = angle_of(m);
    const double ae = angle_of(e);
    const ProxyArcAngles angles = ae >= am ? ProxyArcAngles{0.0, ae} : ProxyArcAngles{ae, kProxyTwoPi};
    place_circle(c->centre, c->ax, c->ay, c->radius, angles);
  }

  // ---- polylines ----------------------------------------------------------------------------

  void polyline(ProxyRecordData d, bool closed) {
    std::uint32_t count = 0;
    if (!d.u32(count)) return;
    count = std::min(count, kMaxProxyPolylinePoints);
    std::vector<Vec2> points;
    for (std::uint32_t i = 0; i < count; ++i) {
      Vec3 p;
      if (!d.point(p) || !p.is_finite()) break;
      points.push_back(map_point(p));
    }
    if (points.empty()) return;
    for (const Vec2& p : points)
      if (!p.is_finite()) return;
    if (!closed && points.size() == 2) return emit_line(points[0], points[1]);
    std::vector<BulgeVertex> vertices;
    vertices.reserve(points.size());
    for (const Vec2& p : points) vertices.push_back({p, 0.0});
    if (fill_ && closed && vertices.size() > 2) emit_solid_fill(vertices);
    LwPolyline pl;
    pl.vertices = std::move(vertices);
    pl.closed = closed;
    emit(make_kind(std::move(pl)));
  }

  // ---- texts --------------------------------------------------------------------------------

  void text(ProxyRecordData d, bool wide, bool second_form) {
    Vec3 position, normal, direction;
    if (!d.point(position) || !d.point(normal) || !d.point(direction)) return;
    if (!position.is_finite() || !normal.is_finite() || !direction.is_finite()) return;
    std::string value, font;
    double height = 0.0, width = 1.0, oblique = 0.0;
    const auto read_string = [&](std::string& s) { return wide ? d.string16(s) : d.string8(s); };
    if (!second_form) {
      if (!d.real(height) || !d.real(width) || !d.real(oblique) || !read_string(value)) return;
    } else {
      std::int32_t length = 0, raw = 0;
      if (!read_string(value) || !d.i32(length) || !d.i32(raw) || !d.real(height) || !d.real(width) || !d.real(oblique))
        return;
      if (!d.skip(wide ? 44 : 28)) return;
      std::string typeface;
      if (wide && !d.string16(typeface)) return;
      if (!read_string(font)) return;
      if (length > 0) value = std::string(base::utf8_prefix(value, static_cast<std::size_t>(length)));
    }
    for (const auto& m : stack_) height *= std::sqrt(std::fabs(m[0] * m[5] - m[1] * m[4]));
    const Vec2 at = map_point(position);
    if (value.empty() || !(std::isfinite(height) && height > 0.0) || !at.is_finite()) return;
    const Vec2 dir = map_point(position + direction) - at;
    Text t;
    t.insert = {at.x, at.y, 0.0};
    t.height = height;
    t.value = std::move(value);
    t.rotation = dir.is_finite() && dir.length() >= 1e-12 ? dir.angle() : 0.0;
    t.widthFactor = std::isfinite(width) && width > 0.0 ? width : 1.0;
    t.oblique = std::isfinite(oblique) ? oblique : 0.0;
    t.style = style_for_font(font);
    emit(make_kind(std::move(t)));
  }

  std::string style_for_font(std::string_view font) const {
    if (!font.empty()) {
      const std::string_view stem = font_stem(font);
      for (const auto& [name, file] : context_.text_styles)
        if (base::iequals_ascii(font_stem(file), stem)) return name;
    }
    return "Standard";
  }

  // ---- properties ---------------------------------------------------------------------------

  void colour_index(ProxyRecordData d) {
    std::uint32_t v = 0;
    if (!d.u32(v)) return;
    if (v == 0) color_ = colour::ByBlock{};
    else if (v <= 255) color_ = colour::Index{static_cast<std::uint8_t>(v)};
    else color_ = colour::ByLayer{};
  }
  void layer(ProxyRecordData d) {
    std::uint32_t v = 0;
    if (!d.u32(v)) return;
    if (v < context_.layers.size() && !context_.layers[v].empty()) layer_ = context_.layers[v];
  }
  void linetype(ProxyRecordData d) {
    std::uint32_t v = 0;
    if (!d.u32(v)) return;
    if (v == 0x7FFE) linetype_ = "ByBlock";
    else if (v < context_.linetypes.size() && !context_.linetypes[v].empty()) linetype_ = context_.linetypes[v];
    else linetype_ = "ByLayer";
  }
  void fill_mode(ProxyRecordData d) {
    std::uint32_t v = 0;
    if (d.u32(v)) fill_ = v == 1;
  }
  void true_colour(ProxyRecordData d) {
    std::uint32_t v = 0;
    if (!d.u32(v)) return;
    switch (v >> 24) {
      case 0xC0: color_ = colour::ByLayer{}; break;
      case 0xC1: color_ = colour::ByBlock{}; break;
      case 0xC2:
        color_ = colour::True{{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)}};
        break;
      case 0xC3:
        if ((v & 0xFF) == 0) color_ = colour::ByBlock{};
        else color_ = colour::Index{static_cast<std::uint8_t>(v & 0xFF)};
        break;
      default: break;
    }
  }
  void lineweight(ProxyRecordData d) {
    std::int32_t v = 0;
    if (!d.i32(v)) return;
    if (v == -3) lineweight_ = LineweightDefault{};
    else if (v == -2) lineweight_ = LineweightByBlock{};
    else if (v >= 0 && v <= 211) lineweight_ = LineweightMm100{static_cast<std::uint16_t>(v)};
    else lineweight_ = LineweightByLayer{};
  }
  void ltscale(ProxyRecordData d) {
    double v = 0.0;
    if (d.real(v) && std::isfinite(v) && v > 0.0) ltscale_ = v;
  }
  void push_transform(ProxyRecordData d) {
    std::array<double, 16> values{};
    std::size_t n = 0;
    while (n < values.size() && d.real(values[n])) ++n;
    if (n < 12 || stack_.size() >= kMaxProxyTransforms) return;
    for (std::size_t i = 0; i < n; ++i)
      if (!std::isfinite(values[i])) return;
    ProxyMatrix m;
    std::copy_n(values.begin(), 12, m.begin());
    stack_.push_back(m);
  }

  const ProxyGraphicsContext& context_;
  Handle handle_;
  std::string layer_ = "0";
  std::string linetype_ = "ByBlock";
  Color color_ = colour::ByBlock{};
  Lineweight lineweight_ = LineweightByBlock{};
  double ltscale_ = 1.0;
  bool fill_ = false;
  std::vector<ProxyMatrix> stack_;
  std::vector<Entity> out_;
};

std::uint32_t read_u32_at(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 | std::uint32_t(b[at + 3]) << 24;
}

}  // namespace

std::vector<std::uint8_t> proxy_graphics_bytes(const Unknown& record) { return record_graphics_bytes(record.dxf_type, record.tags); }

std::vector<Entity> decode_proxy_graphics(std::span<const std::uint8_t> bytes, const ProxyGraphicsContext& context,
                                          Handle handle) {
  if (bytes.size() < 12) return {};
  ProxyDecoder decoder(context, handle);
  std::size_t at = 8;
  while (bytes.size() - at >= 8 && !decoder.full()) {
    const std::uint32_t size = read_u32_at(bytes, at);
    const std::uint32_t opcode = read_u32_at(bytes, at + 4);
    if (size < 8 || size > bytes.size() - at) break;
    decoder.record(opcode, ProxyRecordData(bytes.subspan(at + 8, size - 8)));
    at += size;
  }
  return decoder.take();
}

std::optional<std::vector<DxfGroup>> remap_proxy_layer_indices(const Unknown& proxy,
                                                               std::span<const std::string> source_layers,
                                                               std::span<const std::string> target_layers) {
  if (!base::iequals_ascii(base::trim(proxy.dxf_type), "ACAD_PROXY_ENTITY")) return std::nullopt;
  const auto size = graphics_size_group(proxy.dxf_type, proxy.tags);
  if (!size) return std::nullopt;
  // The 310 groups that hold the graphics, each with the bytes it gave.
  struct Chunk {
    std::size_t group, from, to;
  };
  std::vector<Chunk> chunks;
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = size->position + 1; i < proxy.tags.size() && bytes.size() < size->bytes; ++i) {
    if (proxy.tags[i].code != 310) break;
    const std::size_t from = bytes.size();
    if (!append_hex_chunk(bytes, proxy.tags[i].value)) return std::nullopt;
    chunks.push_back(Chunk{i, from, bytes.size()});
  }
  // Every layer record: where its index is, and the index.
  const std::size_t usable = std::min<std::uint64_t>(bytes.size(), size->bytes);
  std::vector<std::pair<std::size_t, std::uint32_t>> layer_records;
  std::uint32_t top = 0;
  for (std::size_t at = 8; usable >= at + 8;) {
    const std::uint32_t n = read_u32_at(bytes, at);
    if (n < 8 || n > usable - at) break;
    if (read_u32_at(bytes, at + 4) == 16 && n >= 12) {
      const std::uint32_t index = read_u32_at(bytes, at + 8);
      layer_records.emplace_back(at + 8, index);
      if (index < 65536) top = std::max(top, index);
    }
    at += n;
  }
  if (layer_records.empty()) return std::nullopt;
  // Decoded against placeholder names, the graphics tell which layer each index stands for now.
  std::vector<std::string> placeholders;
  placeholders.reserve(std::size_t(top) + 1);
  for (std::uint32_t i = 0; i <= top; ++i) placeholders.push_back("\x01" + std::to_string(i));
  const std::vector<Entity> decoded =
      decode_proxy_graphics(std::span<const std::uint8_t>(bytes.data(), usable), ProxyGraphicsContext{placeholders, {}, {}},
                            Handle{});
  std::map<std::uint32_t, std::optional<std::string>> seen;  // none: two different names
  if (decoded.size() == proxy.graphics.size())
    for (std::size_t k = 0; k < decoded.size(); ++k) {
      const std::string& placeholder = decoded[k].common.layer;
      if (placeholder.empty() || placeholder.front() != '\x01') continue;
      std::uint32_t n = 0;
      const auto [p, ec] = std::from_chars(placeholder.data() + 1, placeholder.data() + placeholder.size(), n);
      if (ec != std::errc() || p != placeholder.data() + placeholder.size()) continue;
      const std::string& now = proxy.graphics[k].common.layer;
      const auto [it, fresh] = seen.try_emplace(n, now);
      if (!fresh && it->second && !base::iequals_ascii(*it->second, now)) it->second.reset();
    }
  std::unordered_map<std::string, std::uint32_t> target;
  for (std::size_t i = 0; i < target_layers.size(); ++i)
    target.try_emplace(base::to_ascii_lower(target_layers[i]), static_cast<std::uint32_t>(std::min<std::size_t>(i, UINT32_MAX)));
  const auto past_every_layer = [&](std::uint32_t n) {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::max<std::uint64_t>({n, target_layers.size(), source_layers.size()}), UINT32_MAX));
  };
  std::map<std::uint32_t, std::uint32_t> moved;
  for (const auto& [at, n] : layer_records) {
    if (moved.contains(n)) continue;
    std::optional<std::string> name;
    if (const auto s = seen.find(n); s != seen.end()) name = s->second;
    else if (n < source_layers.size()) name = source_layers[n];
    if (!name) {
      moved[n] = past_every_layer(n);
      continue;
    }
    const auto t = target.find(base::to_ascii_lower(*name));
    moved[n] = t == target.end() ? n : t->second;
  }
  bool changed = false;
  for (const auto& [at, n] : layer_records) {
    const std::uint32_t v = moved.at(n);
    if (v == n) continue;
    changed = true;
    for (int b = 0; b < 4; ++b) bytes[at + std::size_t(b)] = static_cast<std::uint8_t>(v >> (8 * b));
  }
  if (!changed) return std::nullopt;
  std::vector<DxfGroup> out = proxy.tags;
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const auto& c : chunks) {
    std::string text;
    text.reserve((c.to - c.from) * 2);
    for (std::size_t k = c.from; k < c.to; ++k) {
      text.push_back(kHex[bytes[k] >> 4]);
      text.push_back(kHex[bytes[k] & 15]);
    }
    out[c.group].value = std::move(text);
  }
  return out;
}

}  // namespace ovik::doc
