#pragma once
// The JSON form of a dimension style, and `apply_dim_style_json`, through which every partial
// change of a style passes. The form is one key per member: "name", the field name of each row
// of the dimension-variable table (doc/dimstyle.hpp) and "annotative"; reals, small integers and
// line weights as numbers, flags as booleans, texts as strings, colours in their JSON form.

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

#include "base/result.hpp"
#include "doc/dimstyle.hpp"

namespace ovik::forms {

// One key per member (77), written in key order; a real that is not finite is null, a colour is
// its JSON form ({"kind": ...}).
nlohmann::json dimstyle_to_json(const doc::DimStyle& style);
// Keys are matched exactly; unknown keys are skipped, missing ones take the "Standard" value.
// A value of the wrong JSON type or out of its member's range fails the read (the first such
// value in key order is reported).
base::Result<doc::DimStyle> dimstyle_from_json(const nlohmann::json& j);

// Applies an object of overrides keyed by field or dimension-variable names (any case).
// Returns the keys it could not apply, in the order met (ascending byte order of the keys);
// each of them leaves the style as it was. A value that is not an object changes nothing.
std::vector<std::string> apply_dim_style_json(doc::DimStyle& style, const nlohmann::json& overrides);

// A copy of the style with the overrides applied; keys that cannot be applied are dropped.
doc::DimStyle dim_style_with_overrides(const doc::DimStyle& style, const nlohmann::json& overrides);

}  // namespace ovik::forms
