#include "engine/cmd/select/qselect.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "base/strings.hpp"
#include "colour/color.hpp"
#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/placement.hpp"
#include "doc/store.hpp"
#include "engine/cmd/props/values.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/document/view.hpp"
#include "engine/json_args.hpp"
#include "engine/names.hpp"
#include "engine/select/selectable.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

constexpr std::string_view kQselect = "qselect";
constexpr std::size_t kInfoPropertyLimit = 200;

bool is_scalar(const json& v) { return v.is_boolean() || v.is_number() || v.is_string(); }

// Each candidate with the object it names (null when no space holds it).
struct Candidate {
  doc::Handle handle;
  const doc::Entity* entity = nullptr;
};

// The scope, with the objects found: for the current space they come from the walk itself.
struct Scope {
  std::shared_ptr<const doc::Drawing> drawing;  // keeps the objects alive
  std::vector<Candidate> candidates;
};

bool scope_is_selection(const json& args) {
  const std::optional<std::string_view> apply_to = string_arg(args, "applyTo");
  const std::string word = base::to_ascii_lower(apply_to.value_or("drawing"));
  return word.starts_with("sel") || word == "current";
}

// Calls f(entity) for the objects of a store in order, proxies other than OLE frames left out,
// the first 2,000,000 looked at.
template <class F>
void walk_space(const doc::EntityStore& store, F&& f) {
  std::size_t examined = 0;
  for (const doc::Entity& e : store) {
    if (examined++ == kSpaceWalkLimit) break;
    if (is_foreign_proxy(e)) continue;
    f(e);
  }
}

// The conditions of one quick select, tested object by object (from any thread).
struct QuickSelectFilters {
  const doc::Drawing* drawing = nullptr;
  std::optional<std::string_view> type;
  std::optional<std::string_view> layer;
  const json* color = nullptr;
  bool property = false;
  std::string wanted_name;
  QuickSelectOperator op = QuickSelectOperator::Equal;
  json wanted;

  // Skip: the type does not match; First: every condition holds; Second: one does not.
  WalkVerdict verdict(const doc::Entity& e) const {
    if (!quick_select_type_matches(e, type)) return WalkVerdict::Skip;
    bool pass = !layer || base::iequals_ascii(e.common.layer.str(), *layer);
    if (pass && color)
      pass = quick_select_compare(json(colour::color_name(e.common.color)), QuickSelectOperator::Equal, *color);
    if (pass && property) {
      if (wanted_name == "objecttype") {
        pass = quick_select_compare(json(std::string(doc::kind_display_name(e.kind))), op, wanted);
      } else {
        const std::vector<QuickSelectProperty> props = quick_select_properties(*drawing, e);
        const QuickSelectProperty* p = find_quick_select_property(props, wanted_name);
        pass = p && quick_select_compare(p->value, op, wanted);
      }
    }
    return pass ? WalkVerdict::First : WalkVerdict::Second;
  }
};

CommandResult<Scope> quick_select_scope(const Session& session, const json& args) {
  const DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  Scope scope;
  scope.drawing = slot->drawing;
  const doc::Drawing& d = *scope.drawing;
  if (scope_is_selection(args)) {
    for (doc::Handle h : slot_visible_selection(*slot)) {
      const std::shared_ptr<const doc::Entity> found = doc::find_entity(d, h);
      scope.candidates.push_back({h, found.get()});
    }
    return scope;
  }
  if (const doc::EntityStore* store = doc::space_store(d, slot_current_space(*slot))) {
    scope.candidates.reserve(store->size());
    walk_space(*store, [&](const doc::Entity& e) { scope.candidates.push_back({e.handle, &e}); });
  }
  return scope;
}

void append_property_entries(std::vector<QuickSelectProperty>& list, const json& geometry) {
  for (const auto& [key, value] : geometry.items()) {
    if (key == "type") continue;
    if (value.is_object()) {
      for (const char* axis : {"x", "y", "z"}) {
        const auto it = value.find(axis);
        if (it == value.end()) continue;
        add_quick_select_property(list, key + static_cast<char>(axis[0] - 'a' + 'A'), *it);
      }
    } else {
      add_quick_select_property(list, key, value);
    }
  }
}

// Byte order of the lower-cased texts, a prefix first.
int compare_lowered(std::string_view a, std::string_view b) {
  const std::string la = lower_unicode(a);
  const std::string lb = lower_unicode(b);
  return la.compare(lb);
}

