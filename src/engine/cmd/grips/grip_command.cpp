#include "engine/cmd/grips/grip_command.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <variant>

#include "doc/drawing.hpp"
#include "doc/entity/grips.hpp"
#include "doc/entity/transform.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/grips/actions.hpp"
#include "engine/cmd/modify/transform.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/document/view.hpp"
#include "engine/grips/edit.hpp"
#include "engine/input/point.hpp"
#include "engine/session/document.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

using geom::Affine2;
using geom::Vec2;

constexpr std::size_t kGripPreviewLimit = 500;

enum class GripStep : std::uint8_t { Mode, BasePoint, ReferenceValue, SecondReference, NewValue, Option };

CommandError positive_number_needed() { return failed("Requires a positive number."); }

std::optional<double> positive_factor(double v) {
  if (!std::isfinite(v) || !(v > 1e-12)) return std::nullopt;
  return v;
}

class GripCommand final : public CommandMachine {
 public:
  std::string machine_name() const override { return "GRIP"; }

  Prompt machine_prompt(const Session& session) const override {
    const PromptAccepts point_enter{.point = true, .enter = true};
    const PromptAccepts point_number_enter{.point = true, .number = true, .enter = true};
    if (selecting_) {
      // Shown as given so that a point is a grip pick, not an object pick.
      Prompt p(hot_.empty() ? "Select grip:" : "Select grip or <edit the hot grips>:", point_enter);
      p.verbatim = true;
      return p;
    }
    const bool rotate = mode_ == GripMode::Rotate;
    const bool scale = mode_ == GripMode::Scale;
    switch (step_) {
      case GripStep::Mode: {
        std::string message;
        std::vector<std::string> keywords{"Base point", "Copy", "Undo"};
        PromptAccepts accepts = point_enter;
        switch (mode_) {
          case GripMode::Stretch: message = "** STRETCH ** Specify stretch point"; break;
          case GripMode::Move: message = "** MOVE ** Specify move point"; break;
          case GripMode::Rotate: message = "** ROTATE ** Specify rotation angle"; break;
          case GripMode::Scale: message = "** SCALE ** Specify scale factor"; break;
          case GripMode::Mirror: message = "** MIRROR ** Specify second point"; break;
        }
        if (rotate || scale) {
          keywords.push_back("Reference");
          accepts = point_number_enter;
        }
        Prompt p(message, accepts);
        if (mode_ == GripMode::Stretch) {
          if (const auto offered = single_grip_options(session)) {
            for (const GripOption o : *offered) keywords.emplace_back(grip_option_keyword(o));
            p.second = std::make_pair(hot_.front().handle.value, static_cast<std::uint64_t>(hot_.front().index));
          }
        }
        keywords.push_back("eXit");
        p.keywords = std::move(keywords);
        p.base_point = base_;
        return p;
      }
      case GripStep::BasePoint: return Prompt("Specify base point", point_enter);
      case GripStep::ReferenceValue:
        return Prompt(rotate ? "Specify reference angle" : "Specify reference length", point_number_enter)
            .with_default(rotate ? "0" : "1");
      case GripStep::SecondReference: {
        Prompt p("Specify second point", point_enter);
        if (const auto* first = std::get_if<Vec2>(&reference_)) p.base_point = *first;
        return p;
      }
      case GripStep::NewValue: {
        Prompt p(rotate ? "Specify new angle" : "Specify new length", point_number_enter);
        p.base_point = base_;
        return p;
      }
      case GripStep::Option: {
        std::string message = std::string(grip_option_label(option_)) + " ";
        switch (option_) {
          case GripOption::AddVertex: message += "Specify new vertex point"; break;
          case GripOption::ToArc: message += "Specify a point on the arc"; break;
          case GripOption::Lengthen: message += "Specify end point or length change"; break;
          case GripOption::Radius: message += "Specify radius"; break;
          default: break;
        }
        const bool number = option_ == GripOption::Lengthen || option_ == GripOption::Radius;
        Prompt p(message, number ? point_number_enter : point_enter);
        p.keywords = {"eXit"};
        p.base_point = base_;
        return p;
      }
    }
    return Prompt();
  }

