// A whole drawing read: header, tables, layouts, blocks, placement and the handle seed, and the
// same drawing read from text and from binary DXF.

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"
#include "dxf_read_fixtures.hpp"
#include "dxf_read_test_util.hpp"
#include "io/dxf_write/arrowheads.hpp"
#include "io/dxf_read/assembly.hpp"
#include "io/save.hpp"

namespace dxf_read_document_tests {

using namespace dxf_read_test;
namespace doc = ovik::doc;
namespace io = ovik::io;
using doc::KindIndex;

TEST(DxfReadDocument, SampleDrawingLandsInItsSpaces) {
  const auto r = read_ok(sample_drawing().text());
  const doc::Drawing& d = r.drawing;
  EXPECT_TRUE(r.notes.empty());
  // Model space: the ENTITIES section's model entities.
  EXPECT_EQ(d.model_space.size(), 5u);
  EXPECT_EQ(count_kind(d.model_space, KindIndex::Line), 4u);
  EXPECT_EQ(count_kind(d.model_space, KindIndex::Arc), 1u);
  // Two layouts named Sheet, sorted by tab order, each with its own entities.
  ASSERT_EQ(d.layouts.size(), 2u);
  EXPECT_EQ(d.layouts[0].name, "Sheet");
  EXPECT_EQ(d.layouts[0].tabOrder, 1);
  EXPECT_EQ(d.layouts[1].tabOrder, 2);
  ASSERT_EQ(d.layouts[0].entities.size(), 1u);
  EXPECT_EQ(d.layouts[0].entities.begin()->handle, doc::Handle{0x70});
  ASSERT_EQ(d.layouts[1].entities.size(), 1u);
  EXPECT_EQ(d.layouts[1].entities.begin()->handle, doc::Handle{0x91});
  // *Paper_Space belongs to the tab-2 layout, so that one is active.
  EXPECT_EQ(d.current_layout, "Sheet");
  ASSERT_TRUE(d.model_page_setup.has_value());
  EXPECT_EQ(d.layouts[0].page.paper, "ISO A4 (210.00 x 297.00 MM)");
  EXPECT_TRUE(d.layouts[0].page.landscape);  // portrait paper turned a quarter
  EXPECT_EQ(d.layouts[0].limits, (doc::LayoutLimits{{0, 0}, {420, 297}}));
  // Blocks Door and DOOR stay apart; the space blocks make no block.
  ASSERT_EQ(d.blocks.size(), 2u);
  const doc::Block* door = d.blocks.map().at("Door").get();
  const doc::Block* upper = d.blocks.map().at("DOOR").get();
  EXPECT_EQ(door->entities.size(), 1u);
  EXPECT_EQ(upper->entities.size(), 2u);
  EXPECT_EQ(door->base, (doc::Vec3{1, 2, 0}));
  EXPECT_EQ(door->description, "a door");
  // Layers: the file's order, then the defaults it did not list; Roof created once for Roof and
  // ROOF, none for walls (Walls exists), none for the block's Frame.
  std::vector<std::string> layers;
  for (const auto& l : d.layers) layers.push_back(l.name);
  EXPECT_EQ(layers, (std::vector<std::string>{"Walls", "0", "Defpoints", "Roof"}));
  EXPECT_EQ(d.layer_name_list, (std::vector<std::string>{"Walls", "0"}));
  // Line types: ByBlock, ByLayer, then the file's order.
  std::vector<std::string> linetypes;
  for (const auto& l : d.linetypes) linetypes.push_back(l.name);
  EXPECT_EQ(linetypes, (std::vector<std::string>{"ByBlock", "ByLayer", "DASHED", "Continuous"}));
  // Header: the file's values over the defaults; the seed is past every handle of the file.
  EXPECT_EQ(doc::header_int(d.header, "INSUNITS", -1), 4);
  EXPECT_EQ(doc::header_point(d.header, "EXTMIN"), (doc::Vec3{1, 2, 3}));
  EXPECT_EQ(d.handle_seed, 0x300u);
  EXPECT_TRUE(d.reserved_handles.empty());
}

TEST(DxfReadDocument, TextAndBinaryGiveTheSameDrawing) {
  const Dxf sample = sample_drawing();
  const auto text = read_ok(sample.text());
  const auto binary = read_ok(sample.binary());
  const doc::Drawing& a = text.drawing;
  const doc::Drawing& b = binary.drawing;
  ASSERT_EQ(a.model_space.size(), b.model_space.size());
  for (auto ia = a.model_space.begin(), ib = b.model_space.begin(); ia != a.model_space.end(); ++ia, ++ib) EXPECT_EQ(*ia, *ib);
  ASSERT_EQ(a.layouts.size(), b.layouts.size());
  for (std::size_t i = 0; i < a.layouts.size(); ++i) {
    EXPECT_EQ(a.layouts[i].name, b.layouts[i].name);
    EXPECT_EQ(a.layouts[i].page, b.layouts[i].page);
    EXPECT_EQ(a.layouts[i].entities.size(), b.layouts[i].entities.size());
  }
  EXPECT_EQ(a.layers, b.layers);
  EXPECT_EQ(a.linetypes, b.linetypes);
  EXPECT_EQ(a.text_styles, b.text_styles);
  ASSERT_EQ(a.blocks.size(), b.blocks.size());
  for (const auto& [name, block] : a.blocks) EXPECT_EQ(block->entities.size(), b.blocks.map().at(name)->entities.size()) << name;
  EXPECT_EQ(a.header, b.header);
  EXPECT_EQ(a.handle_seed, b.handle_seed);
  EXPECT_EQ(a.current_layout, b.current_layout);
  EXPECT_EQ(text.notes, binary.notes);
}

TEST(DxfReadDocument, HeaderVariables) {
  Dxf d;
  d.section("HEADER")
      .add({T(9, "$angbase"), R(50, 90.0), T(9, "$DIMJOGANG"), R(40, 0.7853981633974483), T(9, "$LIMMIN"), R(10, 1), R(20, 2),
            T(9, "$INSBASE"), R(10, 7), T(9, "$LIMMAX"), R(10, 1), R(20, 2), R(30, 3), R(40, 4), T(9, "$TEXTSIZE"), R(20, 1),
            R(30, 2), T(9, "$SNAPUNIT"), R(20, 0.5), R(10, 0.25), T(9, "$GRIDUNIT"), R(10, 0), R(20, 0), T(9, "$DIMDSEP"),
            I(70, 44), T(9, "$DIMTIH"), I(70, 9), T(9, "$$Twice"), I(70, 1), T(9, "$TWICE"), I(70, 2), T(9, "$"), T(1, "x"),
            T(9, "$PTEXT"), T(10, "nope"), R(20, 2)})
      .endsec()
      .section("HEADER")
      .add({T(9, "$DIMDSEP"), I(70, 9)})
      .endsec()
      .eof();
  const auto& h = read_ok(d.text()).drawing.header;
  EXPECT_DOUBLE_EQ(doc::header_real(h, "ANGBASE", 0), std::numbers::pi / 2);
  EXPECT_EQ(doc::header_real(h, "DIMJOGANG", 0), 45.0);
  EXPECT_EQ(doc::header_point(h, "LIMMIN"), (doc::Vec3{1, 2, 0}));
  EXPECT_EQ(doc::header_real(h, "INSBASE", 0), 7.0);
  EXPECT_EQ(doc::header_point(h, "LIMMAX"), (doc::Vec3{12, 9, 0}));  // four groups: the default stays
  EXPECT_EQ(doc::header_real(h, "TEXTSIZE", 0), 0.2);                 // first group not 10: the default stays
  EXPECT_EQ(doc::header_point(h, "SNAPUNIT"), (doc::Vec3{0.25, 0.5, 0}));
  EXPECT_EQ(doc::header_point(h, "GRIDUNIT"), (doc::Vec3{0, 0, 0}));
  EXPECT_EQ(doc::header_text(h, "DIMDSEP", ""), ",");  // the second section's 9 is no character
  EXPECT_EQ(doc::header_int(h, "DIMTIH", -1), 9);
  EXPECT_EQ(doc::header_int(h, "TWICE", -1), 2);
  EXPECT_EQ(doc::header_point(h, "PTEXT"), (doc::Vec3{0, 2, 0}));
  EXPECT_EQ(doc::header_int(h, "INSUNITS", -1), 0);  // no $INSUNITS: unitless
  EXPECT_NE(h.find(""), h.end());
}

TEST(DxfReadDocument, TableRecords) {
  const doc::Drawing dr = read_ok(table_records_drawing().text()).drawing;
  const doc::Layer* walls = dr.layers.find("walls");
  ASSERT_NE(walls, nullptr);
  EXPECT_EQ(walls->name, "WALLS");
  EXPECT_EQ(walls->color, doc::Color(ovik::colour::Index{5}));
  EXPECT_FALSE(walls->on);
  EXPECT_TRUE(walls->frozen && walls->locked && !walls->vpFreezeNew);
  EXPECT_EQ(walls->lineweight, doc::Lineweight(doc::LineweightMm100{25}));
  EXPECT_FALSE(walls->plot);
  const doc::Layer* red = dr.layers.find("Red");
  EXPECT_EQ(red->color, doc::Color(ovik::colour::True{{255, 0, 0}}));
  EXPECT_FALSE(red->on);
  EXPECT_EQ(red->lineweight, doc::Lineweight(doc::LineweightByLayer{}));
  EXPECT_EQ(red->transparency, 50);
  EXPECT_EQ(red->description, "outer walls");
  EXPECT_EQ(dr.layers.find("Zero")->color, doc::Color(ovik::colour::Index{1}));
  EXPECT_EQ(dr.layers.find("Zero")->lineweight, doc::Lineweight(doc::LineweightByBlock{}));
  EXPECT_EQ(dr.layers.find("lower"), nullptr);
  // Layer "0" was missing from the file: the new drawing's own is kept, after the file's layers.
  EXPECT_EQ(dr.layers[0].name, "WALLS");
  EXPECT_NE(dr.layers.find("0"), nullptr);

  EXPECT_EQ(dr.linetypes.find("Continuous")->description, "Solid line");
  EXPECT_EQ(dr.linetypes.find("dashed")->name, "DASHED");
  const doc::Linetype* gas = dr.linetypes.find("GAS");
  ASSERT_EQ(gas->pattern.size(), 2u);
  EXPECT_EQ(gas->pattern[0].shape, doc::LinetypeShape(std::string("GAS")));
  EXPECT_EQ(gas->pattern[0].style, "Labels");
  EXPECT_EQ(gas->pattern[0].scale, 0.1);
  EXPECT_EQ(gas->pattern[0].offset, (doc::Vec2{-0.1, -0.05}));
  EXPECT_EQ(gas->pattern[1].length, -0.2);
  EXPECT_EQ(gas->pattern[1].scale, 1.0);  // a plain dash takes no scale
  const doc::Linetype* shape = dr.linetypes.find("SHAPE");
  EXPECT_EQ(shape->pattern[0].shape, doc::LinetypeShape(std::uint16_t{0}));
  EXPECT_EQ(shape->pattern[0].style, "ltypeshp.shx");

  const doc::TextStyle* labels = dr.text_styles.find("Labels");
  ASSERT_NE(labels, nullptr);
  EXPECT_EQ(labels->font, "romans.shx");
  EXPECT_EQ(labels->widthFactor, 0.0);
  EXPECT_DOUBLE_EQ(labels->oblique, 0.2617993877991494);
  EXPECT_TRUE(labels->backwards && labels->upsideDown && labels->vertical && labels->annotative);

  ASSERT_NE(dr.dim_styles.find("dim1"), nullptr);
  EXPECT_EQ(dr.dim_styles.find("dim1")->name, "DIM1");
  EXPECT_EQ(dr.dim_styles.size(), 2u);

  ASSERT_EQ(dr.views.size(), 1u);
  EXPECT_EQ(dr.views[0].name, "FRONT");
  EXPECT_DOUBLE_EQ(dr.views[0].twist, std::numbers::pi / 2);
  EXPECT_NEAR(dr.views[0].center.x, 100, 1e-12);
  EXPECT_NEAR(dr.views[0].center.y, 45, 1e-12);
  EXPECT_EQ(dr.views[0].layout, "");
  EXPECT_EQ(dr.views[0].layerState, "Plan");
  ASSERT_EQ(dr.ucs_list.size(), 1u);
  EXPECT_EQ(dr.ucs_list[0].yAxis, (doc::Vec3{0, 1, 0}));

  EXPECT_EQ(doc::header_point(dr.header, "VIEWCTR"), (doc::Vec3{10, 5, 0}));
  EXPECT_EQ(doc::header_real(dr.header, "VIEWSIZE", 0), 20.0);
  EXPECT_EQ(doc::header_int(dr.header, "UCSICON", -1), 3);
  EXPECT_EQ(doc::header_real(dr.header, "SNAPANG", 0), 0.25);
  // The single untwisted "*Active" viewport is pruned; "Two" kept its one usable viewport.
  ASSERT_EQ(dr.viewport_configs.size(), 1u);
  EXPECT_EQ(dr.viewport_configs[0].name, "Two");
  ASSERT_EQ(dr.viewport_configs[0].tiles.size(), 1u);
  EXPECT_EQ(dr.viewport_configs[0].tiles[0].upperRight, (doc::Vec2{1, 1}));
}

// One LINE that says where it belongs by its owner and its paper-space flag.
std::vector<DxfTag> placed_line(std::string_view handle, std::optional<std::string_view> owner, std::optional<int> flag) {
  std::vector<DxfTag> out{T(0, "LINE"), T(5, handle)};
  if (owner) out.push_back(T(330, *owner));
  out.push_back(T(100, "AcDbEntity"));
  if (flag) out.push_back(I(67, *flag));
  out.push_back(T(8, "0"));
  return out;
}

TEST(DxfReadDocument, PlacementByOwnerAndFlag) {
  Dxf d = sample_drawing();
  // Replace the ENTITIES section of the sample by placement cases.
  Dxf cases;
  for (std::size_t i = 0; i < d.tags.size(); ++i) {
    cases.tags.push_back(d.tags[i]);
    if (d.tags[i].code == 2 && d.tags[i].value.text() == "ENTITIES") {
      cases.add(placed_line("A0", std::nullopt, 1))      // flag, no owner: the *PAPER_SPACE layout
          .add(placed_line("A1", std::nullopt, 0))      // model
          .add(placed_line("A2", std::nullopt, 2))      // model
          .add(placed_line("A3", " 2e ", 0))            // owner *Paper_Space0 without flag
          .add(placed_line("A4", "1F", 1))              // flag with the model owner: still paper
          .add(placed_line("A5", "77", std::nullopt));  // unknown owner: model
      while (d.tags[i + 1].code != 0 || d.tags[i + 1].value.text() != "ENDSEC") ++i;
    }
  }
  const auto r = read_ok(cases.text());
  const auto& dr = r.drawing;
  const auto holds = [](const doc::EntityStore& s, std::uint64_t h) { return doc::store_contains(s, doc::Handle{h}); };
  for (std::uint64_t h : {0xA1, 0xA2, 0xA5}) EXPECT_TRUE(holds(dr.model_space, h)) << h;
  for (std::uint64_t h : {0xA0, 0xA4}) EXPECT_TRUE(holds(dr.layouts[1].entities, h)) << h;
  EXPECT_TRUE(holds(dr.layouts[0].entities, 0xA3));
}

TEST(DxfReadDocument, LayoutAssembly) {
  const auto layouts_of = [](std::vector<std::vector<DxfTag>> objects, std::vector<std::vector<DxfTag>> records) {
    Dxf d;
    d.section("TABLES");
    for (auto& r : records) d.add(r);
    d.endsec().section("OBJECTS");
    for (auto& o : objects) d.add(o);
    d.endsec().eof();
    return read_ok(d.text()).drawing;
  };
  auto d1 = layouts_of({layout("1", "A", 2, "X"), layout("2", "B", 1, "X"), layout("3", "C", 1, "X"),
                        layout("4", "Last", -1, "X")},
                       {});
  std::vector<std::string> names;
  for (const auto& l : d1.layouts) names.push_back(l.name);
  EXPECT_EQ(names, (std::vector<std::string>{"B", "C", "A", "Last"}));
  EXPECT_FALSE(d1.current_layout.has_value());

  auto d2 = layouts_of({layout("1", "MODEL", 0, "1F")}, {});
  ASSERT_EQ(d2.layouts.size(), 1u);
  EXPECT_EQ(d2.layouts[0].name, "Layout1");
  EXPECT_EQ(d2.layouts[0].tabOrder, 1);
  EXPECT_TRUE(d2.model_page_setup.has_value());

  auto d3 = layouts_of({layout("1", "First", 1, "AA"), layout("2", "Second", 2, "BB")},
                       {block_record("AA", "*Paper_Space0"), block_record("BB", "*Paper_Space")});
  EXPECT_EQ(d3.current_layout, "Second");
  auto d4 = layouts_of({layout("1", "First", 1, "BB"), layout("2", "Second", 2, "AA")},
                       {block_record("AA", "*Paper_Space0"), block_record("BB", "*Paper_Space")});
  EXPECT_FALSE(d4.current_layout.has_value());
}

TEST(DxfReadDocument, BlockDefinitions) {
  Dxf d;
  d.section("TABLES")
      .add(block_record("60", "Units"))
      .add({I(70, 4), I(280, 0)})
      .endsec()
      .section("BLOCKS")
      .add({T(0, "BLOCK"), T(2, "*model_space")})
      .add(line("10", "Inside", 0, 0, 1, 1))
      .add({T(0, "ENDBLK"), T(0, "BLOCK"), T(2, "*Model_Space1")})
      .add(line("11", "0", 0, 0, 1, 1))
      .add({T(0, "ENDBLK"), T(0, "BLOCK"), T(2, "*PAPER_SPACE27")})
      .add(line("12", "Paper", 0, 0, 1, 1))
      .add({T(0, "ENDBLK"), T(0, "BLOCK"), T(2, "Door")})
      .add(line("13", "0", 0, 0, 1, 1))
      .add({T(0, "ENDBLK"), T(0, "BLOCK"), T(2, "Door")})
      .add(line("14", "0", 0, 0, 1, 1))
      .add(line("15", "0", 0, 0, 1, 1))
      .add({T(0, "ENDBLK"), T(0, "BLOCK"), T(2, "Plan"), I(70, 12), T(1, "C:/plans/plan.dwg")})
      .add(line("16", "0", 0, 0, 1, 1))
      .add({T(0, "ENDBLK"), T(0, "BLOCK"), T(2, "Units"), T(0, "ENDBLK"), T(0, "BLOCK"), T(0, "ENDBLK")})
      .add({T(0, "BLOCK"), T(2, "Open")})
      .add(line("17", "0", 0, 0, 1, 1))
      .endsec()
      .eof();
  const auto dr = read_ok(d.text()).drawing;
  EXPECT_EQ(dr.model_space.size(), 1u);
  EXPECT_NE(dr.layers.find("Inside"), nullptr);   // model-space block entities create their layers
  EXPECT_EQ(dr.layers.find("Paper"), nullptr);    // paper-space and block entities do not
  EXPECT_EQ(dr.layouts[0].entities.size(), 1u);   // *PAPER_SPACE27 went to the only layout
  const auto& blocks = dr.blocks.map();
  ASSERT_TRUE(blocks.contains("*Model_Space1"));
  EXPECT_TRUE(blocks.at("*Model_Space1")->anonymous);
  EXPECT_EQ(blocks.at("Door")->entities.size(), 2u);  // the last of two same-named records
  const doc::Block& plan = *blocks.at("Plan");
  EXPECT_EQ(plan.xrefPath, "C:/plans/plan.dwg");  // kept as data, never opened
  EXPECT_TRUE(plan.xrefOverlay);
  EXPECT_TRUE(plan.entities.empty());
  EXPECT_EQ(blocks.at("Units")->units, 4);
  EXPECT_FALSE(blocks.at("Units")->explodable);
  EXPECT_EQ(blocks.at("Open")->entities.size(), 1u);  // no ENDBLK: the rest of the section
  // An unnamed block cannot be kept under a name of its own and the first "Door" gave way to
  // the second: neither is renamed or merged, and both losses are counted for the save.
  EXPECT_FALSE(blocks.contains(""));
  EXPECT_EQ(dr.read_losses, (std::map<std::string, std::uint64_t, std::less<>>{{"BLOCK record with a repeated name", 1},
                                                                               {"unnamed BLOCK record", 1}}));
}

// A number that does not read is read as 0, as before, and the read says so once, with where
// the first one stands.
TEST(DxfReadDocument, NumbersThatDoNotReadAreNamedInANote) {
  const auto note_of = [](const io::OpenedDrawing& r) {
    for (const auto& n : r.notes)
      if (n.find("could not be read as") != std::string::npos) return n;
    return std::string();
  };
  const std::string one = "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n10\n1\n20\n2\n40\nnan\n0\nENDSEC\n0\nEOF\n";
  const auto circle = read_ok(one);
  EXPECT_EQ(note_of(circle), "DXF: 1 value could not be read as a number and was read as 0 (line 12)");
  ASSERT_EQ(circle.drawing.model_space.size(), 1u);
  EXPECT_EQ(doc::kind_if<doc::Circle>(circle.drawing.model_space.begin()->kind)->radius, 0.0);

  const std::string three = "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1,5\n20\n\n11\n1e309\n0\nENDSEC\n0\nEOF\n";
  EXPECT_EQ(note_of(read_ok(three)), "DXF: 3 values could not be read as numbers and were read as 0 (first: line 8)");

  // A binary file with a NaN where a coordinate stands (the writers never write one).
  Dxf d;
  d.section("ENTITIES").add({T(0, "LINE"), R(10, 12345.5)}).endsec().eof();
  std::string bytes = d.binary();
  const double marker = 12345.5;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::size_t at = bytes.find(std::string(reinterpret_cast<const char*>(&marker), 8));
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 8, std::string(reinterpret_cast<const char*>(&nan), 8));
  const auto binary = io::read_dxf_document(bytes);
  ASSERT_TRUE(binary.has_value());
  EXPECT_EQ(note_of(*binary),
            "DXF: 1 value could not be read as a number and was read as 0 (byte " + std::to_string(at) + ")");
  EXPECT_EQ(note_of(read_ok(Dxf{}.section("ENTITIES").add(line("1", "0", 0, 0, 1, 1)).endsec().eof().text())), "");
}

