#include "plot/svg_plot.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include <fmt/format.h>

#include "base/base64.hpp"
#include "base/utf8.hpp"
#include "render/build.hpp"
#include "render/export_png.hpp"
#include "render/png.hpp"
#include "svg/write.hpp"
#include "xml/write.hpp"

namespace ovik::plot {
namespace {

using render::DisplayItem;
using render::ItemKind;
using render::Vec2;
using svg::SvgNumber;

constexpr double kLargestExtent = std::numeric_limits<double>::max();
// The widest view written in drawing units as they are; a wider one is scaled to 1600 units.
constexpr double kLargestNativeView = 1e15;

std::uint8_t svg_screened(std::uint8_t c, double s) {
  const double v = std::round((c - 128.0) * s + 128.0);
  return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

// Two decimals of alpha / 255 after the item's transparency (capped at 90).
int item_alpha(std::uint8_t transparency) {
  const int t = std::min<int>(transparency, 90);
  return ((100 - t) * 255 + 50) / 100;
}

// The stem of the output file's name: its name without the last extension; "plot" when there
// is none.
std::string output_stem(const std::string& path) {
  const std::filesystem::path p(path);
  std::string name = p.filename().string();
  if (name.empty() || !base::is_valid_utf8(name)) return "plot";
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name.empty() ? "plot" : name;
}

class SvgPlotWriter {
 public:
  SvgPlotWriter(const render::DisplayList& list, const std::optional<SvgView>& option,
                const std::optional<std::string>& output_path)
      : list_(list), output_path_(output_path) {
    bool margin_wanted = true;
    Vec2 lo = list.bounds_min, hi = list.bounds_max;
    if (option && option->x1 >= option->x0 && option->y1 >= option->y0) {
      lo = {option->x0, option->y0};
      hi = {option->x1, option->y1};
      margin_wanted = false;
      from_option_ = true;
    }
    double ex = 1.0, ey = 1.0, margin = 0.0;
    if (hi.x >= lo.x && hi.y >= lo.y) {
      ex = hi.x - lo.x;
      ey = hi.y - lo.y;
      if (!std::isfinite(ex)) ex = kLargestExtent;
      if (!std::isfinite(ey)) ey = kLargestExtent;
      if (std::max(ex, ey) <= 1e-9) {
        margin = 0.5;
        ex = ey = 0.0;
      } else {
        ex = std::max(ex, 1e-9);
        ey = std::max(ey, 1e-9);
        margin = margin_wanted ? 0.02 * std::max(ex, ey) : 0.0;
      }
      left_ = lo.x - margin;
      top_ = hi.y + margin;
    } else {
      // The bounds of an empty list: a unit view whose x counts from 0 and y from 1.
      margin = margin_wanted ? 0.02 : 0.0;
      left_ = 0.0;
      top_ = 1.0;
    }
    W_ = ex + 2 * margin;
    H_ = ey + 2 * margin;
    if (!(std::max(W_, H_) <= kLargestNativeView) && hi.x >= lo.x && hi.y >= lo.y) {
      // Drawing units are the document's own, unless the view is so large that its numbers
      // would no longer read as numbers, or overflow: then the document's units are scaled so
      // that the view's longer side is 1600 of them, every value halved before it is measured
      // so that nothing overflows on the way.
      const double hx = hi.x / 2 - lo.x / 2, hy = hi.y / 2 - lo.y / 2;  // half the extents
      const double m = margin_wanted ? 0.04 * std::max(hx, hy) : 0.0;      // the margin, in full
      k_ = 800.0 / (std::max(hx, hy) + m);
      W_ = 2 * (hx * k_) + 2 * (m * k_);
      H_ = 2 * (hy * k_) + 2 * (m * k_);
      left_k_ = lo.x * k_ - m * k_;
      top_k_ = hi.y * k_ + m * k_;
    }
    centre_ = {lo.x / 2 + hi.x / 2, lo.y / 2 + hi.y / 2};
    hairline_ = std::max(W_, H_) / 1500.0;
    const double n = 3.0 - std::floor(std::log10(hairline_));
    precision_ = static_cast<std::uint32_t>(std::isfinite(n) ? std::clamp(n, 6.0, 15.0) : 6.0);
  }

  SvgDocument write() && {
    // The text is most of the cost of a large document: room for it up front, about 32 bytes a
    // point and 160 an element, saves copying it as it grows.
    std::uint64_t estimate = 512 + list_.items.size() * 160ull;
    for (const DisplayItem& item : list_.items) estimate += std::uint64_t{item.count} * (24 + 2 * precision_);
    xml_.buffer().reserve(static_cast<std::size_t>(std::min<std::uint64_t>(estimate, 1ull << 31)));
    xml::ElementStart root = svg::write_svg_root(xml_);
    const double height_px = std::round(1600.0 * H_ / W_);
    root.attribute_with("viewBox", [&](xml::AttributeEscaper& e) {
      e << "0 0 ";
      num(W_).write_xml(e);
      e << ' ';
      num(H_).write_xml(e);
    });
    root.attribute("width", "1600");
    root.attribute("height", std::isfinite(height_px) ? fmt::format("{:.0f}", height_px) : std::string("0"));
    root.open();
    xml_.start_element("rect").attribute("width", "100%").attribute("height", "100%").attribute("fill", "white").close_empty();
    for (const DisplayItem& item : list_.items) write_item(item);
    doc_.fragments.push_back(std::move(xml_).finish());
    return std::move(doc_);
  }

 private:
  SvgNumber num(double v) const { return SvgNumber{v, precision_}; }
  SvgNumber sx(double x) const { return num(k_ == 1.0 ? x - left_ : x * k_ - left_k_); }
  SvgNumber sy(double y) const { return num(k_ == 1.0 ? top_ - y : top_k_ - y * k_); }

  std::span<const Vec2> points_of(const DisplayItem& item) const {
    const std::vector<Vec2>& src = list_.points_of(item);
    const std::uint64_t end = std::uint64_t{item.first} + item.count;
    if (end > src.size()) return {};
    return std::span<const Vec2>(src).subspan(item.first, item.count);
  }

  std::string colour(const DisplayItem& item) const {
    const double s = std::min<int>(item.screening, 100) / 100.0;
    const auto ch = [&](std::uint8_t c) { return svg_screened(item.foreground ? 0 : c, s); };
    return fmt::format("#{:02x}{:02x}{:02x}", ch(item.red), ch(item.green), ch(item.blue));
  }

  void opacity(xml::ElementStart& e, const DisplayItem& item) const {
    if (item.kind == ItemKind::Mask || item.transparency == 0) return;
    e.attribute("opacity", fmt::format("{:.2f}", item_alpha(item.transparency) / 255.0));
  }

  void write_item(const DisplayItem& item) {
    const std::span<const Vec2> pts = points_of(item);
    switch (item.kind) {
      case ItemKind::Stroke: {
        xml::ElementStart e = xml_.start_element("polyline");
        e.attribute("fill", "none").attribute("stroke", colour(item));
        opacity(e, item);
        e.attribute("stroke-width", num(hairline_)).attribute("stroke-linecap", "round").attribute("stroke-linejoin", "round");
        e.attribute_with("points", [&](xml::AttributeEscaper& out) {
          for (const Vec2& p : pts) {
            sx(p.x).write_xml(out);
            out << ',';
            sy(p.y).write_xml(out);
            out << ' ';
          }
        });
        e.close_empty();
        return;
      }
      case ItemKind::Fill:
      case ItemKind::Mask: {
        xml::ElementStart e = xml_.start_element("path");
        e.attribute("fill", item.kind == ItemKind::Mask ? std::string("#ffffff") : colour(item));
        opacity(e, item);
        e.attribute_with("d", [&](xml::AttributeEscaper& out) {
          for (std::size_t i = 0; i + 2 < pts.size(); i += 3) {
            for (int k = 0; k < 3; ++k) {
              out << (k == 0 ? 'M' : 'L');
              sx(pts[i + k].x).write_xml(out);
              out << ' ';
              sy(pts[i + k].y).write_xml(out);
            }
            out << 'Z';
          }
        });
        e.close_empty();
        return;
      }
      case ItemKind::Dot: {
        if (pts.empty()) return;
        xml::ElementStart e = xml_.start_element("circle");
        e.attribute("cx", sx(pts[0].x)).attribute("cy", sy(pts[0].y)).attribute("r", num(hairline_)).attribute("fill", colour(item));
        opacity(e, item);
        e.close_empty();
        return;
      }
      case ItemKind::InfiniteLine: {
        if (pts.size() < 2) return;
        const Vec2 p = pts[0], d = pts[1];
        double reach = std::min(2.0 * (W_ + H_) / k_, kLargestExtent);
        if (from_option_) reach = std::min(reach + std::hypot(p.x - centre_.x, p.y - centre_.y), kLargestExtent);
        const Vec2 end = p + d * reach;
        const Vec2 start = item.one_sided ? p : p - d * reach;
        xml::ElementStart e = xml_.start_element("line");
        e.attribute("x1", sx(start.x)).attribute("y1", sy(start.y)).attribute("x2", sx(end.x)).attribute("y2", sy(end.y));
        e.attribute("stroke", colour(item));
        opacity(e, item);
        e.attribute("stroke-width", num(hairline_));
        e.close_empty();
        return;
      }
      case ItemKind::Image:
        write_image(item);
        return;
    }
  }

  void left_out() { xml_.start_element("desc").open(), xml_.text(kPictureLeftOut), xml_.end_element(); }

  void write_image(const DisplayItem& item) {
    if (item.image_index >= list_.images.size()) return;
    const render::DisplayImage& img = list_.images[item.image_index];
    if (!img.pixels) return;
    const render::RgbaImage& raster = *img.pixels;
    const std::uint64_t count = std::uint64_t{raster.width} * raster.height;
    if (count > kMaxSvgPicturePixels) return left_out();
    std::vector<std::uint8_t> px(raster.pixels.begin(),
                                 raster.pixels.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(raster.pixels.size(), count * 4)));
    const double k = std::min<int>(img.contrast, 100) / 100.0;
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
      const std::uint8_t a = px[i + 3];
      for (int c = 0; c < 3; ++c) {
        std::uint8_t v = px[i + c];
        if (raster.premultiplied && a != 0 && a != 255) v = static_cast<std::uint8_t>(std::min(255, (v * 255 + a / 2) / a));
        px[i + c] = k == 1.0 ? v : svg_screened(v, k);
      }
    }
    std::string png;
    if (!encode_rgba_png(png, raster.width, raster.height, px)) return left_out();
    const std::uint64_t number = ++counter_;

    std::vector<std::vector<Vec2>> polygons = img.clip;
    const double w = raster.width, h = raster.height;
    if (polygons.empty())
      polygons.push_back({img.origin, img.origin + img.u * w, img.origin + img.u * w + img.v * h, img.origin + img.v * h});
    std::vector<std::string> ids;
    for (const std::vector<Vec2>& poly : polygons) {
      std::string id = fmt::format("ovik-clip-{}", counter_++);
      xml_.start_element("defs").open();
      xml_.start_element("clipPath").attribute("id", id).attribute("clipPathUnits", "userSpaceOnUse").open();
      xml_.start_element("path")
          .attribute_with("d",
                          [&](xml::AttributeEscaper& out) {
                            for (std::size_t i = 0; i < poly.size(); ++i) {
                              out << (i == 0 ? "M" : " L");
                              sx(poly[i].x).write_xml(out);
                              out << ',';
                              sy(poly[i].y).write_xml(out);
                            }
                            out << " Z";
                          })
          .attribute("clip-rule", "evenodd")
          .close_empty();
      xml_.end_element();
      xml_.end_element();
      ids.push_back(std::move(id));
    }
    for (const std::string& id : ids) xml_.start_element("g").attribute("clip-path", "url(#" + id + ")").open();
    xml::ElementStart e = xml_.start_element("image");
    e.attribute("x", "0").attribute("y", "0").attribute("width", raster.width).attribute("height", raster.height);
    e.attribute("preserveAspectRatio", "none");
    e.attribute_with("transform", [&](xml::AttributeEscaper& out) {
      out << "matrix(";
      num(img.u.x * k_).write_xml(out);
      out << ' ';
      num(-img.u.y * k_).write_xml(out);
      out << ' ';
      num(img.v.x * k_).write_xml(out);
      out << ' ';
      num(-img.v.y * k_).write_xml(out);
      out << ' ';
      sx(img.origin.x).write_xml(out);
      out << ' ';
      sy(img.origin.y).write_xml(out);
      out << ')';
    });
    if (png.size() > kMaxEmbeddedPng && output_path_) {
      // The reference is filled in when the document is assembled.
      e.attribute_with("href", [&](xml::AttributeEscaper& out) {
        doc_.fragments.push_back(std::move(out.raw()));
        out.raw().clear();
      });
      const std::string stem = output_stem(*output_path_);
      doc_.side_files.push_back(SvgSideFile{fmt::format("{}-image-{}.png", stem, number), std::move(png)});
    } else {
      e.attribute("href", "data:image/png;base64," + base::encode_base64(png));
    }
    const double o = (1.0 - std::min<int>(img.fade, 100) / 100.0) * item_alpha(item.transparency) / 255.0 *
                     (std::min<int>(img.opacity, 100) / 100.0);
    if (o < 1.0) e.attribute("opacity", fmt::format("{:.3f}", o));
    e.close_empty();
    for (std::size_t i = 0; i < ids.size(); ++i) xml_.end_element();
  }

