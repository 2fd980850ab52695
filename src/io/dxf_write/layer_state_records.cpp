#include "io/dxf_write/layer_state_records.hpp"

#include <algorithm>
#include <unordered_set>

#include "base/strings.hpp"
#include "colour/color.hpp"

namespace ovik::io {

namespace {

void text(std::vector<DxfTag>& out, std::int32_t code, std::string_view value) {
  out.emplace_back(code, DxfValue::from_text(value));
}
void integer(std::vector<DxfTag>& out, std::int32_t code, std::int64_t value) {
  out.emplace_back(code, DxfValue::from_integer(value));
}
void reactor_owner(std::vector<DxfTag>& out, std::string_view owner) {
  text(out, 102, "{ACAD_REACTORS");
  text(out, 330, owner);
  text(out, 102, "}");
  text(out, 330, owner);
}

const std::string* find_handle(const NameHandleMap* map, const std::string& key) {
  if (!map) return nullptr;
  const auto it = map->find(key);
  return it == map->end() ? nullptr : &it->second;
}

// A colour index 1..255: a true colour its nearest palette entry, ByLayer 255, ByBlock and 0 1.
std::int64_t state_colour_index(const colour::Color& c) {
  if (const auto* t = std::get_if<colour::True>(&c)) return colour::nearest_palette_index(t->rgb);
  std::int64_t i = 7;
  if (std::holds_alternative<colour::ByLayer>(c)) i = 256;
  else if (std::holds_alternative<colour::ByBlock>(c)) i = 0;
  else if (const auto* x = std::get_if<colour::Index>(&c)) i = x->value;
  return std::clamp<std::int64_t>(i, 1, 255);
}

// 0 for an opaque layer, else an alpha value flagged as such.
std::int64_t state_transparency(std::uint8_t percent) {
  if (percent == 0) return 0;
  const std::int64_t t = std::min<std::int64_t>(percent, 90);
  return (100 - t) * 255 / 100 + 0x2000000;
}

void layer_groups(std::vector<DxfTag>& out, const doc::Layer& layer, const LayerStateRecordsInput& in) {
  const std::string* handle = find_handle(in.layers, upper_key(layer.name));
  if (!handle) return;
  text(out, 330, *handle);
  integer(out, 90, (layer.on ? 0 : 1) + (layer.frozen ? 2 : 0) + (layer.locked ? 4 : 0) + (layer.plot ? 8 : 0) +
                       (layer.vpFreezeNew ? 16 : 0));
  const std::int64_t index = state_colour_index(layer.color);
  integer(out, 62, index);
  integer(out, 370, doc::lineweight_dxf_code(layer.lineweight));
  if (layer.name.find('|') != std::string::npos) integer(out, 93, 0);
  const std::string* linetype = find_handle(in.linetypes, upper_key(layer.linetype));
  if (!linetype) linetype = find_handle(in.linetypes, "CONTINUOUS");
  if (linetype) text(out, 331, *linetype);
  if (in.colour_plot_styles) {
    text(out, 1, "Color_" + std::to_string(index));
  } else {
    const std::string* style = find_handle(in.plot_styles, upper_key(base::trim(layer.plotStyle)));
    if (!style) style = find_handle(in.plot_styles, "NORMAL");
    if (style) text(out, 390, *style);
  }
  integer(out, 440, state_transparency(layer.transparency));
  if (const auto* t = std::get_if<colour::True>(&layer.color)) {
    const std::uint32_t v = 0xC2000000u + std::uint32_t(t->rgb.r) * 65536u + std::uint32_t(t->rgb.g) * 256u + t->rgb.b;
    integer(out, 92, static_cast<std::int32_t>(v));
  }
}

}  // namespace

std::vector<bool> pick_layer_states(const std::vector<doc::LayerState>& states) {
  std::vector<bool> flags(states.size(), false);
  std::unordered_set<std::string> seen;
  for (std::size_t i = 0; i < states.size(); ++i) {
    const std::string& name = states[i].name;
    if (base::trim(name).empty() || name.front() == '*') continue;
    flags[i] = seen.insert(base::to_ascii_lower(name)).second;
  }
  return flags;
}

std::vector<std::pair<std::size_t, std::string>> layer_state_record_handles(const std::vector<bool>& flags,
                                                                            DxfTagWriter& w) {
  std::vector<std::pair<std::size_t, std::string>> out;
  for (std::size_t i = 0; i < flags.size(); ++i)
    if (flags[i]) out.emplace_back(i, allocate_handle_text(w));
  return out;
}

LayerStatePlan layer_state_plan(const std::vector<doc::LayerState>& states, DxfTagWriter& w) {
  const std::vector<bool> flags = pick_layer_states(states);
  LayerStatePlan plan;
  if (std::none_of(flags.begin(), flags.end(), [](bool f) { return f; })) return plan;
  plan.layer_table_xdict = allocate_handle_text(w);
  plan.layer_states_dictionary = allocate_handle_text(w);
  plan.state_records = layer_state_record_handles(flags, w);
  return plan;
}

std::vector<DxfTag> write_layer_state_records(const LayerStateRecordsInput& in) {
  std::vector<DxfTag> out;
  if (!in.plan || !in.states || in.plan->state_records.empty()) return out;
  const LayerStatePlan& plan = *in.plan;
  const std::vector<doc::LayerState>& states = *in.states;

  text(out, 0, "DICTIONARY");
  text(out, 5, plan.layer_table_xdict);
  text(out, 330, in.layer_table_handle);
  text(out, 100, "AcDbDictionary");
  integer(out, 280, 1);
  integer(out, 281, 1);
  text(out, 3, "ACAD_LAYERSTATES");
  text(out, 360, plan.layer_states_dictionary);

  text(out, 0, "DICTIONARY");
  text(out, 5, plan.layer_states_dictionary);
  reactor_owner(out, plan.layer_table_xdict);
  text(out, 100, "AcDbDictionary");
  integer(out, 281, 1);
  for (const auto& [position, handle] : plan.state_records) {
    if (position >= states.size()) continue;
    text(out, 3, states[position].name);
    text(out, 350, handle);
  }

  for (const auto& [position, handle] : plan.state_records) {
    if (position >= states.size()) continue;
    const doc::LayerState& state = states[position];
    text(out, 0, "XRECORD");
    text(out, 5, handle);
    reactor_owner(out, plan.layer_states_dictionary);
    text(out, 100, "AcDbXrecord");
    integer(out, 280, 1);
    integer(out, 91, state.mask);
    text(out, 301, state.description);
    integer(out, 290, 0);
    text(out, 302, state.current);
    for (const auto& layer : state.layers) layer_groups(out, layer, in);
  }
  return out;
}

}  // namespace ovik::io
