#include "engine/document/annoscale.hpp"

#include <fmt/core.h>

#include <vector>

#include "doc/annoscale.hpp"
#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/header.hpp"
#include "doc/tables.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {
namespace {

constexpr std::size_t kEntityScaleLimit = 1000;

bool annoscale_layer_editable(const doc::Drawing& d, std::string_view layer_name) {
  const doc::Layer* layer = doc::find_layer(d.layers, layer_name);
  return !layer || (layer->on && !layer->frozen && !layer->locked);
}

}  // namespace

CommandResult<void> set_cannoscale(Session& session, std::string_view name) {
  const doc::Drawing* current = active_drawing(session);
  if (!current) return std::unexpected(no_active_document());
  const doc::AnnoScale* found = doc::find_anno_scale(current->anno_scales, name);
  if (!found) return std::unexpected(invalid_params_string("setvar", fmt::format("`{}` is not in the scale list", name)));
  const doc::AnnoScale scale = *found;
  const bool auto_scale = session.settings->profile.annoautoscale;

  doc::Drawing& d = **active_drawing_mut(session);
  doc::set_header_text(d.header, "CANNOSCALE", scale.name);
  if (!auto_scale) return {};

  std::vector<doc::Handle> targets;
  for (const doc::Entity& e : d.model_space) {
    if (!e.common.annoScales().empty() && doc::kind_can_be_annotative(doc::kind_index(e.kind)) &&
        annoscale_layer_editable(d, e.common.layer)) {
      targets.push_back(e.handle);
    }
  }
  for (doc::Handle h : targets) {
    const doc::Entity* e = doc::store_find(d.model_space, h);
    if (!e || doc::has_anno_scale_named(e->common, scale.name) || e->common.annoScales().size() >= kEntityScaleLimit) {
      continue;
    }
    if (doc::Entity* m = doc::store_get_mut(d.model_space, h)) m->common.annoScales_mut().push_back(scale);
  }
  return {};
}

}  // namespace ovik::engine
