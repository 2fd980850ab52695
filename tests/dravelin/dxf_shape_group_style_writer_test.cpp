// The codec's DXF records of shapes, feature control frames, groups, dictionary variables, page
// set-ups, layouts written from their page set-up values and multileader styles, read back by
// ezdxf; the sub-records that keep their own handles counting as held by the file, and objects
// that go with a left-out owner counted with it.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/io/dxf/writer/document_writer.hpp"
#include "dravelin/src/io/dxf/writer/sections.hpp"
#include "dravelin/src/io/dxf/writer/text_writer.hpp"
#include "test_files.hpp"

using namespace dravelin;

namespace dxf_shape_group_style_writer_test {

using Group = std::pair<int, std::string>;
using Groups = std::vector<Group>;

Groups groups_of(const std::vector<std::uint8_t>& bytes) {
  const std::string text(bytes.begin(), bytes.end());
  Groups out;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto code_end = text.find("\r\n", at);
    const auto value_end = text.find("\r\n", code_end + 2);
    if (code_end == std::string::npos || value_end == std::string::npos) break;
    out.emplace_back(std::stoi(text.substr(at, code_end - at)), text.substr(code_end + 2, value_end - code_end - 2));
    at = value_end + 2;
  }
  return out;
}

std::vector<std::string> values_of(const Groups& g, int code) {
  std::vector<std::string> out;
  for (const auto& [c, v] : g) {
    if (c == code) out.push_back(v);
  }
  return out;
}

ObjectCommon common_of(Handle handle, Handle owner) {
  ObjectCommon c;
  c.handle = handle;
  c.owner = owner;
  return c;
}

// The groups from the first subclass marker other than AcDbEntity.
Groups own_groups(const Groups& g) {
  for (std::size_t i = 0; i < g.size(); ++i) {
    if (g[i].first == 100 && g[i].second != "AcDbEntity") return Groups(g.begin() + static_cast<std::ptrdiff_t>(i), g.end());
  }
  return {};
}

Groups write_entity_groups(const EntityType& entity) {
  DxfBufferSink sink;
  DxfTextWriter writer(sink, std::nullopt);
  DxfWriterContext ctx(writer, 0x100, 0x10000);
  ctx.version = CadVersion::AC1032;
  const auto r = write_entity(ctx, CadDocument(), entity);
  EXPECT_TRUE(r) << (r ? "" : r.error().text());
  return groups_of(sink.bytes());
}

// One object record; `written` is the set of handles the file holds (empty: no filter).
Groups write_object_groups(const ObjectType& object, std::set<Handle> written = {}, Handle by_layer = 0) {
  DxfBufferSink sink;
  DxfTextWriter writer(sink, std::nullopt);
  DxfWriterContext ctx(writer, 0x500, 0x10000);
  ctx.version = CadVersion::AC1032;
  ctx.written_handles = std::move(written);
  ctx.by_layer_line_type = by_layer;
  const auto r = write_object(ctx, CadDocument(), object);
  EXPECT_TRUE(r) << (r ? "" : r.error().text());
  return groups_of(sink.bytes());
}

