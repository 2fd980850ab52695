// The clip boundaries of block references, written as the filter records a DXF file keeps them in:
// under the reference's extension dictionary, an ACAD_FILTER dictionary with a SPATIAL entry, a
// SPATIAL_FILTER object, and for an inverted clip a round-trip XRECORD. They are added to a copy
// of the drawing's kept records, which the merge then writes with the rest.

#include <charconv>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "doc/insert_clip.hpp"
#include "doc/kinds/reference.hpp"
#include "io/dxf_read/kept_capture.hpp"
#include "io/dxf_write/seams.hpp"

namespace ovik::io {
namespace {

constexpr std::uint64_t kLastFilterHandle = 0xFFFFFFFFFFF9ull;

// The shortest decimal that reads back as the same value, never with an exponent.
std::string number_text(double v) {
  char buf[400];
  const auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

struct ClipFilterCandidate {
  std::vector<doc::Vec2> points;
  bool display = false;
  bool inverted = false;
  doc::Handle handle;
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

std::optional<ClipFilterCandidate> clip_filter_candidate(const doc::Drawing& dr, const doc::Entity& en) {
  const auto* ins = doc::kind_if<doc::Insert>(en.kind);
  if (!ins || !ins->clip || doc::clip_boundary_points(*ins->clip).size() < 3) return std::nullopt;
  const doc::Block* block = dr.blocks.find(ins->block);
  if (!block) return std::nullopt;
  ClipFilterCandidate c;
  c.points = ins->clip->points;
  c.display = ins->clip->enabled;
  c.inverted = ins->clip->inverted;
  c.handle = en.handle;
  const double r = ins->rotation, sx = ins->scale.x, sy = ins->scale.y;
  c.a = sx * std::cos(r);
  c.b = sx * std::sin(r);
  c.c = -sy * std::sin(r);
  c.d = sy * std::cos(r);
  c.e = ins->insert.x - (c.a * block->base.x + c.c * block->base.y);
  c.f = ins->insert.y - (c.b * block->base.x + c.d * block->base.y);
  return c;
}

doc::DxfGroup grp(std::int32_t code, std::string value) { return doc::DxfGroup{code, std::move(value)}; }

doc::KeptRecord new_kept_dictionary(std::uint64_t handle, std::uint64_t owner) {
  const std::string o = doc::handle_hex(doc::Handle{owner});
  return doc::KeptRecord{"DICTIONARY",
                         {grp(5, doc::handle_hex(doc::Handle{handle})), grp(102, "{ACAD_REACTORS"), grp(330, o),
                          grp(102, "}"), grp(330, o), grp(100, "AcDbDictionary"), grp(280, "1"), grp(281, "1")},
                         doc::Handle{handle}};
}

}  // namespace

std::optional<doc::Drawing> add_clip_filters(const doc::Drawing& dr) {
  std::vector<ClipFilterCandidate> candidates;
  auto scan = [&](const doc::EntityStore& s) {
    for (const auto& en : s)
      if (auto c = clip_filter_candidate(dr, en)) candidates.push_back(std::move(*c));
  };
  scan(dr.model_space);
  for (const auto& l : dr.layouts) scan(l.entities);
  for (const auto& [name, b] : dr.blocks) scan(b->entities);
  if (candidates.empty()) return std::nullopt;

  doc::Drawing copy = dr;
  doc::KeptRecordStore& store = doc::objects_mut(copy);
  std::uint64_t n = dr.handle_seed;
  for (const auto& r : store.records()) n = std::max(n, r.handle.value);
  n = n == std::numeric_limits<std::uint64_t>::max() ? n : n + 1;
  std::unordered_set<std::uint64_t> removed;
  for (const auto& c : candidates) {
    const double det = c.a * c.d - c.b * c.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-300) continue;
    if (n > kLastFilterHandle) break;
    remove_clip_filter(store, c.handle.value, removed);
    std::uint64_t x = 0;
    auto& extras = store.entity_extras[c.handle.value];
    if (extras.extension_dictionary && store.contains(doc::Handle{*extras.extension_dictionary}) &&
        !removed.contains(*extras.extension_dictionary)) {
      x = *extras.extension_dictionary;
    } else {
      x = n++;
      store.add(new_kept_dictionary(x, c.handle.value));
      extras.extension_dictionary = x;
    }
    const std::uint64_t fh = n, sh = n + 1, eh = n + 2, rh = n + 3;
    n += c.inverted ? 4 : 2;
    const auto hx = [](std::uint64_t h) { return doc::handle_hex(doc::Handle{h}); };
    if (doc::KeptRecord* xd = store.find_mut(doc::Handle{x})) {
      xd->groups.push_back(grp(3, "ACAD_FILTER"));
      xd->groups.push_back(grp(360, hx(fh)));
    }
    doc::KeptRecord fd = new_kept_dictionary(fh, x);
    fd.groups.push_back(grp(3, "SPATIAL"));
    fd.groups.push_back(grp(360, hx(sh)));
    store.add(std::move(fd));

    doc::KeptRecord sf{"SPATIAL_FILTER", {}, doc::Handle{sh}};
    auto& g = sf.groups;
    g = {grp(5, hx(sh)), grp(102, "{ACAD_REACTORS"), grp(330, hx(fh)), grp(102, "}")};
    if (c.inverted) {
      g.push_back(grp(102, "{ACAD_XDICTIONARY"));
      g.push_back(grp(360, hx(eh)));
      g.push_back(grp(102, "}"));
    }
    g.push_back(grp(330, hx(fh)));
    g.push_back(grp(100, "AcDbFilter"));
    g.push_back(grp(100, "AcDbSpatialFilter"));
    g.push_back(grp(70, std::to_string(c.points.size())));
    std::vector<doc::Vec2> placed;
    for (const auto& p : c.points) placed.push_back({c.a * p.x + c.c * p.y + c.e, c.b * p.x + c.d * p.y + c.f});
    for (const auto& p : placed) {
      g.push_back(grp(10, number_text(p.x)));
      g.push_back(grp(20, number_text(p.y)));
    }
    for (auto [code, v] : {std::pair{210, "0"}, {220, "0"}, {230, "1"}, {11, "0"}, {21, "0"}, {31, "0"}})
      g.push_back(grp(code, v));
    g.push_back(grp(71, c.display ? "1" : "0"));
    g.push_back(grp(72, "0"));
    g.push_back(grp(73, "0"));
    const double inv[12] = {c.d / det, -c.c / det, 0, -(c.e * c.d / det - c.f * c.c / det),
                            -c.b / det, c.a / det, 0, -(c.f * c.a / det - c.e * c.b / det),
                            0, 0, 1, 0};
    for (const double v : inv) g.push_back(grp(40, number_text(v)));
    for (const double v : {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0}) g.push_back(grp(40, number_text(v)));
    store.add(std::move(sf));

    if (c.inverted) {
      doc::KeptRecord ed = new_kept_dictionary(eh, sh);
      ed.groups.push_back(grp(3, "ACAD_XREC_ROUNDTRIP"));
      ed.groups.push_back(grp(360, hx(rh)));
      store.add(std::move(ed));
      doc::KeptRecord xr{"XRECORD",
                         {grp(5, hx(rh)), grp(102, "{ACAD_REACTORS"), grp(330, hx(eh)), grp(102, "}"), grp(330, hx(eh)),
                          grp(100, "AcDbXrecord"), grp(280, "1")},
                         doc::Handle{rh}};
      for (const char* label : {"ACAD_INVERTEDCLIP_ROUNDTRIP", "ACAD_INVERTEDCLIP_ROUNDTRIP_COMPARE"}) {
        xr.groups.push_back(grp(102, label));
        for (const auto& p : placed) {
          xr.groups.push_back(grp(10, number_text(p.x)));
          xr.groups.push_back(grp(20, number_text(p.y)));
          xr.groups.push_back(grp(30, "0"));
        }
      }
      store.add(std::move(xr));
    }
  }
  store.remove_records_if([&](const doc::KeptRecord& r) { return removed.contains(r.handle.value); });
  if (copy.handle_seed < n) copy.handle_seed = n;
  return copy;
}

}  // namespace ovik::io
