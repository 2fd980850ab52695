#pragma once
// Helpers shared by the DXF reader tests: a builder of group lists written as text or binary DXF.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "dxf/value.hpp"
#include "dxf/writer.hpp"
#include "io/dxf_read/document.hpp"
#include "io/open.hpp"
#include "test_util.hpp"

namespace dxf_read_test {

using ovik::dxf::DxfTag;
using ovik::dxf::DxfValue;

inline DxfTag T(std::int32_t code, std::string_view s) { return DxfTag(code, DxfValue::from_text(s)); }
inline DxfTag R(std::int32_t code, double d) { return DxfTag(code, DxfValue::from_real(d)); }
inline DxfTag I(std::int32_t code, std::int64_t v) { return DxfTag(code, DxfValue::from_integer(v)); }

// A group list under construction.
struct Dxf {
  std::vector<DxfTag> tags;

  Dxf& add(std::initializer_list<DxfTag> more) {
    tags.insert(tags.end(), more.begin(), more.end());
    return *this;
  }
  Dxf& add(const std::vector<DxfTag>& more) {
    tags.insert(tags.end(), more.begin(), more.end());
    return *this;
  }
  Dxf& section(std::string_view name) { return add({T(0, "SECTION"), T(2, name)}); }
  Dxf& endsec() { return add({T(0, "ENDSEC")}); }
  Dxf& eof() { return add({T(0, "EOF")}); }

  std::string text() const { return ovik::dxf::dxf_tags_to_text(tags, true); }
  std::string binary() const {
    return ovik::dxf::dxf_tags_to_binary(tags, ovik::dxf::DxfTextTarget{ovik::dxf::DxfTextTarget::Utf8{}});
  }
};

// A LINE record of the ENTITIES section.
inline std::vector<DxfTag> line(std::string_view handle, std::string_view layer, double x0, double y0, double x1,
                                double y1) {
  return {T(0, "LINE"),    T(5, handle), T(100, "AcDbEntity"), T(8, layer), T(100, "AcDbLine"),
          R(10, x0),       R(20, y0),    R(30, 0.0),           R(11, x1),   R(21, y1), R(31, 0.0)};
}

// Reads text DXF; fails the test on an error.
inline ovik::io::OpenedDrawing read_ok(const std::string& bytes) {
  auto r = ovik::io::read_dxf_document(bytes);
  if (!r) {
    ADD_FAILURE() << "read failed: " << r.error().text();
    return ovik::io::OpenedDrawing{};
  }
  return std::move(*r);
}

// Entities of a store by kind index, counted.
inline std::size_t count_kind(const ovik::doc::EntityStore& store, ovik::doc::KindIndex k) {
  std::size_t n = 0;
  for (const auto& e : store)
    if (e.kind.index() == k) ++n;
  return n;
}

}  // namespace dxf_read_test
