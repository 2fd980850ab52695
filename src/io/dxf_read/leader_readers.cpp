#include "io/dxf_read/leader_readers.hpp"

#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "base/strings.hpp"
#include "doc/tables.hpp"
#include "forms/colour.hpp"
#include "io/dxf_read/xdata.hpp"

namespace ovik::io {
namespace {

constexpr std::size_t kPayloadLimit = 1'048'576;
constexpr std::size_t kPayloadNameChars = 256;
constexpr std::size_t kPayloadScales = 256;

bool starts_with_word(const dxf::DxfTag& t, std::string_view word) {
  return base::trim_start(value_text(t.value)).starts_with(word);
}

void set_coord(OptPoint& p, std::int32_t code, std::int32_t base, const dxf::DxfTag& t) {
  const double v = value_real(t.value);
  if (code == base) p.x = v;
  else if (code == base + 10) p.y = v;
  else p.z = v;
}

std::size_t scalar_count(std::string_view s) noexcept {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

std::optional<std::string> normalize_handle_text(const dxf::DxfTag& tag) {
  std::string key = handle_key_of(tag.value);
  if (key.empty() || key == "0") return std::nullopt;
  return key;
}

std::optional<doc::Color> mleader_color_from_int(std::int64_t v) noexcept {
  if (v == -1056964608) return colour::ByBlock{};
  if (v == -939524096) return std::nullopt;
  if (v == 0) return colour::ByBlock{};
  if (v == 256) return colour::ByLayer{};
  if (v >= 1 && v <= 255) return colour::Index{static_cast<std::uint8_t>(v)};
  const std::uint64_t magnitude = v < 0 ? 0ULL - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  if (((magnitude >> 24) & 0xFF) == 0)
    return colour::True{colour::Rgb{static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
                                    static_cast<std::uint8_t>((v >> 16) & 0xFF)}};
  return std::nullopt;
}

MLeaderGroups read_mleader_groups(Groups tags) {
  MLeaderGroups g;
  // Where the walk starts: after the "AcDbMLeader" marker, else after the last marker.
  std::size_t start = 0;
  std::optional<std::size_t> last_marker;
  bool found = false;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != 100) continue;
    if (group_text_is(tags[i], "AcDbMLeader")) {
      start = i + 1;
      found = true;
      break;
    }
    last_marker = i;
  }
  if (!found && last_marker) start = *last_marker + 1;

  enum class Level { Top, Context, Leader, Line };
  Level level = Level::Top;
  bool leader_accepted = false;
  bool line_accepted = false;
  bool vertex_open = false;  // the last 10 of the line made a vertex
  std::optional<std::string> pending_handle;
  std::optional<std::int64_t> left_top, right_top, left_context, right_context;
  std::size_t line_count = 0;
  std::size_t vertex_count = 0;

