#include "engine/document/edit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/kinds/dimension.hpp"
#include "doc/kinds/hatch.hpp"
#include "doc/kinds/surface.hpp"
#include "doc/kinds/text.hpp"
#include "doc/placement.hpp"
#include "doc/store.hpp"
#include "doc/tables.hpp"
#include "engine/document/props.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"
#include "test_util.hpp"

namespace edit_test {

using namespace ovik::engine;
namespace doc = ovik::doc;
namespace colour = ovik::colour;
using doc::Handle;
using doc::HeaderValue;
using doc::SpaceRef;
using ovik::geom::Vec2;
using ovik::geom::Vec3;

// Colour 1 on layer "L".
doc::EntityCommon red_on_layer_l() {
  doc::EntityCommon c;
  c.color = colour::Index{1};
  c.layer = "L";
  return c;
}

doc::EntityKind unit_line() { return doc::make_kind(doc::Line{Vec3{0, 0, 0}, Vec3{1, 0, 0}}); }

// The stored object with that handle, from any space of the active drawing.
doc::Entity stored(const Session& s, Handle h) {
  const auto e = doc::find_entity(*active_drawing(s), h);
  EXPECT_TRUE(e) << "no object " << h.value;
  return e ? *e : doc::Entity{};
}

// A fresh document whose header holds `value` under `name`; the common properties of an object
// of `kind` added to its current space.
doc::EntityCommon added_with(std::string_view name, const std::optional<HeaderValue>& value, doc::EntityKind kind) {
  Session s = engine_test::session_with_drawing();
  doc::Drawing& d = **active_drawing_mut(s);
  if (value) {
    doc::set_header_var(d.header, name, *value);
  } else {
    doc::remove_header_var(d.header, name);
  }
  const auto h = session_add_entity(s, std::move(kind));
  EXPECT_TRUE(h) << (h ? "" : h.error().to_string());
  return h ? stored(s, *h).common : doc::EntityCommon{};
}

doc::EntityCommon added_line_with(std::string_view name, const std::optional<HeaderValue>& value) {
  return added_with(name, value, unit_line());
}

std::string value_text(const std::optional<HeaderValue>& v) { return v ? doc::header_value_text(*v) : "(missing)"; }

TEST(EditProps, ColourFromCecolor) {
  const struct {
    std::optional<HeaderValue> value;
    doc::Color expected;
  } cases[] = {
      {HeaderValue{std::int64_t{7}}, colour::Index{7}},
      {HeaderValue{std::int64_t{0}}, colour::ByBlock{}},
      {HeaderValue{std::int64_t{255}}, colour::Index{255}},
      {HeaderValue{std::int64_t{256}}, colour::ByLayer{}},
      {HeaderValue{std::int64_t{65536}}, colour::ByBlock{}},  // only the low 16 bits count
      {HeaderValue{std::int64_t{65537}}, colour::Index{1}},
      {HeaderValue{std::int64_t{-1}}, colour::ByLayer{}},
      {HeaderValue{6.5}, colour::Index{7}},  // a real rounds half away from zero
      {HeaderValue{std::string{" 12 "}}, colour::Index{12}},
      {HeaderValue{std::string{"BYBLOCK"}}, colour::ByLayer{}},
      {HeaderValue{Vec3{1, 2, 3}}, colour::ByLayer{}},
      {HeaderValue{kNaN}, colour::ByLayer{}},
      {std::nullopt, colour::ByLayer{}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(added_line_with("CECOLOR", c.value).color, c.expected) << value_text(c.value);
  }
}

TEST(EditProps, TrueColourTakesPrecedenceOverCecolor) {
  Session s = engine_test::session_with_drawing();
  doc::Drawing& d = **active_drawing_mut(s);
  doc::set_header_int(d.header, "CECOLOR", 7);
  // Bits above the lowest three bytes are ignored.
  doc::set_header_int(d.header, "CECOLOR_RGB", (std::int64_t{0x7F} << 24) | (255 << 16) | (128 << 8) | 0);
  const Handle first = *session_add_entity(s, unit_line());
  EXPECT_EQ(stored(s, first).common.color, (doc::Color{colour::True{colour::Rgb{255, 128, 0}}}));
  // The current properties alone do not take the true colour.
  EXPECT_EQ(current_entity_props(s).color, doc::Color{colour::Index{7}});

  doc::remove_header_var((*active_drawing_mut(s))->header, "CECOLOR_RGB");
  const Handle second = *session_add_entity(s, unit_line());
  EXPECT_EQ(stored(s, second).common.color, doc::Color{colour::Index{7}});

  // Objects placed with given properties take none of the settings.
  doc::set_header_text((*active_drawing_mut(s))->header, "CECOLOR_RGB", "255");
  const Handle third = *insert_entity_into_space(s, SpaceRef::model(), doc::EntityCommon{}, unit_line());
  EXPECT_EQ(stored(s, third).common, doc::EntityCommon{});
}

TEST(EditProps, LineweightFromCelweight) {
  const struct {
    std::optional<HeaderValue> value;
    doc::Lineweight expected;
  } cases[] = {
      {HeaderValue{std::int64_t{-3}}, doc::LineweightDefault{}},
      {HeaderValue{std::int64_t{-2}}, doc::LineweightByBlock{}},
      {HeaderValue{std::int64_t{-1}}, doc::LineweightByLayer{}},
      {HeaderValue{std::int64_t{0}}, doc::LineweightMm100{0}},
      {HeaderValue{std::int64_t{13}}, doc::LineweightMm100{13}},  // not a standard weight, kept
      {HeaderValue{std::int64_t{211}}, doc::LineweightMm100{211}},
      {HeaderValue{std::int64_t{212}}, doc::LineweightByLayer{}},
      {HeaderValue{std::int64_t{-4}}, doc::LineweightByLayer{}},
      {HeaderValue{std::int64_t{65533}}, doc::LineweightDefault{}},  // -3 in 16 bits
      {HeaderValue{std::string{" 25"}}, doc::LineweightMm100{25}},
      {HeaderValue{std::string{"ByBlock"}}, doc::LineweightByLayer{}},
      {std::nullopt, doc::LineweightByLayer{}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(added_line_with("CELWEIGHT", c.value).lineweight, c.expected) << value_text(c.value);
  }
}

TEST(EditProps, LinetypeScaleFromCeltscale) {
  const struct {
    std::optional<HeaderValue> value;
    double expected;
  } cases[] = {
      {HeaderValue{2.0}, 2.0},
      {HeaderValue{std::int64_t{3}}, 3.0},
      {HeaderValue{std::string{"  2.5  "}}, 2.5},
      {HeaderValue{std::string{"wide"}}, 1.0},
      {HeaderValue{std::string{"inf"}}, 1.0},
      {HeaderValue{kInf}, 1.0},
      {HeaderValue{kNaN}, 1.0},
      {HeaderValue{Vec3{2, 2, 2}}, 1.0},
      {HeaderValue{0.0}, 0.0},
      {HeaderValue{-0.5}, -0.5},
      {std::nullopt, 1.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(added_line_with("CELTSCALE", c.value).ltscale, c.expected) << value_text(c.value);
  }
}

TEST(EditProps, ThicknessOnlyForKindsThatHaveOne) {
  const doc::Text text{.height = 1.0, .value = "x", .style = "Standard"};
  const struct {
    HeaderValue value;
    doc::EntityKind kind;
    double expected;
  } cases[] = {
      {HeaderValue{3.0}, doc::make_kind(doc::Circle{Vec3{}, 1.0}), 3.0},
      {HeaderValue{3.0}, unit_line(), 3.0},
      {HeaderValue{3.0}, doc::make_kind(doc::Point{}), 3.0},
      {HeaderValue{3.0}, doc::make_kind(doc::Arc{Vec3{}, 1.0, 0.0, 1.0}), 3.0},
      {HeaderValue{3.0}, doc::make_kind(doc::LwPolyline{}), 3.0},
      {HeaderValue{3.0}, doc::make_kind(doc::Solid{}), 3.0},
      {HeaderValue{3.0}, doc::make_kind(doc::Ellipse{Vec3{}, Vec3{1, 0, 0}, 0.5, 0.0, 1.0}), 0.0},
      {HeaderValue{3.0}, doc::make_kind(text), 0.0},
      {HeaderValue{3.0}, doc::make_kind(doc::Trace{}), 0.0},
      {HeaderValue{std::string{" 1.5 "}}, unit_line(), 1.5},
      {HeaderValue{std::int64_t{-2}}, unit_line(), -2.0},
      {HeaderValue{std::string{"thick"}}, unit_line(), 0.0},
      {HeaderValue{kNaN}, unit_line(), 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(added_with("THICKNESS", c.value, c.kind).thickness, c.expected)
        << doc::header_value_text(c.value) << " kind " << static_cast<int>(doc::kind_index(c.kind));
  }
}

TEST(EditProps, LayerLinetypeAndPlotStyleFromTexts) {
  Session s = engine_test::session_with_drawing();
  {
    doc::Drawing& d = **active_drawing_mut(s);
    doc::set_header_text(d.header, "CLAYER", "Walls");
    doc::set_header_text(d.header, "$celtype", "DASHED");
    doc::set_header_text(d.header, "CPLOTSTYLE", "Thin");
    doc::set_header_real(d.header, "CELTSCALE", 0.5);
    doc::set_header_int(d.header, "CELWEIGHT", 35);
    doc::set_header_int(d.header, "CECOLOR", 3);
  }
  doc::EntityCommon expected;
  expected.layer = "Walls";
  expected.color = colour::Index{3};
  expected.linetype = "DASHED";
  expected.lineweight = doc::LineweightMm100{35};
  expected.ltscale = 0.5;
  expected.plotStyle = "Thin";
  EXPECT_EQ(current_entity_props(s), expected);  // every other field at its default
  const Handle h = *session_add_entity(s, unit_line());
  EXPECT_EQ(stored(s, h).common, expected);
  EXPECT_TRUE(doc::drawing_find_layer(*active_drawing(s), "Walls"));

  // Names given as numbers are not names.
  {
    doc::Drawing& d = **active_drawing_mut(s);
    doc::set_header_int(d.header, "CLAYER", 5);
    doc::set_header_real(d.header, "CELTYPE", 1.0);
    doc::remove_header_var(d.header, "CPLOTSTYLE");
  }
  const doc::EntityCommon c = current_entity_props(s);
  EXPECT_EQ(c.layer, "0");
  EXPECT_EQ(c.linetype, "ByLayer");
  EXPECT_EQ(c.plotStyle, "ByLayer");
}

TEST(EditProps, AnnotativeObjectsTakeTheCurrentScale) {
  Session s = engine_test::session_with_drawing();
  {
    doc::Drawing& d = **active_drawing_mut(s);
    doc::TextStyle anno = doc::standard_text_style();
    anno.name = "Anno";
    anno.annotative = true;
    d.text_styles.push_back(anno);
    doc::set_header_text(d.header, "CANNOSCALE", " 1:50 ");
  }
  const doc::Text plain{.height = 1.0, .value = "a", .style = "Standard"};
  doc::Text annotative = plain;
  annotative.style = "ANNO";  // style names ignore ASCII case
  const Handle a = *session_add_entity(s, doc::make_kind(annotative));
  EXPECT_EQ(stored(s, a).common.annoScales(), (std::vector<doc::AnnoScale>{{"1:50", 1.0, 50.0}}));
  const Handle p = *session_add_entity(s, doc::make_kind(plain));
  EXPECT_TRUE(stored(s, p).common.annoScales().empty());

  // Hatches follow HPANNOTATIVE; an unknown current scale reads as 1:1.
  doc::set_header_text((*active_drawing_mut(s))->header, "CANNOSCALE", "1:3");
  const Handle h0 = *session_add_entity(s, doc::make_kind(doc::Hatch{}));
  EXPECT_TRUE(stored(s, h0).common.annoScales().empty());
  doc::set_header_text((*active_drawing_mut(s))->header, "HPANNOTATIVE", "1");
  const Handle h1 = *session_add_entity(s, doc::make_kind(doc::Hatch{}));
  EXPECT_EQ(stored(s, h1).common.annoScales(), (std::vector<doc::AnnoScale>{{"1:1", 1.0, 1.0}}));
}

TEST(EditProps, WithoutADocument) {
  Session s = new_session();
  EXPECT_EQ(current_entity_props(s), doc::EntityCommon{});
  EXPECT_EQ(current_entity_props(s).layer, "0");
  const auto added = session_add_entity(s, unit_line());
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error().to_string(), "no active document");
  EXPECT_EQ(insert_entity_into_space(s, SpaceRef::model(), {}, unit_line()).error(), no_active_document());
  EXPECT_EQ(replace_entity(s, Handle{1}, unit_line()).error(), no_active_document());
  EXPECT_EQ(replace_with_polyline(s, Handle{1}, {}).error(), no_active_document());
  EXPECT_EQ(entity_by_handle_cloned(s, Handle{1}).error(), no_active_document());
  EXPECT_FALSE(active_drawing_mut(s));
  EXPECT_FALSE(entity_is_locked(s, Handle{1}));
  bump_change_counter(s);
  set_selection(s, {Handle{1}});
  EXPECT_TRUE(current_selection(s).empty());
}

// ---- copy on write -------------------------------------------------------------------------

TEST(EditCopyOnWrite, FirstEditAfterASnapshotCopiesTheRecordOnly) {
  Session s = engine_test::session_with_drawing();
  DocumentSlot& slot = s.documents[0];
  // 1500 objects fill a first chunk of 1024 and part of a second; a layout and a block hold
  // their own stores.
  std::vector<Handle> model;
  for (int i = 0; i < 1500; ++i) model.push_back(*session_add_entity(s, unit_line()));
  const Handle paper = *insert_entity_into_space(s, SpaceRef::paper("Layout1"), {}, unit_line());
  {
    doc::Drawing& d = drawing_make_mut(slot);
    d.blocks.insert(doc::new_block("B"));
  }
  slot.saved_drawing.reset();
  ASSERT_EQ(slot.drawing->model_space.chunks().size(), 2u);

  const std::shared_ptr<const doc::Drawing> snapshot = slot.drawing;  // an undo snapshot
  ASSERT_EQ(snapshot.use_count(), 2);
  const Handle edited = model[10];
  ASSERT_TRUE(replace_entity(s, edited, doc::make_kind(doc::Circle{Vec3{}, 2.0})));

  // One copy of the record; the slot alone holds it and the snapshot is as it was.
  const doc::Drawing* copy = slot.drawing.get();
  EXPECT_NE(copy, snapshot.get());
  EXPECT_EQ(slot.drawing.use_count(), 1);
  EXPECT_EQ(snapshot.use_count(), 1);
  EXPECT_TRUE(doc::kind_if<doc::Line>(doc::store_get(snapshot->model_space, edited)->kind));
  EXPECT_TRUE(doc::kind_if<doc::Circle>(doc::store_get(copy->model_space, edited)->kind));

  // Only the written chunk and object were copied: the second chunk, the other objects of the
  // first chunk, the layout's store, the blocks and the header are still shared.
  const auto& now = copy->model_space.chunks();
  const auto& before = snapshot->model_space.chunks();
  EXPECT_NE(now[0], before[0]);
  EXPECT_EQ(now[1], before[1]);
  EXPECT_EQ(doc::store_get(copy->model_space, model[11]), doc::store_get(snapshot->model_space, model[11]));
  EXPECT_TRUE(doc::store_shares_chunks(copy->layouts[0].entities, snapshot->layouts[0].entities));
  EXPECT_EQ(doc::store_get(copy->layouts[0].entities, paper), doc::store_get(snapshot->layouts[0].entities, paper));
  EXPECT_EQ(copy->blocks.map().at("B"), snapshot->blocks.map().at("B"));
  EXPECT_TRUE(copy->header.shares_with(snapshot->header));

  // Later edits copy nothing more.
  const doc::EntityStore::Chunk* chunk0 = now[0].get();
  ASSERT_TRUE(replace_entity(s, model[12], doc::make_kind(doc::Circle{Vec3{}, 3.0})));
  const Handle added = *session_add_entity(s, unit_line());
  EXPECT_EQ(slot.drawing.get(), copy);
  EXPECT_EQ(slot.drawing->model_space.chunks()[0].get(), chunk0);
  EXPECT_EQ(snapshot->model_space.size(), 1500u);
  EXPECT_FALSE(doc::store_contains(snapshot->model_space, added));
  EXPECT_TRUE(doc::kind_if<doc::Line>(doc::store_get(snapshot->model_space, model[12])->kind));
}

TEST(EditCopyOnWrite, SoleHolderEditsInPlace) {
  Session s = engine_test::session_with_drawing();
  DocumentSlot& slot = s.documents[0];
  slot.saved_drawing.reset();
  const doc::Drawing* first = slot.drawing.get();
  const Handle h = *session_add_entity(s, unit_line());
  ASSERT_TRUE(replace_entity(s, h, doc::make_kind(doc::Point{})));
  EXPECT_EQ(slot.drawing.get(), first);
  EXPECT_EQ(*active_drawing_mut(s), first);
}

// ---- spaces ---------------------------------------------------------------------------------

TEST(EditSpaces, AddingToAMissingSpaceChangesNothing) {
  Session s = engine_test::session_with_drawing();
  DocumentSlot& slot = s.documents[0];
  doc::set_header_text((*active_drawing_mut(s))->header, "CLAYER", "Fresh");
  const doc::Drawing* before = slot.drawing.get();
  const std::uint64_t seed = before->handle_seed;
  const std::size_t layers = before->layers.size();

  slot.layout = "Gone";
  const auto added = session_add_entity(s, unit_line());
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error(), failed("no such space Paper(\"Gone\")"));

  doc::EntityCommon on_new_layer;
  on_new_layer.layer = "Other";
  for (const SpaceRef& space : {SpaceRef::paper("Gone"), SpaceRef::paper("LAYOUT1")}) {  // exact names only
    const auto inserted = insert_entity_into_space(s, space, on_new_layer, unit_line());
    ASSERT_FALSE(inserted);
    EXPECT_EQ(inserted.error(), failed("no such space"));
  }
  // No copy taken, no layer created, no handle used.
  EXPECT_EQ(slot.drawing.get(), before);
  EXPECT_EQ(slot.drawing->handle_seed, seed);
  EXPECT_EQ(slot.drawing->layers.size(), layers);
  EXPECT_EQ(slot.drawing->model_space.size(), 0u);

  // The next object takes the handle the refused ones did not use.
  slot.layout = "Layout1";
  const Handle h = *session_add_entity(s, unit_line());
  EXPECT_EQ(h.value, seed);
  EXPECT_TRUE(doc::store_contains(slot.drawing->layouts[0].entities, h));
  EXPECT_TRUE(doc::drawing_find_layer(*slot.drawing, "Fresh"));
  const Handle other = *insert_entity_into_space(s, SpaceRef::model(), on_new_layer, unit_line());
  EXPECT_EQ(stored(s, other).common.layer, "Other");
  EXPECT_TRUE(doc::drawing_find_layer(*slot.drawing, "Other"));
}

// ---- replacing and finding ---------------------------------------------------------------------

TEST(EditReplace, KindLayerAndPolyline) {
  Session s = engine_test::session_with_drawing();
  const doc::EntityCommon red = red_on_layer_l();
  const Handle line = *insert_entity_into_space(s, SpaceRef::model(), red, unit_line());
  const Handle paper = *insert_entity_into_space(s, SpaceRef::paper("Layout2"), red, unit_line());

  ASSERT_TRUE(replace_entity(s, paper, doc::make_kind(doc::Circle{Vec3{}, 4.0})));
  const doc::Entity p = stored(s, paper);
  EXPECT_EQ(p.common, red);
  EXPECT_EQ(p.handle, paper);
  EXPECT_TRUE(doc::kind_if<doc::Circle>(p.kind));

  const auto unknown = replace_entity(s, Handle{0x9999}, unit_line());
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), failed("no such entity Handle(39321)"));
  doc::Drawing& d = **active_drawing_mut(s);
  EXPECT_EQ(replace_kind_in_space(d, Handle{0x9999}, unit_line()).error(), doc::StoreError::no_such_entity(Handle{0x9999}));

  EXPECT_TRUE(store_set_layer(d.model_space, line, "Moved"));
  EXPECT_FALSE(store_set_layer(d.model_space, paper, "Moved"));  // held by the layout's store
  EXPECT_FALSE(store_replace_kind(d.model_space, Handle{0x9999}, unit_line()));
  doc::LwPolyline square;
  square.vertices = {{{0, 0}}, {{1, 0}}, {{1, 1}}};
  square.closed = true;
  EXPECT_TRUE(store_set_polyline(d.model_space, line, square));
  doc::Entity l = stored(s, line);
  EXPECT_EQ(l.common.layer, "Moved");
  ASSERT_TRUE(doc::kind_if<doc::LwPolyline>(l.kind));
  EXPECT_EQ(*doc::kind_if<doc::LwPolyline>(l.kind), square);

  ASSERT_TRUE(replace_with_polyline(s, paper, PolylineForm{square, Vec3{0, 0, -1}}));
  const doc::Entity q = stored(s, paper);
  EXPECT_EQ(*doc::kind_if<doc::LwPolyline>(q.kind), square);
  EXPECT_EQ(q.common.extrusion, (Vec3{0, 0, -1}));
  EXPECT_EQ(q.common.color, red.color);
  EXPECT_EQ(replace_with_polyline(s, Handle{0x9999}, {}).error(), failed("no such entity Handle(39321)"));
}

TEST(EditReplace, SnapshotsKeepTheOldKindAndCommonPropertiesStay) {
  Session s = engine_test::session_with_drawing();
  const doc::EntityCommon red = red_on_layer_l();
  const Handle line = *insert_entity_into_space(s, SpaceRef::model(), red, unit_line());
  const Handle other = *insert_entity_into_space(s, SpaceRef::model(), red, unit_line());
  // An undo snapshot shares the drawing, its stores and the line.
  const std::shared_ptr<const doc::Drawing> snapshot = active_slot(s)->drawing;

  const doc::Arc arc{Vec3{1, 2, 0}, 3.0, 0.0, 1.0};
  ASSERT_TRUE(replace_kind_in_space(**active_drawing_mut(s), line, doc::make_kind(arc)));
  const doc::Entity now = stored(s, line);
  EXPECT_EQ(now.handle, line);
  EXPECT_EQ(now.common, red);
  ASSERT_TRUE(doc::kind_if<doc::Arc>(now.kind));
  EXPECT_EQ(*doc::kind_if<doc::Arc>(now.kind), arc);
  const auto old = doc::find_entity(*snapshot, line);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->kind, unit_line()) << "the snapshot keeps the line";
  // The untouched object is still the very one the snapshot holds.
  EXPECT_EQ(doc::store_find(active_drawing(s)->model_space, other), doc::store_find(snapshot->model_space, other));

