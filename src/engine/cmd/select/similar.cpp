#include "engine/cmd/select/similar.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/kinds/all.hpp"
#include "doc/store.hpp"
#include "engine/cmd/descriptor.hpp"
#include "engine/cmd/select/isolate.hpp"
#include "engine/cmd/select/space_walk.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/json_args.hpp"
#include "engine/select/selectable.hpp"
#include "engine/session/document.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"
#include "engine/sysvars/write.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

constexpr std::string_view kSelectSimilar = "selectsimilar";

// The style name of the kinds that carry one: text, multiline text and attribute definition
// (text style), dimension, leader and multileader (their style), hatch (its pattern), table.
std::optional<std::string_view> object_style_name(const doc::EntityKind& k) {
  if (const auto* t = doc::kind_if<doc::Text>(k)) return t->style;
  if (const auto* m = doc::kind_if<doc::MText>(k)) return m->style;
  if (const auto* a = doc::kind_if<doc::AttDef>(k)) return a->text.style;
  if (const auto* d = doc::kind_if<doc::Dimension>(k)) return d->style;
  if (const auto* l = doc::kind_if<doc::Leader>(k)) return l->style;
  if (const auto* m = doc::kind_if<doc::MLeader>(k)) return m->style;
  if (const auto* h = doc::kind_if<doc::Hatch>(k)) return h->pattern;
  if (const auto* t = doc::kind_if<doc::Table>(k)) return t->style;
  return std::nullopt;
}

// A block reference's block, a raster image's name (its file when it has no name).
std::optional<std::string_view> object_name(const doc::EntityKind& k) {
  if (const auto* i = doc::kind_if<doc::Insert>(k)) return i->block;
  if (const auto* img = doc::kind_if<doc::Image>(k)) return img->name.empty() ? img->path : img->name;
  return std::nullopt;
}

bool names_agree(std::optional<std::string_view> a, std::optional<std::string_view> b) {
  return !a || !b || base::iequals_ascii(*a, *b);
}

// The type name of each kind; a proxy (the last kind) carries its own.
constexpr std::array<std::string_view, doc::kKindCount> kTypeNames{
#define OVIK_KIND(Type, Index, InPlace, Display, Json, Dxf) Dxf,
#include "doc/kinds.def"
};

bool same_type(const doc::Entity& ref, const doc::Entity& c) {
  const auto a = static_cast<std::size_t>(ref.kind.index());
  const auto b = static_cast<std::size_t>(c.kind.index());
  if (a == b && a != static_cast<std::size_t>(doc::KindIndex::Unknown)) return true;
  // Different kinds of one type name (3D polylines and polyface meshes), or proxies by class.
  const std::string_view ta = kTypeNames[a].empty() ? doc::kind_dxf_type(ref.kind) : kTypeNames[a];
  const std::string_view tb = kTypeNames[b].empty() ? doc::kind_dxf_type(c.kind) : kTypeNames[b];
  return base::iequals_ascii(ta, tb);
}

bool agrees(const doc::Entity& ref, const doc::Entity& c, std::uint32_t mode) {
  if (!same_type(ref, c)) return false;
  const doc::EntityCommon& r = ref.common;
  const doc::EntityCommon& o = c.common;
  if ((mode & 1) && !(r.color == o.color)) return false;
  if ((mode & 2) && !base::iequals_ascii(r.layer.str(), o.layer.str())) return false;
  if ((mode & 4) && !base::iequals_ascii(r.linetype.str(), o.linetype.str())) return false;
  if ((mode & 8) && !(std::fabs(r.ltscale - o.ltscale) <=
                      std::max({std::fabs(r.ltscale), std::fabs(o.ltscale), 1.0}) * 1e-9))
    return false;
  if ((mode & 16) && !(r.lineweight == o.lineweight)) return false;
  if ((mode & 32) && !base::iequals_ascii(r.plotStyle.str(), o.plotStyle.str())) return false;
  if ((mode & 64) && !names_agree(object_style_name(ref.kind), object_style_name(c.kind))) return false;
  if ((mode & 128) && !names_agree(object_name(ref.kind), object_name(c.kind))) return false;
  return true;
}

