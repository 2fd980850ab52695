#include "plot/pdf_document.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <set>

#include <fmt/format.h>
#include <hb-subset.h>
#include <hb.h>
#include <zlib.h>

#include "base/strings.hpp"

namespace ovik::plot {
namespace {

// 64-bit FNV-1a, chained.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t h = 0xcbf29ce484222325ull) {
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string_view as_chars(const std::vector<std::uint8_t>& v) {
  return {reinterpret_cast<const char*>(v.data()), v.size()};
}

std::expected<std::string, PdfExportError> deflate(std::string_view raw) {
  uLongf bound = compressBound(static_cast<uLong>(raw.size()));
  std::string out(bound, '\0');
  const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &bound, reinterpret_cast<const Bytef*>(raw.data()),
                           static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION);
  if (rc != Z_OK) return std::unexpected(PdfExportError{PdfExportError::Kind::Internal, "a stream could not be compressed"});
  out.resize(bound);
  return out;
}

std::string hex16(std::uint16_t v) { return fmt::format("{:04X}", v); }

// UTF-16BE of one character, as hex digits.
std::string utf16_hex(char32_t c) {
  if (c >= 0x10000 && c <= 0x10FFFF) {
    const char32_t v = c - 0x10000;
    return hex16(static_cast<std::uint16_t>(0xD800 + (v >> 10))) + hex16(static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF)));
  }
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0xFFFF) return "FFFD";
  return hex16(static_cast<std::uint16_t>(c));
}

// A PDF name from a font's PostScript name: letters, digits and a few marks only.
std::string name_chars(std::string_view s) {
  std::string out;
  for (char c : s)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') out += c;
  if (out.empty()) out = "Font";
  return out.substr(0, 100);
}

}  // namespace

namespace pdf_parts {

struct HbBlob {
  hb_blob_t* p = nullptr;
  ~HbBlob() { hb_blob_destroy(p); }
};
struct HbFace {
  hb_face_t* p = nullptr;
  HbFace() = default;
  explicit HbFace(hb_face_t* f) : p(f) {}
  HbFace(HbFace&& o) noexcept : p(std::exchange(o.p, nullptr)) {}
  HbFace& operator=(HbFace&& o) noexcept {
    std::swap(p, o.p);
    return *this;
  }
  ~HbFace() { hb_face_destroy(p); }
};

struct Font {
  PdfFontSource source;
  HbFace face;
  std::map<std::uint16_t, char32_t> used;  // glyph id -> the first character it stood for
  std::string resource;                    // "F1"
};

struct Image {
  std::uint32_t width = 0, height = 0;
  std::string rgb_z;                   // compressed
  std::optional<std::string> alpha_z;  // compressed
  bool interpolate = false;
  std::string resource;  // "Im1"
};

struct Page {
  float width = 0, height = 0;
  std::string label;
  std::string content;
};

}  // namespace pdf_parts

namespace {
using pdf_parts::Font;
using pdf_parts::HbBlob;
using pdf_parts::HbFace;
using pdf_parts::Image;
using pdf_parts::Page;
}  // namespace