  // An erased handle: the not-found error, and the drawing as it was.
  doc::Drawing& d = **active_drawing_mut(s);
  ASSERT_TRUE(doc::store_remove(d.model_space, other));
  const doc::EntityStore before = d.model_space;
  EXPECT_EQ(replace_kind_in_space(d, other, doc::make_kind(arc)).error(), doc::StoreError::no_such_entity(other));
  EXPECT_EQ(replace_entity(s, other, doc::make_kind(arc)).error(),
            failed("no such entity Handle(" + std::to_string(other.value) + ")"));
  const doc::EntityStore& after = active_drawing(s)->model_space;
  EXPECT_EQ(doc::store_len(after), 1u);
  EXPECT_FALSE(doc::store_contains(after, other));
  EXPECT_TRUE(doc::store_shares_chunks(after, before)) << "nothing was written";
}

TEST(EditReplace, DimensionRecords) {
  Session s = engine_test::session_with_drawing();
  const Handle dim = *insert_entity_into_space(s, SpaceRef::model(), {}, doc::make_kind(doc::Dimension{}));
  const Handle line = *insert_entity_into_space(s, SpaceRef::model(), {}, unit_line());
  const std::shared_ptr<const doc::Drawing> snapshot = active_slot(s)->drawing;
  doc::DimAssoc record;
  record.point = "xline1";
  record.handle = line;
  doc::Drawing& d = **active_drawing_mut(s);
  EXPECT_TRUE(store_replace_dimension_records(d.model_space, dim, {record}));
  EXPECT_EQ(doc::kind_if<doc::Dimension>(stored(s, dim).kind)->assoc, std::vector<doc::DimAssoc>{record});
  EXPECT_TRUE(doc::kind_if<doc::Dimension>(doc::find_entity(*snapshot, dim)->kind)->assoc.empty());
  // Another kind is found but left as it was; an unknown handle is not found.
  EXPECT_TRUE(store_replace_dimension_records(d.model_space, line, {record}));
  EXPECT_EQ(stored(s, line).kind, unit_line());
  EXPECT_FALSE(store_replace_dimension_records(d.model_space, Handle{0x9999}, {record}));
}

