#include "forms/entity.hpp"

#include <nlohmann/json.hpp>

#include "forms/entity_lists.hpp"

namespace ovik::forms {

using nlohmann::json;

json entity_to_json(const doc::EntityKind& kind) { return KindForm::tree<json>(kind); }

void append_entity_json(std::string& out, const doc::EntityKind& kind) { KindForm::text(out, kind); }

json entity_record_to_json(const doc::Entity& entity) { return Record<doc::Entity>::tree<json>(entity); }

void append_entity_record_json(std::string& out, const doc::Entity& entity) { Record<doc::Entity>::text(out, entity); }

bool kind_is_finite(const doc::EntityKind& kind) { return KindForm::finite(kind); }

bool hatch_is_finite(const doc::Hatch& hatch) { return members_finite(hatch); }

bool mpolygon_is_finite(const doc::MPolygon& polygon) { return members_finite(polygon); }

}  // namespace ovik::forms