// `mode`: absent or null is none; else an integer from 0 to 255.
CommandResult<std::optional<std::uint32_t>> read_mode(const json& args) {
  const json* m = arg_value(args, "mode");
  if (!m || m->is_null()) return std::optional<std::uint32_t>{};
  if (m->is_number_unsigned() && m->get<std::uint64_t>() < 256) return std::optional<std::uint32_t>(m->get<std::uint32_t>());
  if (m->is_number_integer() && m->get<std::int64_t>() >= 0 && m->get<std::int64_t>() < 256)
    return std::optional<std::uint32_t>(static_cast<std::uint32_t>(m->get<std::int64_t>()));
  return std::unexpected(invalid_params(kSelectSimilar, "`mode` must be a SELECTSIMILARMODE bit code from 0 to 255"));
}

json handles_json(std::span<const doc::Handle> handles) {
  json list = json::array();
  for (doc::Handle h : handles) list.push_back(doc::handle_hex(h));
  return list;
}

// The SELECTSIMILAR command: gathers the reference objects (or takes the pick-first set), with
// the SEttings option that changes SELECTSIMILARMODE.
class SelectSimilarMachine final : public CommandMachine {
 public:
  std::string machine_name() const override { return "SELECTSIMILAR"; }

  Prompt machine_prompt(const Session& session) const override {
    if (settings_) {
      PromptAccepts accepts;
      accepts.number = true;
      accepts.enter = true;
      return Prompt("Enter properties to match (SELECTSIMILARMODE bit code)", accepts)
          .with_default_string(std::to_string(session.settings->profile.selectsimilarmode));
    }
    return select_objects_prompt(select_).with_keywords({"SEttings"});
  }

  StepResult machine_start(Session& session) override {
    select_ = take_pickfirst(session);
    if (!select_.done) return Step::Continue;
    if (auto ran = run_selectsimilar_command(session, select_.selected); !ran) return std::unexpected(ran.error());
    return Step::Done;
  }

  StepResult machine_on_input(Session& session, CommandInput input) override {
    const std::string* text = nullptr;
    if (const auto* k = input.get_if<CommandInput::Keyword>()) text = &k->keyword;
    if (const auto* t = input.get_if<CommandInput::Text>()) text = &t->text;
    if (settings_) {
      if (text) {
        if (auto set = set_sysvar(session, "SELECTSIMILARMODE", json(std::string(base::trim(*text)))); !set)
          return std::unexpected(set.error());
        settings_ = false;
      } else if (input.is<CommandInput::Enter>()) {
        settings_ = false;
      }
      return Step::Continue;
    }
    if (text && base::iequals_ascii(*text, "settings")) {
      settings_ = true;
      return Step::Continue;
    }
    CommandResult<SelectOutcome> outcome = select_objects_step(select_, session, input);
    if (!outcome) return std::unexpected(outcome.error());
    switch (outcome->kind) {
      case SelectOutcome::Kind::Pending: return Step::Continue;
      case SelectOutcome::Kind::Empty: return Step::Done;
      case SelectOutcome::Kind::Selected:
        if (auto ran = run_selectsimilar_command(session, outcome->handles); !ran) return std::unexpected(ran.error());
        return Step::Done;
    }
    return Step::Continue;
  }

 private:
  SelectObjectsState select_;
  bool settings_ = false;
};

}  // namespace

std::vector<std::shared_ptr<const doc::Entity>> similar_references(const doc::Drawing& drawing,
                                                                   std::span<const doc::Handle> handles) {
  std::vector<std::shared_ptr<const doc::Entity>> out;
  for (doc::Handle h : handles)
    if (std::shared_ptr<const doc::Entity> e = doc::find_entity(drawing, h)) out.push_back(std::move(e));
  return out;
}