TEST(DxfShapeAndToleranceRecords, GroupsByValue) {
  const auto shape = [](auto change) {
    Shape s;
    s.common.handle = 0x30;
    s.name = "BOX";
    change(s);
    return EntityType(s);
  };
  const Groups head{{100, "AcDbShape"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {40, "1.0"}, {2, "BOX"}};
  const auto with = [&](std::vector<Group> tail, std::size_t at = 6) {
    Groups g = head;
    g.insert(g.begin() + static_cast<std::ptrdiff_t>(at), tail.begin(), tail.end());
    return g;
  };
  ToleranceEntity frame;
  frame.common.handle = 0x31;
  frame.text = "{\\Fgdt;j}%%v0.1";
  frame.dimension_style_name = "Standard";
  frame.insertion_point = {1, 2, 0};

  const struct {
    const char* name;
    EntityType entity;
    Groups expected;
  } cases[] = {
      {"shape at its defaults", shape([](Shape&) {}), head},
      {"thickness before the insertion point", shape([](Shape& s) { s.thickness = 2; }), with({{39, "2.0"}}, 1)},
      {"rotation in degrees", shape([](Shape& s) { s.rotation = std::numbers::pi / 2; }), with({{50, "90.0"}})},
      {"a NaN rotation is not written", shape([](Shape& s) { s.rotation = std::nan(""); }), head},
      {"x scale within 1e-10 of 1", shape([](Shape& s) { s.width_factor = 1 + 5e-11; }), head},
      {"x scale between rotation and oblique angle",
       shape([](Shape& s) {
         s.rotation = std::numbers::pi;
         s.width_factor = 1.5;
         s.oblique_angle = std::numbers::pi / 2;
       }),
       with({{50, "180.0"}, {41, "1.5"}, {51, "90.0"}})},
      {"normal within 1e-10 of z", shape([](Shape& s) { s.normal = {0, 0, 1 + 5e-11}; }), head},
      {"normal last", shape([](Shape& s) { s.normal = {0, 1, 0}; }), with({{210, "0.0"}, {220, "1.0"}, {230, "0.0"}})},
      {"an empty name is written", shape([](Shape& s) { s.name.clear(); }),
       {{100, "AcDbShape"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {40, "1.0"}, {2, ""}}},
      {"tolerance writes its normal always, its text last", EntityType(frame),
       {{100, "AcDbFcf"}, {3, "Standard"}, {10, "1.0"}, {20, "2.0"}, {30, "0.0"}, {210, "0.0"}, {220, "0.0"},
        {230, "1.0"}, {11, "1.0"}, {21, "0.0"}, {31, "0.0"}, {1, "{\\Fgdt;j}%%v0.1"}}},
  };
  for (const auto& c : cases) {
    const Groups g = write_entity_groups(c.entity);
    ASSERT_FALSE(g.empty()) << c.name;
    EXPECT_EQ(g[0], (Group{0, std::string(c.entity.type_name())})) << c.name;
    EXPECT_EQ(own_groups(g), c.expected) << c.name;
  }
  EXPECT_TRUE(entity_has_dxf_writer(shape([](Shape&) {})));
  EXPECT_TRUE(entity_has_dxf_writer(EntityType(frame)));
}

TEST(DxfObjectKinds, GroupsAndDictionaryVariables) {
  dravelin::Group members;
  members.common = common_of(0x40, 0x41);
  members.description = "doors";
  members.entities = {0x50, 0x51, 0x52};
  // A member the file does not hold is not named; the rest keep their order.
  EXPECT_EQ(write_object_groups(ObjectType(members), {0x40, 0x41, 0x50, 0x52}),
            (Groups{{0, "GROUP"}, {5, "40"}, {330, "41"}, {100, "AcDbGroup"}, {300, "doors"}, {70, "     0"},
                    {71, "     1"}, {340, "50"}, {340, "52"}}));
  dravelin::Group empty;
  empty.common = common_of(0x42, 0x41);
  empty.unnamed = true;
  empty.selectable = false;
  const Groups e = write_object_groups(ObjectType(empty));
  EXPECT_EQ(e.back(), (Group{71, "     0"}));
  EXPECT_EQ(values_of(e, 70), std::vector<std::string>{"     1"});

  DictionaryVariable var;
  var.common = common_of(0x60, 0x61);
  var.value = "2";
  var.schema_number = 0;
  EXPECT_EQ(write_object_groups(ObjectType(var)),
            (Groups{{0, "DICTIONARYVAR"}, {5, "60"}, {102, "{ACAD_REACTORS"}, {330, "61"}, {102, "}"}, {330, "61"},
                    {100, "DictionaryVariables"}, {280, "0"}, {1, "2"}}));
  var.common.owner = 0;
  EXPECT_EQ(write_object_groups(ObjectType(var)),
            (Groups{{0, "DICTIONARYVAR"}, {5, "60"}, {330, "0"}, {100, "DictionaryVariables"}, {280, "0"}, {1, "2"}}));
}

TEST(DxfObjectKinds, PageSetUpsAndLayoutsFromTheirValues) {
  PlotSettingsValues values;
  values.page_setup_name = "A3";
  values.printer_name = "plotter.pc3";
  values.paper_size = "ISO_A3";
  values.left_margin = 7.5;
  values.paper_width = 420;
  values.paper_height = 297;
  values.window_max = {10, 20};
  values.numerator = 2;
  values.denominator = 50;
  values.plot_layout_flags = 0x8000 | 688;  // bit 15 makes the group negative
  values.paper_units = 1;
  values.rotation = 3;
  values.plot_type = 5;
  values.standard_scale_type = 200;
  values.shade_plot_mode = 2;
  values.shade_plot_resolution_level = 4;
  values.shade_plot_dpi = 150;

  PlotSettings setup;
  setup.common = common_of(0x70, 0x71);
  setup.common.extension_dictionary = 0;  // names nothing: no block
  setup.values = values;
  const Groups p = write_object_groups(ObjectType(setup));
  EXPECT_EQ(p, (Groups{{0, "PLOTSETTINGS"}, {5, "70"}, {330, "71"}, {100, "AcDbPlotSettings"}, {1, "A3"},
                       {2, "plotter.pc3"}, {4, "ISO_A3"}, {6, ""}, {7, ""}, {40, "7.5"}, {41, "0.0"}, {42, "0.0"},
                       {43, "0.0"}, {44, "420.0"}, {45, "297.0"}, {46, "0.0"}, {47, "0.0"}, {48, "0.0"}, {49, "0.0"},
                       {140, "10.0"}, {141, "20.0"}, {142, "2.0"}, {143, "50.0"}, {147, "1.0"}, {148, "0.0"},
                       {149, "0.0"}, {70, "-32080"}, {72, "     1"}, {73, "     3"}, {74, "     5"}, {75, "   200"},
                       {76, "     2"}, {77, "     4"}, {78, "   150"}}));

  Layout layout;
  layout.common = common_of(0x80, 0x81);
  layout.name = "Model";
  layout.plot = values;
  layout.plot.plot_layout_flags = 0;
  layout.plot.visual_style_handle = 0x90;
  layout.block_record = 0;
  layout.insertion_base = {1, 2, 3};
  layout.extents_max = {4, 5, 6};
  layout.elevation = 0.5;
  layout.ucs_ortho_type = 1;
  const Groups model = write_object_groups(ObjectType(layout), {0x80, 0x81, 0x90});
  // The model layout gets the model bit from its name; the shaded plot's style is kept; an absent
  // block record is still written.
  EXPECT_EQ(values_of(model, 70), (std::vector<std::string>{"  1024", "     0"}));
  EXPECT_EQ(values_of(model, 77), std::vector<std::string>{"     4"});
  EXPECT_EQ(values_of(model, 78), std::vector<std::string>{"   150"});
  EXPECT_EQ(values_of(model, 333), std::vector<std::string>{"90"});
  EXPECT_EQ(values_of(model, 1), (std::vector<std::string>{"A3", "Model"}));
  EXPECT_EQ(values_of(model, 12), std::vector<std::string>{"1.0"});
  EXPECT_EQ(values_of(model, 35), std::vector<std::string>{"6.0"});
  EXPECT_EQ(values_of(model, 146), std::vector<std::string>{"0.5"});
  EXPECT_EQ(values_of(model, 76), (std::vector<std::string>{"     2", "     1"}));
  EXPECT_EQ(values_of(model, 330), (std::vector<std::string>{"81", "0"}));
  // Only "Model" itself is the model layout; a visual style the file does not hold is not named.
  layout.name = "MODEL";
  const Groups other = write_object_groups(ObjectType(layout), {0x80, 0x81});
  EXPECT_EQ(values_of(other, 70), (std::vector<std::string>{"     0", "     0"}));
  EXPECT_TRUE(values_of(other, 333).empty());
}

TEST(DxfObjectKinds, MultileaderStyle) {
  MultiLeaderStyle style;
  style.common = common_of(0xA0, 0xA1);
  style.text_color = CadColor::rgb(255, 128, 0);
  style.leader_line_weight = LineWeight::by_block();
  style.mtext_style_handle = 0x11;
  const Groups g = write_object_groups(ObjectType(style), {}, 0x14);
  EXPECT_EQ(g, (Groups{{0, "MLEADERSTYLE"}, {5, "A0"}, {330, "A1"}, {100, "AcDbMLeaderStyle"}, {170, "     2"},
                       {171, "     1"}, {172, "     0"}, {90, "     2"}, {40, "0.0"}, {41, "0.0"}, {173, "     1"},
                       {91, "-1056964608"}, {340, "14"}, {92, "    -2"}, {290, "     1"}, {42, "2.0"},
                       {291, "     1"}, {43, "8.0"}, {3, ""}, {44, "4.0"}, {300, ""}, {342, "11"}, {174, "     1"},
                       {175, "     1"}, {176, "     0"}, {178, "     1"}, {93, "-1023442944"}, {45, "4.0"},
                       {292, "     0"}, {297, "     0"}, {46, "4.0"}, {94, "-1056964608"}, {47, "1.0"},
                       {49, "1.0"}, {140, "1.0"}, {293, "     1"}, {141, "0.0"}, {294, "     1"}, {177, "     0"},
                       {142, "1.0"}, {295, "     0"}, {296, "     0"}, {143, "3.75"}}));
  // Without a ByLayer line type there is no 340; an arrowhead present as 0 is written, an absent
  // one is not; a weight of its own is written as itself.
  style.arrowhead_handle = 0;
  style.leader_line_weight = LineWeight::hundredths(35);
  const Groups h = write_object_groups(ObjectType(style));
  EXPECT_TRUE(values_of(h, 340).empty());
  EXPECT_EQ(values_of(h, 341), std::vector<std::string>{"0"});
  EXPECT_EQ(values_of(h, 92), std::vector<std::string>{"    35"});
  style.leader_line_type_handle = 0x15;
  EXPECT_EQ(values_of(write_object_groups(ObjectType(style), {}, 0x14), 340), std::vector<std::string>{"15"});
}

TEST(DxfWrittenSet, SubRecordsWithTheirOwnHandlesAreHeld) {
  CadDocument doc;
  Insert insert = new_insert("Door", {});
  insert.common.handle = 0x7000;
  Attribute kept = new_attribute_entity("NO", "12");
  kept.common.handle = 0x7001;
  kept.common.extension_dictionary = 0x7003;
  insert.attributes = {kept, new_attribute_entity("SIDE", "L")};
  ASSERT_TRUE(doc.add_entity(EntityType(insert)));
  Polyline3D p3 = new_polyline_3d();
  p3.common.handle = 0x7010;
  p3.vertices = {{"0", 0x7011, {0, 0, 0}, 32}, {"0", 0, {1, 1, 1}, 32}};
  ASSERT_TRUE(doc.add_entity(EntityType(p3)));
  // The attribute's extension dictionary: kept, since its owner is written.
  doc.objects.emplace(0x7003, ObjectType(new_dictionary(0x7003, 0x7001)));

  DxfBufferSink sink;
  DxfTextWriter writer(sink, std::nullopt);
  DxfWriterContext ctx(writer, 0x8000, 0x9000);
  prepare_writer_context(ctx, doc);
  for (const Handle h : {Handle{0x7000}, Handle{0x7001}, Handle{0x7003}, Handle{0x7010}, Handle{0x7011}}) {
    EXPECT_TRUE(ctx.written_handles.contains(h)) << std::hex << h;
  }
  EXPECT_FALSE(ctx.written_handles.contains(0));
}

TEST(DxfWrittenSet, ObjectsThatGoWithALeftOutOwnerAreCounted) {
  CadDocument doc;
  WipeoutEntity wipeout;
  wipeout.common.handle = 0x7100;
  ASSERT_TRUE(doc.add_entity(EntityType(wipeout)));
  doc.objects.emplace(0x7101, ObjectType(new_dictionary(0x7101, 0x7100, {{"DATA", 0x7102}})));
  XRecord data;
  data.common.handle = 0x7102;
  data.common.owner = 0x7101;
  doc.objects.emplace(0x7102, ObjectType(data));

  DxfBufferSink sink;
  DxfTextWriter writer(sink, std::nullopt);
  DxfWriterContext ctx(writer, 0x8000, 0x9000);
  prepare_writer_context(ctx, doc);
  EXPECT_FALSE(ctx.written_handles.contains(0x7101));
  EXPECT_FALSE(ctx.written_handles.contains(0x7102));
  EXPECT_EQ(ctx.left_out.counts["WIPEOUT"], 1u);
  EXPECT_EQ(ctx.left_out.counts["DICTIONARY"], 1u);
  EXPECT_EQ(ctx.left_out.counts["XRECORD"], 1u);
}

TEST(DxfObjectKinds, EzdxfReadsTheNewKindsBack) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  CadDocument doc;
  LineEntity line;
  line.end = {1, 0, 0};
  const auto line_h = doc.add_entity_to_space(EntityType(line));
  ASSERT_TRUE(line_h);
  Shape shape;
  shape.name = "BOX";
  shape.size = 2;
  shape.rotation = 0.5;
  ASSERT_TRUE(doc.add_entity_to_space(EntityType(shape)));
  ToleranceEntity frame;
  frame.text = "{\\Fgdt;j}%%v0.1";
  frame.dimension_style_name = "Standard";
  frame.insertion_point = {3, 4, 0};
  ASSERT_TRUE(doc.add_entity_to_space(EntityType(frame)));
  const auto list_in = [&](Handle dictionary, std::string name, Handle h) {
    doc.objects.at(dictionary).get_if<Dictionary>()->entries.push_back({std::move(name), h});
  };
  dravelin::Group group;
  group.common = common_of(0x900, doc.header.group_dictionary_handle);
  group.description = "the doors";
  group.entities = {*line_h};
  doc.objects.emplace(0x900, ObjectType(group));
  list_in(doc.header.group_dictionary_handle, "DOORS", 0x900);
  PlotSettings setup;
  setup.common = common_of(0x901, doc.header.plot_settings_dictionary_handle);
  setup.values.page_setup_name = "A3";
  setup.values.paper_width = 420;
  doc.objects.emplace(0x901, ObjectType(setup));
  list_in(doc.header.plot_settings_dictionary_handle, "A3", 0x901);
  doc.next_handle_seed();

  const ovik_test::TempFolder dir;
  std::string files;
  for (const auto& [version, binary] : {std::pair{4, false}, std::pair{9, false}, std::pair{9, true}}) {
    const auto written = write_dxf_to_bytes({doc, static_cast<std::uint8_t>(version), binary});
    ASSERT_TRUE(written) << written.error().text();
    const auto path = dir.path() / (std::to_string(version) + (binary ? "b" : "t") + ".dxf");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(written->bytes.data()),
                                                static_cast<std::streamsize>(written->bytes.size()));
    files += " '" + path.string() + "'";
  }
  const auto script = dir.path() / "check.py";
  std::ofstream(script) << R"(import sys, math, ezdxf
bad = 0
for f in sys.argv[1:]:
    doc = ezdxf.readfile(f)
    problems = [str(e.message) for e in doc.audit().errors]
    msp = doc.modelspace()
    shape = msp.query('SHAPE')[0]
    if shape.dxf.name != 'BOX' or shape.dxf.size != 2 or abs(shape.dxf.rotation - math.degrees(0.5)) > 1e-9:
        problems.append('shape')
    frame = msp.query('TOLERANCE')[0]
    if frame.dxf.content != '{\\Fgdt;j}%%v0.1' or frame.dxf.dimstyle != 'Standard' or tuple(frame.dxf.insert) != (3, 4, 0):
        problems.append('tolerance')
    group = doc.groups.get('DOORS')
    if group is None or [e.dxftype() for e in group] != ['LINE'] or group.dxf.description != 'the doors':
        problems.append('group')
    setups = [o for o in doc.objects if o.dxftype() == 'PLOTSETTINGS']
    if len(setups) != 1 or setups[0].dxf.page_setup_name != 'A3' or setups[0].dxf.paper_width != 420:
        problems.append('page set-up')
    if doc.mleader_styles.get('Standard') is None:
        problems.append('multileader style')
    if sorted(doc.layout_names()) != ['Layout1', 'Model']:
        problems.append('layouts %s' % sorted(doc.layout_names()))
    if problems:
        bad += 1
        print(f, problems)
sys.exit(1 if bad else 0)
)";
  const auto ran = ovik_test::run_shell(py + " '" + script.string() + "'" + files + " 2>&1");
  EXPECT_EQ(ran.status, 0) << ran.output;
}

}  // namespace dxf_shape_group_style_writer_test
