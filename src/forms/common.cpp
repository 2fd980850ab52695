#include "forms/common.hpp"

#include <nlohmann/json.hpp>

#include "forms/entity_lists.hpp"

namespace ovik::forms {

using nlohmann::json;

json lineweight_to_json(const doc::Lineweight& lw) { return LineweightForm::tree<json>(lw); }
void append_lineweight_json(std::string& out, const doc::Lineweight& lw) { LineweightForm::text(out, lw); }

json transparency_to_json(const doc::Transparency& t) { return TransparencyForm::tree<json>(t); }
void append_transparency_json(std::string& out, const doc::Transparency& t) { TransparencyForm::text(out, t); }

json common_to_json(const doc::EntityCommon& c) { return Record<doc::EntityCommon>::tree<json>(c); }
void common_properties_json(const doc::EntityCommon& c, std::string& out) { Record<doc::EntityCommon>::text(out, c); }

}  // namespace ovik::forms