// Release 12 files have no block records and name the space blocks "$MODEL_SPACE" and
// "$PAPER_SPACE": they are the model and paper space blocks, not blocks of the drawing. In later
// releases such names are ordinary blocks.
TEST(DxfReadDocument, DollarSpaceBlocksOfRelease12) {
  const auto file = [](std::string_view release) {
    Dxf d;
    d.section("HEADER").add({T(9, "$ACADVER"), T(1, release)}).endsec();
    d.section("BLOCKS")
        .add({T(0, "BLOCK"), T(8, "0"), T(2, "$MODEL_SPACE"), I(70, 0), R(10, 0), R(20, 0), R(30, 0), T(3, "$MODEL_SPACE")})
        .add(line("20", "Inside", 0, 0, 1, 1))
        .add({T(0, "ENDBLK"), T(5, "21"), T(8, "0")})
        .add({T(0, "BLOCK"), I(67, 1), T(8, "0"), T(2, "$PAPER_SPACE"), I(70, 0), R(10, 0), R(20, 0), R(30, 0)})
        .add({T(0, "ENDBLK"), T(5, "1D"), I(67, 1), T(8, "0")})
        .endsec();
    d.section("ENTITIES").add(line("30", "0", 0, 0, 5, 5)).endsec().eof();
    return d.text();
  };
  const auto r12 = read_ok(file("AC1009")).drawing;
  EXPECT_TRUE(r12.blocks.empty());
  EXPECT_EQ(r12.model_space.size(), 2u);
  EXPECT_TRUE(r12.read_losses.empty());
  const auto saved = ovik::io::save_dxf_bytes(r12, std::nullopt, ovik::io::DxfFileFormat::Text).bytes;
  EXPECT_EQ(saved.find("$MODEL_SPACE"), std::string::npos);
  EXPECT_EQ(saved.find("$PAPER_SPACE"), std::string::npos);

  const auto r2000 = read_ok(file("AC1015")).drawing;
  EXPECT_EQ(r2000.model_space.size(), 1u);
  ASSERT_TRUE(r2000.blocks.map().contains("$MODEL_SPACE"));
  EXPECT_EQ(r2000.blocks.map().at("$MODEL_SPACE")->entities.size(), 1u);
  EXPECT_TRUE(r2000.blocks.map().contains("$PAPER_SPACE"));
}