  const render::DisplayList& list_;
  const std::optional<std::string>& output_path_;
  xml::XmlWriter xml_;
  SvgDocument doc_;
  double left_ = 0.0, top_ = 1.0, W_ = 1.0, H_ = 1.0, hairline_ = 1.0 / 1500;
  double k_ = 1.0;  // document units per drawing unit
  double left_k_ = 0.0, top_k_ = 0.0;  // the view's left and top edges in document units, when scaled
  Vec2 centre_;
  bool from_option_ = false;
  std::uint32_t precision_ = 6;
  std::uint64_t counter_ = 0;
};

}  // namespace

std::string SvgDocument::assemble(const std::vector<bool>& written) const {
  std::string out;
  std::size_t size = 0;
  for (const std::string& p : fragments) size += p.size();
  out.reserve(size);
  for (std::size_t i = 0; i < fragments.size(); ++i) {
    out += fragments[i];
    if (i >= side_files.size()) continue;
    if (i < written.size() && written[i]) xml::escape_attribute_value(out, side_files[i].name);
    else out += "data:image/png;base64," + base::encode_base64(side_files[i].bytes);
  }
  return out;
}

bool encode_rgba_png(std::string& out, std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba) {
  if (width == 0 || height == 0) return false;
  const std::uint64_t row = std::uint64_t{width} * 4;
  if (row > std::numeric_limits<std::uint64_t>::max() / height || rgba.size() != row * height) return false;
  auto writer = render::BandedPngWriter::begin(out, width, height, 2);
  if (!writer) return false;
  for (std::uint32_t y = 0; y < height; ++y)
    if (!writer->write_band(rgba.subspan(y * row, row))) return false;
  return writer->finish().has_value();
}

SvgDocument write_svg_display_list(const render::DisplayList& list, const std::optional<SvgView>& view,
                                   const std::optional<std::string>& output_path) {
  return SvgPlotWriter(list, view, output_path).write();
}

SvgDocument write_svg_plot(const doc::Drawing& drawing, const std::optional<SvgView>& window, bool plot_transparency,
                           const std::optional<std::string>& output_path) {
  render::RenderOptions o = render::export_render_options();
  o.tolerance = 0.001;
  o.show_lineweights = false;
  o.show_transparency = plot_transparency;
  const render::DisplayList list = render::build_display_list(drawing, o);
  SvgDocument doc = write_svg_display_list(list, window, output_path);
  doc.undrawn = render::undrawn_summary(list);
  doc.truncated = list.truncated;
  doc.warnings = render::distinct_warnings(list);
  return doc;
}

}  // namespace ovik::plot