  StepResult machine_on_input(Session& session, CommandInput input) override {
    if (const auto* d = input.get_if<CommandInput::DeferredSnap>()) input = CommandInput::point(d->pick);
    if (selecting_) return on_selecting(session, input);
    switch (step_) {
      case GripStep::Mode: return on_mode(session, input);
      case GripStep::BasePoint:
        if (const auto* p = input.get_if<CommandInput::Point>()) {
          base_ = p->point;
          step_ = GripStep::Mode;
          return Step::Continue;
        }
        if (input.is<CommandInput::Enter>()) {
          step_ = GripStep::Mode;
          return Step::Continue;
        }
        return std::unexpected(failed("Requires a point."));
      case GripStep::ReferenceValue: return on_reference_value(session, input);
      case GripStep::SecondReference: return on_second_reference(input);
      case GripStep::NewValue: return on_new_value(session, input);
      case GripStep::Option: return on_option(session, input);
    }
    return Step::Continue;
  }

  std::vector<TransientItem> machine_preview(const Session& session, Vec2 c) const override {
    std::vector<TransientItem> out;
    if (selecting_) return out;
    auto rubber = [&](Vec2 from) { out.push_back(doc::make_kind(doc::Line{{from.x, from.y, 0}, {c.x, c.y, 0}})); };
    if (step_ == GripStep::Mode || step_ == GripStep::NewValue) {
      if (mode_ == GripMode::Stretch) {
        const auto edits = plan_grip_stretch(session, hot_, objects_, c - base_);
        for (std::size_t i = 0; i < edits.size() && i < kGripPreviewLimit; ++i) out.push_back(edits[i].kind);
      } else if (const auto t = transform_at(c); t && active_drawing(session)) {
        for (std::size_t i = 0; i < objects_.size() && i < kGripPreviewLimit; ++i) {
          if (const auto e = doc::find_entity(*active_drawing(session), objects_[i])) {
            doc::EntityKind k = e->kind;
            doc::transform_entity_2d(k, *t);
            out.push_back(std::move(k));
          }
        }
      }
      rubber(base_);
    } else if (step_ == GripStep::SecondReference) {
      if (const auto* first = std::get_if<Vec2>(&reference_)) rubber(*first);
    } else if (step_ == GripStep::Option && !hot_.empty() && active_drawing(session)) {
      if (const auto e = doc::find_entity(*active_drawing(session), hot_.front().handle)) {
        if (auto k = grip_option_entity(e->kind, hot_.front().index, option_, c, std::nullopt)) out.push_back(std::move(*k));
      }
      rubber(base_);
    }
    return out;
  }

  CommandResult<void> add_hot_grip(Session& session, doc::Handle h, std::size_t i) {
    if (std::find(hot_.begin(), hot_.end(), GripPair{h, i}) != hot_.end()) return {};
    if (hot_.size() >= kGripPairLimit) return {};
    CommandResult<std::vector<Vec2>> grips = object_grip_points(session, h);
    if (!grips) return std::unexpected(std::move(grips.error()));
    if (i >= grips->size()) return std::unexpected(failed("no such grip"));
    const DocumentSlot* slot = active_slot(session);
    const auto e = doc::find_entity(*slot->drawing, h);
    if (!e || !slot_is_selectable(*slot, *e)) return {};
    if (hot_.empty()) {
      base_ = (*grips)[i];
      objects_ = {h};
      for (const doc::Handle k : visible_selection(session)) {
        if (k == h) continue;
        const auto other = doc::find_entity(*slot->drawing, k);
        if (other && slot_is_selectable(*slot, *other)) objects_.push_back(k);
      }
    } else if (std::find(objects_.begin(), objects_.end(), h) == objects_.end()) {
      objects_.push_back(h);
    }
    hot_.push_back({h, i});
    return {};
  }

 private:
  std::optional<std::vector<GripOption>> single_grip_options(const Session& session) const {
    if (hot_.size() != 1) return std::nullopt;
    const doc::Drawing* d = active_drawing(session);
    if (!d) return std::nullopt;
    const auto e = doc::find_entity(*d, hot_.front().handle);
    if (!e) return std::nullopt;
    return grip_options(e->kind, hot_.front().index);
  }

