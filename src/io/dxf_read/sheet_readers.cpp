#include "io/dxf_read/sheet_readers.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/strings.hpp"
#include "colour/color.hpp"
#include "doc/handle.hpp"
#include "io/dxf_read/entity_reader.hpp"
#include "io/dxf_read/xdata.hpp"

namespace ovik::io {
namespace {

constexpr std::size_t kSheetClipLimit = 100'000;

// The groups from the first subclass marker `marker` on, or all of them without one.
Groups sheet_from_marker(Groups tags, std::string_view marker) {
  for (std::size_t i = 0; i < tags.size(); ++i)
    if (tags[i].code == 100 && group_text_is(tags[i], marker)) return tags.subspan(i);
  return tags;
}

std::uint8_t sheet_percent(Groups tags, std::int32_t code, std::uint8_t fallback) {
  const auto v = group_int(tags, code);
  if (!v) return fallback;
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(*v, 0, 100));
}

double sheet_real_or(Groups tags, std::int32_t code, double fallback) {
  const auto* t = first_group(tags, code);
  return t ? value_real(t->value) : fallback;
}

std::vector<geom::Vec2> sheet_pairs(Groups tags, std::int32_t xc, std::int32_t yc, std::size_t n) {
  std::vector<double> xs, ys;
  for (const auto& t : tags) {
    if (t.code == xc && xs.size() < n) xs.push_back(value_real(t.value));
    else if (t.code == yc && ys.size() < n) ys.push_back(value_real(t.value));
  }
  std::vector<geom::Vec2> out;
  const std::size_t m = std::min(xs.size(), ys.size());
  out.reserve(m);
  for (std::size_t i = 0; i < m; ++i) out.push_back({xs[i], ys[i]});
  return out;
}

}  // namespace

geom::Vec2 viewport_view_center(Groups tags, std::int32_t center_code, std::int32_t target_code, double twist) {
  const double cx = sheet_real_or(tags, center_code, 0.0);
  const double cy = sheet_real_or(tags, center_code + 10, 0.0);
  const double tx = sheet_real_or(tags, target_code, 0.0);
  const double ty = sheet_real_or(tags, target_code + 10, 0.0);
  const double c = std::cos(twist), s = std::sin(twist);
  const geom::Vec2 r{c * cx + s * cy + tx, c * cy - s * cx + ty};
  if (!std::isfinite(r.x) || !std::isfinite(r.y)) return {cx, cy};
  return r;
}

std::vector<std::string> xdata_group_texts(Groups groups, std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < groups.size() && i < n; ++i)
    if (groups[i].code == 1000) out.push_back(value_text(groups[i].value));
  return out;
}

std::vector<std::pair<std::string, doc::Color>> layer_color_overrides(const std::vector<std::string>& texts) {
  std::vector<std::pair<std::string, doc::Color>> out;
  for (std::size_t i = 0; i + 1 < texts.size(); i += 2)
    if (auto c = colour::parse_color(texts[i + 1])) out.emplace_back(texts[i], *c);
  return out;
}

doc::Viewport read_dxf_viewport(Groups tags) {
  doc::Viewport vp;
  if (const auto* t = first_group(tags, 51)) {
    const double a = value_real(t->value) * kDegreesToRadians;
    vp.twist = std::isfinite(a) ? norm_angle(a) : 0.0;
  }
  vp.center = read_group_point(tags, 10);
  vp.width = sheet_real_or(tags, 40, 1.0);
  vp.height = sheet_real_or(tags, 41, 1.0);
  vp.viewCenter = viewport_view_center(tags, 12, 17, vp.twist);
  vp.viewHeight = sheet_real_or(tags, 45, 1.0);
  const std::int64_t id = group_int_or(tags, 69, 0);
  vp.id = id >= 1 && id <= 32767 ? static_cast<std::uint32_t>(id) : 0;
  const auto flags = group_int(tags, 90);
  vp.locked = flags && (*flags & 0xFFFF & 16384) != 0;
  vp.on = !flags || (*flags & 131072) == 0;
  if (const auto* c = first_group(tags, 340); c && flags && (*flags & 65536) != 0) {
    if (const auto h = doc::parse_handle_hex(value_text(c->value)); h && h->value != 0) vp.clip = *h;
  }
  const Groups x = program_xdata(tags);
  vp.frozenLayers = xdata_group_texts(xdata_named_group(x, "VPFROZEN"), 4096);
  vp.layerColors = layer_color_overrides(xdata_group_texts(xdata_named_group(x, "VPCOLORS"), 8192));
  return vp;
}

std::vector<geom::Vec2> collect_clip_vertices(Groups tags, std::size_t n) { return sheet_pairs(tags, 14, 24, n); }
std::vector<geom::Vec2> collect_clip_points(Groups tags, std::size_t n) { return sheet_pairs(tags, 11, 21, n); }

