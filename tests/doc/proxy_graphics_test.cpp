// Proxy graphics decoded into entities, and the graphics bytes of a kept record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "doc/kinds/curves.hpp"
#include "doc/kinds/hatch.hpp"
#include "doc/kinds/text.hpp"
#include "doc/kinds/unknown.hpp"
#include "doc/proxy_graphics.hpp"

using namespace ovik::doc;

namespace {

// A proxy-graphics stream under construction: a header, then records of (size, opcode, data).
struct Stream {
  std::vector<std::uint8_t> bytes{0, 0, 0, 0, 0, 0, 0, 0};

  struct Record {
    std::vector<std::uint8_t> data;
    Record& u32(std::uint32_t v) {
      for (int i = 0; i < 4; ++i) data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
      return *this;
    }
    Record& real(double v) {
      std::uint64_t bits;
      std::memcpy(&bits, &v, sizeof v);
      for (int i = 0; i < 8; ++i) data.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
      return *this;
    }
    Record& point(double x, double y, double z = 0) { return real(x).real(y).real(z); }
    Record& text8(std::string_view s) {
      data.insert(data.end(), s.begin(), s.end());
      data.push_back(0);
      while (data.size() % 4) data.push_back(0);
      return *this;
    }
    Record& text16(std::u16string_view s) {
      for (char16_t c : s) {
        data.push_back(static_cast<std::uint8_t>(c));
        data.push_back(static_cast<std::uint8_t>(c >> 8));
      }
      data.push_back(0);
      data.push_back(0);
      while (data.size() % 4) data.push_back(0);
      return *this;
    }
  };

  Stream& add(std::uint32_t opcode, const Record& r) {
    Record head;
    head.u32(static_cast<std::uint32_t>(r.data.size() + 8)).u32(opcode);
    bytes.insert(bytes.end(), head.data.begin(), head.data.end());
    bytes.insert(bytes.end(), r.data.begin(), r.data.end());
    return *this;
  }
  Stream& add(std::uint32_t opcode, std::uint32_t value) { return add(opcode, Record{}.u32(value)); }
};

using R = Stream::Record;

const std::string kLayers[] = {"0", "Walls", ""};
const std::string kLinetypes[] = {"Continuous", "DASHED"};
const std::pair<std::string, std::string> kStyles[] = {{"Notes", "C:\\Fonts\\RomanS.SHX"}, {"Other", "arial.ttf"}};

std::vector<Entity> decode(const Stream& s) {
  return decode_proxy_graphics(s.bytes, ProxyGraphicsContext{kLayers, kLinetypes, kStyles}, Handle{0x2A});
}

std::vector<KindIndex> kinds(const std::vector<Entity>& es) {
  std::vector<KindIndex> out;
  for (const auto& e : es) out.push_back(e.kind.index());
  return out;
}

}  // namespace

TEST(ProxyGraphics, FramingStopsAtShortOrBrokenRecords) {
  EXPECT_TRUE(decode_proxy_graphics(std::vector<std::uint8_t>(11, 0), {}, Handle{1}).empty());
  Stream s;
  s.add(2, R{}.point(1, 2).real(3));
  EXPECT_EQ(decode(s).size(), 1u);
  // A record of size 7 stops the decoding; what came before stays.
  s.bytes.insert(s.bytes.end(), {7, 0, 0, 0, 2, 0, 0, 0});
  s.add(2, R{}.point(1, 2).real(3));
  EXPECT_EQ(decode(s).size(), 1u);
  // A record too short for its opcode draws nothing; the next one is read.
  Stream t;
  t.add(2, R{}.point(1, 2)).add(2, R{}.point(0, 0).real(1));
  EXPECT_EQ(decode(t).size(), 1u);
}