bool is_similar_object(const doc::Drawing& drawing, std::span<const std::string> excluded_layers,
                       std::span<const std::shared_ptr<const doc::Entity>> references, std::uint32_t mode,
                       const doc::Entity& candidate) {
  // Both tests must hold; the agreement is the cheaper one to refuse most objects with.
  bool similar = false;
  for (const auto& ref : references) {
    if (agrees(*ref, candidate, mode)) {
      similar = true;
      break;
    }
  }
  return similar && is_selectable(drawing, candidate, excluded_layers);
}

std::vector<doc::Handle> collect_similar_handles(const doc::Drawing& drawing, const doc::SpaceRef& space,
                                                 std::span<const std::string> excluded_layers,
                                                 std::span<const std::shared_ptr<const doc::Entity>> references,
                                                 std::uint32_t mode) {
  const doc::EntityStore* store = doc::space_store(drawing, space);
  if (!store || references.empty()) return {};
  return walk_space_objects(*store, [&](const doc::Entity& e) {
           return is_similar_object(drawing, excluded_layers, references, mode, e) ? WalkVerdict::First
                                                                                   : WalkVerdict::Skip;
         }).first;
}

CommandResult<json> run_selectsimilar(Session& session, const json& args) {
  const DocumentSlot* slot = active_slot(session);
  const std::vector<doc::Handle> visible = slot ? slot_visible_selection(*slot) : std::vector<doc::Handle>{};
  CommandResult<std::vector<doc::Handle>> handles = handles_arg(args, visible);
  if (!handles) return std::unexpected(std::move(handles.error()));
  CommandResult<std::optional<std::uint32_t>> mode = read_mode(args);
  if (!mode) return std::unexpected(std::move(mode.error()));
  if (handles->empty()) return std::unexpected(invalid_params(kSelectSimilar, "select objects to match"));
  if (!slot) return std::unexpected(no_active_document());
  const std::shared_ptr<const doc::Drawing> drawing = slot->drawing;
  const auto references = similar_references(*drawing, *handles);
  const std::uint32_t bits = mode->value_or(session.settings->profile.selectsimilarmode);
  const std::vector<std::string> frozen = viewport_frozen_layers(session);
  std::vector<doc::Handle> kept =
      collect_similar_handles(*drawing, slot_current_space(*slot), frozen, references, bits);
  if (kept.empty())
    return std::unexpected(invalid_params(kSelectSimilar, "none of the given objects exist in the current space"));
  set_selection(session, std::move(kept));
  const std::vector<doc::Handle> now = slot_visible_selection(*active_slot(session));
  json result = json::object();
  result["selected"] = now.size();
  result["handles"] = handles_json(now);
  result["message"] = fmt::format("{} found", now.size());
  return result;
}

CommandResult<void> run_selectsimilar_command(Session& session, std::span<const doc::Handle> handles) {
  return run_action_on_selection(kSelectSimilar, session, handles);
}

MachinePtr new_selectsimilar_command() { return std::make_unique<SelectSimilarMachine>(); }

std::vector<ActionDescriptor> register_selectsimilar_action() {
  std::vector<ActionDescriptor> out;
  ActionDescriptor similar;
  similar.id = kSelectSimilar;
  similar.title = "Select Similar";
  similar.params =
      "{handles? (default the selection), mode?: SELECTSIMILARMODE bits (1 colour, 2 layer, 4 linetype, 8 linetype "
      "scale, 16 lineweight, 32 plot style, 64 object style, 128 name; default the variable, 130)} → selects every "
      "visible object in the current space of the same type with those properties: {selected, handles}";
  similar.factory = machine_of(new_selectsimilar_command);
  similar.availability = require_open_drawing;
  similar.handler = run_selectsimilar;
  out.push_back(std::move(similar));
  for (ActionDescriptor& d : register_isolation_actions()) out.push_back(std::move(d));
  return out;
}

}  // namespace ovik::engine
