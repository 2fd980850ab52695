#include "doc/annoscale.hpp"

#include <charconv>
#include <cmath>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/header.hpp"

namespace ovik::doc {
namespace {

std::string shortest(double v) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

// "1:" and the drawing units, or the paper units and ":1".
std::string ratio_scale_name(double paper_units, double drawing_units) {
  if (paper_units == 1.0) return "1:" + shortest(drawing_units);
  return shortest(paper_units) + ":1";
}

}  // namespace

std::vector<AnnoScale> default_anno_scales() {
  std::vector<AnnoScale> out;
  out.reserve(17);
  for (double v : {1.0, 2.0, 4.0, 5.0, 8.0, 10.0, 16.0, 20.0, 30.0, 40.0, 50.0, 100.0})
    out.push_back(AnnoScale{ratio_scale_name(1.0, v), 1.0, v});
  for (double v : {2.0, 4.0, 8.0, 10.0, 100.0}) out.push_back(AnnoScale{ratio_scale_name(v, 1.0), v, 1.0});
  return out;
}

std::vector<AnnoScale> imperial_anno_scales() {
  std::vector<AnnoScale> out = default_anno_scales();
  struct Arch {
    const char* name;
    double paper;
  };
  static constexpr Arch kArch[] = {
      {"1/128\" = 1'-0\"", 0.0078125}, {"1/64\" = 1'-0\"", 0.015625}, {"1/32\" = 1'-0\"", 0.03125},
      {"1/16\" = 1'-0\"", 0.0625},     {"3/32\" = 1'-0\"", 0.09375},  {"1/8\" = 1'-0\"", 0.125},
      {"3/16\" = 1'-0\"", 0.1875},     {"1/4\" = 1'-0\"", 0.25},      {"3/8\" = 1'-0\"", 0.375},
      {"1/2\" = 1'-0\"", 0.5},         {"3/4\" = 1'-0\"", 0.75},      {"1\" = 1'-0\"", 1.0},
      {"1-1/2\" = 1'-0\"", 1.5},       {"3\" = 1'-0\"", 3.0},         {"6\" = 1'-0\"", 6.0},
      {"1'-0\" = 1'-0\"", 12.0},
  };
  out.reserve(out.size() + std::size(kArch));
  for (const auto& a : kArch) out.push_back(AnnoScale{a.name, a.paper, 12.0});
  return out;
}

const AnnoScale* find_anno_scale(const std::vector<AnnoScale>& scales, std::string_view name) {
  const std::string_view wanted = base::trim(name);
  for (const AnnoScale& s : scales) {
    if (base::iequals_ascii(s.name, wanted)) return &s;
  }
  return nullptr;
}

AnnoScale current_anno_scale(const Drawing& d) {
  const HeaderValue* v = header_var(d.header, "CANNOSCALE");
  const std::string* name = v ? std::get_if<std::string>(v) : nullptr;
  const AnnoScale* s = find_anno_scale(d.anno_scales, name ? std::string_view(*name) : std::string_view("1:1"));
  const auto usable = [](double x) { return std::isfinite(x) && x > 0.0; };
  if (s && usable(s->paperUnits) && usable(s->drawingUnits) && usable(s->drawingUnits / s->paperUnits)) return *s;
  return AnnoScale{"1:1", 1.0, 1.0};
}

bool kind_can_be_annotative(KindIndex kind) noexcept {
  switch (kind) {
    case KindIndex::Text:
    case KindIndex::MText:
    case KindIndex::Insert:
    case KindIndex::Dimension:
    case KindIndex::MLeader:
    case KindIndex::Hatch:
      return true;
    default:
      return false;
  }
}

void set_entity_annotative(Entity& entity, bool on, const AnnoScale& scale) {
  if (!on) {
    if (!entity.common.annoScales().empty()) entity.common.annoScales_mut().clear();
    return;
  }
  if (kind_can_be_annotative(kind_index(entity.kind)) && entity.common.annoScales().empty()) {
    entity.common.annoScales_mut().push_back(scale);
  }
}

}  // namespace ovik::doc