TEST(ProxyGraphics, CirclesArcsAndFills) {
  struct Case {
    const char* what;
    Stream stream;
    std::vector<KindIndex> want;
  } cases[] = {
      {"radius 0", Stream{}.add(2, R{}.point(0, 0).real(0)), {}},
      {"negative radius", Stream{}.add(2, R{}.point(0, 0).real(-1)), {}},
      {"filled circle", Stream{}.add(20, 1).add(2, R{}.point(0, 0).real(1)), {KindIndex::Hatch, KindIndex::Circle}},
      {"full sweep", Stream{}.add(4, R{}.point(0, 0).real(1).point(0, 0, 1).point(1, 0).real(2 * std::numbers::pi)),
       {KindIndex::Circle}},
      {"no sweep", Stream{}.add(4, R{}.point(0, 0).real(1).point(0, 0, 1).point(1, 0).real(0)), {}},
      {"quarter arc", Stream{}.add(4, R{}.point(0, 0).real(1).point(0, 0, 1).point(1, 0).real(std::numbers::pi / 2)),
       {KindIndex::Arc}},
      {"circle through collinear points", Stream{}.add(3, R{}.point(0, 0).point(1, 1).point(2, 2)), {}},
      {"arc through collinear points", Stream{}.add(5, R{}.point(0, 0).point(1, 1).point(2, 2)), {KindIndex::Line}},
      {"two-point polygon, filled", Stream{}.add(20, 1).add(7, R{}.u32(2).point(0, 0).point(1, 0)), {KindIndex::LwPolyline}},
      {"two-point polyline", Stream{}.add(6, R{}.u32(2).point(0, 0).point(1, 0)), {KindIndex::Line}},
      {"filled triangle", Stream{}.add(20, 1).add(7, R{}.u32(3).point(0, 0).point(1, 0).point(0, 1)),
       {KindIndex::Hatch, KindIndex::LwPolyline}},
      {"polyline cut at its data", Stream{}.add(32, R{}.u32(50).point(0, 0).point(1, 0).point(1, 1)), {KindIndex::LwPolyline}},
  };
  for (const auto& c : cases) EXPECT_EQ(kinds(decode(c.stream)), c.want) << c.what;

  const auto quarter = decode(Stream{}.add(4, R{}.point(1, 1).real(2).point(0, 0, -1).point(0, 1).real(std::numbers::pi / 2)));
  ASSERT_EQ(quarter.size(), 1u);
  const Arc& arc = *kind_if<Arc>(quarter[0].kind);
  // Seen from below the sweep turns the other way: from 90 degrees back to 0.
  EXPECT_NEAR(arc.start, 0.0, 1e-12);
  EXPECT_NEAR(arc.end, std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(arc.radius, 2.0, 1e-12);

  const auto through = decode(Stream{}.add(5, R{}.point(1, 0).point(0, 1).point(-1, 0)));
  ASSERT_EQ(through.size(), 1u);
  const Arc& upper = *kind_if<Arc>(through[0].kind);
  EXPECT_NEAR(upper.start, 0.0, 1e-12);
  EXPECT_NEAR(upper.end, std::numbers::pi, 1e-12);
}

TEST(ProxyGraphics, TransformsScaleAndStack) {
  // x scaled by 2: a circle becomes an ellipse of ratio 0.5; a pop with an empty stack does nothing.
  Stream s;
  s.add(31, R{});
  s.add(29, R{}.real(2).real(0).real(0).real(10).real(0).real(1).real(0).real(0).real(0).real(0).real(1).real(0));
  s.add(2, R{}.point(0, 0).real(1));
  s.add(31, R{});
  s.add(2, R{}.point(0, 0).real(1));
  const auto out = decode(s);
  ASSERT_EQ(kinds(out), (std::vector<KindIndex>{KindIndex::Ellipse, KindIndex::Circle}));
  const Ellipse& el = *kind_if<Ellipse>(out[0].kind);
  EXPECT_NEAR(el.ratio, 0.5, 1e-12);
  EXPECT_NEAR(std::hypot(el.major.x, el.major.y), 2.0, 1e-12);
  EXPECT_EQ(el.center, (Vec3{10, 0, 0}));
  // A transform with fewer than 12 reals, or one that is not finite, is not pushed.
  Stream bad;
  bad.add(29, R{}.real(2).real(0).real(0));
  bad.add(29, R{}.real(NAN).real(0).real(0).real(0).real(0).real(1).real(0).real(0).real(0).real(0).real(1).real(0));
  bad.add(2, R{}.point(0, 0).real(1));
  EXPECT_EQ(kinds(decode(bad)), (std::vector<KindIndex>{KindIndex::Circle}));
  // Seen edge-on (y scaled to 0): the circle covers a segment.
  Stream flat;
  flat.add(29, R{}.real(1).real(0).real(0).real(0).real(0).real(0).real(0).real(0).real(0).real(0).real(1).real(0));
  flat.add(2, R{}.point(0, 0).real(3));
  const auto line = decode(flat);
  ASSERT_EQ(kinds(line), (std::vector<KindIndex>{KindIndex::Line}));
  EXPECT_NEAR(std::fabs(kind_if<Line>(line[0].kind)->a.x - kind_if<Line>(line[0].kind)->b.x), 6.0, 1e-12);
}

TEST(ProxyGraphics, PropertiesInForceAreCopied) {
  Stream s;
  s.add(16, 1).add(18, 1).add(14, 5).add(23, 50).add(24, R{}.real(2.5));
  s.add(2, R{}.point(0, 0).real(1));
  s.add(16, 2).add(16, 9).add(18, 0x7FFE).add(14, 256).add(23, 212).add(24, R{}.real(-1));
  s.add(2, R{}.point(0, 0).real(1));
  s.add(22, 0xC2102030).add(18, 7).add(23, static_cast<std::uint32_t>(-3));
  s.add(2, R{}.point(0, 0).real(1));
  s.add(22, 0xC3000000);
  s.add(2, R{}.point(0, 0).real(1));
  const auto out = decode(s);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].handle, Handle{0x2A});
  EXPECT_EQ(out[0].common.layer, "Walls");
  EXPECT_EQ(out[0].common.linetype, "DASHED");
  EXPECT_EQ(out[0].common.color, Color(ovik::colour::Index{5}));
  EXPECT_EQ(out[0].common.lineweight, Lineweight(LineweightMm100{50}));
  EXPECT_EQ(out[0].common.ltscale, 2.5);
  // An empty layer name and an index past the list leave the layer; the rest as the codes say.
  EXPECT_EQ(out[1].common.layer, "Walls");
  EXPECT_EQ(out[1].common.linetype, "ByBlock");
  EXPECT_EQ(out[1].common.color, Color(ovik::colour::ByLayer{}));
  EXPECT_EQ(out[1].common.lineweight, Lineweight(LineweightByLayer{}));
  EXPECT_EQ(out[1].common.ltscale, 2.5);
  EXPECT_EQ(out[2].common.color, Color(ovik::colour::True{{0x10, 0x20, 0x30}}));
  EXPECT_EQ(out[2].common.linetype, "ByLayer");
  EXPECT_EQ(out[2].common.lineweight, Lineweight(LineweightDefault{}));
  EXPECT_EQ(out[3].common.color, Color(ovik::colour::ByBlock{}));
}

