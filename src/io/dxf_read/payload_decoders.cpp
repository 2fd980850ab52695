#include "io/dxf_read/payload_decoders.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/strings.hpp"
#include "forms/layer.hpp"
#include "forms/plot_records.hpp"
#include "io/dxf_write/header.hpp"

namespace ovik::io {

namespace {

using Json = nlohmann::json;
using Refused = std::unexpected<PayloadRefusal>;

// The payload's JSON object with version 1; white space alone may follow it.
std::expected<Json, PayloadRefusal> parse_versioned(std::string_view text) {
  if (text.size() > kPayloadByteLimit) return Refused("it is larger than 64 MiB");
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return Refused("it is not readable");
  const auto v = j.find("version");
  if (v == j.end() || !v->is_number_integer() || v->get<std::int64_t>() != 1)
    return Refused("it was written by another version");
  return j;
}

// The array member `key`; a missing one is empty when `optional`, else the payload is unreadable.
std::expected<const Json*, PayloadRefusal> list_member(const Json& j, std::string_view key, std::size_t limit,
                                                       bool optional = false) {
  static const Json empty = Json::array();
  const auto it = j.find(key);
  if (it == j.end()) {
    if (optional) return &empty;
    return Refused("it is not readable");
  }
  if (!it->is_array()) return Refused("it is not readable");
  if (it->size() > limit) return Refused(fmt::format("it holds more than {} entries", limit));
  return &*it;
}

const Refused kUnreadable{"it is not readable"};

std::optional<std::string> text_member(const Json& j, std::string_view key) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<doc::AnnoScale> read_scale(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  auto name = text_member(j, "name");
  const auto p = j.find("paperUnits");
  const auto u = j.find("drawingUnits");
  if (!name || p == j.end() || u == j.end() || !p->is_number() || !u->is_number()) return std::nullopt;
  return doc::AnnoScale{std::move(*name), p->get<double>(), u->get<double>()};
}

}  // namespace

std::expected<AnnoPayload, PayloadRefusal> decode_annotation_payload(std::string_view text) {
  auto j = parse_versioned(text);
  if (!j) return Refused(j.error());
  auto blocks = list_member(*j, "blocks", kAnnotationListLimit);
  if (!blocks) return Refused(blocks.error());
  auto objects = list_member(*j, "objects", kAnnotationListLimit);
  if (!objects) return Refused(objects.error());
  auto viewports = list_member(*j, "viewports", kAnnotationListLimit, true);
  if (!viewports) return Refused(viewports.error());
  AnnoPayload out;
  if (const auto c = j->find("cannoscale"); c != j->end() && !c->is_null()) {
    if (!c->is_string()) return kUnreadable;
    out.cannoscale = c->get<std::string>();
  }
  if (const auto a = j->find("annoallvisible"); a != j->end() && !a->is_null()) {
    // The writer gives the integer 0 or 1; a boolean reads the same.
    if (a->is_boolean()) out.annoallvisible = a->get<bool>();
    else if (a->is_number_integer()) out.annoallvisible = a->get<std::int64_t>() != 0;
    else return kUnreadable;
  }
  for (const auto& b : **blocks) {
    if (!b.is_string()) return kUnreadable;
    out.blocks.push_back(b.get<std::string>());
  }
  for (const auto& o : **objects) {
    if (!o.is_object()) return kUnreadable;
    AnnoPayloadObject obj;
    auto handle = text_member(o, "handle");
    if (!handle) return kUnreadable;
    obj.handle = std::move(*handle);
    const auto scales = o.find("scales");
    const auto offsets = o.find("offsets");
    if (scales == o.end() || !scales->is_array() || offsets == o.end() || !offsets->is_array()) return kUnreadable;
    for (const auto& s : *scales) {
      auto scale = read_scale(s);
      if (!scale) return kUnreadable;
      obj.scales.push_back(std::move(*scale));
    }
    for (const auto& f : *offsets) {
      auto name = f.is_object() ? text_member(f, "scale") : std::nullopt;
      const auto at = f.is_object() ? f.find("offset") : f.end();
      if (!name || at == f.end() || !at->is_array() || at->size() != 2 || !(*at)[0].is_number() ||
          !(*at)[1].is_number())
        return kUnreadable;
      obj.offsets.push_back(doc::AnnoOffset{std::move(*name), {(*at)[0].get<double>(), (*at)[1].get<double>()}});
    }
    out.objects.push_back(std::move(obj));
  }
  for (const auto& v : **viewports) {
    auto handle = v.is_object() ? text_member(v, "handle") : std::nullopt;
    auto scale = v.is_object() ? text_member(v, "scale") : std::nullopt;
    if (!handle || !scale) return kUnreadable;
    out.viewports.push_back(AnnoPayloadViewport{std::move(*handle), std::move(*scale)});
  }
  return out;
}

std::expected<std::vector<doc::PlotStyleTable>, PayloadRefusal> decode_plot_styles_payload(std::string_view text) {
  auto j = parse_versioned(text);
  if (!j) return Refused(j.error());
  auto tables = list_member(*j, "tables", kPlotStyleTableLimit);
  if (!tables) return Refused(tables.error());
  std::vector<doc::PlotStyleTable> out;
  for (const auto& t : **tables) {
    auto table = forms::plot_style_table_from_json(t);
    if (!table) return kUnreadable;
    table->name = std::string(base::trim(table->name));
    if (table->name.empty()) continue;
    out.push_back(std::move(*table));
  }
  return out;
}

std::expected<std::vector<doc::LayerState>, PayloadRefusal> decode_layer_states_payload(std::string_view text) {
  auto j = parse_versioned(text);
  if (!j) return Refused(j.error());
  auto states = list_member(*j, "states", kLayerStateLimit);
  if (!states) return Refused(states.error());
  std::vector<doc::LayerState> out;
  out.reserve((*states)->size());
  for (const auto& s : **states) {
    if (!s.is_object()) return kUnreadable;
    doc::LayerState state;
    auto name = text_member(s, "name");
    auto current = text_member(s, "current");
    const auto mask = s.find("mask");
    const auto layers = s.find("layers");
    if (!name || !current || mask == s.end() || !mask->is_number_unsigned() || mask->get<std::uint64_t>() > UINT32_MAX ||
        layers == s.end() || !layers->is_array())
      return kUnreadable;
    auto list = forms::read_layer_list_json(layers->dump());
    if (!list) return kUnreadable;
    state.name = std::move(*name);
    state.current = std::move(*current);
    state.mask = static_cast<std::uint32_t>(mask->get<std::uint64_t>());
    state.layers = std::move(*list);
    // Payloads written before states had a description lack the member.
    if (const auto description = s.find("description"); description != s.end()) {
      if (!description->is_string()) return kUnreadable;
      state.description = description->get<std::string>();
    }
    out.push_back(std::move(state));
  }
  return out;
}

std::expected<ConstraintsPayload, PayloadRefusal> decode_constraints_payload(std::string_view text) {
  auto j = parse_versioned(text);
  if (!j) return Refused(j.error());
  auto constraints = list_member(*j, "constraints", kConstraintLimit);
  if (!constraints) return Refused(constraints.error());
  ConstraintsPayload out;
  out.constraints.resize((*constraints)->size());
  const auto parametric = j->find("parametric");
  if (parametric == j->end() || !parametric->is_object()) return kUnreadable;
  if (const auto params = parametric->find("parameters"); params != parametric->end()) {
    if (!params->is_array()) return kUnreadable;
    for (const auto& p : *params) {
      auto name = p.is_object() ? text_member(p, "name") : std::nullopt;
      if (!name) return kUnreadable;
      out.parameters.push_back(doc::Parameter{std::move(*name), text_member(p, "expr").value_or(""),
                                              text_member(p, "description").value_or("")});
    }
  }
  if (const auto s = parametric->find("settings"); s != parametric->end()) {
    if (!s->is_object()) return kUnreadable;
    auto& o = out.settings;
    try {
      // Each member is optional; one of the wrong kind makes the payload unreadable.
      if (s->contains("infer")) o.infer = s->at("infer").get<bool>();
      if (s->contains("distanceTolerance")) o.distanceTolerance = s->at("distanceTolerance").get<double>();
      if (s->contains("angleTolerance")) o.angleTolerance = s->at("angleTolerance").get<double>();
      if (s->contains("autoTypes")) o.autoTypes = s->at("autoTypes").get<std::vector<std::string>>();
      if (s->contains("barsVisible")) o.barsVisible = s->at("barsVisible").get<bool>();
      if (s->contains("barExceptions")) o.barExceptions = s->at("barExceptions").get<std::vector<std::string>>();
      if (s->contains("dimsVisible")) o.dimsVisible = s->at("dimsVisible").get<bool>();
      if (s->contains("dimExceptions")) o.dimExceptions = s->at("dimExceptions").get<std::vector<std::string>>();
      if (s->contains("barTransparency")) {
        const auto t = s->at("barTransparency").get<std::int64_t>();
        if (t < 0 || t > 255) return kUnreadable;
        o.barTransparency = static_cast<std::uint8_t>(t);
      }
    } catch (const nlohmann::json::exception&) {
      return kUnreadable;
    }
  }
  return out;
}

std::optional<doc::NamedUcs> find_named_ucs(const std::vector<doc::NamedUcs>& records, std::string_view name,
                                            const geom::Vec3& origin, const geom::Vec3& x_axis,
                                            const geom::Vec3& y_axis) {
  if (const auto* found = find_matching_ucs(records, name, origin, x_axis, y_axis)) return *found;
  return std::nullopt;
}

}  // namespace ovik::io
