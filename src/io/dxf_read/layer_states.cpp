#include "io/dxf_read/layer_states.hpp"

#include <charconv>

#include <fmt/format.h>

#include "base/strings.hpp"
#include "doc/header.hpp"
#include "io/dxf_read/late_pass.hpp"
#include "io/dxf_read/passes.hpp"
#include "io/dxf_read/payload_decoders.hpp"

namespace ovik::io {

namespace {

std::string handle_key(const dxf::DxfValue& v) { return base::to_ascii_upper(base::trim(value_text(v))); }

std::optional<std::int64_t> int_of(const dxf::DxfTag& g) { return parse_payload_integer(value_text(g.value)); }

// The first 330 outside the {...} blocks of 102 groups, before the first 100.
std::optional<std::string> record_owner_handle(const OwnedGroups& groups) {
  bool in_block = false;
  for (const auto& g : groups) {
    if (g.code == 100) break;
    if (g.code == 102) {
      in_block = value_text(g.value).starts_with("{");
      continue;
    }
    if (g.code == 330 && !in_block) return handle_key(g.value);
  }
  return std::nullopt;
}

std::uint64_t entry_cost(const doc::Layer& l) {
  return 112 + l.name.size() + l.linetype.size() + l.description.size() + l.plotStyle.size();
}

void apply_layer_state_groups(doc::Layer& layer, std::span<const dxf::DxfTag> run, const LayerStateContext& ctx) {
  std::optional<std::int64_t> true_colour;
  for (const auto& g : run) {
    switch (g.code) {
      case 1:
        if (!ctx.plot_style_mode) layer.plotStyle = value_text(g.value);
        break;
      case 62:
        if (const auto v = int_of(g); v && *v != 0 && *v > -256 && *v < 256)
          layer.color = colour::Index{static_cast<std::uint8_t>(*v < 0 ? -*v : *v)};
        break;
      case 90:
        if (const auto v = int_of(g)) {
          layer.on = (*v & 1) == 0;
          layer.frozen = (*v & 2) != 0;
          layer.locked = (*v & 4) != 0;
          layer.plot = (*v & 8) != 0;
          layer.vpFreezeNew = (*v & 16) != 0;
        }
        break;
      case 92:
        true_colour = int_of(g);
        break;
      case 331:
        if (const auto it = ctx.state.linetype_handles.find(handle_key(g.value)); it != ctx.state.linetype_handles.end())
          layer.linetype = it->second;
        break;
      case 370:
        if (const auto v = int_of(g); v && *v >= INT16_MIN && *v <= INT16_MAX) {
          if (*v == -3) layer.lineweight = doc::LineweightDefault{};
          else if (*v == -2) layer.lineweight = doc::LineweightByBlock{};
          else if (*v >= 0 && *v <= 211) layer.lineweight = doc::LineweightMm100{static_cast<std::uint16_t>(*v)};
          else layer.lineweight = doc::LineweightByLayer{};
        }
        break;
      case 390:
        if (const auto it = ctx.state.plot_style_handles.find(handle_key(g.value));
            it != ctx.state.plot_style_handles.end())
          layer.plotStyle = it->second;
        break;
      case 440:
        if (const auto v = int_of(g)) {
          const auto bits = static_cast<std::uint64_t>(*v);
          if (((bits >> 24) & 0xFF) == 2) {
            const std::uint64_t a = bits & 0xFF;
            layer.transparency = static_cast<std::uint8_t>(std::min<std::uint64_t>(100 - (a * 100 + 127) / 255, 90));
          } else {
            layer.transparency = 0;
          }
        }
        break;
      default:
        break;
    }
  }
  if (true_colour && ((static_cast<std::uint64_t>(*true_colour) >> 24) & 0xFF) == 0xC2) {
    const auto v = static_cast<std::uint64_t>(*true_colour);
    layer.color = colour::True{{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                                static_cast<std::uint8_t>(v)}};
  }
}

std::uint32_t read_mask(const dxf::DxfTag& g) {
  const std::string text = value_text(g.value);
  std::string_view t = base::trim(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  std::uint32_t v = 0;
  if (t.empty() || !std::isdigit(static_cast<unsigned char>(t.front()))) return 2047;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  return ec == std::errc() && end == t.data() + t.size() ? v : 2047;
}

}  // namespace

std::unordered_set<std::string> layer_state_dictionaries(const std::unordered_map<std::string, std::string>& entry_names) {
  std::unordered_set<std::string> out;
  for (const auto& [handle, name] : entry_names)
    if (name.size() == 16 && base::iequals_ascii(name, "ACAD_LAYERSTATES")) out.insert(handle);
  return out;
}

doc::LayerState read_layer_state_record(std::string name, const OwnedGroups& groups, const LayerStateContext& ctx,
                                        std::uint64_t& budget, std::uint64_t& dropped) {
  doc::LayerState state{std::move(name), {}, 2047, {}};
  std::size_t i = 0;
  while (i < groups.size() && !(groups[i].code == 100 && base::trim(value_text(groups[i].value)) == "AcDbXrecord")) ++i;
  if (i == groups.size()) return state;
  ++i;
  for (; i < groups.size() && groups[i].code != 330; ++i) {
    if (groups[i].code == 91) state.mask = read_mask(groups[i]);
    else if (groups[i].code == 301) state.description = value_text(groups[i].value);
    else if (groups[i].code == 302) state.current = value_text(groups[i].value);
  }
  std::unordered_map<std::string, std::size_t> taken;
  while (i < groups.size()) {
    std::size_t end = i + 1;
    while (end < groups.size() && groups[end].code != 330) ++end;
    const std::span<const dxf::DxfTag> run(groups.data() + i + 1, end - i - 1);
    const std::string key = handle_key(groups[i].value);
    if (const auto it = taken.find(key); it != taken.end()) {
      doc::Layer copy = state.layers[it->second];
      apply_layer_state_groups(copy, run, ctx);
      const std::uint64_t back = budget + entry_cost(state.layers[it->second]);
      if (back < entry_cost(copy)) {
        ++dropped;
        return state;
      }
      budget = back - entry_cost(copy);
      state.layers[it->second] = std::move(copy);
    } else if (const auto name_it = ctx.state.layer_handles.find(key); name_it != ctx.state.layer_handles.end()) {
      if (const auto layer = ctx.layers.find(base::to_ascii_lower(name_it->second)); layer != ctx.layers.end()) {
        doc::Layer entry = *layer->second;
        apply_layer_state_groups(entry, run, ctx);
        if (budget < entry_cost(entry)) {
          ++dropped;
          return state;
        }
        budget -= entry_cost(entry);
        taken.emplace(key, state.layers.size());
        state.layers.push_back(std::move(entry));
      }
    }
    i = end;
  }
  return state;
}

void apply_layer_states(doc::Drawing& drawing, const DxfObjectIndex& index, const DxfReadState& state,
                        std::vector<std::string>& notes) {
  std::vector<doc::LayerState> list;
  std::uint64_t past_limit = 0;
  std::uint64_t dropped_layers = 0;
  const auto dictionaries = layer_state_dictionaries(index.entry_names);
  if (!dictionaries.empty()) {
    std::unordered_map<std::string, const doc::Layer*> layers;
    for (const auto& l : drawing.layers.records()) layers.emplace(base::to_ascii_lower(l.name), &l);
    const auto* mode = doc::header_var(drawing.header, "PSTYLEMODE");
    const auto mode_value = mode ? doc::header_value_as_int(*mode) : std::nullopt;
    const LayerStateContext ctx{state, layers, !(mode_value && *mode_value == 0)};
    const auto owned_by_dictionary = [&](const OwnedGroups& groups) {
      const auto owner = record_owner_handle(groups);
      return owner && dictionaries.contains(*owner);
    };
    std::unordered_map<std::string, std::string> listed_names;
    std::unordered_map<std::string, const OwnedGroups*> listed_groups;
    for (const auto& [dict, entry] : index.dictionary_links) {
      if (!dictionaries.contains(dict)) continue;
      const auto name = index.entry_names.find(entry);
      const auto groups = index.xrecords.find(entry);
      if (name == index.entry_names.end() || groups == index.xrecords.end()) continue;
      if (!owned_by_dictionary(groups->second)) continue;
      const std::string key = base::to_ascii_lower(name->second);
      listed_names.emplace(key, name->second);
      listed_groups[key] = &groups->second;
    }
    std::unordered_set<std::string> seen;
    std::uint64_t budget = kLayerStateBudget;
    for (const auto& handle : index.xrecord_order) {
      const auto groups = index.xrecords.find(handle);
      const auto name = index.entry_names.find(handle);
      if (groups == index.xrecords.end() || name == index.entry_names.end()) continue;
      if (!owned_by_dictionary(groups->second)) continue;
      const std::string key = base::to_ascii_lower(name->second);
      if (seen.contains(key)) continue;
      if (list.size() >= kLayerStateLimit) {
        ++past_limit;
        continue;
      }
      seen.insert(key);
      const auto ln = listed_names.find(key);
      const auto lg = listed_groups.find(key);
      list.push_back(read_layer_state_record(ln != listed_names.end() ? ln->second : name->second,
                                             lg != listed_groups.end() ? *lg->second : groups->second, ctx, budget,
                                             dropped_layers));
    }
  }
  if (auto text = payload_text_or_older(index, "OVIK_LAYERSTATES")) {
    if (auto decoded = decode_layer_states_payload(*text)) {
      std::unordered_set<std::string> names;
      for (const auto& s : list) names.insert(s.name);
      for (auto& s : *decoded) {
        if (names.contains(s.name)) continue;
        if (list.size() >= kLayerStateLimit) {
          ++past_limit;
          continue;
        }
        names.insert(s.name);
        list.push_back(std::move(s));
      }
    } else {
      const std::string app = payload_text(index, "OVIK_LAYERSTATES") ? "OVIK_LAYERSTATES" : "TESSARON_LAYERSTATES";
      notes.push_back(fmt::format("DXF: the {} payload was not read: {}.", app, decoded.error()));
    }
  }
  if (past_limit > 0)
    notes.push_back(fmt::format("DXF: {} layer state{} not read: a drawing keeps at most {} layer states.", past_limit,
                                past_limit == 1 ? " was" : "s were", kLayerStateLimit));
  if (dropped_layers > 0)
    notes.push_back(fmt::format("DXF: {} layer state{} not read whole: the layer states of one file may take at "
                                "most 256 MiB.", dropped_layers, dropped_layers == 1 ? " was" : "s were"));
  drawing.layer_states = std::move(list);
}

}  // namespace ovik::io
