#include "io/dxf_write/payloads.hpp"

#include <nlohmann/json.hpp>

#include <tbb/blocked_range.h>
#include <tbb/parallel_reduce.h>

#include "doc/header.hpp"
#include "doc/kinds/viewport.hpp"
#include "doc/tables.hpp"
#include "forms/colour.hpp"
#include "forms/layer.hpp"
#include "forms/plot_records.hpp"
#include "io/dxf_write/header.hpp"
#include "io/dxf_write/layer_state_records.hpp"
#include "io/dxf_write/seams.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

namespace {

constexpr std::size_t kChunkScalars = 250;

constexpr std::pair<std::string_view, std::string_view> kLayerSnapshots[] = {
    {"OVIK_LAYERP", "TESSARON_LAYERP"}, {"OVIK_LAYISO", "TESSARON_LAYISO"}};

bool is_continuation(unsigned char c) noexcept { return (c & 0xC0) == 0x80; }

std::optional<std::vector<std::string>> chunks_of(std::string json) {
  auto chunks = split_payload_json(json);
  if (chunks.empty()) return std::nullopt;
  return chunks;
}

std::string header_text_or(const doc::Drawing& d, std::string_view name, std::string fallback) {
  if (const auto* v = doc::header_var(d.header, name))
    if (const auto* s = std::get_if<std::string>(v)) return *s;
  return fallback;
}

std::optional<std::int64_t> header_int(const doc::Drawing& d, std::string_view name) {
  const auto* v = doc::header_var(d.header, name);
  return v ? doc::header_value_as_int(*v) : std::nullopt;
}

nlohmann::ordered_json anno_scale_json(const doc::AnnoScale& s) {
  return {{"name", s.name}, {"paperUnits", s.paperUnits}, {"drawingUnits", s.drawingUnits}};
}

bool annotation_kind(doc::KindIndex k) noexcept {
  using K = doc::KindIndex;
  return k == K::Text || k == K::MText || k == K::Insert || k == K::Dimension || k == K::MLeader || k == K::Hatch;
}

bool is_anno_object(const doc::Entity& e) {
  return annotation_kind(doc::kind_index(e.kind)) && !e.common.annoScales().empty();
}

// Whether any entity of the store carries annotation scales: most stores hold none, and a large
// one is looked through on all cores before it is walked in order.
bool store_has_anno_objects(const doc::EntityStore& store) {
  const auto& chunks = store.chunks();
  return tbb::parallel_reduce(
      tbb::blocked_range<std::size_t>(0, chunks.size(), 16), false,
      [&](const tbb::blocked_range<std::size_t>& r, bool found) {
        for (std::size_t i = r.begin(); i < r.end() && !found; ++i)
          for (const auto& e : chunks[i]->entities())
            if (is_anno_object(*e)) return true;
        return found;
      },
      [](bool a, bool b) { return a || b; });
}

void collect_anno_objects(const doc::EntityStore& store, nlohmann::ordered_json& out) {
  if (!store_has_anno_objects(store)) return;
  for (const doc::Entity& e : store) {
    if (!is_anno_object(e)) continue;
    nlohmann::ordered_json scales = nlohmann::ordered_json::array();
    for (const auto& s : e.common.annoScales()) scales.push_back(anno_scale_json(s));
    nlohmann::ordered_json offsets = nlohmann::ordered_json::array();
    for (const auto& o : e.common.annoOffsets())
      offsets.push_back(nlohmann::ordered_json{{"scale", o.scale}, {"offset", {o.offset.x, o.offset.y}}});
    out.push_back(nlohmann::ordered_json{
        {"handle", handle_text(e.handle.value)}, {"scales", std::move(scales)}, {"offsets", std::move(offsets)}});
  }
}

}  // namespace

std::vector<std::string> split_payload_json(std::string_view json) {
  std::string text;
  text.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (json[i] == '\\' && i + 1 < json.size()) {
      if (json[i + 1] == '\\') text += "\\u005c";
      else {
        text += json[i];
        text += json[i + 1];
      }
      ++i;
      continue;
    }
    text += json[i];
  }
  std::vector<std::string> chunks;
  std::size_t start = 0;
  std::size_t scalars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_continuation(static_cast<unsigned char>(text[i]))) continue;
    if (scalars == kChunkScalars) {
      chunks.push_back(text.substr(start, i - start));
      start = i;
      scalars = 0;
    }
    ++scalars;
  }
  if (start < text.size()) chunks.push_back(text.substr(start));
  return chunks;
}