json handles_json(const std::vector<doc::Handle>& handles) {
  json list = json::array();
  for (doc::Handle h : handles) list.push_back(doc::handle_hex(h));
  return list;
}

}  // namespace

std::optional<QuickSelectOperator> parse_quick_select_operator(std::string_view text) {
  const std::string word = base::to_ascii_lower(base::trim(text));
  using Op = QuickSelectOperator;
  static const std::array<std::pair<std::string_view, Op>, 19> kWords{{
      {"=", Op::Equal},          {"==", Op::Equal},         {"eq", Op::Equal},
      {"equals", Op::Equal},     {"!=", Op::NotEqual},      {"<>", Op::NotEqual},
      {"ne", Op::NotEqual},      {"notequal", Op::NotEqual}, {"not equal", Op::NotEqual},
      {">", Op::Greater},        {"gt", Op::Greater},       {"greater", Op::Greater},
      {"greater than", Op::Greater}, {"<", Op::Less},       {"lt", Op::Less},
      {"less", Op::Less},        {"less than", Op::Less},   {"*", Op::Wildcard},
      {"like", Op::Wildcard},
  }};
  for (const auto& [w, op] : kWords)
    if (word == w) return op;
  if (word == "wildcard" || word == "wildcard match") return Op::Wildcard;
  return std::nullopt;
}

std::string normalize_property_name(std::string_view name) {
  std::string kept;
  kept.reserve(name.size());
  std::size_t pos = 0;
  while (pos < name.size()) {
    const std::size_t start = pos;
    const char32_t c = base::decode_utf8(name, pos);
    if (c == U'-' || c == U'_' || base::is_unicode_space(c)) continue;
    kept.append(name.substr(start, pos - start));
  }
  return lower_unicode(kept);
}

std::vector<doc::Handle> collect_space_handles(const doc::EntityStore& store) {
  std::vector<doc::Handle> out;
  walk_space(store, [&](const doc::Entity& e) { out.push_back(e.handle); });
  return out;
}

bool quick_select_type_matches(const doc::Entity& entity, std::optional<std::string_view> type) {
  if (!type) return true;
  const std::string_view t = base::trim(*type);
  if (t.empty() || t == "*" || base::iequals_ascii(t, "all") || base::iequals_ascii(t, "multiple")) return true;
  return base::iequals_ascii(t, doc::kind_display_name(entity.kind)) ||
         base::iequals_ascii(t, doc::kind_dxf_type(entity.kind));
}

void add_quick_select_property(std::vector<QuickSelectProperty>& list, std::string name, json value) {
  if (!is_scalar(value)) return;
  std::string normalized = normalize_property_name(name);
  if (find_quick_select_property(list, normalized)) return;
  list.push_back({std::move(name), std::move(normalized), std::move(value)});
}

const QuickSelectProperty* find_quick_select_property(const std::vector<QuickSelectProperty>& list,
                                                      std::string_view normalized) {
  for (const QuickSelectProperty& p : list)
    if (p.normalized == normalized) return &p;
  return nullptr;
}

std::vector<QuickSelectProperty> quick_select_properties(const doc::Drawing& drawing, const doc::Entity& entity) {
  const json values = entity_property_values(drawing, entity);
  std::vector<QuickSelectProperty> list;
  if (!values.is_object()) return list;
  static constexpr std::array<std::string_view, 8> kFirst{"type",       "layer",   "color",  "linetype",
                                                          "lineweight", "ltscale", "handle", "visible"};
  for (const std::string_view key : kFirst)
    if (const auto it = values.find(key); it != values.end()) add_quick_select_property(list, std::string(key), *it);
  // nlohmann::json keeps an object's keys in byte order.
  for (const auto& [key, value] : values.items()) {
    if (key == "bounds" || key == "geometry") continue;
    add_quick_select_property(list, key, value);
  }
  if (const auto it = values.find("geometry"); it != values.end() && it->is_object()) append_property_entries(list, *it);
  return list;
}

std::optional<double> quick_select_number(const json& value) {
  std::optional<double> n;
  if (value.is_number()) {
    n = value.get<double>();
  } else if (value.is_boolean()) {
    n = value.get<bool>() ? 1.0 : 0.0;
  } else if (value.is_string()) {
    const std::string_view text = base::trim(value.get_ref<const std::string&>());
    n = parse_distance(text);
    if (!n) n = parse_f64(text);
  }
  if (n && !std::isfinite(*n)) return std::nullopt;
  return n;
}