  StepResult on_selecting(Session& session, const CommandInput& input) {
    if (const auto* p = input.get_if<CommandInput::Point>()) {
      const double r = pixel_size(session) * (session.settings->profile.gripsize + 3.0);
      double tol = std::max(r, (std::hypot(p->point.x, p->point.y) + 1.0) * 1e-9);
      if (std::isnan(tol)) tol = r;
      std::vector<GripPair> hits;
      const DocumentSlot* slot = active_slot(session);
      const std::vector<doc::Handle> candidates = visible_selection(session);
      for (std::size_t n = 0; slot && n < candidates.size() && n < kGripPairLimit; ++n) {
        const doc::Handle h = candidates[n];
        if (entity_is_locked(session, h)) continue;
        const auto e = doc::find_entity(*slot->drawing, h);
        if (!e || !slot_is_selectable(*slot, *e)) continue;
        const std::vector<Vec2> grips = doc::entity_grip_points(e->kind);
        std::optional<std::size_t> best;
        double best_d = 0.0;
        for (std::size_t i = 0; i < grips.size(); ++i) {
          const Vec2 g = grips[i];
          if (!(std::fabs(g.x - p->point.x) <= tol && std::fabs(g.y - p->point.y) <= tol)) continue;
          const double d = (g - p->point).length();
          if (!best || d < best_d) {
            best = i;
            best_d = d;
          }
        }
        if (best) hits.push_back({h, *best});
      }
      if (hits.empty()) return std::unexpected(failed("No grip of a selected object there."));
      for (const GripPair& g : hits)
        if (auto r = add_hot_grip(session, g.handle, g.index); !r) return std::unexpected(std::move(r.error()));
      return Step::Continue;
    }
    if (input.is<CommandInput::Enter>()) {
      if (hot_.empty()) return Step::Done;
      selecting_ = false;
      print_line(session, std::string(grip_mode_label(mode_)));
      return Step::Continue;
    }
    return std::unexpected(failed("Requires a point on a grip."));
  }

  std::optional<Affine2> transform_at(Vec2 p) const {
    if (step_ == GripStep::NewValue) {
      if (mode_ == GripMode::Rotate) {
        const double ref = std::holds_alternative<double>(reference_) ? std::get<double>(reference_) : 0.0;
        return geom::rotation_about(base_, geom::vec2_angle(p - base_) - ref);
      }
      if (mode_ == GripMode::Scale) {
        const double ref = std::holds_alternative<double>(reference_) ? std::get<double>(reference_) : 1.0;
        const auto f = positive_factor((base_ - p).length() / ref);
        if (!f) return std::nullopt;
        return geom::scale_about(base_, *f);
      }
    }
    return grip_mode_transform(mode_, base_, p);
  }

  StepResult apply_grip_edit(Session& session, Vec2 p, std::optional<Affine2> t) {
    DocumentSlot* slot = active_slot(session);
    if (!slot) return std::unexpected(no_active_document());
    std::shared_ptr<const doc::Drawing> snapshot = slot->drawing;
    CommandResult<std::vector<doc::Handle>> changed;
    if (mode_ != GripMode::Stretch) {
      if (!t) return std::unexpected(failed("Invalid point."));
      changed = transform_objects(session, objects_, *t, copy_);
    } else {
      changed = apply_grip_stretch(session, hot_, objects_, p - base_, copy_);
    }
    if (!changed) return std::unexpected(std::move(changed.error()));
    if (changed->empty()) {
      return std::unexpected(
          failed("The objects can't be edited that way (locked, or the result would be degenerate)."));
    }
    step_ = GripStep::Mode;
    if (copy_) {
      undo_.push_back(std::move(snapshot));
      return Step::Continue;
    }
    return Step::Done;
  }