// Blocks under the standard arrowhead names are the file's like any other: kept with their
// entities whether or not they hold just what the program would write for that arrowhead, whether
// or not the TABLES section gives them a block record (as R13 and R14 files by other programs do
// not), and "_None" with no entities at all. A save writes each one back, once.
TEST(DxfReadDocument, StandardArrowheadBlocksAreKeptAsRead) {
  const auto own = io::arrowhead_block_entities(ovik::render::ArrowheadKind::Oblique);
  ASSERT_EQ(own.size(), 1u);
  const auto* own_line = doc::kind_if<doc::Line>(own[0].kind);
  ASSERT_NE(own_line, nullptr);
  const auto own_oblique = [&](std::string_view name) {
    return std::vector<DxfTag>{T(0, "BLOCK"), T(2, name), T(0, "LINE"), T(8, "0"), I(62, 0),
                               R(10, own_line->a.x), R(20, own_line->a.y), R(30, 0), R(11, own_line->b.x),
                               R(21, own_line->b.y), R(31, 0), T(0, "ENDBLK")};
  };
  Dxf d;
  d.section("HEADER").add({T(9, "$ACADVER"), T(1, "AC1014")}).endsec();
  d.section("BLOCKS")
      .add(own_oblique("_Oblique"))
      .add(own_oblique("_OPEN30"))
      .add({T(0, "BLOCK"), T(2, "_None"), T(0, "ENDBLK")})
      .endsec()
      .eof();
  const auto read = read_ok(d.text()).drawing;
  std::vector<std::string> names;
  for (const auto& [name, b] : read.blocks) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"_None", "_OPEN30", "_Oblique"}));
  ASSERT_NE(read.blocks.find("_Oblique"), nullptr);
  EXPECT_EQ(read.blocks.find("_Oblique")->entities.size(), 1u);
  EXPECT_TRUE(read.read_losses.empty());

  const auto saved = io::save_dxf_bytes(read, std::nullopt, io::DxfFileFormat::Text);
  EXPECT_TRUE(saved.notes.empty()) << saved.notes.front();
  const auto again = read_ok(saved.bytes).drawing;
  names.clear();
  for (const auto& [name, b] : again.blocks) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"_None", "_OPEN30", "_Oblique"}));
  ASSERT_NE(again.blocks.find("_Oblique"), nullptr);
  EXPECT_EQ(again.blocks.find("_Oblique")->entities.size(), 1u);
}