std::string pdf_number(double v) {
  if (!std::isfinite(v)) return "0";
  std::string s = fmt::format("{:.4f}", v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0" || s.empty()) s = "0";
  return s;
}

namespace {
// Media boxes in hundredths of a point, as paper sizes are usually given (A4: 595.28 × 841.89).
std::string box_number(double v) {
  if (!std::isfinite(v)) return "0";
  std::string s = fmt::format("{:.2f}", v);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}
}  // namespace

std::string pdf_text_string(std::string_view utf8) {
  bool ascii = true;
  for (unsigned char c : utf8)
    if (c < 0x20 || c > 0x7E) ascii = false;
  if (ascii) {
    std::string out = "(";
    for (char c : utf8) {
      if (c == '(' || c == ')' || c == '\\') out += '\\';
      out += c;
    }
    return out + ")";
  }
  std::string out = "<FEFF";
  std::size_t pos = 0;
  while (pos < utf8.size()) out += utf16_hex(base::decode_utf8(utf8, pos));
  return out + ">";
}

struct PdfDocument::Impl {
  bool compress = true;
  PdfMetadata metadata;
  std::vector<Page> pages;
  bool in_page = false;
  std::vector<Font> fonts;
  std::vector<Image> images;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> image_by_hash;
  std::map<std::string, std::string> gstates;  // opacity text -> resource name, "GS1"

  std::string& out() { return pages.back().content; }
  void op(std::string_view text) {
    if (!in_page) return;
    out() += text;
    out() += '\n';
  }
};

PdfDocument::PdfDocument(bool compress, PdfMetadata metadata) : impl_(std::make_unique<Impl>()) {
  impl_->compress = compress;
  impl_->metadata = std::move(metadata);
}
PdfDocument::~PdfDocument() = default;

std::size_t PdfDocument::page_count() const noexcept { return impl_->pages.size(); }

void PdfDocument::begin_page(float width, float height, std::string label) {
  impl_->pages.push_back(Page{width, height, std::move(label), {}});
  impl_->in_page = true;
}
void PdfDocument::end_page() { impl_->in_page = false; }

void PdfDocument::save() { impl_->op("q"); }
void PdfDocument::restore() { impl_->op("Q"); }
void PdfDocument::transform(double a, double b, double c, double d, double e, double f) {
  impl_->op(fmt::format("{} {} {} {} {} {} cm", pdf_number(a), pdf_number(b), pdf_number(c), pdf_number(d),
                        pdf_number(e), pdf_number(f)));
}
void PdfDocument::move_to(float x, float y) { impl_->op(pdf_number(x) + " " + pdf_number(y) + " m"); }
void PdfDocument::line_to(float x, float y) { impl_->op(pdf_number(x) + " " + pdf_number(y) + " l"); }
void PdfDocument::curve_to(float x1, float y1, float x2, float y2, float x3, float y3) {
  impl_->op(fmt::format("{} {} {} {} {} {} c", pdf_number(x1), pdf_number(y1), pdf_number(x2), pdf_number(y2),
                        pdf_number(x3), pdf_number(y3)));
}
void PdfDocument::close_path() { impl_->op("h"); }
void PdfDocument::rect(float x0, float y0, float w, float h) {
  impl_->op(fmt::format("{} {} {} {} re", pdf_number(x0), pdf_number(y0), pdf_number(w), pdf_number(h)));
}
void PdfDocument::fill(bool even_odd) { impl_->op(even_odd ? "f*" : "f"); }
void PdfDocument::stroke() { impl_->op("S"); }
void PdfDocument::clip(bool even_odd) { impl_->op(even_odd ? "W* n" : "W n"); }
void PdfDocument::set_fill_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  impl_->op(fmt::format("{} {} {} rg", pdf_number(r / 255.0), pdf_number(g / 255.0), pdf_number(b / 255.0)));
}
void PdfDocument::set_stroke_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  impl_->op(fmt::format("{} {} {} RG", pdf_number(r / 255.0), pdf_number(g / 255.0), pdf_number(b / 255.0)));
}
void PdfDocument::set_line_width(float w) { impl_->op(pdf_number(w) + " w"); }
void PdfDocument::set_round_style() { impl_->op("1 J 1 j 10 M"); }

void PdfDocument::set_opacity(double opacity) {
  const std::string key = pdf_number(std::clamp(opacity, 0.0, 1.0));
  auto it = impl_->gstates.find(key);
  if (it == impl_->gstates.end())
    it = impl_->gstates.emplace(key, fmt::format("GS{}", impl_->gstates.size() + 1)).first;
  impl_->op("/" + it->second + " gs");
}