TEST(ProxyGraphics, TextsAndTheirStyles) {
  Stream s;
  s.add(10, R{}.point(1, 2).point(0, 0, 1).point(0, 1).real(2.5).real(0).real(0.25).text8("caf\xE9"));
  // The second form: length 3, raw flag, height, width factor, oblique, 28 bytes skipped, font file.
  s.add(11, R{}.point(0, 0).point(0, 0, 1).point(1, 0).text8("abcdef").u32(3).u32(0).real(1).real(0.8).real(0)
                .u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).text8("/fonts/romans.shx"));
  s.add(36, R{}.point(0, 0).point(0, 0, 1).point(1, 0).real(1).real(1).real(0).text16(u"\u0416\xD83D"));
  s.add(10, R{}.point(0, 0).point(0, 0, 1).point(1, 0).real(1).real(1).real(0).text8(""));
  const auto out = decode(s);
  ASSERT_EQ(out.size(), 3u);
  const Text& a = *kind_if<Text>(out[0].kind);
  EXPECT_EQ(a.value, "caf\xC3\xA9");
  EXPECT_EQ(a.insert, (Vec3{1, 2, 0}));
  EXPECT_NEAR(a.rotation, std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(a.widthFactor, 1.0);  // 0 is not a usable width factor
  EXPECT_EQ(a.oblique, 0.25);
  EXPECT_EQ(a.style, "Standard");
  const Text& b = *kind_if<Text>(out[1].kind);
  EXPECT_EQ(b.value, "abc");
  EXPECT_EQ(b.style, "Notes");
  EXPECT_EQ(b.widthFactor, 0.8);
  EXPECT_EQ(kind_if<Text>(out[2].kind)->value, "\xD0\x96\xEF\xBF\xBD");
}

TEST(ProxyGraphics, BytesOfAKeptRecord) {
  Unknown u;
  u.dxf_type = "ACAD_PROXY_ENTITY";
  u.tags = {{100, "AcDbEntity"}, {92, "99"}, {100, "AcDbProxyEntity"}, {90, "498"}, {92, "3"}, {310, "0a0B"}, {310, "0C"}};
  EXPECT_EQ(proxy_graphics_bytes(u), (std::vector<std::uint8_t>{0x0A, 0x0B, 0x0C}));
  u.dxf_type = "ACAD_ZOMBIE";  // any other record: the size in its AcDbEntity data, before the next subclass
  EXPECT_EQ(proxy_graphics_bytes(u), std::vector<std::uint8_t>{});
  u.tags = {{100, "AcDbEntity"}, {160, "1"}, {310, "FF"}};
  EXPECT_EQ(proxy_graphics_bytes(u), std::vector<std::uint8_t>{0xFF});
}