TEST(DxfReadDocument, HandleSeed) {
  const auto seed_of = [](std::string_view header_seed, std::optional<std::string_view> payload) {
    Dxf d;
    d.section("HEADER").add({T(9, "$HANDSEED"), T(5, header_seed)}).endsec();
    d.section("TABLES").add({T(0, "DIMSTYLE"), T(105, "2F0"), T(2, "Standard")}).endsec();
    d.section("ENTITIES").add(line("1A0", "0", 0, 0, 1, 1)).add(line("FFFFFFFF00000010", "0", 0, 0, 1, 1)).endsec();
    d.section("OBJECTS").add({T(0, "DICTIONARY"), T(5, "C"), T(3, "OVIK_HANDSEED"), T(350, "D")});
    if (payload) d.add({T(0, "XRECORD"), T(5, "D"), T(1, *payload)});
    d.endsec().eof();
    return read_ok(d.text()).drawing.handle_seed;
  };
  EXPECT_EQ(seed_of("20000", std::nullopt), 0x20000u);
  EXPECT_EQ(seed_of("100", std::nullopt), 0x2F1u);
  EXPECT_EQ(seed_of("9999", "4A0"), 0x4A0u);
  EXPECT_EQ(seed_of("9999", "not a handle"), 0x9999u);
  // A stored seed below the file's handles never lowers the seed.
  EXPECT_EQ(seed_of("100", "200"), 0x2F1u);
  EXPECT_EQ(seed_of("FFFFFFFF00000100", std::nullopt), 0x2F1u);
}