std::optional<std::size_t> PdfDocument::add_font(const PdfFontSource& source) {
  if (!source.data || source.data->empty() || source.data->size() > 0x7FFFFFFFu) return std::nullopt;
  HbBlob blob{hb_blob_create(reinterpret_cast<const char*>(source.data->data()),
                             static_cast<unsigned>(source.data->size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr)};
  if (source.index >= hb_face_count(blob.p)) return std::nullopt;
  HbFace face{hb_face_create(blob.p, source.index)};
  if (hb_face_get_glyph_count(face.p) == 0 || hb_face_get_upem(face.p) == 0) return std::nullopt;
  Font f;
  f.source = source;
  f.face = std::move(face);
  f.resource = fmt::format("F{}", impl_->fonts.size() + 1);
  impl_->fonts.push_back(std::move(f));
  return impl_->fonts.size() - 1;
}

void PdfDocument::glyph(std::size_t font, std::uint16_t glyph_id, char32_t character) {
  if (!impl_->in_page || font >= impl_->fonts.size()) return;
  Font& f = impl_->fonts[font];
  f.used.emplace(glyph_id, character);
  impl_->op(fmt::format("BT /{} 1 Tf <{}> Tj ET", f.resource, hex16(glyph_id)));
}

std::expected<std::size_t, std::string> PdfDocument::add_image(std::uint32_t width, std::uint32_t height,
                                                               std::vector<std::uint8_t> rgb,
                                                               std::optional<std::vector<std::uint8_t>> alpha,
                                                               bool interpolate) {
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (pixels > std::numeric_limits<std::uint64_t>::max() / 3 || pixels * 3 > std::numeric_limits<std::size_t>::max())
    return std::unexpected(std::string("image dimensions are too large"));
  if (rgb.size() != pixels * 3) return std::unexpected(std::string("color channel length doesn't match the image dimensions"));
  if (alpha && alpha->size() != pixels)
    return std::unexpected(std::string("alpha channel length doesn't match the image dimensions"));
  // Two independent 64-bit hashes of everything that makes the image.
  const std::string dims = fmt::format("{}x{}:{}:{}", width, height, interpolate ? 1 : 0, alpha ? 1 : 0);
  std::uint64_t h1 = fnv1a(dims), h2 = fnv1a(dims, 0x84222325cbf29ce4ull);
  h1 = fnv1a(as_chars(rgb), h1);
  h2 = fnv1a(as_chars(rgb), h2 ^ 0x9E3779B97F4A7C15ull);
  if (alpha) {
    h1 = fnv1a(as_chars(*alpha), h1);
    h2 = fnv1a(as_chars(*alpha), h2);
  }
  if (const auto it = impl_->image_by_hash.find({h1, h2}); it != impl_->image_by_hash.end()) return it->second;
  Image img;
  img.width = width;
  img.height = height;
  img.interpolate = interpolate;
  auto z = deflate(as_chars(rgb));
  if (!z) return std::unexpected(z.error().message);
  img.rgb_z = std::move(*z);
  if (alpha) {
    auto za = deflate(as_chars(*alpha));
    if (!za) return std::unexpected(za.error().message);
    img.alpha_z = std::move(*za);
  }
  img.resource = fmt::format("Im{}", impl_->images.size() + 1);
  impl_->images.push_back(std::move(img));
  impl_->image_by_hash.emplace(std::pair{h1, h2}, impl_->images.size() - 1);
  return impl_->images.size() - 1;
}

void PdfDocument::image(std::size_t index) {
  if (index >= impl_->images.size()) return;
  impl_->op("/" + impl_->images[index].resource + " Do");
}

namespace {

// The objects of the file, numbered from 1, in the order their numbers were given.
class ObjectTable {
 public:
  int reserve() {
    bodies_.emplace_back();
    return static_cast<int>(bodies_.size());
  }
  void set(int number, std::string body) { bodies_.at(static_cast<std::size_t>(number - 1)) = std::move(body); }
  std::expected<void, PdfExportError> set_stream(int number, std::string dict_entries, std::string_view data,
                                                 bool compress) {
    std::string stored;
    if (compress) {
      auto z = deflate(data);
      if (!z) return std::unexpected(z.error());
      stored = std::move(*z);
      dict_entries += " /Filter /FlateDecode";
    } else {
      stored = std::string(data);
    }
    set_raw_stream(number, std::move(dict_entries), stored);
    return {};
  }
  void set_raw_stream(int number, std::string dict_entries, std::string_view stored) {
    set(number, fmt::format("<< /Length {}{}{} >>\nstream\n", stored.size(), dict_entries.empty() ? "" : " ",
                            dict_entries) +
                    std::string(stored) + "\nendstream");
  }
  std::string file(int root, int info) const {
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    offsets.reserve(bodies_.size());
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
      offsets.push_back(out.size());
      out += fmt::format("{} 0 obj\n", i + 1);
      out += bodies_[i];
      out += "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", bodies_.size() + 1);
    for (std::size_t off : offsets) out += fmt::format("{:010} 00000 n \n", off);
    out += fmt::format("trailer\n<< /Size {} /Root {} 0 R /Info {} 0 R >>\nstartxref\n{}\n%%EOF\n", bodies_.size() + 1,
                       root, info, xref);
    return out;
  }

 private:
  std::vector<std::string> bodies_;
};

// The subset font program and what the font dictionaries need of the face.
struct SubsetFont {
  std::string program;
  std::string base_name;  // "ABCDEF+DejaVuSans"
  std::string widths;     // the W array's entries
  std::array<int, 4> bbox{};
  int ascent = 0, descent = 0, cap_height = 0;
  double italic_angle = 0.0;
};

std::expected<SubsetFont, PdfExportError> subset_font(const Font& f) {
  const auto font_error = [](std::string why) {
    return std::unexpected(PdfExportError{PdfExportError::Kind::Font, std::move(why)});
  };
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (!input) return font_error("font data could not be allocated");
  hb_set_t* glyphs = hb_subset_input_glyph_set(input);
  hb_set_add(glyphs, 0);
  for (const auto& [gid, ch] : f.used) hb_set_add(glyphs, gid);
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
  HbFace sub{hb_subset_or_fail(f.face.p, input)};
  hb_subset_input_destroy(input);
  if (!sub.p) return font_error("font could not be read for embedding");
  HbBlob blob{hb_face_reference_blob(sub.p)};
  unsigned len = 0;
  const char* data = hb_blob_get_data(blob.p, &len);
  if (!data || len == 0) return font_error("font could not be read for embedding");
  SubsetFont s;
  s.program.assign(data, len);

  // Metrics from the original face, in thousandths of an em.
  hb_font_t* font = hb_font_create(f.face.p);
  const double upem = hb_face_get_upem(f.face.p);
  const auto em = [&](double v) { return static_cast<int>(std::lround(v * 1000.0 / upem)); };
  hb_font_extents_t ext{};
  hb_font_get_h_extents(font, &ext);
  s.ascent = em(ext.ascender);
  s.descent = em(ext.descender);
  hb_position_t cap = 0;
  s.cap_height = hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_CAP_HEIGHT, &cap) ? em(cap) : s.ascent;
  // The box of the glyphs drawn.
  int x0 = 0, y0 = s.descent, x1 = 1000, y1 = s.ascent;
  bool any = false;
  std::string widths;
  for (const auto& [gid, ch] : f.used) {
    widths += fmt::format("{} [{}] ", gid, em(hb_font_get_glyph_h_advance(font, gid)));
    hb_glyph_extents_t ge{};
    if (hb_font_get_glyph_extents(font, gid, &ge)) {
      const int gx0 = em(ge.x_bearing), gx1 = em(ge.x_bearing + ge.width);
      const int gy1 = em(ge.y_bearing), gy0 = em(ge.y_bearing + ge.height);
      if (!any) x0 = gx0, y0 = gy0, x1 = gx1, y1 = gy1;
      x0 = std::min(x0, gx0), y0 = std::min(y0, gy0), x1 = std::max(x1, gx1), y1 = std::max(y1, gy1);
      any = true;
    }
  }
  hb_font_destroy(font);
  s.widths = widths;
  s.bbox = {x0, y0, x1, y1};

  // PostScript name from the naming table.
  char ps[128] = {};
  unsigned ps_len = sizeof ps;
  hb_ot_name_get_utf8(f.face.p, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &ps_len, ps);
  // The subset tag: six capitals from the program and the glyphs it holds.
  std::uint64_t h = fnv1a(s.program);
  for (const auto& [gid, ch] : f.used) h = fnv1a(fmt::format("{}:{};", gid, static_cast<std::uint32_t>(ch)), h);
  std::string tag;
  for (int i = 0; i < 6; ++i) {
    tag += static_cast<char>('A' + h % 26);
    h /= 26;
  }
  s.base_name = tag + "+" + name_chars(std::string_view(ps, ps_len));
  return s;
}

