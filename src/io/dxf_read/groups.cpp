#include "io/dxf_read/groups.hpp"

#include "base/strings.hpp"

namespace ovik::io {

const dxf::DxfTag* first_group(Groups groups, std::int32_t code) noexcept {
  for (const auto& t : groups)
    if (t.code == code) return &t;
  return nullptr;
}

std::string value_text(const dxf::DxfValue& v) {
  if (v.is_text()) return std::string(v.text());
  return dxf::dxf_value_to_string(v);
}

std::optional<std::string> group_text(Groups groups, std::int32_t code) {
  const auto* t = first_group(groups, code);
  if (!t) return std::nullopt;
  return value_text(t->value);
}

std::string group_text_or_empty(Groups groups, std::int32_t code) {
  const auto* t = first_group(groups, code);
  return t ? value_text(t->value) : std::string();
}

double value_real(const dxf::DxfValue& v) noexcept { return dxf::dxf_value_as_f64(v); }

std::optional<double> group_real(Groups groups, std::int32_t code) noexcept {
  const auto* t = first_group(groups, code);
  if (!t) return std::nullopt;
  return value_real(t->value);
}

double group_real_or(Groups groups, std::int32_t code, double fallback) noexcept {
  const auto* t = first_group(groups, code);
  return t ? value_real(t->value) : fallback;
}

std::int64_t value_int(const dxf::DxfValue& v) noexcept { return dxf::dxf_value_as_i64(v); }

std::optional<std::int64_t> group_int(Groups groups, std::int32_t code) noexcept {
  const auto* t = first_group(groups, code);
  if (!t) return std::nullopt;
  return value_int(t->value);
}

std::int64_t group_int_or(Groups groups, std::int32_t code, std::int64_t fallback) noexcept {
  const auto* t = first_group(groups, code);
  return t ? value_int(t->value) : fallback;
}

geom::Vec3 read_group_point(Groups groups, std::int32_t code) noexcept {
  // One walk finds all three coordinates: the point readers run for every entity.
  const dxf::DxfTag* x = nullptr;
  const dxf::DxfTag* y = nullptr;
  const dxf::DxfTag* z = nullptr;
  for (const auto& t : groups) {
    if (t.code == code) {
      if (!x) x = &t;
    } else if (t.code == code + 10) {
      if (!y) y = &t;
    } else if (t.code == code + 20) {
      if (!z) z = &t;
    }
    if (x && y && z) break;
  }
  return {x ? value_real(x->value) : 0.0, y ? value_real(y->value) : 0.0, z ? value_real(z->value) : 0.0};
}

std::string handle_key(std::string_view text) { return base::to_ascii_upper(base::trim(text)); }

std::string handle_key_of(const dxf::DxfValue& v) {
  if (v.is_text()) return handle_key(v.text());
  return handle_key(dxf::dxf_value_to_string(v));
}

bool group_text_is(const dxf::DxfTag& t, std::string_view word) noexcept {
  return t.value.kind() == dxf::DxfValue::Kind::Text && t.value.text() == word;
}

}  // namespace ovik::io