std::optional<std::vector<std::string>> annotation_payload(const doc::Drawing& d) {
  const std::string cannoscale = header_text_or(d, "CANNOSCALE", "1:1");
  const std::int64_t all_visible = header_int(d, "ANNOALLVISIBLE").value_or(1);
  nlohmann::ordered_json blocks = nlohmann::ordered_json::array();
  for (const auto& [name, block] : d.blocks)
    if (block && block->annotative) blocks.push_back(name);
  nlohmann::ordered_json objects = nlohmann::ordered_json::array();
  collect_anno_objects(d.model_space, objects);
  for (const auto& layout : d.layouts.records()) collect_anno_objects(layout.entities, objects);
  nlohmann::ordered_json viewports = nlohmann::ordered_json::array();
  for (const auto& layout : d.layouts.records())
    for (const doc::Entity& e : layout.entities)
      if (const auto* vp = doc::kind_if<doc::Viewport>(e.kind); vp && vp->annoScale)
        viewports.push_back(nlohmann::ordered_json{{"handle", handle_text(e.handle.value)}, {"scale", *vp->annoScale}});
  if (cannoscale == "1:1" && all_visible == 1 && blocks.empty() && objects.empty() && viewports.empty())
    return std::nullopt;
  nlohmann::ordered_json j;
  j["version"] = 1;
  j["cannoscale"] = cannoscale;
  j["annoallvisible"] = all_visible;
  j["blocks"] = std::move(blocks);
  j["objects"] = std::move(objects);
  if (!viewports.empty()) j["viewports"] = std::move(viewports);
  try {
    return chunks_of(j.dump());
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

std::optional<std::vector<std::string>> constraints_payload(const doc::Drawing& d) {
  const doc::ParametricSettings defaults;
  if (d.constraints.empty() && d.parameters.empty() && d.parametric_settings == defaults) return std::nullopt;
  const auto& s = d.parametric_settings;
  nlohmann::ordered_json parameters = nlohmann::ordered_json::array();
  for (const auto& p : d.parameters)
    parameters.push_back(nlohmann::ordered_json{{"name", p.name}, {"expr", p.expr}, {"description", p.description}});
  nlohmann::ordered_json settings;
  settings["infer"] = s.infer;
  settings["distanceTolerance"] = s.distanceTolerance;
  settings["angleTolerance"] = s.angleTolerance;
  settings["autoTypes"] = s.autoTypes;
  settings["barsVisible"] = s.barsVisible;
  settings["barExceptions"] = s.barExceptions;
  settings["dimsVisible"] = s.dimsVisible;
  settings["dimExceptions"] = s.dimExceptions;
  settings["barTransparency"] = s.barTransparency;
  nlohmann::ordered_json j;
  j["version"] = 1;
  // The constraint records carry no data of their own yet: each is an empty object.
  j["constraints"] = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < d.constraints.size(); ++i) j["constraints"].push_back(nlohmann::ordered_json::object());
  j["parametric"] = nlohmann::ordered_json{{"parameters", std::move(parameters)}, {"settings", std::move(settings)}};
  try {
    return chunks_of(j.dump());
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

std::string plot_style_table_json(const doc::PlotStyleTable& table) {
  return forms::plot_style_table_to_json(table).dump();
}

std::optional<std::vector<std::string>> plot_styles_payload(const doc::Drawing& d) {
  if (d.plot_style_tables.empty()) return std::nullopt;
  try {
    std::string text = R"({"version":1,"tables":[)";
    for (std::size_t i = 0; i < d.plot_style_tables.size(); ++i) {
      if (i) text += ',';
      text += plot_style_table_json(d.plot_style_tables[i]);
    }
    text += "]}";
    return chunks_of(std::move(text));
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

std::string layer_state_json(const doc::LayerState& state) {
  std::string out = R"({"name":)";
  out += nlohmann::json(state.name).dump();
  out += R"(,"layers":)";
  out += forms::layer_list_json_text(state.layers);
  out += R"(,"mask":)";
  out += std::to_string(state.mask);
  out += R"(,"current":)";
  out += nlohmann::json(state.current).dump();
  out += R"(,"description":)";
  out += nlohmann::json(state.description).dump();
  out += '}';
  return out;
}

std::optional<std::vector<std::string>> layer_states_payload(const std::vector<doc::LayerState>& states) {
  if (states.empty()) return std::nullopt;
  try {
    std::string text = R"({"version":1,"states":[)";
    for (std::size_t i = 0; i < states.size(); ++i) {
      if (i) text += ',';
      text += layer_state_json(states[i]);
    }
    text += "]}";
    return chunks_of(std::move(text));
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

std::string dimvars_payload_text(const doc::Drawing& d) {
  const std::string current = header_text_or(d, "DIMSTYLE", "Standard");
  const doc::DimStyle* style = doc::find_dim_style(d.dim_styles, current);
  struct Var {
    std::string_view name;
    std::optional<std::int64_t> from_style;
  };
  const Var vars[] = {
      {"DIMUPT", style ? std::optional<std::int64_t>(style->userPositionedText ? 1 : 0) : std::nullopt},
      {"DIMALTTD", style ? std::optional<std::int64_t>(style->altTolDecimals) : std::nullopt},
      {"DIMALTTZ", style ? std::optional<std::int64_t>(style->altTolZeroSuppression) : std::nullopt},
      {"DIMTXTDIRECTION", style ? std::optional<std::int64_t>(style->textDirection) : std::nullopt},
  };
  std::string text;
  for (const auto& v : vars) {
    const auto value = header_int(d, v.name);
    const auto taken = value ? value : v.from_style;
    if (!taken) continue;
    text += v.name;
    text += '=';
    text += std::to_string(*taken);
    text += ';';
  }
  return text;
}

}  // namespace ovik::io

namespace ovik::io {

std::vector<PayloadRecord> payload_records(const doc::Drawing& d, bool for_dwg, DxfTagWriter& w,
                                           LayerStatePlan& layer_states) {
  std::vector<PayloadRecord> out;
  const auto add = [&](std::string_view name, std::vector<std::string> chunks) {
    out.push_back(PayloadRecord{allocate_handle_text(w), std::string(name), std::move(chunks)});
  };
  add("OVIK_HANDSEED", {handle_text(d.handle_seed)});
  if (for_dwg) {
    if (std::string text = dimvars_payload_text(d); !text.empty()) add("OVIK_DIMVARS", {std::move(text)});
    if (const auto assoc = header_int(d, "DIMASSOC"); assoc && (*assoc == 0 || *assoc == 1))
      add("OVIK_DIMASSOC", {std::to_string(*assoc)});
  }
  if (const auto* v = doc::header_var(d.header, "CMLEADERSTYLE"))
    if (const auto* s = std::get_if<std::string>(v)) add("OVIK_MLEADERSTYLE", {*s});
  if (HeaderUcs ucs = header_ucs(d); !ucs.name.empty()) add("OVIK_UCSNAME", {std::move(ucs.name)});
  if (auto chunks = constraints_payload(d)) add("OVIK_CONSTRAINTS", std::move(*chunks));
  layer_states = layer_state_plan(d.layer_states, w);
  if (auto chunks = layer_states_payload(d.layer_states)) add("OVIK_LAYERSTATES", std::move(*chunks));
  if (auto chunks = plot_styles_payload(d)) add("OVIK_PLOTSTYLES", std::move(*chunks));
  if (auto chunks = annotation_payload(d)) add("OVIK_ANNOTATION", std::move(*chunks));
  // The layer commands' snapshots live in header variables that the HEADER section has no
  // place for.
  for (const auto& [name, older] : kLayerSnapshots) {
    std::string text = header_text_or(d, name, "");
    if (text.empty()) text = header_text_or(d, older, "");
    if (auto chunks = chunks_of(std::move(text))) add(name, std::move(*chunks));
  }
  return out;
}

}  // namespace ovik::io