std::string to_unicode_cmap(const Font& f) {
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<std::pair<std::uint16_t, char32_t>> entries(f.used.begin(), f.used.end());
  for (std::size_t i = 0; i < entries.size(); i += 100) {
    const std::size_t n = std::min<std::size_t>(100, entries.size() - i);
    out += fmt::format("{} beginbfchar\n", n);
    for (std::size_t k = i; k < i + n; ++k)
      out += fmt::format("<{}> <{}>\n", hex16(entries[k].first), utf16_hex(entries[k].second));
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out;
}

}  // namespace

std::expected<std::string, PdfExportError> PdfDocument::finish() try {
  Impl& d = *impl_;
  ObjectTable objects;
  const int catalog = objects.reserve();
  const int pages_root = objects.reserve();
  const int info = objects.reserve();
  const int resources = objects.reserve();

  std::string resource_dict = "<< /ProcSet [/PDF /Text /ImageC]";
  // Graphics states, in name order of their numbers.
  if (!d.gstates.empty()) {
    std::vector<std::pair<std::string, std::string>> by_name;
    for (const auto& [opacity, name] : d.gstates) by_name.emplace_back(name, opacity);
    std::sort(by_name.begin(), by_name.end(), [](const auto& a, const auto& b) {
      return a.first.size() != b.first.size() ? a.first.size() < b.first.size() : a.first < b.first;
    });
    resource_dict += " /ExtGState <<";
    for (const auto& [name, opacity] : by_name) {
      const int n = objects.reserve();
      objects.set(n, fmt::format("<< /Type /ExtGState /CA {} /ca {} >>", opacity, opacity));
      resource_dict += fmt::format(" /{} {} 0 R", name, n);
    }
    resource_dict += " >>";
  }
  bool any_font = false;
  std::string font_dict = " /Font <<";
  for (const Font& f : d.fonts) {
    if (f.used.empty()) continue;
    auto sub = subset_font(f);
    if (!sub) return std::unexpected(sub.error());
    const int type0 = objects.reserve(), cid = objects.reserve(), descriptor = objects.reserve(),
              program = objects.reserve(), tounicode = objects.reserve();
    objects.set(type0, fmt::format("<< /Type /Font /Subtype /Type0 /BaseFont /{} /Encoding /Identity-H "
                                   "/DescendantFonts [{} 0 R] /ToUnicode {} 0 R >>",
                                   sub->base_name, cid, tounicode));
    objects.set(cid, fmt::format("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /{} /CIDSystemInfo << /Registry "
                                 "(Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor {} 0 R /DW 1000 "
                                 "/W [{}] /CIDToGIDMap /Identity >>",
                                 sub->base_name, descriptor, sub->widths));
    objects.set(descriptor,
                fmt::format("<< /Type /FontDescriptor /FontName /{} /Flags 4 /FontBBox [{} {} {} {}] /ItalicAngle 0 "
                            "/Ascent {} /Descent {} /CapHeight {} /StemV 80 /FontFile2 {} 0 R >>",
                            sub->base_name, sub->bbox[0], sub->bbox[1], sub->bbox[2], sub->bbox[3], sub->ascent,
                            sub->descent, sub->cap_height, program));
    if (auto ok = objects.set_stream(program, fmt::format("/Length1 {}", sub->program.size()), sub->program, true); !ok)
      return std::unexpected(ok.error());
    if (auto ok = objects.set_stream(tounicode, "", to_unicode_cmap(f), d.compress); !ok)
      return std::unexpected(ok.error());
    font_dict += fmt::format(" /{} {} 0 R", f.resource, type0);
    any_font = true;
  }
  if (any_font) resource_dict += font_dict + " >>";
  if (!d.images.empty()) {
    resource_dict += " /XObject <<";
    for (const Image& img : d.images) {
      const int n = objects.reserve();
      std::string dict = fmt::format("/Type /XObject /Subtype /Image /Width {} /Height {} /ColorSpace /DeviceRGB "
                                     "/BitsPerComponent 8 /Filter /FlateDecode",
                                     img.width, img.height);
      if (img.interpolate) dict += " /Interpolate true";
      if (img.alpha_z) {
        const int mask = objects.reserve();
        objects.set_raw_stream(mask,
                               fmt::format("/Type /XObject /Subtype /Image /Width {} /Height {} /ColorSpace "
                                           "/DeviceGray /BitsPerComponent 8 /Filter /FlateDecode{}",
                                           img.width, img.height, img.interpolate ? " /Interpolate true" : ""),
                               *img.alpha_z);
        dict += fmt::format(" /SMask {} 0 R", mask);
      }
      objects.set_raw_stream(n, std::move(dict), img.rgb_z);
      resource_dict += fmt::format(" /{} {} 0 R", img.resource, n);
    }
    resource_dict += " >>";
  }
  resource_dict += " >>";
  objects.set(resources, resource_dict);

  std::string kids, labels;
  for (std::size_t i = 0; i < d.pages.size(); ++i) {
    const Page& p = d.pages[i];
    const int page = objects.reserve(), content = objects.reserve();
    objects.set(page, fmt::format("<< /Type /Page /Parent {} 0 R /MediaBox [0 0 {} {}] /Resources {} 0 R "
                                  "/Contents {} 0 R >>",
                                  pages_root, box_number(p.width), box_number(p.height), resources, content));
    if (auto ok = objects.set_stream(content, "", p.content, d.compress); !ok) return std::unexpected(ok.error());
    kids += fmt::format("{}{} 0 R", i ? " " : "", page);
    labels += fmt::format("{}{} << /P {} >>", i ? " " : "", i, pdf_text_string(p.label));
  }
  objects.set(pages_root, fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, d.pages.size()));
  objects.set(catalog, fmt::format("<< /Type /Catalog /Pages {} 0 R{} >>", pages_root,
                                   d.pages.empty() ? "" : " /PageLabels << /Nums [" + labels + "] >>"));
  std::string info_dict = "<<";
  if (!d.metadata.title.empty()) info_dict += " /Title " + pdf_text_string(d.metadata.title);
  if (!d.metadata.creator.empty()) info_dict += " /Creator " + pdf_text_string(d.metadata.creator);
  if (!d.metadata.producer.empty()) info_dict += " /Producer " + pdf_text_string(d.metadata.producer);
  objects.set(info, info_dict + " >>");
  return objects.file(catalog, info);
} catch (const std::bad_alloc&) {
  return std::unexpected(PdfExportError{PdfExportError::Kind::Internal, "PDF export failed internally: out of memory"});
} catch (const std::exception& e) {
  return std::unexpected(PdfExportError{PdfExportError::Kind::Internal, std::string("PDF export failed internally: ") + e.what()});
}

}  // namespace ovik::plot