  StepResult apply_hot_grip_option(Session& session, std::optional<Vec2> p, std::optional<double> value) {
    if (hot_.empty()) return std::unexpected(failed("That would make a degenerate object."));
    const GripPair g = hot_.front();
    if (entity_is_locked(session, g.handle)) return std::unexpected(failed("The object is on a locked layer."));
    const doc::Drawing* d = active_drawing(session);
    const auto e = d ? doc::find_entity(*d, g.handle) : nullptr;
    std::optional<doc::EntityKind> edited;
    if (e) edited = grip_option_entity(e->kind, g.index, option_, p, value);
    if (!edited) return std::unexpected(failed("That would make a degenerate object."));
    CommandResult<doc::Drawing*> w = active_drawing_mut(session);
    if (!w) return std::unexpected(std::move(w.error()));
    if (auto r = replace_kind_in_space(**w, g.handle, std::move(*edited)); !r)
      return std::unexpected(failed(doc::store_error_text(r.error())));
    return Step::Done;
  }

  StepResult on_mode(Session& session, const CommandInput& input) {
    if (const auto* p = input.get_if<CommandInput::Point>()) return apply_grip_edit(session, p->point, transform_at(p->point));
    if (const auto* k = input.get_if<CommandInput::Keyword>()) {
      if (k->keyword == "Base point") {
        step_ = GripStep::BasePoint;
        return Step::Continue;
      }
      if (k->keyword == "Copy") {
        copy_ = true;
        return Step::Continue;
      }
      if (k->keyword == "eXit") return Step::Done;
      if (k->keyword == "Reference" && (mode_ == GripMode::Rotate || mode_ == GripMode::Scale)) {
        step_ = GripStep::ReferenceValue;
        return Step::Continue;
      }
      if (k->keyword == "Undo") {
        DocumentSlot* slot = active_slot(session);
        if (!slot) return std::unexpected(no_active_document());
        if (undo_.empty()) return std::unexpected(failed("Nothing to undo."));
        // The header variables stay as they are now.
        auto restored = std::make_shared<doc::Drawing>(*undo_.back());
        restored->header = slot->drawing->header;
        undo_.pop_back();
        slot->drawing = std::move(restored);
        return Step::Continue;
      }
      for (const GripOption o : single_grip_options(session).value_or(std::vector<GripOption>{})) {
        if (grip_option_keyword(o) != k->keyword) continue;
        option_ = o;
        if (o == GripOption::RemoveVertex || o == GripOption::ToLine)
          return apply_hot_grip_option(session, std::nullopt, std::nullopt);
        step_ = GripStep::Option;
        print_line(session, std::string(grip_option_label(o)));
        return Step::Continue;
      }
      return Step::Continue;
    }
    if (const auto* t = input.get_if<CommandInput::Text>()) {
      if (mode_ == GripMode::Rotate) {
        const AngleSettings settings = angle_settings_in_ucs(session);
        const auto a = parse_angle(t->text, settings.aunits);
        if (!a || !std::isfinite(a->radians)) return std::unexpected(failed("Requires an angle or point."));
        const double angle = settings.clockwise ? -a->radians : a->radians;
        return apply_grip_edit(session, base_, geom::rotation_about(base_, angle));
      }
      if (mode_ == GripMode::Scale) {
        const auto f = parse_distance(t->text);
        if (!f || !positive_factor(*f)) return std::unexpected(positive_number_needed());
        return apply_grip_edit(session, base_, geom::scale_about(base_, *f));
      }
      return std::unexpected(failed("Requires a point or an option keyword."));
    }
    if (input.is<CommandInput::Enter>()) {
      if (!undo_.empty()) return Step::Done;
      mode_ = static_cast<GripMode>((static_cast<int>(mode_) + 1) % 5);
      print_line(session, std::string(grip_mode_label(mode_)));
      return Step::Continue;
    }
    return Step::Continue;
  }

  CommandResult<double> parse_reference_value(const Session& session, std::string_view text) const {
    if (mode_ == GripMode::Rotate) {
      const auto a = parse_angle_override(angle_settings_in_ucs(session), text);
      if (!a) return std::unexpected(failed("Requires an angle or point."));
      return *a;
    }
    const auto d = parse_distance(text);
    if (!d || !positive_factor(*d)) return std::unexpected(positive_number_needed());
    return *d;
  }

