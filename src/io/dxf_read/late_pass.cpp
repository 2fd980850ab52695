#include "io/dxf_read/late_pass.hpp"

#include <charconv>

#include <fmt/format.h>

#include "base/strings.hpp"
#include "doc/header.hpp"
#include "io/dxf_read/dimassoc.hpp"
#include "io/dxf_read/annotation_payload.hpp"
#include "io/dxf_read/annotation_styles.hpp"
#include "io/dxf_read/layer_states.hpp"
#include "io/dxf_read/layout_groups.hpp"
#include "io/dxf_read/passes.hpp"
#include "io/dxf_read/payload_decoders.hpp"

namespace ovik::io {

namespace {

struct Refusal {
  std::string payload;
  std::string why;
};

// The name under which the payload was found: the new one, else the older one.
std::string found_name(const DxfObjectIndex& index, std::string_view app) {
  if (payload_text(index, app)) return std::string(app);
  if (auto older = older_app_name(app)) return std::string(*older);
  return std::string(app);
}

void apply_current_ucs(doc::Drawing& drawing, const DxfObjectIndex& index) {
  std::string header_name;
  if (const auto* v = doc::header_var(drawing.header, "UCSNAME"))
    if (const auto* s = std::get_if<std::string>(v)) header_name = std::string(base::trim(*s));
  std::string name = header_name;
  if (name.empty())
    if (auto text = payload_text_or_older(index, "OVIK_UCSNAME")) name = std::string(base::trim(*text));
  const auto point = [&](std::string_view var) -> const geom::Vec3* {
    const auto* v = doc::header_var(drawing.header, var);
    return v ? std::get_if<geom::Vec3>(v) : nullptr;
  };
  const geom::Vec3* origin = point("UCSORG");
  const geom::Vec3* x_axis = point("UCSXDIR");
  const geom::Vec3* y_axis = point("UCSYDIR");
  if (origin && x_axis && y_axis)
    if (auto found = find_named_ucs(drawing.ucs_list, name, *origin, *x_axis, *y_axis)) {
      doc::set_header_var(drawing.header, "UCSNAME", found->name);
      return;
    }
  // A current UCS that matches no named UCS is unnamed.
  if (!header_name.empty()) doc::set_header_var(drawing.header, "UCSNAME", std::string());
}

void add_refusal_note(std::vector<std::string>& notes, const std::vector<Refusal>& refused) {
  if (refused.empty()) return;
  if (refused.size() == 1) {
    notes.push_back(fmt::format("DXF: the {} payload was not read: {}.", refused[0].payload, refused[0].why));
    return;
  }
  std::string parts;
  for (const auto& r : refused) {
    if (!parts.empty()) parts += "; ";
    parts += fmt::format("{} ({})", r.payload, r.why);
  }
  notes.push_back(fmt::format("DXF: {} payloads were not read: {}.", refused.size(), parts));
}

}  // namespace

std::optional<std::int64_t> parse_payload_integer(std::string_view text) {
  text = base::trim(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  if (text.empty() || text == "-") return std::nullopt;
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

void apply_dimvars_payload(doc::Drawing& drawing, std::string_view text) {
  struct Range {
    std::string_view name;
    std::int64_t max;
  };
  static constexpr Range kVars[] = {{"DIMALTTD", 8}, {"DIMALTTZ", 15}, {"DIMUPT", 1}, {"DIMTXTDIRECTION", 1}};
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(';', start), text.size());
    const std::string_view entry = text.substr(start, end - start);
    start = end + 1;
    const std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view name = base::trim(entry.substr(0, eq));
    const auto value = parse_payload_integer(entry.substr(eq + 1));
    if (!value) continue;
    for (const auto& var : kVars)
      if (var.name == name && *value >= 0 && *value <= var.max) doc::set_header_var(drawing.header, name, *value);
  }
}

void apply_objects_and_payloads(DxfObjectIndex index, doc::Drawing& drawing, const DxfReadState& state,
                                std::vector<std::string>& notes) {
  std::vector<Refusal> refused;
  // 1. Wipeout frame.
  if (index.wipeout_frame) doc::set_header_var(drawing.header, "WIPEOUTFRAME", *index.wipeout_frame);
  // 2. Dimension variables that only the DWG conversion carries.
  if (auto text = payload_text(index, "OVIK_DIMVARS")) apply_dimvars_payload(drawing, *text);
  // 3. Dimension associativity.
  if (auto text = payload_text_or_older(index, "OVIK_DIMASSOC"))
    if (const auto v = parse_payload_integer(*text); v && *v >= 0 && *v <= 2)
      doc::set_header_var(drawing.header, "DIMASSOC", *v);
  // 4. Current multileader style, kept as stored.
  if (auto text = payload_text_or_older(index, "OVIK_MLEADERSTYLE"); text && !base::trim(*text).empty())
    doc::set_header_var(drawing.header, "CMLEADERSTYLE", *text);
  // 5. Current UCS name.
  apply_current_ucs(drawing, index);
  // 6. to 8. Table styles and the style of each table.
  apply_table_styles(drawing, index, state, notes);
  // 9. Constraints and parametric settings.
  if (auto text = payload_text_or_older(index, "OVIK_CONSTRAINTS")) {
    if (auto payload = decode_constraints_payload(*text)) {
      drawing.constraints = std::move(payload->constraints);
      drawing.parameters = std::move(payload->parameters);
      drawing.parametric_settings = std::move(payload->settings);
    } else {
      refused.push_back({found_name(index, "OVIK_CONSTRAINTS"), payload.error()});
    }
  }
  // 10. Annotation scales.
  apply_annotation_scales(drawing, index);
  // 11. The annotation payload.
  if (auto text = payload_text_or_older(index, "OVIK_ANNOTATION")) {
    if (auto payload = decode_annotation_payload(*text); !payload)
      refused.push_back({found_name(index, "OVIK_ANNOTATION"), payload.error()});
    else
      apply_annotation_payload(drawing, std::move(*payload));
  }
  // 12. and 13. Layer states of the OBJECTS section, then those of the program's payload.
  apply_layer_states(drawing, index, state, notes);
  // 14. Plot-style tables.
  if (auto text = payload_text_or_older(index, "OVIK_PLOTSTYLES")) {
    if (auto tables = decode_plot_styles_payload(*text)) drawing.plot_style_tables = std::move(*tables);
    else refused.push_back({found_name(index, "OVIK_PLOTSTYLES"), tables.error()});
  }
  // 15. and 16. Multileader styles, then the multileaders' block contents, styles and attributes.
  apply_mleader_styles(drawing, index, state);
  attach_leader_block_refs(drawing, state.collection_inserts);
  fix_multileaders(drawing, state.pending_multileaders, index.entry_names);
  // 17. to 19. Layout views, layout UCS and groups.
  apply_layout_views(drawing, index.layout_views);
  apply_layout_ucs(drawing, index.layout_ucs, state);
  apply_groups(drawing, index);
  // 20. Associative dimensions of other programs, once every entity is in its space.
  for (const auto& record : index.dimassoc_records) apply_dimassoc_object(drawing, record);
  // The layer commands' snapshots, kept as the text they were.
  for (const std::string_view name : {"OVIK_LAYERP", "OVIK_LAYISO"})
    if (auto text = payload_text(index, name); text && !text->empty()) doc::set_header_var(drawing.header, name, *text);
  add_refusal_note(notes, refused);
}

}  // namespace ovik::io
