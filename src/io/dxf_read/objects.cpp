#include "io/dxf_read/objects.hpp"

#include <cmath>

#include "base/strings.hpp"
#include "doc/handle.hpp"
#include "dxf/sections.hpp"
#include "io/dxf_read/xdata.hpp"

namespace ovik::io {
namespace {

constexpr std::size_t kObjectCollectionBound = 1'000'000;
constexpr std::size_t kScaleBound = 1000;

std::string object_handle_key(Groups groups) {
  const auto* g = first_group(groups, 5);
  return g ? handle_key_of(g->value) : std::string();
}

OwnedGroups copy_object_groups(Groups groups) { return OwnedGroups(groups.begin(), groups.end()); }

void read_dictionary(DxfObjectIndex& index, Groups groups) {
  const std::string own = object_handle_key(groups);
  std::optional<std::string> pending;
  for (const auto& t : groups) {
    if (t.code == 3) {
      pending = value_text(t.value);
    } else if ((t.code == 350 || t.code == 360) && pending) {
      std::string name = std::move(*pending);
      pending.reset();
      if (index.entry_names.size() >= kObjectCollectionBound) continue;
      std::string entry = handle_key_of(t.value);
      if (index.dictionary_links.size() < kObjectCollectionBound) index.dictionary_links.emplace_back(own, entry);
      index.entry_names[std::move(entry)] = std::move(name);
    }
  }
}

void read_layout_view_and_ucs(DxfObjectIndex& index, Groups groups) {
  std::size_t marker = 0;
  bool found = false;
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (groups[i].code == 100 && group_text_is(groups[i], "AcDbLayout")) {
      marker = i;
      found = true;
      break;
    }
  const Groups part = found ? groups.subspan(marker) : groups;
  const auto name = group_text(part, 1);
  if (!name) return;
  const Groups view = xdata_named_group(program_xdata(groups), "PSVIEW");
  const auto* cx = first_group(view, 1010);
  const auto* cy = first_group(view, 1020);
  const auto* h = first_group(view, 1040);
  if (cx && cy && h) index.layout_views.push_back(LayoutView{*name, value_real(cx->value), value_real(cy->value), value_real(h->value)});
  if (first_group(part, 13) && first_group(part, 16) && first_group(part, 17)) {
    index.layout_ucs.push_back(LayoutUcsRecord{*name, read_group_point(part, 13), read_group_point(part, 16),
                                               read_group_point(part, 17), group_text(part, 345)});
  }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> dictionary_entries(Groups groups) {
  std::vector<std::pair<std::string, std::string>> out;
  std::optional<std::string> pending;
  for (const auto& t : groups) {
    if (t.code == 3) {
      pending = value_text(t.value);
    } else if ((t.code == 350 || t.code == 360) && pending) {
      out.emplace_back(std::move(*pending), handle_key_of(t.value));
      pending.reset();
    }
  }
  return out;
}

std::optional<SortTable> read_sort_table(Groups groups) {
  std::size_t i = 0;
  while (i < groups.size() && !(groups[i].code == 100 && group_text_is(groups[i], "AcDbSortentsTable"))) ++i;
  if (i == groups.size()) return std::nullopt;
  const Groups after = groups.subspan(i + 1);
  const auto* owner = first_group(after, 330);
  if (!owner) return std::nullopt;
  SortTable table{handle_key_of(owner->value), {}};
  // The last group 331 read, when it parsed as a handle; a 5 after it forgets it either way.
  std::uint64_t entity = 0;
  bool entity_parsed = false;
  for (const auto& t : after) {
    if (t.code == 331) {
      const auto h = doc::parse_handle_hex(value_text(t.value));
      entity_parsed = h.has_value();
      entity = h ? h->value : 0;
    } else if (t.code == 5) {
      const auto sort = doc::parse_handle_hex(value_text(t.value));
      if (entity_parsed && sort && table.sort_handles.size() < kObjectCollectionBound) table.sort_handles[entity] = sort->value;
      entity_parsed = false;
    }
  }
  if (table.sort_handles.empty()) return std::nullopt;
  return table;
}

void read_dxf_object(DxfObjectIndex& index, std::string_view type, Groups groups) {
  if (type == "SCALE") {
    if (index.scales.size() >= kScaleBound) return;
    auto scale = scale_from_groups(groups);
    if (!scale) return;
    for (const auto& s : index.scales)
      if (base::iequals_ascii(s.name, scale->name)) return;
    index.scales.push_back(std::move(*scale));
  } else if (type == "GROUP") {
    if (index.groups.size() < kObjectCollectionBound) index.groups.emplace_back(object_handle_key(groups), copy_object_groups(groups));
  } else if (type == "LAYOUT") {
    if (index.layout_views.size() < kObjectCollectionBound && index.layout_ucs.size() < kObjectCollectionBound)
      read_layout_view_and_ucs(index, groups);
  } else if (type == "XRECORD") {
    std::string handle = object_handle_key(groups);
    auto it = index.xrecords.find(handle);
    if (it != index.xrecords.end()) {
      it->second = copy_object_groups(groups);
    } else if (index.xrecords.size() < kObjectCollectionBound) {
      index.xrecord_order.push_back(handle);
      index.xrecords.emplace(std::move(handle), copy_object_groups(groups));
    }
  } else if (type == "DIMASSOC") {
    if (index.dimassoc_records.size() < kObjectCollectionBound) index.dimassoc_records.push_back(copy_object_groups(groups));
  } else if (type == "DICTIONARY") {
    read_dictionary(index, groups);
  } else if (type == "TABLESTYLE") {
    if (index.table_styles.size() < kObjectCollectionBound) index.table_styles.emplace_back(object_handle_key(groups), copy_object_groups(groups));
  } else if (type == "MLEADERSTYLE") {
    if (index.mleader_styles.size() < kObjectCollectionBound)
      index.mleader_styles.emplace_back(object_handle_key(groups), copy_object_groups(groups));
  } else if (type == "SORTENTSTABLE") {
    if (index.sort_tables.size() >= kObjectCollectionBound) return;
    if (auto table = read_sort_table(groups)) index.sort_tables.push_back(std::move(*table));
  } else if (type == "WIPEOUTVARIABLES") {
    const auto frame = group_int(groups, 70);
    if (frame && *frame >= 0 && *frame <= 2) index.wipeout_frame = *frame;
    else index.wipeout_frame.reset();
  }
}

PageSetupRead read_page_setup(Groups ps, Groups record) {
  PageSetupRead out;
  doc::PageSetup& page = out.page;
  const auto side = [&](std::int32_t code) {
    const auto v = group_real(ps, code);
    return v && *v >= 0.0 && *v <= 100000.0 ? *v : 0.0;
  };
  const double p44 = side(44);
  const double p45 = side(45);
  const bool both_sides = p44 > 0.0 && p45 > 0.0;
  if (both_sides) {
    page.widthMm = std::min(p44, p45);
    page.heightMm = std::max(p44, p45);
  }
  for (int k = 0; k < 4; ++k) {
    const auto v = group_real(ps, 40 + k);
    if (v && *v >= 0.0 && *v <= 100000.0) page.marginsMm[k] = *v;
  }

  const Groups units = xdata_named_group(program_xdata(record), "PSUNITS");
  const auto* unit_flag = first_group(units, 1070);
  const std::int64_t psunits = unit_flag ? value_int(unit_flag->value) : -1;
  if (psunits == 0) page.paperMm = false;
  else if (psunits == 1) page.paperMm = true;
  else if (psunits == 2) page.paperMm.reset();
  else if (group_int(ps, 72) == 1) page.paperMm = true;
  else page.paperMm.reset();

  const auto rotation = group_int(ps, 73);
  const bool r90 = rotation && (*rotation == 1 || *rotation == 3);
  if (both_sides) {
    page.landscape = (p44 > p45) != r90;
    const std::int64_t r = rotation && *rotation >= 0 && *rotation <= 3 ? *rotation : 0;
    out.dxf_paper = DxfPaper{p44, p45, r};
  } else if (rotation) {
    page.landscape = r90;
  }

  if (auto paper = group_text(ps, 4); paper && !paper->empty()) {
    for (char& c : *paper)
      if (c == '_') c = ' ';
    page.paper = std::move(*paper);
  }
  if (auto device = group_text(ps, 2)) {
    const std::string_view d = base::trim(*device);
    page.device = d.empty() || base::iequals_ascii(d, "none_device") ? std::string("None") : std::string(d);
  }
  const auto flags = group_int(ps, 70);
  const auto g75 = group_int(ps, 75);
  if (flags) {
    const std::int64_t f = *flags;
    out.plot_flags = static_cast<std::uint16_t>(f & 0xFFFF);
    page.showPlotStyles = (f & 2) != 0;
    page.center = (f & 4) != 0;
    page.lineweights = (f & 128) != 0;
    page.scaleToFit = (f & 16) != 0 && g75 && *g75 == 0;
  }
  const auto g142 = group_real(ps, 142);
  const auto g143 = group_real(ps, 143);
  const auto g147 = group_real(ps, 147);
  const auto usable = [](std::optional<double> v) { return v && std::isfinite(*v) && *v > 0.0; };
  if (usable(g142) && usable(g143) && usable(*g142 / *g143)) page.scale = *g142 / *g143;
  else if (usable(g147)) page.scale = *g147;
  if (flags && (*flags & 16) != 0 && g75 && *g75 >= 1 && *g75 <= 32) out.standard_scale = StandardScale{*g75, page.scale};
  static constexpr const char* kAreas[] = {"display", "extents", "limits", "view", "window"};
  const auto area = group_int(ps, 74);
  page.plotArea = area && *area >= 0 && *area <= 4 ? kAreas[*area] : "layout";
  page.plotWindow = {group_real_or(ps, 48, 0.0), group_real_or(ps, 49, 0.0), group_real_or(ps, 140, 0.0),
                     group_real_or(ps, 141, 0.0)};
  page.plotStyleTable = group_text_or_empty(ps, 7);
  const auto ox = group_real(ps, 148);
  const auto oy = group_real(ps, 149);
  const auto small = [](double v) { return std::isfinite(v) && std::abs(v) < 1e12; };
  if (ox && oy && small(*ox) && small(*oy) && !(*ox == 0.0 && *oy == 0.0)) page.imageOrigin = geom::Vec2{*ox, *oy};
  for (std::size_t i = 0; i < ps.size(); ++i) {
    if (ps[i].code == 100 && group_text_is(ps[i], "AcDbPlotSettings")) {
      std::vector<doc::DxfGroup> kept;
      for (std::size_t k = i + 1; k < ps.size(); ++k) kept.push_back(doc::DxfGroup{ps[k].code, value_text(ps[k].value)});
      out.as_read = std::move(kept);
      break;
    }
  }
  return out;
}

LayoutObject read_layout_object(Groups groups) {
  std::size_t marker = 0;
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (groups[i].code == 100 && group_text_is(groups[i], "AcDbLayout")) {
      marker = i;
      break;
    }
  const Groups plot_settings = groups.first(marker);
  const Groups part = groups.subspan(marker);
  LayoutObject out;
  for (const auto& t : groups)
    if (t.code == 330) out.block_record = base::to_ascii_upper(value_text(t.value));
  out.name = group_text_or_empty(part, 1);
  out.tab_order = static_cast<std::uint32_t>(static_cast<std::uint64_t>(group_int_or(part, 71, 0)) & 0xFFFFFFFFu);
  out.page_setup = read_page_setup(plot_settings, groups);
  const auto x0 = group_real(part, 10);
  const auto y0 = group_real(part, 20);
  const auto x1 = group_real(part, 11);
  const auto y1 = group_real(part, 21);
  if (x0 && y0 && x1 && y1) {
    const auto ok = [](double v) { return std::isfinite(v) && std::abs(v) < 1e12; };
    const bool default_limits = *x0 == 0.0 && *y0 == 0.0 && *x1 == 12.0 && *y1 == 9.0;
    if (ok(*x0) && ok(*y0) && ok(*x1) && ok(*y1) && !default_limits)
      out.limits = doc::LayoutLimits{geom::Vec2{*x0, *y0}, geom::Vec2{*x1, *y1}};
  }
  return out;
}

void read_dxf_objects(Groups section, DxfObjectIndex& index, std::vector<LayoutObject>& layouts) {
  for (const auto& record : dxf::split_dxf_records(section)) {
    read_dxf_object(index, record.kind, record.tags);
    if (record.kind == "LAYOUT") layouts.push_back(read_layout_object(record.tags));
  }
}

}  // namespace ovik::io