  for (std::size_t i = start; i < tags.size(); ++i) {
    const auto& t = tags[i];
    const std::int32_t c = t.code;
    switch (level) {
      case Level::Top:
        switch (c) {
          case 170: g.leader_line_type = value_int(t.value); break;
          case 41: g.dogleg_length = value_real(t.value); break;
          case 42: g.arrowhead_size = value_real(t.value); break;
          case 172: g.content_type = value_int(t.value); break;
          case 10: case 20: case 30: set_coord(g.block_scale, c, 10, t); break;
          case 43: g.block_rotation = value_real(t.value); break;
          case 91: g.leader_color = mleader_color_from_int(value_int(t.value)); break;
          case 173: if (!left_top) left_top = value_int(t.value); break;
          case 95: if (!right_top) right_top = value_int(t.value); break;
          case 291: g.enable_dogleg = value_int(t.value) != 0; break;
          case 292: g.enable_frame_text = value_int(t.value) != 0; break;
          case 293: g.enable_annotation_scale = value_int(t.value) != 0; break;
          case 340: g.leader_style_handle = normalize_handle_text(t); break;
          case 343: g.text_style_handle = normalize_handle_text(t); break;
          case 344: g.block_handle = normalize_handle_text(t); break;
          case 330: pending_handle = normalize_handle_text(t); break;
          case 302:
            if (pending_handle) {
              if (g.block_attributes.size() < kMLeaderMaxAttributes)
                g.block_attributes.emplace_back(std::move(*pending_handle), value_text(t.value));
              pending_handle.reset();
            }
            break;
          case 300:
            if (starts_with_word(t, "CONTEXT_DATA")) level = Level::Context;
            break;
          default: break;
        }
        break;
      case Level::Context:
        switch (c) {
          case 10: case 20: case 30: set_coord(g.content_base, c, 10, t); break;
          case 41: g.text_height = value_real(t.value); break;
          case 140: g.context_arrowhead_size = value_real(t.value); break;
          case 12: case 22: case 32: set_coord(g.text_location, c, 12, t); break;
          case 13: case 23: case 33: set_coord(g.text_direction, c, 13, t); break;
          case 42: g.text_rotation = value_real(t.value); break;
          case 43: g.boundary_width = value_real(t.value); break;
          case 45: g.line_space_factor = value_real(t.value); break;
          case 145: {
            const double v = value_real(t.value);
            if (v >= 0.0) g.landing_gap = v;
            break;
          }
          case 170: g.line_space_style = value_int(t.value); break;
          case 171: g.text_attachment = value_int(t.value); break;
          case 174: left_context = value_int(t.value); break;
          case 175: right_context = value_int(t.value); break;
          case 15: case 25: case 35: set_coord(g.block_position, c, 15, t); break;
          case 16: case 26: case 36: set_coord(g.block_scale_context, c, 16, t); break;
          case 46: g.block_rotation_context = value_real(t.value); break;
          case 290: g.has_mtext = value_int(t.value) != 0; break;
          case 296: g.has_block = value_int(t.value) != 0; break;
          case 304: g.default_text = value_text(t.value); break;
          case 340: g.context_text_style_handle = normalize_handle_text(t); break;
          case 341: g.context_block_handle = normalize_handle_text(t); break;
          case 302:
            if (starts_with_word(t, "LEADER")) {
              leader_accepted = g.leaders.size() < kMLeaderMaxLeaders;
              if (leader_accepted) g.leaders.emplace_back();
              level = Level::Leader;
            }
            break;
          case 301: level = Level::Top; break;
          default: break;
        }
        break;
      case Level::Leader:
        switch (c) {
          case 10: case 20: case 30:
            if (leader_accepted) set_coord(g.leaders.back().last_point, c, 10, t);
            break;
          case 40:
            if (leader_accepted) g.leaders.back().dogleg_length = value_real(t.value);
            break;
          case 304:
            if (starts_with_word(t, "LEADER_LINE")) {
              line_accepted = leader_accepted && line_count < kMLeaderMaxLines;
              if (line_accepted) {
                g.leaders.back().lines.emplace_back();
                ++line_count;
              }
              vertex_open = false;
              level = Level::Line;
            }
            break;
          case 303: level = Level::Context; break;
          case 301: level = Level::Top; break;
          default: break;
        }
        break;
      case Level::Line:
        switch (c) {
          case 10:
            vertex_open = line_accepted && vertex_count < kMLeaderMaxVertices;
            if (vertex_open) {
              g.leaders.back().lines.back().push_back(geom::Vec3{value_real(t.value), 0.0, 0.0});
              ++vertex_count;
            }
            break;
          case 20:
            if (vertex_open) g.leaders.back().lines.back().back().y = value_real(t.value);
            break;
          case 30:
            if (vertex_open) g.leaders.back().lines.back().back().z = value_real(t.value);
            break;
          case 305: level = Level::Leader; break;
          case 303: level = Level::Context; break;
          case 301: level = Level::Top; break;
          default: break;
        }
        break;
    }
  }
  // The context's side attachments override the record's.
  g.text_left_attachment = left_context ? left_context : left_top;
  g.text_right_attachment = right_context ? right_context : right_top;
  return g;
}

std::optional<OverridePayload> parse_override_payload(std::string_view text) {
  auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  OverridePayload p;
  const auto v = j.find("v");
  if (v == j.end() || !v->is_number_integer()) return std::nullopt;
  p.v = v->get<std::int64_t>();
  const auto text_of = [&](const char* key) -> std::optional<std::string> {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  if (const auto it = j.find("color"); it != j.end() && !it->is_null())
    if (auto c = forms::color_from_json(*it)) p.color = *c;
  p.linetype = text_of("linetype");
  p.arrow = text_of("arrow");
  if (const auto it = j.find("frame"); it != j.end() && it->is_boolean()) p.frame = it->get<bool>();
  if (const auto it = j.find("scales"); it != j.end() && it->is_array())
    for (const auto& s : *it)
      if (s.is_number()) p.scales.push_back(s.get<double>());
  if (const auto it = j.find("gap"); it != j.end() && it->is_number()) p.gap = it->get<double>();
  return p;
}

std::vector<geom::Vec3> leader_vertices(Groups tags) {
  std::vector<geom::Vec3> out;
  bool have_y = false;
  bool have_z = false;
  for (const auto& t : tags) {
    if (t.code == 10) {
      out.push_back(geom::Vec3{value_real(t.value), 0.0, 0.0});
      have_y = have_z = false;
    } else if (t.code == 20 && !out.empty() && !have_y) {
      out.back().y = value_real(t.value);
      have_y = true;
    } else if (t.code == 30 && !out.empty() && !have_z) {
      out.back().z = value_real(t.value);
      have_z = true;
    }
  }
  return out;
}

doc::Leader read_dxf_leader(Groups tags) {
  doc::Leader l;
  l.vertices = leader_vertices(tags);
  const auto arrow = group_int(tags, 71);
  l.arrow = !arrow || *arrow != 0;
  const auto spline = group_int(tags, 72);
  l.spline = spline && *spline != 0;
  l.style = first_group(tags, 3) ? group_text_or_empty(tags, 3) : std::string("Standard");
  return l;
}

namespace {

// The program's payload: the 1000 groups after the "MLEADER" marker, joined.
std::optional<OverridePayload> mleader_payload(Groups tags) {
  Groups x = xdata_for_app(tags, "OVIK");
  if (x.empty()) x = xdata_for_app(tags, "TESSARON");
  if (x.empty()) return std::nullopt;
  std::size_t i = 0;
  for (; i < x.size(); ++i)
    if (x[i].code == 1000 && base::trim(value_text(x[i].value)) == "MLEADER") break;
  if (i == x.size()) return std::nullopt;
  std::string text;
  for (++i; i < x.size(); ++i) {
    if (x[i].code != 1000) continue;
    text += value_text(x[i].value);
    if (text.size() > kPayloadLimit) return std::nullopt;
  }
  auto p = parse_override_payload(text);
  if (!p || p->v != 1) return std::nullopt;
  return p;
}

}  // namespace

doc::MLeader read_dxf_mleader(Groups tags) {
  const MLeaderGroups g = read_mleader_groups(tags);
  const doc::MLeaderStyle s = doc::standard_mleader_style();
  doc::MLeader m;
  const bool invisible = g.leader_line_type && *g.leader_line_type == 0;
  const geom::Vec3 origin{};
  for (const auto& leader : g.leaders) {
    doc::MLeaderRoot root;
    root.landing = leader.last_point.point().value_or(g.content_base.point().value_or(origin));
    if (!invisible) {
      root.leaders = leader.lines;
      const auto d = leader.dogleg_length ? leader.dogleg_length : g.dogleg_length;
      root.dogleg = d ? std::max(*d, 0.0) : 0.0;
    }
    m.roots.push_back(std::move(root));
  }
  if (m.roots.empty()) {
    doc::MLeaderRoot root;
    auto p = g.content_base.point();
    if (!p) p = g.text_location.point();
    if (!p) p = g.block_position.point();
    root.landing = p.value_or(origin);
    m.roots.push_back(std::move(root));
  }
  const geom::Vec3 L = m.roots.front().landing;

  const bool block = g.has_block ? *g.has_block : (g.content_type && *g.content_type == 1);
  const bool mtext = !block && (g.has_mtext ? *g.has_mtext : (g.content_type && *g.content_type == 2));
  if (block) {
    doc::Insert ins;
    ins.insert = g.block_position.point().value_or(L);
    auto scale = g.block_scale_context.point();
    if (!scale) scale = g.block_scale.point();
    geom::Vec3 sc = scale.value_or(geom::Vec3{1.0, 1.0, 1.0});
    if (sc.x == 0.0) sc.x = 1.0;
    if (sc.y == 0.0) sc.y = 1.0;
    if (sc.z == 0.0) sc.z = 1.0;
    ins.scale = sc;
    ins.rotation = g.block_rotation_context ? *g.block_rotation_context : g.block_rotation.value_or(0.0);
    m.blocks.push_back(std::move(ins));
  } else if (mtext) {
    doc::MText t;
    if (g.text_direction.x && (*g.text_direction.x != 0.0 || g.text_direction.y.value_or(0.0) != 0.0))
      t.rotation = std::atan2(g.text_direction.y.value_or(0.0), *g.text_direction.x);
    else
      t.rotation = g.text_rotation.value_or(0.0);
    t.width = g.boundary_width ? std::max(*g.boundary_width, 0.0) : 0.0;
    t.insert = g.text_location.point().value_or(L);
    std::optional<std::int64_t> a;
    if (L.x > t.insert.x) a = g.text_right_attachment ? g.text_right_attachment : g.text_left_attachment;
    else a = g.text_left_attachment ? g.text_left_attachment : g.text_right_attachment;
    const int row = (a && (*a == 2 || *a == 9)) ? 3 : (a && (*a == 3 || *a == 4 || *a == 5)) ? 6 : 0;
    const std::int64_t column = g.text_attachment ? std::clamp<std::int64_t>(*g.text_attachment, 1, 3) : 1;
    t.attach = static_cast<std::uint8_t>(row + column);
    t.contents = g.default_text.value_or(std::string());
    t.style = s.textStyle;
    t.height = g.text_height && *g.text_height > 0.0 ? *g.text_height : s.textHeight;
    t.lineSpacing = g.line_space_factor && *g.line_space_factor > 0.0 ? *g.line_space_factor : 1.0;
    t.lineSpacingExact = g.line_space_style && *g.line_space_style == 2;
    m.text = std::move(t);
  }
  m.style = s.name;
  m.spline = g.leader_line_type && *g.leader_line_type == 2;
  if (g.context_arrowhead_size && *g.context_arrowhead_size > 0.0) m.arrowSize = *g.context_arrowhead_size;
  else if (g.arrowhead_size && *g.arrowhead_size > 0.0) m.arrowSize = *g.arrowhead_size;
  else m.arrowSize = s.arrowSize;
  m.landingGap = g.landing_gap;
  m.leaderColor = g.leader_color;
  m.annotative = g.enable_annotation_scale;
  m.textFrame = g.enable_frame_text;

  if (auto p = mleader_payload(tags)) {
    const auto short_name = [](const std::optional<std::string>& n) -> std::optional<std::string> {
      if (n && scalar_count(*n) < kPayloadNameChars) return n;
      return std::nullopt;
    };
    m.leaderLinetype = short_name(p->linetype);
    m.arrow = short_name(p->arrow);
    m.scaleContexts.clear();
    for (double v : p->scales) {
      if (m.scaleContexts.size() >= kPayloadScales) break;
      if (std::isfinite(v) && v > 0.0) m.scaleContexts.push_back(v);
    }
    m.landingGap = p->gap && std::isfinite(*p->gap) && *p->gap >= 0.0 ? p->gap : std::nullopt;
    m.leaderColor = p->color;
    m.textFrame = p->frame;
  }
  return m;
}

}  // namespace ovik::io
