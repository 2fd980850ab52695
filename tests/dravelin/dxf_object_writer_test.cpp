// The codec's DXF object records and the OBJECTS section: the root dictionary first, dictionary
// entries and references kept to what the file holds, extension records, draw-order tables with
// fresh sort handles, layouts, multiline styles, and ezdxf reading the objects back.

#include <gtest/gtest.h>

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

namespace dxf_object_writer_test {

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

struct Written {
  Groups groups;
  Handle next_handle = 0;
};

// One object record through the object writer, with the run's handle range starting at `first`
// and, when given, the set of handles the file holds.
Written write_one(const CadDocument& doc, const ObjectType& object, Handle first = 0x500,
                  std::set<Handle> written = {}, CadVersion version = CadVersion::AC1032) {
  DxfBufferSink sink;
  DxfTextWriter writer(sink, std::nullopt);
  DxfWriterContext ctx(writer, first, 0x10000);
  ctx.version = version;
  ctx.written_handles = std::move(written);
  const auto r = write_object(ctx, doc, object);
  EXPECT_TRUE(r) << (r ? "" : r.error().text());
  return {groups_of(sink.bytes()), ctx.next_handle};
}

std::vector<std::string> values_of(const Groups& g, int code) {
  std::vector<std::string> out;
  for (const auto& [c, v] : g) {
    if (c == code) out.push_back(v);
  }
  return out;
}

TEST(DxfObjectRecords, SortTableGetsFreshHandlesInDrawOrder) {
  SortEntsTable table;
  table.common.handle = 0x90;
  table.common.owner = 0x91;
  table.block_handle = 0x1F;
  table.set_sort_handle(0xA, 0x30);
  table.set_sort_handle(0xB, 0x10);
  table.set_sort_handle(0xC, 0x20);
  const Written w = write_one(CadDocument(), ObjectType(table));
  EXPECT_EQ(w.groups, (Groups{{0, "SORTENTSTABLE"}, {5, "90"}, {330, "91"}, {100, "AcDbSortentsTable"}, {330, "1F"},
                              {331, "A"}, {5, "502"}, {331, "B"}, {5, "500"}, {331, "C"}, {5, "501"}}));
  EXPECT_EQ(w.next_handle, 0x503u);
  // Equal sort handles keep their stored order; an entity the file does not hold is not listed.
  SortEntsTable ties;
  ties.common.handle = 0x92;
  ties.set_sort_handle(0xA, 0x5);
  ties.set_sort_handle(0xB, 0x5);
  ties.set_sort_handle(0xD, 0x1);
  const Written t = write_one(CadDocument(), ObjectType(ties), 0x500, {0x92, 0xA, 0xB});
  EXPECT_EQ(values_of(t.groups, 331), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(values_of(t.groups, 5), (std::vector<std::string>{"92", "500", "501"}));
}

TEST(DxfObjectRecords, MultilineStyleColoursAndAngles) {
  MLineStyle style;
  style.common.handle = 0x60;
  style.common.owner = 0x61;
  style.name = "Double";
  style.fill_color = CadColor::rgb(255, 0, 0);
  style.elements = {{0.5, CadColor::by_entity(), "BYLAYER"}, {-0.5, CadColor::rgb(0, 0, 255), "Dashed"}};
  const Written w = write_one(CadDocument(), ObjectType(style));
  EXPECT_EQ(w.groups, (Groups{{0, "MLINESTYLE"}, {5, "60"}, {330, "61"}, {100, "AcDbMlineStyle"}, {2, "Double"},
                              {70, "     0"}, {3, ""}, {62, "     1"}, {51, "90.0"}, {52, "90.0"}, {71, "     2"},
                              {49, "0.5"}, {62, "   257"}, {6, "BYLAYER"}, {49, "-0.5"}, {62, "     5"},
                              {6, "Dashed"}}));
}

TEST(DxfObjectRecords, ExtensionRecordValuesByKind) {
  XRecord x;
  x.common.handle = 0x70;
  x.common.owner = 0x71;
  x.common.reactors = {0x71, 0x72};
  x.entries = {{1, std::string("a^b\r\nc")}, {10, Vector3{1, 2, 3}}, {70, std::int16_t{-3}},
               {90, std::int32_t{100000}}, {160, std::int64_t{1} << 40}, {40, 0.25}, {280, std::uint8_t{7}},
               {290, true}, {330, Handle{0x1F}}, {310, Bytes{0xAB, 0x01}}};
  const Written w = write_one(CadDocument(), ObjectType(x), 0x500, {0x70, 0x71});
  EXPECT_EQ(w.groups,
            (Groups{{0, "XRECORD"}, {5, "70"}, {102, "{ACAD_REACTORS"}, {330, "71"}, {102, "}"}, {330, "71"},
                    {100, "AcDbXrecord"}, {280, "1"}, {1, "a^ b^M^Jc"}, {10, "1.0"}, {20, "2.0"}, {30, "3.0"},
                    {70, "    -3"}, {90, "100000"}, {160, "1099511627776"}, {40, "0.25"}, {280, "7"}, {290, "     1"},
                    {330, "1F"}, {310, "AB01"}}));
}

TEST(DxfObjectRecords, DictionaryEntriesNameOnlyWrittenObjects) {
  CadDocument doc;
  Dictionary d = new_dictionary(0x80, 0x999, {{"Kept", 0x81}, {"acad_field", 0x82}, {"Gone", 0x83}, {"Entity", 0x84}});
  doc.objects.emplace(0x81, ObjectType(Placeholder{{0x81, 0x80}}));
  doc.objects.emplace(0x82, ObjectType(Placeholder{{0x82, 0x80}}));
  doc.objects.emplace(0x83, ObjectType(Placeholder{{0x83, 0x80}}));
  doc.record_reactors[0x80] = {0x0, 0x81, 0x83};
  DxfBufferSink sink;
  DxfTextWriter writer(sink, std::nullopt);
  DxfWriterContext ctx(writer, 0x500, 0x600);
  ctx.written_handles = {0x80, 0x81, 0x82, 0x84, 0xC};
  ctx.root_dictionary = 0xC;
  ASSERT_TRUE(write_object(ctx, doc, ObjectType(d)));
  // The reactors kept beside the record, filtered; the owner the file does not hold replaced by
  // the root; entries naming objects the file holds, ACAD_FIELD by hard owner.
  EXPECT_EQ(groups_of(sink.bytes()),
            (Groups{{0, "DICTIONARY"}, {5, "80"}, {102, "{ACAD_REACTORS"}, {330, "81"}, {102, "}"}, {330, "C"},
                    {100, "AcDbDictionary"}, {280, "0"}, {281, "1"}, {3, "Kept"}, {350, "81"}, {3, "acad_field"},
                    {360, "82"}}));
}

TEST(DxfObjectRecords, LayoutReferencesStayInsideTheFile) {
  Layout l;
  l.common.handle = 0x40;
  l.common.owner = 0x41;
  l.name = "Model";
  l.block_record = 0x1F;
  l.last_active_viewport = 0x42;  // a viewport this build does not write
  l.tab_order = 0;
  const Written w = write_one(CadDocument(), ObjectType(l), 0x500, {0x40, 0x41, 0x1F});
  EXPECT_EQ(values_of(w.groups, 100), (std::vector<std::string>{"AcDbPlotSettings", "AcDbLayout"}));
  EXPECT_EQ(values_of(w.groups, 1), (std::vector<std::string>{"", "Model"}));
  EXPECT_EQ(values_of(w.groups, 70), (std::vector<std::string>{"  1024", "     0"}));
  EXPECT_EQ(values_of(w.groups, 330), (std::vector<std::string>{"41", "1F"}));
  EXPECT_TRUE(values_of(w.groups, 331).empty());
  // Page set-up groups kept as read stand for the structured ones.
  l.name = "Sheet";
  l.extra_groups = {{1, "Setup"}, {2, "plotter.pc3"}};
  const Written kept = write_one(CadDocument(), ObjectType(l));
  const auto at = std::find(kept.groups.begin(), kept.groups.end(), Group{100, "AcDbPlotSettings"});
  ASSERT_NE(at, kept.groups.end());
  EXPECT_EQ(Groups(at, at + 4), (Groups{{100, "AcDbPlotSettings"}, {1, "Setup"}, {2, "plotter.pc3"}, {100, "AcDbLayout"}}));
}

TEST(DxfObjectsSection, RootFirstThenByHandleWithExtendedData) {
  CadDocument doc;
  Placeholder p{{0x2, 0}};
  p.common.extended_data.entries.push_back({"MyApp", {}});
  doc.objects.emplace(0x2, ObjectType(p));
  XRecord x;
  x.common = {0x3, 0};
  x.common.extended_data.entries.push_back({"NotWritten", {}});
  doc.objects.emplace(0x3, ObjectType(x));
  const auto written = write_dxf_to_bytes({doc, 255, false});
  ASSERT_TRUE(written) << written.error().text();
  const Groups g = groups_of(written->bytes);
  const auto start = std::find(g.begin(), g.end(), Group{2, "OBJECTS"});
  ASSERT_NE(start, g.end());
  std::vector<std::pair<std::string, std::string>> records;  // name, handle
  for (auto it = start; it != g.end() && *it != Group{0, "ENDSEC"}; ++it) {
    if (it->first == 0) records.emplace_back(it->second, (it + 1)->second);
  }
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front().first, "DICTIONARY");
  for (std::size_t i = 2; i < records.size(); ++i) {
    EXPECT_LT(std::stoull(records[i - 1].second, nullptr, 16), std::stoull(records[i].second, nullptr, 16));
  }
  // A placeholder's extended data follows its record; an extension record's never does.
  EXPECT_NE(std::find(g.begin(), g.end(), Group{1001, "MyApp"}), g.end());
  EXPECT_EQ(std::find(g.begin(), g.end(), Group{1001, "NotWritten"}), g.end());
}

TEST(DxfObjectsSection, EzdxfReadsTheObjectsBack) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  CadDocument doc;
  MLineStyle style;
  style.common.handle = 0x300;
  style.name = "TWIN";
  style.elements = {{0.25, CadColor::index(1), "BYLAYER"}, {-0.25, CadColor::index(3), "BYLAYER"}};
  // Listed in the multiline style dictionary of the drawing, when it has one.
  for (auto& [h, object] : doc.objects) {
    if (auto* d = object.get_if<Dictionary>()) {
      if (dictionary_lookup(*d, "Standard") && d->common.owner != 0 && d->entries.size() == 1) {
        const Handle standard = *dictionary_lookup(*d, "Standard");
        if (const auto* s = doc.objects.at(standard).get_if<MLineStyle>()) {
          style.common.owner = h;
          d->entries.push_back({"TWIN", 0x300});
          (void)s;
        }
      }
    }
  }
  ASSERT_NE(style.common.owner, 0u);
  doc.objects.emplace(0x300, ObjectType(style));
  const ovik_test::TempFolder dir;
  std::string files;
  for (const std::uint8_t version : {4, 9}) {
    const auto written = write_dxf_to_bytes({doc, version, false});
    ASSERT_TRUE(written) << written.error().text();
    const auto path = dir.path() / (std::to_string(version) + ".dxf");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(written->bytes.data()),
                                                static_cast<std::streamsize>(written->bytes.size()));
    files += " '" + path.string() + "'";
  }
  const auto script = dir.path() / "check.py";
  std::ofstream(script) << R"(import sys, ezdxf
bad = 0
for f in sys.argv[1:]:
    doc = ezdxf.readfile(f)
    audit = doc.audit()
    problems = [str(e.message) for e in audit.errors]
    style = doc.mline_styles.get('TWIN')
    offsets = [e.offset for e in style.elements] if style else None
    if offsets != [0.25, -0.25]:
        problems.append('offsets %s' % offsets)
    names = sorted(doc.layout_names())
    if names != ['Layout1', 'Model']:
        problems.append('layouts %s' % names)
    if problems:
        bad += 1
        print(f, problems)
sys.exit(1 if bad else 0)
)";
  const auto ran = ovik_test::run_shell(py + " '" + script.string() + "'" + files + " 2>&1");
  EXPECT_EQ(ran.status, 0) << ran.output;
}

}  // namespace dxf_object_writer_test