std::string quick_select_text(const json& value) {
  if (value.is_boolean()) return value.get<bool>() ? "Yes" : "No";
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

bool quick_select_equal(std::optional<double> actual_number, std::optional<double> wanted_number,
                        std::string_view actual, std::string_view wanted) {
  if (actual_number && wanted_number) {
    const double a = *actual_number;
    const double b = *wanted_number;
    return std::fabs(a - b) <= std::max({std::fabs(a), std::fabs(b), 1.0}) * 1e-9;
  }
  const std::string_view w = base::trim(wanted);
  if (base::iequals_ascii(actual, w)) return true;
  const std::string_view a = base::trim(actual);
  if (a.size() > 64 || w.size() > 64) return false;
  const std::optional<colour::Color> ca = colour::parse_color(a);
  const std::optional<colour::Color> cw = colour::parse_color(w);
  return ca && cw && *ca == *cw;
}

bool quick_select_compare(const json& actual, QuickSelectOperator op, const json& wanted) {
  const std::optional<double> wanted_number = quick_select_number(wanted);
  const bool numeric = actual.is_number() && wanted_number && quick_select_number(actual);
  const std::optional<double> actual_number = numeric ? quick_select_number(actual) : std::nullopt;
  const std::string actual_text = quick_select_text(actual);
  const std::string wanted_text = quick_select_text(wanted);
  switch (op) {
    case QuickSelectOperator::Equal:
      return quick_select_equal(actual_number, numeric ? wanted_number : std::nullopt, actual_text, wanted_text);
    case QuickSelectOperator::NotEqual:
      return !quick_select_equal(actual_number, numeric ? wanted_number : std::nullopt, actual_text, wanted_text);
    case QuickSelectOperator::Greater:
      if (numeric) return *actual_number > *wanted_number;
      return compare_lowered(actual_text, wanted_text) > 0;
    case QuickSelectOperator::Less:
      if (numeric) return *actual_number < *wanted_number;
      return compare_lowered(actual_text, wanted_text) < 0;
    case QuickSelectOperator::Wildcard: return wildcard_match(base::trim(wanted_text), actual_text);
  }
  return false;
}

CommandResult<std::vector<doc::Handle>> quick_select_candidates(const Session& session, const json& args) {
  CommandResult<Scope> scope = quick_select_scope(session, args);
  if (!scope) return std::unexpected(std::move(scope.error()));
  std::vector<doc::Handle> out;
  out.reserve(scope->candidates.size());
  for (const Candidate& c : scope->candidates) out.push_back(c.handle);
  return out;
}

CommandResult<json> run_qselect(Session& session, const json& args) {
  const std::optional<std::string_view> type = string_arg(args, "type");
  QuickSelectOperator op = QuickSelectOperator::Equal;
  if (const std::optional<std::string_view> op_text = string_arg(args, "operator")) {
    const std::optional<QuickSelectOperator> parsed = parse_quick_select_operator(*op_text);
    if (!parsed)
      return std::unexpected(
          invalid_params_string(kQselect, fmt::format("unknown operator `{}` (use =, !=, >, <, *)", *op_text)));
    op = *parsed;
  }
  const std::optional<std::string_view> property = string_arg(args, "property");
  const json* value = arg_value(args, "value");
  if (property && !value && op != QuickSelectOperator::Wildcard)
    return std::unexpected(invalid_params(kQselect, "`value` is required with `property`"));
  QuickSelectMode mode = QuickSelectMode::New;
  if (const std::optional<std::string_view> mode_text = string_arg(args, "mode")) {
    const std::string word = base::to_ascii_lower(*mode_text);
    if (word == "append") mode = QuickSelectMode::Append;
    else if (word == "exclude") mode = QuickSelectMode::Exclude;
    else if (word != "new" && word != "include")
      return std::unexpected(
          invalid_params_string(kQselect, fmt::format("unknown mode `{}` (use new, append or exclude)", word)));
  }
  const std::optional<std::string_view> layer = string_arg(args, "layer");
  const json* color = arg_value(args, "color");
  if (color && color->is_null()) color = nullptr;
  const DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  const std::shared_ptr<const doc::Drawing> drawing = slot->drawing;

  QuickSelectFilters filters;
  filters.drawing = drawing.get();
  filters.type = type;
  filters.layer = layer;
  filters.color = color;
  filters.property = property.has_value();
  filters.wanted_name = property ? normalize_property_name(*property) : std::string();
  filters.op = op;
  filters.wanted = value ? *value : json("*");

  std::vector<doc::Handle> matched;
  std::vector<doc::Handle> unmatched;
  if (scope_is_selection(args)) {
    for (doc::Handle h : slot_visible_selection(*slot)) {
      const std::shared_ptr<const doc::Entity> e = doc::find_entity(*drawing, h);
      if (!e) continue;
      const WalkVerdict v = filters.verdict(*e);
      if (v == WalkVerdict::First) matched.push_back(h);
      else if (v == WalkVerdict::Second) unmatched.push_back(h);
    }
  } else if (const doc::EntityStore* store = doc::space_store(*drawing, slot_current_space(*slot))) {
    const bool exclude = mode == QuickSelectMode::Exclude;
    WalkLists lists = walk_space_objects(*store, [&](const doc::Entity& e) {
      if (is_foreign_proxy(e)) return WalkVerdict::Skip;
      const WalkVerdict v = filters.verdict(e);
      return v == WalkVerdict::Second && !exclude ? WalkVerdict::Skip : v;
    });
    matched = std::move(lists.first);
    unmatched = std::move(lists.second);
  }

  std::vector<doc::Handle> selection;
  switch (mode) {
    case QuickSelectMode::New: selection = std::move(matched); break;
    case QuickSelectMode::Exclude: selection = std::move(unmatched); break;
    case QuickSelectMode::Append: {
      selection = current_selection(session);
      std::unordered_set<doc::Handle> present(selection.begin(), selection.end());
      for (doc::Handle h : matched)
        if (present.insert(h).second) selection.push_back(h);
      break;
    }
  }
  set_selection(session, std::move(selection));
  const std::vector<doc::Handle> now = slot_visible_selection(*active_slot(session));
  json result = json::object();
  result["selected"] = now.size();
  result["handles"] = handles_json(now);
  result["message"] = fmt::format("{} item(s) selected", now.size());
  return result;
}

CommandResult<json> run_qselect_info(Session& session, const json& args) {
  CommandResult<Scope> scope = quick_select_scope(session, args);
  if (!scope) return std::unexpected(std::move(scope.error()));
  const std::optional<std::string_view> type = string_arg(args, "type");
  const doc::Drawing& d = *scope->drawing;
  std::map<std::string, std::uint64_t> counts;  // byte order of the display names
  std::vector<std::string> properties;
  for (const Candidate& c : scope->candidates) {
    if (!c.entity) continue;
    ++counts[std::string(doc::kind_display_name(c.entity->kind))];
    if (properties.size() >= kInfoPropertyLimit || !quick_select_type_matches(*c.entity, type)) continue;
    for (const QuickSelectProperty& p : quick_select_properties(d, *c.entity)) {
      if (p.name == "handle") continue;
      if (std::find(properties.begin(), properties.end(), p.name) == properties.end()) properties.push_back(p.name);
    }
  }
  json types = json::array();
  for (const auto& [name, count] : counts) types.push_back(json{{"type", name}, {"count", count}});
  json result = json::object();
  result["count"] = scope->candidates.size();
  result["types"] = std::move(types);
  result["properties"] = properties;
  result["operators"] = json::array({"=", "!=", ">", "<", "*"});
  return result;
}

std::vector<ActionDescriptor> register_qselect_actions() {
  ActionDescriptor qselect;
  qselect.id = "qselect";
  qselect.title = "Quick Select...";
  qselect.menu = {"Edit", "Quick Select..."};
  qselect.aliases = {"qs"};
  qselect.params =
      "{type?: \"Line\"|\"Circle\"|..., property?, operator?: \"=\"|\"!=\"|\">\"|\"<\"|\"*\" (wildcard), value?, "
      "mode?: new|append|exclude, applyTo?: drawing|selection, layer?, color?} → selected handles";
  qselect.availability = require_open_drawing;
  qselect.handler = run_qselect;

  ActionDescriptor info;
  info.id = "qselect.info";
  info.title = "Quick Select Properties";
  info.params =
      "{applyTo?: drawing|selection, type?} → object types with counts and the properties available for `type`";
  info.availability = require_open_drawing;
  info.handler = run_qselect_info;
  return {std::move(qselect), std::move(info)};
}

}  // namespace ovik::engine