TEST(DxfReadDocument, NewHandlesAfterAReadAvoidEveryHandleOfTheFile) {
  const auto r = read_ok(sample_drawing().text());
  doc::Drawing d = r.drawing;
  const auto h = doc::next_handle(d);
  ASSERT_TRUE(h.has_value());
  EXPECT_GE(h->value, 0x300u);
}

}  // namespace

namespace dxf_read_document_tests {

TEST(DxfReadDocument, LongSectionsKeepTheirSequencesWhole) {
  // Enough records that the ENTITIES section is read in more than one run, with a sequence
  // standing where a run would end.
  Dxf d;
  d.section("ENTITIES");
  for (int i = 0; i < 65535; ++i) d.add({T(0, "POINT"), T(8, "0")});
  d.add({T(0, "POLYLINE"), T(8, "0"), T(0, "VERTEX"), T(0, "VERTEX"), T(0, "VERTEX"), T(0, "SEQEND"), T(0, "LINE"), T(8, "0")});
  d.endsec().eof();
  const auto r = read_ok(d.text());
  EXPECT_TRUE(r.unread_counts.empty());
  EXPECT_EQ(r.drawing.model_space.size(), 65535u + 2u);
  std::vector<std::string> tail;
  for (const auto& e : r.drawing.model_space) {
    if (e.kind.index() == KindIndex::Point) continue;
    tail.emplace_back(doc::kind_dxf_type(e.kind));
    if (const auto* pl = doc::kind_if<doc::LwPolyline>(e.kind)) EXPECT_EQ(pl->vertices.size(), 3u);
  }
  EXPECT_EQ(tail, (std::vector<std::string>{"LWPOLYLINE", "LINE"}));
}

}  // namespace