TEST(EditReplace, PolylineFormOfObjects) {
  const double quarter = std::tan(std::numbers::pi / 8.0);
  auto entity = [](doc::EntityKind kind, Vec3 extrusion) {
    doc::Entity e;
    e.kind = std::move(kind);
    e.common.extrusion = extrusion;
    return e;
  };
  auto vertex = [](double x, double y, double bulge = 0.0) { return ovik::geom::BulgeVertex{Vec2{x, y}, bulge}; };
  const Vec3 up{0, 0, 1};
  const Vec3 down{0, 0, -1};
  const doc::Arc arc{Vec3{0, 0, 2}, 1.0, 0.0, std::numbers::pi / 2.0};
  doc::LwPolyline stored_poly;
  stored_poly.vertices = {vertex(0, 0, 0.5), vertex(3, 0)};
  stored_poly.closed = true;
  stored_poly.elevation = 4.0;
  stored_poly.const_width = 0.25;

  const struct {
    const char* what;
    doc::Entity entity;
    std::vector<ovik::geom::BulgeVertex> vertices;
    double elevation;
    Vec3 extrusion;
  } cases[] = {
      {"flat line", entity(doc::make_kind(doc::Line{Vec3{0, 0, 5}, Vec3{10, 0, 5}}), down),
       {vertex(0, 0), vertex(10, 0)}, 5.0, up},
      {"sloped line", entity(doc::make_kind(doc::Line{Vec3{0, 0, 5}, Vec3{10, 0, 6}}), up),
       {vertex(0, 0), vertex(10, 0)}, 0.0, up},
      {"arc seen from above", entity(doc::make_kind(arc), up), {vertex(1, 0, quarter), vertex(0, 1)}, 2.0, up},
      {"arc seen from below", entity(doc::make_kind(arc), down), {vertex(0, 1, -quarter), vertex(1, 0)}, -2.0, down},
      {"arc on its side", entity(doc::make_kind(arc), Vec3{1, 0, 0}), {vertex(1, 0, quarter), vertex(0, 1)}, 2.0,
       Vec3{1, 0, 0}},
      {"polyline", entity(doc::make_kind(stored_poly), down), stored_poly.vertices, 4.0, down},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto form = polyline_of_entity(c.entity);
    ASSERT_TRUE(form);
    ASSERT_EQ(form->polyline.vertices.size(), c.vertices.size());
    for (std::size_t i = 0; i < c.vertices.size(); ++i) {
      EXPECT_NEAR(form->polyline.vertices[i].p.x, c.vertices[i].p.x, 1e-12);
      EXPECT_NEAR(form->polyline.vertices[i].p.y, c.vertices[i].p.y, 1e-12);
      EXPECT_NEAR(form->polyline.vertices[i].bulge, c.vertices[i].bulge, 1e-12);
    }
    EXPECT_FALSE(form->polyline.closed && !doc::kind_if<doc::LwPolyline>(c.entity.kind));
    EXPECT_EQ(form->polyline.elevation, c.elevation);
    EXPECT_EQ(form->extrusion, c.extrusion);
  }
  EXPECT_EQ(polyline_of_entity(entity(doc::make_kind(stored_poly), down))->polyline, stored_poly);
  EXPECT_FALSE(polyline_of_entity(entity(doc::make_kind(doc::Circle{Vec3{}, 1.0}), up)));
  EXPECT_FALSE(polyline_of_kind(doc::make_kind(doc::Polyline3d{})));
  EXPECT_EQ(polyline_of_kind(doc::make_kind(doc::Line{Vec3{1, 2, 7}, Vec3{3, 4, 7}}))->elevation, 0.0);
}