  StepResult on_reference_value(Session& session, const CommandInput& input) {
    if (const auto* p = input.get_if<CommandInput::Point>()) {
      reference_ = p->point;
      step_ = GripStep::SecondReference;
      return Step::Continue;
    }
    if (const auto* t = input.get_if<CommandInput::Text>()) {
      CommandResult<double> v = parse_reference_value(session, t->text);
      if (!v) return std::unexpected(std::move(v.error()));
      reference_ = *v;
      step_ = GripStep::NewValue;
      return Step::Continue;
    }
    if (input.is<CommandInput::Enter>()) {
      reference_ = mode_ == GripMode::Rotate ? 0.0 : 1.0;
      step_ = GripStep::NewValue;
    }
    return Step::Continue;
  }

  StepResult on_second_reference(const CommandInput& input) {
    if (const auto* p = input.get_if<CommandInput::Point>()) {
      const Vec2 first = std::get<Vec2>(reference_);
      if ((p->point - first).length() <= 1e-12) return std::unexpected(failed("The two points must differ."));
      reference_ = mode_ == GripMode::Rotate ? geom::vec2_angle(p->point - first) : (p->point - first).length();
      step_ = GripStep::NewValue;
      return Step::Continue;
    }
    if (input.is<CommandInput::Enter>()) step_ = GripStep::Mode;
    return Step::Continue;
  }

  StepResult on_new_value(Session& session, const CommandInput& input) {
    if (const auto* p = input.get_if<CommandInput::Point>()) {
      const auto t = transform_at(p->point);
      if (!t) return std::unexpected(failed("Requires a positive length."));
      return apply_grip_edit(session, p->point, t);
    }
    if (const auto* t = input.get_if<CommandInput::Text>()) {
      CommandResult<double> v = parse_reference_value(session, t->text);
      if (!v) return std::unexpected(std::move(v.error()));
      const double ref = std::holds_alternative<double>(reference_) ? std::get<double>(reference_) : 0.0;
      if (mode_ == GripMode::Rotate) return apply_grip_edit(session, base_, geom::rotation_about(base_, *v - ref));
      const auto f = positive_factor(*v / ref);
      if (!f) return std::unexpected(positive_number_needed());
      return apply_grip_edit(session, base_, geom::scale_about(base_, *f));
    }
    if (input.is<CommandInput::Enter>()) step_ = GripStep::Mode;
    return Step::Continue;
  }

  StepResult on_option(Session& session, const CommandInput& input) {
    if (const auto* p = input.get_if<CommandInput::Point>()) return apply_hot_grip_option(session, p->point, std::nullopt);
    if (const auto* k = input.get_if<CommandInput::Keyword>()) {
      if (k->keyword == "eXit") return Step::Done;
      return std::unexpected(failed("Requires a point."));
    }
    if (const auto* t = input.get_if<CommandInput::Text>()) {
      if (option_ != GripOption::Lengthen && option_ != GripOption::Radius) return std::unexpected(failed("Requires a point."));
      const auto v = parse_distance(t->text);
      if (!v || !std::isfinite(*v)) return std::unexpected(failed("Requires a number or point."));
      return apply_hot_grip_option(session, std::nullopt, *v);
    }
    if (input.is<CommandInput::Enter>()) {
      step_ = GripStep::Mode;
      print_line(session, std::string(grip_mode_label(mode_)));
      return Step::Continue;
    }
    return std::unexpected(failed("Requires a point."));
  }

  std::vector<GripPair> hot_;
  std::vector<doc::Handle> objects_;
  std::vector<std::shared_ptr<const doc::Drawing>> undo_;
  GripStep step_ = GripStep::Mode;
  GripOption option_ = GripOption::AddVertex;
  std::variant<std::monostate, Vec2, double> reference_;
  Vec2 base_;
  bool selecting_ = true;
  bool copy_ = false;
  GripMode mode_ = GripMode::Stretch;
};

}  // namespace

CommandResult<MachinePtr> new_grip_command(Session&) { return std::make_unique<GripCommand>(); }

}  // namespace ovik::engine
