#include "engine/json_form/common_form.hpp"
#include "geom/json.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

#include "colour/json.hpp"
#include "engine/json_form/color_form.hpp"
#include "engine/json_form/text_writer.hpp"
#include "engine/json_form/values.hpp"

namespace ovik::engine {
namespace {

using nlohmann::json;


}  // namespace

json lineweight_to_json(const doc::Lineweight& lw) {
  struct V {
    json operator()(doc::LineweightByLayer) const { return "byLayer"; }
    json operator()(doc::LineweightByBlock) const { return "byBlock"; }
    json operator()(doc::LineweightDefault) const { return "default"; }
    json operator()(doc::LineweightMm100 m) const { return json{{"mm100", m.mm100}}; }
  };
  return std::visit(V{}, lw);
}

void append_lineweight_json(std::string& out, const doc::Lineweight& lw) {
  if (const auto* m = std::get_if<doc::LineweightMm100>(&lw)) {
    JsonTextObject o(out);
    append_json_uint(o.key("mm100"), m->mm100);
    o.end();
    return;
  }
  append_json_string(out, std::holds_alternative<doc::LineweightByLayer>(lw)   ? "byLayer"
                          : std::holds_alternative<doc::LineweightByBlock>(lw) ? "byBlock"
                                                                                : "default");
}

json transparency_to_json(const doc::Transparency& t) {
  if (const auto* p = std::get_if<doc::TransparencyPercent>(&t)) return json{{"percent", p->percent}};
  return std::holds_alternative<doc::TransparencyByLayer>(t) ? "byLayer" : "byBlock";
}

void append_transparency_json(std::string& out, const doc::Transparency& t) {
  if (const auto* p = std::get_if<doc::TransparencyPercent>(&t)) {
    JsonTextObject o(out);
    append_json_uint(o.key("percent"), p->percent);
    o.end();
    return;
  }
  append_json_string(out, std::holds_alternative<doc::TransparencyByLayer>(t) ? "byLayer" : "byBlock");
}

void append_anno_scale_json(std::string& out, const doc::AnnoScale& s) {
  JsonTextObject o(out);
  append_json_string(o.key("name"), s.name);
  append_json_real(o.key("paperUnits"), s.paperUnits);
  append_json_real(o.key("drawingUnits"), s.drawingUnits);
  o.end();
}

void append_anno_offset_json(std::string& out, const doc::AnnoOffset& a) {
  JsonTextObject o(out);
  append_json_string(o.key("scale"), a.scale);
  append_vec2_json(o.key("offset"), a.offset);
  o.end();
}

void append_xdata_item_json(std::string& out, const doc::DxfGroup& g) {
  JsonTextObject o(out);
  append_json_int(o.key("code"), g.code);
  append_json_string(o.key("value"), g.value);
  o.end();
}

json common_to_json(const doc::EntityCommon& c) {
  std::string text;
  append_common_json(text, c);
  return json_tree_of_text(text);
}

void append_common_json(std::string& out, const doc::EntityCommon& c) {
  JsonTextObject o(out);
  append_json_string(o.key("layer"), c.layer);
  append_color_json(o.key("color"), c.color);
  append_json_string(o.key("linetype"), c.linetype);
  append_lineweight_json(o.key("lineweight"), c.lineweight);
  append_json_real(o.key("ltscale"), c.ltscale);
  append_transparency_json(o.key("transparency"), c.transparency);
  append_json_bool(o.key("visible"), c.visible);
  append_json_real(o.key("thickness"), c.thickness);
  append_vec3_json(o.key("extrusion"), c.extrusion);
  append_json_string(o.key("plotStyle"), c.plotStyle);
  if (!c.annoScales.empty()) {
    JsonTextArray a(o.key("annoScales"));
    for (const auto& s : c.annoScales) append_anno_scale_json(a.next(), s);
    a.end();
  }
  if (!c.annoOffsets.empty()) {
    JsonTextArray a(o.key("annoOffsets"));
    for (const auto& off : c.annoOffsets) append_anno_offset_json(a.next(), off);
    a.end();
  }
  if (!c.xdata.empty()) {
    JsonTextArray a(o.key("xdata"));
    for (const auto& g : c.xdata) append_xdata_item_json(a.next(), g);
    a.end();
  }
  o.end();
}

}  // namespace ovik::engine