TEST(EditFind, ClonesFromModelSpaceAndLayoutsButNotBlocks) {
  Session s = engine_test::session_with_drawing();
  const Handle paper = *insert_entity_into_space(s, SpaceRef::paper("Layout2"), {}, unit_line());
  const Handle in_block{0x7000};
  {
    doc::Drawing& d = **active_drawing_mut(s);
    doc::Block b = doc::new_block("B");
    ASSERT_TRUE(doc::store_insert(b.entities, doc::Entity{in_block, {}, unit_line(), {}}));
    d.blocks.insert(std::move(b));
  }
  const auto found = entity_by_handle_cloned(s, paper);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->handle, paper);
  EXPECT_EQ(*found, stored(s, paper));
  EXPECT_EQ(entity_by_handle_cloned(s, in_block).error(), failed("no such object"));
  EXPECT_EQ(entity_by_handle_cloned(s, Handle{0x9999}).error(), failed("no such object"));
}

TEST(EditFind, LockedLayersAndReferenceEdits) {
  Session s = engine_test::session_with_drawing();
  doc::EntityCommon on_locked;
  on_locked.layer = "Locked";
  doc::EntityCommon on_open;
  on_open.layer = "Open";
  const Handle locked = *insert_entity_into_space(s, SpaceRef::model(), on_locked, unit_line());
  const Handle open = *insert_entity_into_space(s, SpaceRef::paper("Layout1"), on_open, unit_line());
  doc::find_layer_mut(**active_drawing_mut(s), "LOCKED")->locked = true;

  EXPECT_TRUE(entity_is_locked(s, locked));
  EXPECT_FALSE(entity_is_locked(s, open));
  EXPECT_FALSE(entity_is_locked(s, Handle{0x9999}));

  // During a reference edit only the working set may be edited, and never on a locked layer.
  doc::RefEditState edit;
  (*active_drawing_mut(s))->ref_edit = edit;
  EXPECT_TRUE(entity_is_locked(s, open));
  EXPECT_TRUE(entity_is_locked(s, Handle{0x9999}));
  edit.working = {{std::nullopt, open}, {std::nullopt, locked}, {std::nullopt, Handle{0x9999}}};
  (*active_drawing_mut(s))->ref_edit = edit;
  EXPECT_FALSE(entity_is_locked(s, open));
  EXPECT_TRUE(entity_is_locked(s, locked));
  EXPECT_FALSE(entity_is_locked(s, Handle{0x9999}));
  EXPECT_TRUE(entity_is_locked(s, Handle{0x9998}));
}

}  // namespace edit_test
