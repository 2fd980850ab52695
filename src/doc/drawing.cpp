#include "doc/drawing.hpp"

#include <algorithm>

#include "base/strings.hpp"
#include "doc/annoscale.hpp"
#include "doc/mline_style.hpp"

namespace ovik::doc {

const KeptRecord* ObjectRegistry::find(Handle h) const {
  auto it = by_handle_.find(h);
  return it == by_handle_.end() ? nullptr : &records_[it->second];
}

KeptRecord* KeptRecordStore::find_mut(Handle h) {
  auto it = by_handle_.find(h);
  return it == by_handle_.end() ? nullptr : &records_[it->second];
}

void KeptRecordStore::reindex() {
  by_handle_.clear();
  for (std::size_t i = 0; i < records_.size(); ++i) by_handle_.emplace(records_[i].handle, i);
}

bool ObjectRegistry::add(KeptRecord record) {
  if (record.handle.is_null() || by_handle_.contains(record.handle)) return false;
  by_handle_.emplace(record.handle, records_.size());
  records_.push_back(std::move(record));
  return true;
}

ObjectRegistry& objects_mut(Drawing& d) {
  if (!d.objects || d.objects.use_count() != 1)
    d.objects = std::make_shared<ObjectRegistry>(d.objects ? *d.objects : ObjectRegistry{});
  return const_cast<ObjectRegistry&>(*d.objects);
}

Block new_block(std::string name) {
  Block b;
  b.anonymous = name.starts_with('*');
  b.name = std::move(name);
  return b;
}

Layout new_layout(std::string name, std::int32_t tab_order) {
  Layout l;
  l.name = std::move(name);
  l.tabOrder = tab_order;
  l.page = default_plot_settings();
  return l;
}

PageSetup default_plot_settings() { return PageSetup{}; }

Drawing new_drawing() {
  Drawing d;
  d.objects = std::make_shared<ObjectRegistry>();

  Layer defpoints = new_layer("Defpoints");
  defpoints.plot = false;
  d.layers = NamedTable<Layer>({default_layer(), std::move(defpoints)});

  d.linetypes = NamedTable<Linetype>({Linetype{"ByBlock", "", {}}, Linetype{"ByLayer", "", {}}, continuous_linetype()});
  d.text_styles = NamedTable<TextStyle>({standard_text_style()});
  d.dim_styles = NamedTable<DimStyle>({standard_dim_style()});
  d.mleader_styles = {standard_mleader_style()};
  d.table_styles = {standard_table_style()};
  d.mline_styles = {standard_mline_style()};

  std::vector<Layout> layouts;
  layouts.push_back(new_layout("Layout1", 1));
  layouts.push_back(new_layout("Layout2", 2));
  d.layouts = NamedTable<Layout>(std::move(layouts));

  d.parametric_settings = ParametricSettings{};
  d.anno_scales = imperial_anno_scales();
  d.handle_seed = kFirstHandle;
  d.fonts_as_files = false;
  return d;
}

Drawing new_imperial_drawing() {
  Drawing d = new_drawing();
  d.header = imperial_header_defaults();
  return d;
}

Drawing new_metric_drawing() {
  Drawing d = new_drawing();
  d.header = metric_header_defaults();
  d.anno_scales = default_anno_scales();
  d.dim_styles.push_back(iso25_dim_style());

  MLeaderStyle ml = standard_mleader_style();
  ml.arrowSize = 2.5;
  ml.textHeight = 2.5;
  ml.landingGap = 0.625;
  ml.dogleg = 5.0;
  d.mleader_styles = {std::move(ml)};

  TableStyle ts = standard_table_style();
  ts.textHeight = 2.5;
  ts.margin = 1.0;
  d.table_styles = {std::move(ts)};

  set_header_text(d.header, "DIMSTYLE", "ISO-25");
  return d;
}

const Layout* find_layout(const NamedTable<Layout>& layouts, std::string_view name) { return layouts.find(name); }

std::vector<const Layout*> layouts_by_tab_order(const Drawing& d) {
  std::vector<const Layout*> out;
  out.reserve(d.layouts.size());
  for (const auto& l : d.layouts) out.push_back(&l);
  std::stable_sort(out.begin(), out.end(), [](const Layout* a, const Layout* b) { return a->tabOrder < b->tabOrder; });
  if (d.current_layout) {
    auto it = std::find_if(out.begin(), out.end(),
                           [&](const Layout* l) { return names_equal_ignore_case(l->name, *d.current_layout); });
    if (it != out.end()) std::rotate(out.begin(), it, it + 1);
  }
  return out;
}

std::optional<PlotStyleTable> find_plot_style_table(const Drawing& d, std::string_view name) {
  const std::string_view n = base::trim(name);
  if (n.empty() || names_equal_ignore_case(n, "none")) return std::nullopt;
  for (const auto& t : d.plot_style_tables)
    if (names_equal_ignore_case(t.name, n)) return t;
  return builtin_plot_style_tables(n);
}

}  // namespace ovik::doc