doc::Image read_dxf_image(Groups tags) {
  const Groups r = sheet_from_marker(tags, "AcDbRasterImage");
  doc::Image im;
  im.insert = read_group_point(r, 10);
  im.u = read_group_point(r, 11);
  im.v = read_group_point(r, 12);
  im.size = {sheet_real_or(r, 13, 1.0), sheet_real_or(r, 23, 1.0)};
  im.clip = collect_clip_vertices(r, kSheetClipLimit);
  if (group_int_or(r, 71, 0) == 1 && im.clip.size() > 2) im.clip.resize(2);
  im.clipping = group_int_or(r, 280, 0) != 0;
  const auto display = group_int(r, 70);
  im.display = display && *display >= 0 && *display <= 65535 ? static_cast<std::uint16_t>(*display) : 7;
  im.brightness = sheet_percent(r, 281, 50);
  im.contrast = sheet_percent(r, 282, 50);
  im.fade = sheet_percent(r, 283, 0);
  im.pixelSize = {1.0, 1.0};
  im.resolutionUnits = 0;
  return im;
}

std::uint32_t page_number_from_text(std::string_view text) {
  const std::string_view t = base::trim(text);
  std::size_t i = 0;
  while (i < t.size() && (t[i] < '0' || t[i] > '9')) ++i;
  if (i == t.size()) return 1;
  std::uint64_t v = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    v = v * 10 + static_cast<std::uint64_t>(t[i] - '0');
    if (v > std::numeric_limits<std::uint32_t>::max()) return 1;
  }
  return v == 0 ? 1 : static_cast<std::uint32_t>(v);
}

doc::PdfUnderlay read_dxf_pdf_underlay(Groups tags) {
  const Groups r = sheet_from_marker(tags, "AcDbUnderlayReference");
  doc::PdfUnderlay u;
  u.path = group_text_or_empty(r, 1);
  const auto page = group_text(r, 2);
  u.page = page ? page_number_from_text(*page) : 1;
  u.insert = read_group_point(r, 10);
  const double rot = sheet_real_or(r, 50, 0.0) * kDegreesToRadians;
  const double sx = sheet_real_or(r, 41, 1.0);
  const double sy = sheet_real_or(r, 42, 1.0);
  u.u = {std::cos(rot) * sx, std::sin(rot) * sx, 0.0};
  u.v = {-std::sin(rot) * sy, std::cos(rot) * sy, 0.0};
  if (const auto flags = group_int(r, 280)) {
    u.clipping = (*flags & 1) != 0;
    u.on = (*flags & 2) != 0;
    u.background = (*flags & 8) != 0;
  } else {
    u.clipping = false;
    u.on = true;
    u.background = false;
  }
  u.contrast = sheet_percent(r, 281, 100);
  u.fade = sheet_percent(r, 282, 0);
  u.size = {1.0, 1.0};
  u.sized = false;
  std::vector<geom::Vec2> clip = collect_clip_points(r, kSheetClipLimit);
  if (u.clipping && clip.size() >= 2) u.clip = std::move(clip);

  const Groups x = xdata_for_app(tags, "OVIK_PDF");
  std::size_t i = 0;
  const auto code_at = [&](std::size_t k) { return k < x.size() ? x[k].code : 0; };
  while (i < x.size()) {
    if (x[i].code != 1000) {
      ++i;
      continue;
    }
    const std::string key = base::to_ascii_upper(base::trim(value_text(x[i].value)));
    if (key == "U" || key == "V") {
      if (code_at(i + 1) == 1010 && code_at(i + 2) == 1020) {
        const geom::Vec3 vec{value_real(x[i + 1].value), value_real(x[i + 2].value), 0.0};
        (key == "U" ? u.u : u.v) = vec;
      }
      i += 3;
    } else if (key == "SIZE") {
      if (code_at(i + 1) == 1040 && code_at(i + 2) == 1040) {
        const double w = value_real(x[i + 1].value), h = value_real(x[i + 2].value);
        if (std::isfinite(w) && std::isfinite(h) && w > 0.0 && h > 0.0) {
          u.size = {w, h};
          u.sized = true;
        }
      }
      i += 3;
    } else if (key == "BG") {
      if (code_at(i + 1) == 1070) u.background = value_int(x[i + 1].value) != 0;
      i += 2;
    } else if (key == "PAGE") {
      if (code_at(i + 1) == 1070) {
        const std::int64_t p = value_int(x[i + 1].value);
        u.page = p >= 1 && p <= 4294967295LL ? static_cast<std::uint32_t>(p) : 1;
      }
      i += 2;
    } else if (key == "NAME") {
      if (code_at(i + 1) == 1000) u.name = value_text(x[i + 1].value);
      i += 2;
    } else if (key == "CLIP") {
      std::size_t n = 0;
      if (code_at(i + 1) == 1070)
        n = static_cast<std::size_t>(std::clamp<std::int64_t>(value_int(x[i + 1].value), 0, kSheetClipLimit));
      std::vector<geom::Vec2> points;
      std::size_t k = i + 2;
      for (std::size_t p = 0; p < n && k < x.size(); ++p, k += 2)
        if (x[k].code == 1010 && code_at(k + 1) == 1020) points.push_back({value_real(x[k].value), value_real(x[k + 1].value)});
      u.clip = std::move(points);
      i = i + 2 + 2 * n;
    } else {
      ++i;
    }
  }
  return u;
}

}  // namespace ovik::io
