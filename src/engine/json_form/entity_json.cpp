#include "engine/json_form/entity_json.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "doc/visit_kind.hpp"
#include "engine/json_form/common_form.hpp"
#include "engine/json_form/text_writer.hpp"
#include "engine/json_form/values.hpp"

namespace ovik::engine {
namespace {

using nlohmann::json;

void append_bulge_vertex_json(std::string& out, const geom::BulgeVertex& v) {
  JsonTextObject o(out);
  append_vec2_json(o.key("p"), v.p);
  append_json_real(o.key("bulge"), v.bulge);
  append_json_real(o.key("start_width"), v.start_width);
  append_json_real(o.key("end_width"), v.end_width);
  o.end();
}

void append_form_points3(std::string& out, const std::vector<geom::Vec3>& points) {
  JsonTextArray a(out);
  for (const auto& p : points) append_vec3_json(a.next(), p);
  a.end();
}

// Appends the kind's members, after "type", to a text object.
struct KindText {
  JsonTextObject& o;

  void operator()(const doc::Line& k) const {
    append_vec3_json(o.key("a"), k.a);
    append_vec3_json(o.key("b"), k.b);
  }
  void operator()(const doc::Point& k) const {
    append_vec3_json(o.key("p"), k.p);
    append_json_real(o.key("angle"), k.angle);
  }
  void operator()(const doc::Circle& k) const {
    append_vec3_json(o.key("center"), k.center);
    append_json_real(o.key("radius"), k.radius);
  }
  void operator()(const doc::Arc& k) const {
    append_vec3_json(o.key("center"), k.center);
    append_json_real(o.key("radius"), k.radius);
    append_json_real(o.key("start"), k.start);
    append_json_real(o.key("end"), k.end);
  }
  void operator()(const doc::Ellipse& k) const {
    append_vec3_json(o.key("center"), k.center);
    append_vec3_json(o.key("major"), k.major);
    append_json_real(o.key("ratio"), k.ratio);
    append_json_real(o.key("start"), k.start);
    append_json_real(o.key("end"), k.end);
  }
  void operator()(const doc::LwPolyline& k) const {
    JsonTextArray a(o.key("vertices"));
    for (const auto& v : k.vertices) append_bulge_vertex_json(a.next(), v);
    a.end();
    append_json_bool(o.key("closed"), k.closed);
    append_json_real(o.key("const_width"), k.const_width);
    append_json_real(o.key("elevation"), k.elevation);
    append_json_bool(o.key("plinegen"), k.plinegen);
  }
  void operator()(const doc::Polyline3d& k) const {
    append_form_points3(o.key("points"), k.points);
    append_json_bool(o.key("closed"), k.closed);
  }
  void operator()(const geom::Spline& k) const { append_spline_members(o, k); }
  void operator()(const doc::Helix& k) const { append_helix_members(o, k); }
  void operator()(const doc::Ray& k) const {
    append_vec3_json(o.key("base"), k.base);
    append_vec3_json(o.key("dir"), k.dir);
  }
  void operator()(const doc::XLine& k) const {
    append_vec3_json(o.key("base"), k.base);
    append_vec3_json(o.key("dir"), k.dir);
  }
  void operator()(const doc::Solid& k) const { append_corners_json(o.key("corners"), k.corners); }
  void operator()(const doc::Trace& k) const { append_corners_json(o.key("corners"), k.corners); }
  void operator()(const doc::Face3d& k) const {
    append_corners_json(o.key("corners"), k.corners);
    append_json_uint(o.key("hidden_edges"), k.hidden_edges);
  }
  void operator()(const doc::PolyfaceMesh& k) const {
    append_form_points3(o.key("vertices"), k.vertices);
    JsonTextArray faces(o.key("faces"));
    for (const auto& f : k.faces) {
      JsonTextArray face(faces.next());
      for (const auto n : f) append_json_int(face.next(), n);
      face.end();
    }
    faces.end();
  }
  void operator()(const doc::Unknown& k) const {
    append_json_string(o.key("dxf_type"), k.dxf_type);
    JsonTextArray tags(o.key("tags"));
    for (const auto& g : k.tags) append_xdata_item_json(tags.next(), g);
    tags.end();
    if (!k.graphics.empty()) {
      JsonTextArray g(o.key("graphics"));
      for (const auto& e : k.graphics) append_entity_record_json(g.next(), e);
      g.end();
    }
  }
  template <class T>
  void operator()(const T&) const {}
};

bool form_finite3(const geom::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool common_is_finite(const doc::EntityCommon& c) {
  if (!std::isfinite(c.ltscale) || !std::isfinite(c.thickness) || !form_finite3(c.extrusion)) return false;
  for (const auto& s : c.annoScales)
    if (!std::isfinite(s.paperUnits) || !std::isfinite(s.drawingUnits)) return false;
  for (const auto& o : c.annoOffsets)
    if (!std::isfinite(o.offset.x) || !std::isfinite(o.offset.y)) return false;
  return true;
}

struct KindFinite {
  bool operator()(const doc::Line& k) const { return form_finite3(k.a) && form_finite3(k.b); }
  bool operator()(const doc::Point& k) const { return form_finite3(k.p) && std::isfinite(k.angle); }
  bool operator()(const doc::Circle& k) const { return form_finite3(k.center) && std::isfinite(k.radius); }
  bool operator()(const doc::Arc& k) const {
    return form_finite3(k.center) && std::isfinite(k.radius) && std::isfinite(k.start) && std::isfinite(k.end);
  }
  bool operator()(const doc::Ellipse& k) const {
    return form_finite3(k.center) && form_finite3(k.major) && std::isfinite(k.ratio) && std::isfinite(k.start) &&
           std::isfinite(k.end);
  }
  bool operator()(const doc::LwPolyline& k) const {
    for (const auto& v : k.vertices)
      if (!std::isfinite(v.p.x) || !std::isfinite(v.p.y) || !std::isfinite(v.bulge) || !std::isfinite(v.start_width) ||
          !std::isfinite(v.end_width))
        return false;
    return std::isfinite(k.const_width) && std::isfinite(k.elevation);
  }
  bool operator()(const doc::Polyline3d& k) const {
    return std::all_of(k.points.begin(), k.points.end(), form_finite3);
  }
  bool operator()(const geom::Spline& k) const { return spline_is_finite(k); }
  bool operator()(const doc::Helix& k) const { return helix_is_finite(k); }
  bool operator()(const doc::Ray& k) const { return form_finite3(k.base) && form_finite3(k.dir); }
  bool operator()(const doc::XLine& k) const { return form_finite3(k.base) && form_finite3(k.dir); }
  bool operator()(const doc::Solid& k) const { return std::all_of(k.corners.begin(), k.corners.end(), form_finite3); }
  bool operator()(const doc::Trace& k) const { return std::all_of(k.corners.begin(), k.corners.end(), form_finite3); }
  bool operator()(const doc::Face3d& k) const { return std::all_of(k.corners.begin(), k.corners.end(), form_finite3); }
  bool operator()(const doc::PolyfaceMesh& k) const {
    return std::all_of(k.vertices.begin(), k.vertices.end(), form_finite3);
  }
  bool operator()(const doc::Unknown& k) const {
    for (const auto& e : k.graphics)
      if (!common_is_finite(e.common) || !kind_is_finite(e.kind)) return false;
    return true;
  }
  template <class T>
  bool operator()(const T&) const {
    return true;
  }
};

}  // namespace

json entity_to_json(const doc::EntityKind& kind) {
  std::string text;
  append_entity_json(text, kind);
  return json_tree_of_text(text);
}

void append_entity_json(std::string& out, const doc::EntityKind& kind) {
  JsonTextObject o(out);
  append_json_string(o.key("type"), doc::kind_json_tag(kind));
  doc::visit_kind(KindText{o}, kind);
  o.end();
}

json entity_record_to_json(const doc::Entity& entity) {
  std::string text;
  append_entity_record_json(text, entity);
  return json_tree_of_text(text);
}

void append_entity_record_json(std::string& out, const doc::Entity& entity) {
  JsonTextObject o(out);
  append_json_uint(o.key("handle"), entity.handle.value);
  append_common_json(o.key("common"), entity.common);
  append_entity_json(o.key("kind"), entity.kind);
  o.end();
}

bool kind_is_finite(const doc::EntityKind& kind) { return doc::visit_kind(KindFinite{}, kind); }

}  // namespace ovik::engine