namespace {

// A proxy entity drawing a line on layer index `a`, two circles on index `b` and a line on index
// `a` again, its graphics in two lower-case chunks, decoded against the source file's layers.
Unknown layered_proxy(std::uint32_t a, std::uint32_t b, std::span<const std::string> source) {
  Stream s;
  s.add(16, a).add(6, R{}.u32(2).point(0, 0).point(1, 0));
  s.add(16, b).add(2, R{}.point(0, 0).real(1)).add(2, R{}.point(5, 0).real(1));
  s.add(16, a).add(6, R{}.u32(2).point(0, 1).point(1, 1));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const auto byte : s.bytes) {
    hex.push_back(kHex[byte >> 4]);
    hex.push_back(kHex[byte & 15]);
  }
  Unknown u;
  u.dxf_type = "ACAD_PROXY_ENTITY";
  u.tags = {{100, "AcDbEntity"}, {8, "0"}, {100, "AcDbProxyEntity"}, {90, "498"}, {92, std::to_string(s.bytes.size())},
            {310, hex.substr(0, 40)}, {310, hex.substr(40)}, {94, "0"}};
  u.graphics = decode_proxy_graphics(s.bytes, ProxyGraphicsContext{source, {}, {}}, Handle{0x2A});
  return u;
}

// The layer indices of the stream in the groups, in stream order.
std::vector<std::uint32_t> layer_indices(const std::vector<DxfGroup>& groups) {
  Unknown u;
  u.dxf_type = "ACAD_PROXY_ENTITY";
  u.tags = groups;
  const auto bytes = proxy_graphics_bytes(u);
  std::vector<std::uint32_t> out;
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const auto word = [&](std::size_t p) {
      return std::uint32_t(bytes[p]) | std::uint32_t(bytes[p + 1]) << 8 | std::uint32_t(bytes[p + 2]) << 16 |
             std::uint32_t(bytes[p + 3]) << 24;
    };
    if (word(at + 4) == 16) out.push_back(word(at + 8));
    at += word(at);
  }
  return out;
}

}  // namespace

TEST(ProxyGraphics, LayerIndicesFollowTheLayerTableWritten) {
  const std::vector<std::string> source = {"0", "A", "B", "C", "D", "E"};
  const struct {
    const char* name;
    std::uint32_t a, b;
    std::vector<std::string> target;
    std::vector<std::pair<std::size_t, std::string>> moves;  // graphics entity -> new layer
    std::optional<std::vector<std::uint32_t>> indices;         // none: the record stays as read
    bool without_graphics = false;                              // the source names alone tell
  } cases[] = {
      {"same layers, same order", 1, 5, source, {}, std::nullopt},
      {"the table written in another order", 1, 5, {"0", "E", "B", "A"}, {}, std::vector<std::uint32_t>{3, 1, 3}},
      {"graphics moved to the third layer written", 1, 5, source, {{1, "B"}, {2, "b"}},
       std::vector<std::uint32_t>{1, 2, 1}},
      {"graphics of one index on two layers", 1, 5, source, {{1, "B"}, {2, "C"}}, std::vector<std::uint32_t>{1, 6, 1}},
      {"a layer the file written lacks", 1, 5, {"0", "A"}, {}, std::nullopt},
      // Index 9 named no layer when read: its circles were drawn on the layer in force, "A".
      {"an index past the source layers", 1, 9, {"0", "X", "A"}, {}, std::vector<std::uint32_t>{2, 2, 2}},
      {"an index past the source layers, no graphics", 1, 9, {"0", "X", "A"}, {}, std::vector<std::uint32_t>{2, 9, 2},
       true},
      {"no graphics, the table in another order", 1, 5, {"0", "E", "B", "A"}, {}, std::vector<std::uint32_t>{3, 1, 3},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Unknown u = layered_proxy(c.a, c.b, source);
    ASSERT_EQ(u.graphics.size(), 4u);
    if (c.without_graphics) u.graphics.clear();
    for (const auto& [k, layer] : c.moves) u.graphics[k].common.layer = layer;
    const auto out = remap_proxy_layer_indices(u, source, c.target);
    ASSERT_EQ(out.has_value(), c.indices.has_value());
    if (!out) continue;
    EXPECT_EQ(layer_indices(*out), *c.indices);
    // Only the graphics chunks change, written in upper case.
    ASSERT_EQ(out->size(), u.tags.size());
    for (std::size_t i = 0; i < out->size(); ++i) {
      if ((*out)[i].code != 310) {
        EXPECT_EQ((*out)[i], u.tags[i]);
      } else {
        EXPECT_EQ((*out)[i].value.size(), u.tags[i].value.size());
        EXPECT_EQ((*out)[i].value.find_first_of("abcdef"), std::string::npos);
      }
    }
  }
  // Only a proxy entity's graphics are rewritten.
  Unknown other = layered_proxy(1, 5, source);
  other.dxf_type = "ACAD_ZOMBIE";
  EXPECT_FALSE(remap_proxy_layer_indices(other, source, std::vector<std::string>{"E", "A"}));
}
