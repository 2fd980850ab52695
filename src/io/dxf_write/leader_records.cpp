#include "io/dxf_write/leader_records.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/strings.hpp"
#include "doc/entity/attribs.hpp"
#include "doc/header.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/text.hpp"
#include "doc/placement.hpp"
#include "forms/colour.hpp"
#include "io/dxf_write/entity.hpp"

namespace ovik::io {
namespace {

constexpr std::int64_t kByBlockCode = -1056964608;  // 0xC1000000 as a signed 32-bit value
constexpr std::int64_t kNoColorCode = -939524096;   // 0xC8000000
constexpr std::size_t kChunkBytes = 250;

// Groups appended to a list rather than the writer.
struct Body {
  std::vector<DxfTag>& t;
  void text(std::int32_t c, std::string_view s) { t.emplace_back(c, DxfValue::from_text(s)); }
  void integer(std::int32_t c, std::int64_t v) { t.emplace_back(c, DxfValue::from_integer(v)); }
  void real(std::int32_t c, double v) { t.emplace_back(c, DxfValue::from_real(finite_or_zero(v))); }
  void point(std::int32_t c, const geom::Vec3& p) {
    real(c, p.x);
    real(c + 10, p.y);
    real(c + 20, p.z);
  }
};

const doc::MLeaderStyle& style_of(const doc::Drawing& d, std::string_view name, const doc::MLeaderStyle& fallback) {
  for (const auto& s : d.mleader_styles)
    if (base::iequals_ascii(s.name, name)) return s;
  return fallback;
}

// Adds `n` to the count of a kind of data the save left out.
void note_left_out(DxfTagWriter& w, std::string_view kind, std::uint64_t n) {
  for (auto& u : w.unwritten)
    if (u.reason == UnwrittenReason::LeftOut && u.record_type == kind) {
      u.count = u.count > std::numeric_limits<std::uint64_t>::max() - n ? std::numeric_limits<std::uint64_t>::max()
                                                                          : u.count + n;
      return;
    }
  w.unwritten.push_back(UnwrittenRecords{UnwrittenReason::LeftOut, std::string(kind), n, doc::Handle{}});
}

doc::Entity make_part_entity(doc::EntityKind kind, const doc::Entity& source, DxfTagWriter& w) {
  doc::Entity part;
  part.common = source.common;
  part.kind = std::move(kind);
  part.handle = doc::Handle{allocate_handle(w)};
  return part;
}

// The extended data of a block reference written for a multileader's further block content;
// placed on the INSERT record itself, ahead of its attributes.
void append_collection_xdata(DxfTagWriter& w, std::size_t record_start, const doc::Entity& m, std::size_t index) {
  std::size_t at = w.tags.size();
  for (std::size_t i = record_start + 1; i < w.tags.size(); ++i)
    if (w.tags[i].code == 0) {
      at = i;
      break;
    }
  const DxfTag groups[] = {DxfTag(1001, DxfValue::from_text("OVIK")), DxfTag(1000, DxfValue::from_text("MLEADER_COLLECTION")),
                           DxfTag(1000, DxfValue::from_text(handle_text(m.handle.value))),
                           DxfTag(1000, DxfValue::from_text(std::to_string(index)))};
  w.tags.insert(w.tags.begin() + static_cast<std::ptrdiff_t>(at), std::begin(groups), std::end(groups));
}

}  // namespace

void write_leader_record(DxfTagWriter& w, const doc::Entity& e, const doc::Leader& l, std::string_view owner, bool ps) {
  begin_entity_record(w, "LEADER", e, owner, ps, "AcDbLeader");
  write_text_group(w, 3, l.style);
  write_int_group(w, 71, l.arrow ? 1 : 0);
  write_int_group(w, 72, l.spline ? 1 : 0);
  write_int_group(w, 76, static_cast<std::int64_t>(l.vertices.size()));
  for (const auto& v : l.vertices) write_point_groups(w, 10, v);
}

void write_tolerance_record(DxfTagWriter& w, const doc::Entity& e, const doc::Tolerance& t, std::string_view owner,
                            bool ps) {
  begin_entity_record(w, "TOLERANCE", e, owner, ps, "AcDbFcf");
  write_text_group(w, 3, t.style);
  write_point_groups(w, 10, t.insert);
  write_text_group(w, 1, t.text);
  write_point_groups(w, 11, t.dir);
}

std::string named_record_handle(const std::vector<std::pair<std::string, std::string>>& records, std::string_view name) {
  if (records.empty()) return "0";
  for (const auto& [n, h] : records)
    if (base::iequals_ascii(n, name)) return h;
  return records.front().second;
}

std::int64_t mleader_color_code(const std::optional<doc::Color>& c) noexcept {
  if (!c || std::holds_alternative<colour::ByBlock>(*c)) return kByBlockCode;
  if (std::holds_alternative<colour::ByLayer>(*c)) return 3221225472LL;
  if (const auto* i = std::get_if<colour::Index>(&*c)) return i->value;
  if (const auto* t = std::get_if<colour::True>(&*c)) return t->rgb.r + 256LL * t->rgb.g + 65536LL * t->rgb.b;
  return kByBlockCode;
}

std::vector<std::string> split_payload_chunks(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = std::min(start + kChunkBytes, text.size());
    // Never end inside a character: back off to the start of the one that does not fit.
    while (end < text.size() && end > start && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    if (end == start) end = std::min(start + kChunkBytes, text.size());
    out.emplace_back(text.substr(start, end - start));
    start = end;
  }
  return out;
}

std::vector<std::string> multileader_xdata_groups(const doc::MLeader& m) {
  nlohmann::ordered_json j;
  j["v"] = 1;
  j["color"] = m.leaderColor ? forms::color_to_json(*m.leaderColor) : nlohmann::json(nullptr);
  j["linetype"] = m.leaderLinetype ? nlohmann::json(*m.leaderLinetype) : nlohmann::json(nullptr);
  j["arrow"] = m.arrow ? nlohmann::json(*m.arrow) : nlohmann::json(nullptr);
  j["frame"] = m.textFrame ? nlohmann::json(*m.textFrame) : nlohmann::json(nullptr);
  nlohmann::json scales = nlohmann::json::array();
  for (double s : m.scaleContexts) scales.push_back(std::isfinite(s) ? nlohmann::json(s) : nlohmann::json(nullptr));
  j["scales"] = std::move(scales);
  j["gap"] = m.landingGap && std::isfinite(*m.landingGap) ? nlohmann::json(*m.landingGap) : nlohmann::json(nullptr);
  const std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::vector<std::string> out{"MLEADER"};
  for (auto& chunk : split_payload_chunks(text)) out.push_back(std::move(chunk));
  return out;
}

std::vector<DxfTag> multileader_body_groups(const doc::Drawing& d, const doc::MLeader& m, const MLeaderHandles& h) {
  std::vector<DxfTag> tags;
  Body b{tags};
  const doc::MLeaderStyle standard = doc::standard_mleader_style();
  const doc::MLeaderStyle& style = style_of(d, m.style, standard);
  enum class Content { None, Text, Block };
  const Content content = !m.blocks.empty() && h.block ? Content::Block : m.text ? Content::Text : Content::None;
  const geom::Vec3 C = m.roots.empty() ? geom::Vec3{} : m.roots.front().landing;
  const double G = m.roots.empty() ? 0.0 : m.roots.front().dogleg;
  double s = 1.0;
  if (content == Content::Block) s = C.x > m.blocks.front().insert.x ? -1.0 : 1.0;
  else if (content == Content::Text) s = C.x > m.text->insert.x ? -1.0 : 1.0;
  std::int64_t V = 0;
  std::int64_t H = 0;
  if (content == Content::Text) {
    const std::int64_t a = m.text->attach;
    V = a == 0 ? 0 : a <= 3 ? 0 : a <= 6 ? 2 : 4;
    H = a == 0 ? 0 : (std::min<std::int64_t>(a, 9) - 1) % 3;
  }

  b.integer(270, 2);
  b.text(300, "CONTEXT_DATA{");
  b.real(40, 1.0);
  b.point(10, geom::Vec3{C.x + G * s, C.y, C.z});
  b.real(41, content == Content::Text ? m.text->height : style.textHeight);
  b.real(140, m.arrowSize);
  b.real(145, m.landingGap ? *m.landingGap : style.landingGap);
  b.integer(174, V);
  b.integer(175, V);
  b.integer(176, H);
  b.integer(177, 1);
  b.integer(290, content == Content::Text ? 1 : 0);
  if (content == Content::Text) {
    const doc::MText& t = *m.text;
    b.text(304, t.contents);
    b.point(11, geom::Vec3{0.0, 0.0, 1.0});
    if (h.text_style) b.text(340, *h.text_style);
    b.point(12, t.insert);
    b.point(13, geom::Vec3{std::cos(t.rotation), std::sin(t.rotation), 0.0});
    b.real(42, t.rotation);
    b.real(43, t.width);
    b.real(44, 0.0);
    b.real(45, t.lineSpacing);
    b.integer(170, t.lineSpacingExact ? 2 : 1);
    b.integer(90, kByBlockCode);
    b.integer(171, H + 1);
    b.integer(172, 1);
    b.integer(91, kNoColorCode);
    b.real(141, 1.5);
    for (std::int32_t c : {92, 291, 292, 173, 293}) b.integer(c, 0);
    b.real(142, 0.0);
    b.real(143, 0.0);
    b.integer(294, 0);
    b.integer(295, 0);
  }
  b.integer(296, content == Content::Block ? 1 : 0);
  const doc::Block* block = nullptr;
  if (content == Content::Block) {
    const doc::Insert& ins = m.blocks.front();
    block = doc::drawing_find_block(d, ins.block);
    b.text(341, *h.block);
    b.point(14, geom::Vec3{0.0, 0.0, 1.0});
    b.point(15, ins.insert);
    b.point(16, ins.scale);
    b.real(46, ins.rotation);
    b.integer(93, kByBlockCode);
    const geom::Vec3 Q = block ? block->base : geom::Vec3{};
    const double c = std::cos(ins.rotation);
    const double sn = std::sin(ins.rotation);
    const double sx = ins.scale.x, sy = ins.scale.y, sz = ins.scale.z;
    const double matrix[16] = {sx * c, -sy * sn, 0.0, ins.insert.x - sx * c * Q.x + sy * sn * Q.y,
                               sx * sn, sy * c,  0.0, ins.insert.y - sx * sn * Q.x - sy * c * Q.y,
                               0.0,    0.0,     sz,  ins.insert.z - sz * Q.z,
                               0.0,    0.0,     0.0, 1.0};
    for (double v : matrix) b.real(47, v);
  }
  b.point(110, geom::Vec3{0.0, 0.0, C.z});
  b.point(111, geom::Vec3{1.0, 0.0, 0.0});
  b.point(112, geom::Vec3{0.0, 1.0, 0.0});
  b.integer(297, 0);
  bool any_line = false;
  for (std::size_t i = 0; i < m.roots.size(); ++i) {
    const doc::MLeaderRoot& root = m.roots[i];
    if (root.leaders.empty()) continue;
    any_line = true;
    b.text(302, "LEADER{");
    b.integer(290, 1);
    b.integer(291, 1);
    b.point(10, root.landing);
    b.point(11, geom::Vec3{s, 0.0, 0.0});
    b.integer(90, static_cast<std::int64_t>(i));
    b.real(40, root.dogleg);
    for (std::size_t j = 0; j < root.leaders.size(); ++j) {
      b.text(304, "LEADER_LINE{");
      for (const auto& v : root.leaders[j]) b.point(10, v);
      b.integer(91, static_cast<std::int64_t>(j));
      b.text(305, "}");
    }
    b.integer(271, 0);
    b.text(303, "}");
  }
  b.integer(272, 9);
  b.integer(273, 9);
  b.text(301, "}");
  b.text(340, h.style);
  std::int64_t flags = 593617;
  if (m.leaderColor) flags += 2;
  if (m.leaderLinetype) flags += 4;
  if (m.textFrame) flags += 4096;
  b.integer(90, flags);
  b.integer(170, !any_line ? 0 : m.spline ? 2 : 1);
  b.integer(91, mleader_color_code(m.leaderColor));
  b.integer(171, -2);
  b.integer(290, 1);
  b.integer(291, G > 0.0 ? 1 : 0);
  b.real(41, G);
  b.real(42, m.arrowSize);
  b.integer(172, content == Content::Block ? 1 : content == Content::Text ? 2 : 0);
  if (h.text_style) b.text(343, *h.text_style);
  b.integer(173, V);
  b.integer(95, V);
  b.integer(174, 1);
  b.integer(175, H);
  b.integer(92, kByBlockCode);
  b.integer(292, m.textFrame && *m.textFrame ? 1 : 0);
  if (m.annotative) b.integer(293, *m.annotative ? 1 : 0);
  if (content == Content::Block) {
    const doc::Insert& ins = m.blocks.front();
    b.text(344, *h.block);
    b.integer(93, kByBlockCode);
    b.point(10, ins.scale);
    b.real(43, ins.rotation);
    b.integer(176, 1);
    if (block) {
      const doc::AttDefsByTag defs = doc::block_attdefs(block->entities);
      std::int64_t n = 0;
      for (const auto& a : ins.attribs) {
        const auto it = defs.find(a.tag);
        if (it == defs.end()) continue;
        b.text(330, handle_text(it->second->handle.value));
        b.integer(177, n++);
        b.real(44, 0.0);
        b.text(302, a.text.value);
      }
    }
  }
  b.integer(294, 0);
  b.integer(178, 0);
  b.integer(179, 1);
  b.real(45, 1.0);
  b.integer(271, 0);
  b.integer(272, 9);
  b.integer(273, 9);
  return tags;
}

void write_mleader_record(DxfTagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::MLeader& m,
                          std::string_view owner, bool ps, const DxfWriteContext& ctx) {
  if (ctx.target <= 1) return write_multileader_as_parts(w, d, e, m, owner, ps, ctx);
  begin_entity_record(w, "MULTILEADER", e, owner, ps, "AcDbMLeader");
  MLeaderHandles h;
  h.style = named_record_handle(ctx.mleader_styles, m.style);
  if (m.text)
    if (const auto it = ctx.text_style_handles.find(upper_key(m.text->style)); it != ctx.text_style_handles.end())
      h.text_style = it->second;
  if (!m.blocks.empty())
    if (const auto it = ctx.user_block_handles.find(upper_key(m.blocks.front().block)); it != ctx.user_block_handles.end())
      h.block = it->second;
  std::vector<DxfTag> body = multileader_body_groups(d, m, h);
  w.tags.insert(w.tags.end(), std::make_move_iterator(body.begin()), std::make_move_iterator(body.end()));
  const std::vector<std::string> xdata = multileader_xdata_groups(m);
  if (!xdata.empty()) {
    write_text_group(w, 1001, "OVIK");
    for (const auto& text : xdata) write_text_group(w, 1000, text);
  }
  for (std::size_t k = 1; k < m.blocks.size(); ++k) {
    const doc::Entity part = make_part_entity(doc::make_kind(m.blocks[k]), e, w);
    const std::size_t start = w.tags.size();
    write_dxf_entity(w, d, part, owner, ps, ctx);
    if (w.tags.size() > start) append_collection_xdata(w, start, e, k);
  }
}

void write_multileader_as_parts(DxfTagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::MLeader& m,
                                std::string_view owner, bool ps, const DxfWriteContext& ctx) {
  std::string dimstyle = "Standard";
  if (const auto* v = doc::header_var(d.header, "DIMSTYLE"))
    if (const auto* s = std::get_if<std::string>(v)) dimstyle = *s;
  note_unwritten(w, UnwrittenReason::WrittenAsParts, "MULTILEADER", e.handle);
  const geom::Vec3 C = m.roots.empty() ? geom::Vec3{} : m.roots.front().landing;
  std::size_t written = 0;
  std::uint64_t left_out = 0;
  for (const auto& root : m.roots)
    for (const auto& line : root.leaders) {
      if (written == kMLeaderPartLines) {
        ++left_out;
        continue;
      }
      doc::Leader l;
      l.vertices = line;
      l.vertices.push_back(C);
      l.style = dimstyle;
      l.arrow = true;
      l.spline = m.spline;
      write_dxf_entity(w, d, make_part_entity(doc::make_kind(std::move(l)), e, w), owner, ps, ctx);
      ++written;
    }
  if (left_out > 0) note_left_out(w, "multileader leader line", left_out);
  if (m.text) write_dxf_entity(w, d, make_part_entity(doc::make_kind(*m.text), e, w), owner, ps, ctx);
  for (const auto& ins : m.blocks) write_dxf_entity(w, d, make_part_entity(doc::make_kind(ins), e, w), owner, ps, ctx);
}

}  // namespace ovik::io
