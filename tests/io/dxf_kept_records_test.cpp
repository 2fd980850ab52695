// What the drawing does not model survives a DXF open and save: kept objects, other
// applications' extended data and extension dictionaries, classes, proxies and clip filters, with
// every handle translated to the file written.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "doc/insert_clip.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/dimension.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/unknown.hpp"
#include "dxf/release.hpp"
#include "dxf_read_test_util.hpp"
#include "dxf_write_check.hpp"
#include "dxf_write_test_util.hpp"
#include "io/dxf_read/kept_capture.hpp"
#include "io/dxf_read/kept_views.hpp"
#include "io/dxf_write/kept_merge.hpp"
#include "io/dxf_write/seams.hpp"
#include "io/save.hpp"

namespace dxf_kept_records_tests {

using namespace ovik;
using namespace dxf_read_test;
using dxf::DxfVersion;

// ---- a small written file as records --------------------------------------------------------

struct Rec {
  std::string kind;
  std::vector<dxf_check::Group> groups;
  std::string get(int code) const {
    for (const auto& g : groups)
      if (g.code == code) return g.value;
    return {};
  }
  std::vector<std::string> all(int code) const {
    std::vector<std::string> out;
    for (const auto& g : groups)
      if (g.code == code) out.push_back(g.value);
    return out;
  }
};

struct File {
  std::vector<Rec> records;
  std::map<std::string, std::size_t> by_handle;
  explicit File(std::string_view bytes) {
    for (const auto& g : dxf_check::groups_of(bytes)) {
      if (g.code == 0) records.push_back(Rec{g.value, {}});
      else if (!records.empty()) records.back().groups.push_back(g);
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
      const std::string h = records[i].get(5);
      if (!h.empty()) by_handle.try_emplace(h, i);
    }
  }
  const Rec* at(const std::string& h) const {
    const auto it = by_handle.find(h);
    return it == by_handle.end() ? nullptr : &records[it->second];
  }
  const Rec* first(std::string_view kind) const {
    for (const auto& r : records)
      if (r.kind == kind) return &r;
    return nullptr;
  }
  // The handle a dictionary entry names.
  static std::string entry(const Rec& dict, std::string_view name) {
    for (std::size_t i = 0; i + 1 < dict.groups.size(); ++i)
      if (dict.groups[i].code == 3 && dict.groups[i].value == name) return dict.groups[i + 1].value;
    return {};
  }
  static std::string xdict(const Rec& r) {
    for (std::size_t i = 0; i + 1 < r.groups.size(); ++i)
      if (r.groups[i].code == 102 && r.groups[i].value == "{ACAD_XDICTIONARY") return r.groups[i + 1].value;
    return {};
  }
};

// Every pointer of the file names a record, every handle is unique and below $HANDSEED.
std::vector<std::string> pointer_problems(std::string_view bytes) {
  std::vector<std::string> bad;
  const auto groups = dxf_check::groups_of(bytes);
  std::set<std::uint64_t> handles;
  std::uint64_t seed = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto& g = groups[i];
    if (g.code == 5 && i > 0 && groups[i - 1].code == 9) {
      seed = dxf_check::hex(g.value).value_or(0);
      continue;
    }
    if (g.code != 5 && g.code != 105) continue;
    const auto h = dxf_check::hex(g.value);
    if (!h || *h == 0) bad.push_back("bad handle " + g.value);
    else handles.insert(*h);
  }
  for (const auto h : handles)
    if (h >= seed) bad.push_back("handle not below $HANDSEED");
  bool acds = false;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto& g = groups[i];
    if (g.code == 2 && i > 0 && groups[i - 1].value == "SECTION") acds = g.value == "ACDSDATA";
    if (acds) continue;
    const bool pointer = (g.code >= 320 && g.code <= 369) || (g.code >= 390 && g.code <= 399) || g.code == 1005;
    if (!pointer) continue;
    const auto h = dxf_check::hex(g.value);
    if (!h) bad.push_back("pointer '" + g.value + "' is not a handle");
    else if (*h != 0 && !handles.contains(*h)) bad.push_back("pointer " + g.value + " (code " + std::to_string(g.code) + ") names no record");
  }
  return bad;
}

// A file with a LINE carrying ACME data (a text, a real, the handle of a circle, an integer), the
// circle's extension dictionary with an XRECORD, and ACME_DATA in the root dictionary. Its
// handles sit where a save puts its own records, so they must all be renumbered.
Dxf acme_file(std::string_view release = "AC1032") {
  Dxf f;
  f.section("HEADER").add({T(9, "$ACADVER"), T(1, release), T(9, "$HANDSEED"), T(5, "40")}).endsec();
  f.section("TABLES")
      .add({T(0, "TABLE"), T(2, "APPID"), T(5, "9"), T(330, "0"), T(100, "AcDbSymbolTable"), I(70, 2)})
      .add({T(0, "APPID"), T(5, "12"), T(330, "9"), T(100, "AcDbSymbolTableRecord"), T(100, "AcDbRegAppTableRecord"),
            T(2, "ACAD"), I(70, 0)})
      .add({T(0, "APPID"), T(5, "13"), T(330, "9"), T(100, "AcDbSymbolTableRecord"), T(100, "AcDbRegAppTableRecord"),
            T(2, "ACME"), I(70, 0)})
      .add({T(0, "ENDTAB")})
      .endsec();
  f.section("ENTITIES")
      .add({T(0, "CIRCLE"), T(5, "2A"), T(102, "{ACAD_XDICTIONARY"), T(360, "2B"), T(102, "}"), T(330, "1F"),
            T(100, "AcDbEntity"), T(8, "0"), T(100, "AcDbCircle"), R(10, 5), R(20, 5), R(30, 0), R(40, 2)})
      .add({T(0, "LINE"), T(5, "2C"), T(330, "1F"), T(100, "AcDbEntity"), T(8, "0"), T(100, "AcDbLine"), R(10, 0),
            R(20, 0), R(30, 0), R(11, 1), R(21, 1), R(31, 0), T(1001, "ACME"), T(1000, "hello acme"), R(1040, 2.5),
            T(1005, "2A"), I(1070, 42)})
      .endsec();
  f.section("OBJECTS")
      .add({T(0, "DICTIONARY"), T(5, "C"), T(330, "0"), T(100, "AcDbDictionary"), I(281, 1), T(3, "ACAD_GROUP"),
            T(350, "D"), T(3, "ACME_DATA"), T(350, "2E")})
      .add({T(0, "DICTIONARY"), T(5, "D"), T(330, "C"), T(100, "AcDbDictionary"), I(281, 1)})
      .add({T(0, "DICTIONARY"), T(5, "2B"), T(330, "2A"), T(100, "AcDbDictionary"), I(281, 1), T(3, "ACME_X"),
            T(360, "2D")})
      .add({T(0, "XRECORD"), T(5, "2D"), T(102, "{ACAD_REACTORS"), T(330, "2B"), T(102, "}"), T(330, "2B"),
            T(100, "AcDbXrecord"), I(280, 1), T(1, "circle data"), R(40, 1.5), T(340, "2C")})
      .add({T(0, "XRECORD"), T(5, "2E"), T(330, "C"), T(100, "AcDbXrecord"), I(280, 1), T(1, "root data"),
            I(90, 7)})
      .endsec();
  f.eof();
  return f;
}

TEST(DxfKeptRecords, ForeignDataAndObjectsComeBackWithTranslatedHandles) {
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    const Dxf f = acme_file();
    auto opened = read_ok(binary ? f.binary() : f.text());
    const auto saved = io::save_dxf_bytes(opened.drawing, DxfVersion::AC1032,
                                          binary ? io::DxfFileFormat::Binary : io::DxfFileFormat::Text);
    EXPECT_EQ(saved.notes, std::vector<std::string>{});
    EXPECT_EQ(pointer_problems(saved.bytes), std::vector<std::string>{});
    const File out(saved.bytes);

    const Rec* line = out.first("LINE");
    const Rec* circle = out.first("CIRCLE");
    ASSERT_TRUE(line && circle);
    // The extended data: same values, the 1005 naming the circle's handle in this file.
    EXPECT_EQ(line->get(1001), "ACME");
    EXPECT_EQ(line->get(1000), "hello acme");
    EXPECT_EQ(std::stod(line->get(1040)), 2.5);
    EXPECT_EQ(line->get(1005), circle->get(5));
    EXPECT_EQ(line->get(1070), "42");
    // ACME is registered.
    bool registered = false;
    for (const auto& r : out.records)
      if (r.kind == "APPID" && r.get(2) == "ACME") registered = true;
    EXPECT_TRUE(registered);

    // The circle's extension dictionary and its XRECORD, re-pointed.
    const std::string x = File::xdict(*circle);
    ASSERT_FALSE(x.empty());
    EXPECT_NE(x, "2B");  // kept objects never keep their old handles
    const Rec* xd = out.at(x);
    ASSERT_TRUE(xd);
    EXPECT_EQ(xd->kind, "DICTIONARY");
    EXPECT_EQ(xd->get(330), circle->get(5));
    const Rec* xr = out.at(File::entry(*xd, "ACME_X"));
    ASSERT_TRUE(xr);
    EXPECT_EQ(xr->get(1), "circle data");
    EXPECT_EQ(xr->get(340), line->get(5));
    EXPECT_EQ(xr->all(330), (std::vector<std::string>{x, x}));

    // The root dictionary names ACME_DATA.
    const Rec* root = nullptr;
    for (const auto& r : out.records)
      if (r.kind == "DICTIONARY") {
        root = &r;
        break;
      }
    ASSERT_TRUE(root);
    const Rec* data = out.at(File::entry(*root, "ACME_DATA"));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->get(1), "root data");
    EXPECT_EQ(data->get(330), root->get(5));

    // And the saved file reads back into the same kept data.
    auto again = read_ok(saved.bytes);
    ASSERT_TRUE(again.drawing.objects);
    EXPECT_EQ(again.drawing.objects->size(), opened.drawing.objects->size());
    EXPECT_EQ(again.drawing.objects->root_entries.size(), 1u);
  }
}

// A big ENTITIES section none of whose records takes anything back is left where it stands by
// the merge: the result is the one the merge gives going through it record by record, kept
// objects naming its entities included.
TEST(DxfKeptRecords, EntitiesLeftInPlaceMergeAsRecordByRecord) {
  Dxf f;
  f.section("HEADER").add({T(9, "$ACADVER"), T(1, "AC1032"), T(9, "$HANDSEED"), T(5, "9000")}).endsec();
  f.section("ENTITIES");
  for (int i = 0; i < 30000; ++i) {
    const std::string h = doc::handle_hex(doc::Handle{static_cast<std::uint64_t>(0x100 + i)});
    f.add(line(h, "0", i, 0, i, 1));
  }
  f.endsec();
  f.section("OBJECTS")
      .add({T(0, "DICTIONARY"), T(5, "C"), T(330, "0"), T(100, "AcDbDictionary"), I(281, 1), T(3, "ACME_DATA"),
            T(350, "2E")})
      .add({T(0, "XRECORD"), T(5, "2E"), T(330, "C"), T(100, "AcDbXrecord"), I(280, 1), T(1, "root data"),
            T(340, "7000"), T(340, "100"), T(340, "FFFFF")})
      .endsec();
  f.eof();
  const auto opened = read_ok(f.text());
  ASSERT_TRUE(opened.drawing.objects && opened.drawing.objects->size() > 0);
  // The writer's list before any merge: that of the same drawing without kept records.
  doc::Drawing plain = opened.drawing;
  plain.objects = std::make_shared<doc::ObjectRegistry>();
  const std::vector<dxf::DxfTag> written = io::save_dxf(plain, DxfVersion::AC1032);
  std::vector<dxf::DxfTag> in_place = written, record_by_record = written;
  io::DxfTagWriter w1, w2;
  const auto remap1 = io::merge_kept_records(in_place, opened.drawing, w1, io::KeptMergeOptions{5, false, true});
  const auto remap2 = io::merge_kept_records(record_by_record, opened.drawing, w2, io::KeptMergeOptions{5, false, false});
  EXPECT_EQ(remap1, remap2);
  ASSERT_EQ(in_place.size(), record_by_record.size());
  EXPECT_TRUE(in_place == record_by_record);
  // The kept record names the lines it named, and nothing for what is gone.
  std::vector<std::string> pointers;
  for (std::size_t i = 0; i + 1 < in_place.size(); ++i)
    if (in_place[i].code == 1 && in_place[i].value.is_text() && in_place[i].value.text() == "root data")
      for (std::size_t k = i + 1; k < in_place.size() && in_place[k].code != 0; ++k)
        if (in_place[k].code == 340) pointers.push_back(std::string(in_place[k].value.text()));
  EXPECT_EQ(pointers, (std::vector<std::string>{"7000", "100", "0"}));
}

TEST(DxfKeptRecords, ANewDrawingOrAFileWithNothingToKeepSavesUnchanged) {
  // Nothing kept: the merge leaves the writer's groups alone.
  const doc::Drawing d = doc::new_imperial_drawing();
  const auto a = io::save_dxf(d, DxfVersion::AC1032);
  std::vector<dxf::DxfTag> b = a;
  io::DxfTagWriter w;
  EXPECT_TRUE(io::merge_kept_records(b, d, w, io::KeptMergeOptions{}).empty());
  EXPECT_EQ(a, b);
}

// ---- styles the drawing holds in part --------------------------------------------------------

// A multileader style and a table style with settings the drawing's styles do not hold (a
// description, the text attachment, cell styles, a version group); the multileader style names
// its text style by handle.
Dxf partly_read_styles_file() {
  Dxf f;
  f.section("HEADER").add({T(9, "$ACADVER"), T(1, "AC1032"), T(9, "$HANDSEED"), T(5, "40")}).endsec();
  f.section("TABLES")
      .add({T(0, "TABLE"), T(2, "STYLE"), T(5, "3"), T(330, "0"), T(100, "AcDbSymbolTable"), I(70, 1)})
      .add({T(0, "STYLE"), T(5, "11"), T(330, "3"), T(100, "AcDbSymbolTableRecord"), T(100, "AcDbTextStyleTableRecord"),
            T(2, "Standard"), I(70, 0), R(40, 0), R(41, 1), T(3, "txt")})
      .add({T(0, "STYLE"), T(5, "12"), T(330, "3"), T(100, "AcDbSymbolTableRecord"), T(100, "AcDbTextStyleTableRecord"),
            T(2, "Notes"), I(70, 0), R(40, 0), R(41, 1), T(3, "romans")})
      .add({T(0, "ENDTAB")})
      .endsec();
  f.section("OBJECTS")
      .add({T(0, "DICTIONARY"), T(5, "C"), T(330, "0"), T(100, "AcDbDictionary"), I(281, 1), T(3, "ACAD_MLEADERSTYLE"),
            T(350, "20"), T(3, "ACAD_TABLESTYLE"), T(350, "30")})
      .add({T(0, "DICTIONARY"), T(5, "20"), T(330, "C"), T(100, "AcDbDictionary"), I(281, 1), T(3, "Standard"),
            T(350, "21")})
      .add({T(0, "MLEADERSTYLE"), T(5, "21"), T(330, "20"), T(100, "AcDbMLeaderStyle"), I(179, 2), I(170, 2),
            T(3, "Notes of the site"), R(44, 4.0), T(342, "11"), R(45, 4.0), I(178, 6), I(298, 1)})
      .add({T(0, "DICTIONARY"), T(5, "30"), T(330, "C"), T(100, "AcDbDictionary"), I(281, 1), T(3, "Standard"),
            T(350, "31")})
      .add({T(0, "TABLESTYLE"), T(5, "31"), T(330, "30"), T(100, "AcDbTableStyle"), I(280, 0), T(3, "Standard"),
            I(70, 0), I(71, 0), R(40, 1.5), R(41, 1.5), I(280, 0), I(281, 0), T(7, "Standard"), R(140, 4.5), I(170, 2),
            I(62, 0), I(63, 7), I(283, 0), I(90, 512), I(91, 0), T(1, "")})
      .endsec();
  f.eof();
  return f;
}

// The record a dictionary of the root dictionary names under `name`.
const Rec* named_style(const File& out, std::string_view dictionary, std::string_view name) {
  const Rec* root = out.first("DICTIONARY");
  if (!root) return nullptr;
  const Rec* dict = out.at(File::entry(*root, dictionary));
  return dict ? out.at(File::entry(*dict, name)) : nullptr;
}

// While the drawing's style is the one read, a save writes the file's record (under the
// written handle and owner, its text style re-pointed), at every release and in both forms, and
// reading the output keeps it again; a style changed since gives the drawing's record and names
// the settings it lost.
TEST(DxfKeptRecords, StylesTheDrawingHoldsInPartAreWrittenAsRead) {
  const Dxf f = partly_read_styles_file();
  const auto opened = read_ok(f.text());
  EXPECT_TRUE(opened.drawing.read_losses.empty());
  for (const DxfVersion v : dxfw_test::kAllReleases)
    for (const auto form : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
      SCOPED_TRACE(std::string(dxf::dxf_version_ac_name(v)) + (form == io::DxfFileFormat::Text ? " text" : " binary"));
      const auto saved = io::save_dxf_bytes(opened.drawing, v, form);
      EXPECT_EQ(saved.notes, std::vector<std::string>{});
      EXPECT_EQ(pointer_problems(saved.bytes), std::vector<std::string>{});
      const File out(saved.bytes);
      const Rec* ml = named_style(out, "ACAD_MLEADERSTYLE", "Standard");
      ASSERT_TRUE(ml);
      EXPECT_EQ(ml->kind, "MLEADERSTYLE");
      EXPECT_EQ(ml->get(3), "Notes of the site");
      EXPECT_EQ(ml->get(178), "6");
      EXPECT_EQ(ml->get(298), "1");
      const Rec* text_style = out.at(ml->get(342));
      ASSERT_TRUE(text_style);
      EXPECT_EQ(text_style->kind, "STYLE");
      EXPECT_EQ(text_style->get(2), "Standard");
      const Rec* ts = named_style(out, "ACAD_TABLESTYLE", "Standard");
      ASSERT_TRUE(ts);
      EXPECT_EQ(ts->all(280), (std::vector<std::string>{"0", "0"}));
      EXPECT_EQ(std::stod(ts->get(140)), 4.5);
      EXPECT_EQ(ts->get(90), "512");
      // One record of each, written once.
      std::size_t styles = 0;
      for (const auto& r : out.records) styles += r.kind == "MLEADERSTYLE" || r.kind == "TABLESTYLE";
      EXPECT_EQ(styles, 2u);
      const auto again = read_ok(saved.bytes);
      EXPECT_TRUE(again.drawing.read_losses.empty());
      const File twice(io::save_dxf_bytes(again.drawing, v, form).bytes);
      const Rec* ml2 = named_style(twice, "ACAD_MLEADERSTYLE", "Standard");
      ASSERT_TRUE(ml2);
      EXPECT_EQ(ml2->get(298), "1");
    }

  // A change to a setting or to the text style the style names.
  const struct {
    const char* what;
    std::function<void(doc::MLeaderStyle&)> change;
    std::string arrow, text_style;
  } changes[] = {
      {"arrow size", [](doc::MLeaderStyle& s) { s.arrowSize = 9.0; }, "9", "Standard"},
      {"text style", [](doc::MLeaderStyle& s) { s.textStyle = "Notes"; }, "4", "Notes"},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    doc::Drawing changed = opened.drawing;
    ASSERT_FALSE(changed.mleader_styles.empty());
    c.change(changed.mleader_styles[0]);
    const auto saved = io::save_dxf_bytes(changed, DxfVersion::AC1032, io::DxfFileFormat::Text);
    EXPECT_EQ(saved.notes, std::vector<std::string>{"DXF: these were left out: 1 MLEADERSTYLE record's settings"});
    const File out(saved.bytes);
    const Rec* ml = named_style(out, "ACAD_MLEADERSTYLE", "Standard");
    ASSERT_TRUE(ml);
    EXPECT_EQ(std::stod(ml->get(44)), std::stod(c.arrow));
    EXPECT_EQ(ml->get(298), "");
    const Rec* text_style = out.at(ml->get(342));
    ASSERT_TRUE(text_style);
    EXPECT_EQ(text_style->get(2), c.text_style);
    // The unchanged table style is still written as read.
    const Rec* ts = named_style(out, "ACAD_TABLESTYLE", "Standard");
    ASSERT_TRUE(ts);
    EXPECT_EQ(std::stod(ts->get(140)), 4.5);
  }
}

// ---- dimension associations the drawing does not hold ---------------------------------------

// A LINE and a linear DIMENSION whose extension dictionary names `association` under
// ACAD_DIMASSOC (handle 2E); `classes` go into the CLASSES section.
Dxf dimension_with_association(const std::vector<dxf::DxfTag>& association,
                               const std::vector<dxf::DxfTag>& classes = {}) {
  Dxf f;
  f.section("HEADER").add({T(9, "$ACADVER"), T(1, "AC1032"), T(9, "$HANDSEED"), T(5, "60")}).endsec();
  if (!classes.empty()) f.section("CLASSES").add(classes).endsec();
  f.section("ENTITIES")
      .add(line("2A", "0", 0, 0, 10, 0))
      .add({T(0, "DIMENSION"), T(5, "2B"), T(102, "{ACAD_XDICTIONARY"), T(360, "2D"), T(102, "}"), T(102, "{ACAD_REACTORS"),
            T(330, "2E"), T(102, "}"), T(100, "AcDbEntity"), T(8, "0"), T(100, "AcDbDimension"), R(10, 10), R(20, 2),
            R(30, 0), R(11, 5), R(21, 2), R(31, 0), I(70, 32), T(3, "Standard"), T(100, "AcDbAlignedDimension"),
            R(13, 0), R(23, 0), R(33, 0), R(14, 10), R(24, 0), R(34, 0), R(50, 0), T(100, "AcDbRotatedDimension")})
      .endsec();
  f.section("OBJECTS")
      .add({T(0, "DICTIONARY"), T(5, "C"), T(330, "0"), T(100, "AcDbDictionary"), I(281, 1)})
      .add({T(0, "DICTIONARY"), T(5, "2D"), T(330, "2B"), T(100, "AcDbDictionary"), I(280, 1), I(281, 1),
            T(3, "ACAD_DIMASSOC"), T(360, "2E")})
      .add(association)
      .endsec();
  f.eof();
  return f;
}

// A dimension's association object that the dimension's own associations stand for is written
// anew from them; one the drawing cannot hold (here an intersection without its second object,
// or a proxy of a file older than the object) is kept and written back under the dimension's
// extension dictionary, never both, and nothing is named as left out.
TEST(DxfKeptRecords, AssociationsTheDimensionCannotHoldAreKept) {
  const std::vector<dxf::DxfTag> head = {T(5, "2E"), T(102, "{ACAD_REACTORS"), T(330, "2D"), T(102, "}"), T(330, "2D")};
  auto record = [&](std::string_view kind, std::vector<dxf::DxfTag> body) {
    std::vector<dxf::DxfTag> r{T(0, kind)};
    r.insert(r.end(), head.begin(), head.end());
    r.insert(r.end(), body.begin(), body.end());
    return r;
  };
  const struct {
    const char* what;
    std::vector<dxf::DxfTag> association, classes;
    bool modelled;
    std::string written_kind;
  } cases[] = {
      {"end of the line",
       record("DIMASSOC", {T(100, "AcDbDimAssoc"), T(330, "2B"), I(90, 1), I(70, 0), I(71, 0), T(1, "AcDbOsnapPointRef"),
                           I(72, 1), T(331, "2A"), I(73, 0), I(91, 0), R(40, 1), R(10, 0), R(20, 0), R(30, 0)}),
       {},
       true,
       "DIMASSOC"},
      {"intersection without its second object",
       record("DIMASSOC", {T(100, "AcDbDimAssoc"), T(330, "2B"), I(90, 1), I(70, 0), I(71, 0), T(1, "AcDbOsnapPointRef"),
                           I(72, 6), T(331, "2A"), I(73, 0), I(91, 0), R(40, 0), R(10, 0), R(20, 0), R(30, 0)}),
       {},
       false,
       "DIMASSOC"},
      {"proxy of an older file",
       record("ACAD_PROXY_OBJECT", {T(100, "AcDbProxyObject"), I(90, 499), I(91, 500), I(93, 8), T(310, "01"),
                                    T(330, "2B"), T(330, "2A"), I(94, 0)}),
       {T(0, "CLASS"), T(1, "DIMASSOC"), T(2, "AcDbDimAssoc"), T(3, "Drawing object classes"), I(90, 0), I(280, 0),
        I(281, 0)},
       false,
       "ACAD_PROXY_OBJECT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto opened = read_ok(dimension_with_association(c.association, c.classes).text());
    EXPECT_TRUE(opened.drawing.read_losses.empty());
    const auto* dim = doc::kind_if<doc::Dimension>(doc::find_entity(opened.drawing, doc::Handle{0x2B})->kind);
    ASSERT_TRUE(dim);
    EXPECT_EQ(dim->assoc.empty(), !c.modelled);
    for (const DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1032}) {
      const auto saved = io::save_dxf_bytes(opened.drawing, v, io::DxfFileFormat::Text);
      // (The dimension has no graphics block, which the notes name.)
      for (const auto& n : saved.notes)
        for (const char* kind : {"DIMASSOC", "DICTIONARY", "ACAD_PROXY_OBJECT"})
          EXPECT_EQ(n.find(kind), std::string::npos) << n;
      EXPECT_EQ(pointer_problems(saved.bytes), std::vector<std::string>{});
      const File out(saved.bytes);
      const Rec* written_dim = out.at("2B");
      ASSERT_TRUE(written_dim);
      const Rec* xdict = out.at(File::xdict(*written_dim));
      ASSERT_TRUE(xdict);
      const Rec* assoc = out.at(File::entry(*xdict, "ACAD_DIMASSOC"));
      ASSERT_TRUE(assoc);
      EXPECT_EQ(assoc->kind, c.written_kind);
      EXPECT_EQ(assoc->get(330), xdict->get(5));
      const auto named = assoc->all(330);
      EXPECT_NE(std::find(named.begin(), named.end(), "2B"), named.end());
      std::size_t associations = 0;
      for (const auto& r : out.records) associations += r.kind == "DIMASSOC" || r.kind == "ACAD_PROXY_OBJECT";
      EXPECT_EQ(associations, 1u);
    }
  }
}

// ---- handle translation ------------------------------------------------------------------

TEST(DxfKeptRecords, HandleTranslationByCase) {
  doc::KeptRecordStore store;
  store.referenced_contexts[0x10] = doc::HandleContext{"LAYER", "WALLS"};
  store.referenced_contexts[0x11] = doc::HandleContext{"LAYER", "GONE"};
  io::KeptHandleMap m;
  m.store = &store;
  m.renumbered = {"2B", "2C"};
  m.renumbering = {{"2B", "1A0"}};
  m.written_identities = {{doc::HandleContext{"LAYER", "WALLS"}, "5F"}};
  m.kept_as_written = {0x3C, 0x11, 0x2C};
  const struct {
    const char* in;
    std::optional<std::string> out;
  } cases[] = {
      {"0", "0"},    {"000", "0"},  {"", "0"},          {" 2b ", "1A0"},  {"002B", "1A0"},
      {"2C", {}},    // renumbered without a new number: gone, even though valid as written
      {"10", "5F"},  // a layer of the file read, by its name in the file written
      {"11", {}},    // a layer that is not written
      {"3C", "3C"},  // an entity, valid as it is
      {"77", {}},    {"xyz", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(io::remap_handle(m, c.in), c.out) << "'" << c.in << "'";
}

TEST(DxfKeptRecords, RecordRewritePrunesWhatLeadsNowhere) {
  io::KeptHandleMap m;
  m.renumbered = {"A1", "A2", "A3"};
  m.renumbering = {{"A1", "101"}, {"A3", "103"}};
  m.kept_as_written = {0xE1};
  using G = doc::RawDxfTag;
  const std::vector<G> dict = {{"A1", 5},    {"{ACAD_REACTORS", 102}, {"A2", 330}, {"E1", 330}, {"}", 102},
                               {"A3", 330},  {"AcDbDictionary", 100}, {"one", 3},  {"A1", 350}, {"two", 3},
                               {"A2", 350},  {"three", 3},            {"E1", 360}, {" 2.5 ", 40}, {"+7", 70},
                               {"7.0", 71},  {"2", 290},              {"abc", 40}, {"A2", 1005}};
  std::vector<dxf::DxfTag> out;
  io::rewrite_record_groups(m, "DICTIONARY", dict, out);
  const std::vector<dxf::DxfTag> want = {
      T(0, "DICTIONARY"), T(5, "101"),   T(102, "{ACAD_REACTORS"), T(330, "E1"), T(102, "}"), T(330, "103"),
      T(100, "AcDbDictionary"), T(3, "one"), T(350, "101"), T(3, "three"), T(360, "E1"), R(40, 2.5), I(70, 7),
      T(71, "7.0"), dxf::DxfTag(290, dxf::DxfValue::from_bool(true)), T(40, "abc"), T(1005, "0")};
  EXPECT_EQ(out, want);

  // A reactor group with nothing left disappears whole; an application group with other data is
  // copied group by group.
  out.clear();
  io::rewrite_record_groups(m, "XRECORD",
                            std::vector<G>{{"{ACAD_REACTORS", 102}, {"A2", 330}, {"}", 102}, {"{MY", 102}, {"1.5", 40},
                                           {"}", 102}},
                            out);
  EXPECT_EQ(out, (std::vector<dxf::DxfTag>{T(0, "XRECORD"), T(102, "{MY"), R(40, 1.5), T(102, "}")}));

  // An associative action keeps the dependencies that resolve, with their count.
  out.clear();
  io::rewrite_record_groups(m, "ACDBASSOCACTION",
                            std::vector<G>{{"AcDbAssocAction", 100}, {"2", 90}, {"0", 90}, {"A1", 330}, {"0", 360},
                                           {"1", 90}, {"0", 90}, {"3", 90}, {"A1", 360}, {"77", 360}, {"A3", 360}},
                            out);
  EXPECT_EQ(out, (std::vector<dxf::DxfTag>{T(0, "ACDBASSOCACTION"), T(100, "AcDbAssocAction"), I(90, 2), I(90, 0),
                                           T(330, "101"), T(360, "0"), I(90, 1), I(90, 0), I(90, 2), T(360, "101"),
                                           T(360, "103")}));
}

// An associative action under the root dictionary with its dependencies: on the line 2C, on
// nothing (77), on the circle 2A, on no object (0), on a kept XRECORD nothing written leads to, and
// an XRECORD owned by the dependency on nothing.
Dxf assoc_file() {
  Dxf f;
  f.section("HEADER").add({T(9, "$ACADVER"), T(1, "AC1032"), T(9, "$HANDSEED"), T(5, "60")}).endsec();
  f.section("ENTITIES")
      .add({T(0, "CIRCLE"), T(5, "2A"), T(330, "1F"), T(100, "AcDbEntity"), T(8, "0"), T(100, "AcDbCircle"), R(10, 5),
            R(20, 5), R(30, 0), R(40, 2)})
      .add(line("2C", "0", 0, 0, 1, 1))
      .endsec();
  auto dependency = [](std::string_view handle, std::string_view target) {
    return std::vector<DxfTag>{T(0, "ACDBASSOCDEPENDENCY"), T(5, handle), T(330, "40"), T(100, "AcDbAssocDependency"),
                               I(90, 2), I(90, 0), I(290, 1), I(290, 0), I(290, 1), I(290, 1), I(90, 7),
                               T(330, target), I(290, 0), T(330, "0"), T(330, "0"), T(360, "0"), I(90, 0)};
  };
  f.section("OBJECTS")
      .add({T(0, "DICTIONARY"), T(5, "C"), T(330, "0"), T(100, "AcDbDictionary"), I(281, 1), T(3, "ACME_ACTION"),
            T(350, "40")})
      .add({T(0, "ACDBASSOCACTION"), T(5, "40"), T(330, "C"), T(100, "AcDbAssocAction"), I(90, 2), I(90, 0),
            T(330, "0"), T(360, "0"), I(90, 1), I(90, 0), I(90, 5), T(360, "41"), T(360, "42"), T(360, "43"),
            T(360, "44"), T(360, "45")})
      .add(dependency("41", "2C"))
      .add(dependency("42", "77"))
      .add(dependency("43", "2A"))
      .add(dependency("44", "0"))
      .add(dependency("45", "46"))
      .add({T(0, "XRECORD"), T(5, "46"), T(330, "99"), T(100, "AcDbXrecord"), I(280, 1), T(1, "orphan")})
      .add({T(0, "XRECORD"), T(5, "47"), T(330, "42"), T(100, "AcDbXrecord"), I(280, 1), T(1, "under 42")})
      .endsec()
      .eof();
  return f;
}

TEST(DxfKeptRecords, DependenciesOnWhatIsGoneAreDroppedAndCounted) {
  const struct {
    const char* name;
    bool erase_circle;
    std::vector<std::string> targets;  // the written dependencies' objects, in order
  } cases[] = {
      {"as read", false, {"2C", "2A", "0"}},
      {"circle erased", true, {"2C", "0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto opened = read_ok(assoc_file().text());
    if (c.erase_circle) ASSERT_TRUE(doc::store_remove(opened.drawing.model_space, doc::Handle{0x2A}));
    const auto saved = io::save_dxf_bytes(opened.drawing, DxfVersion::AC1032, io::DxfFileFormat::Text);
    EXPECT_EQ(pointer_problems(saved.bytes), std::vector<std::string>{});
    const File out(saved.bytes);
    std::vector<std::string> targets, written;
    for (const auto& r : out.records) {
      if (r.kind == "ACDBASSOCDEPENDENCY") {
        targets.push_back(r.all(330).at(1));
        written.push_back(r.get(5));
      }
      EXPECT_NE(r.get(1), "under 42");  // owned by a dropped dependency
      EXPECT_NE(r.get(1), "orphan");    // nothing written leads to it
    }
    EXPECT_EQ(targets, c.targets);
    // The action lists exactly the written dependencies.
    const Rec* action = out.first("ACDBASSOCACTION");
    ASSERT_TRUE(action);
    auto listed = action->all(360);
    ASSERT_FALSE(listed.empty());
    listed.erase(listed.begin());  // its action body: none
    EXPECT_EQ(listed, written);
    // The dependencies on what is gone are named; the objects hanging from them are not.
    std::vector<std::pair<std::string, std::uint64_t>> refused;
    for (const auto& w : saved.warnings)
      if (w.reason == io::UnwrittenReason::KeptObject) refused.emplace_back(w.record_type, w.count);
    EXPECT_EQ(refused, (std::vector<std::pair<std::string, std::uint64_t>>{{"ACDBASSOCDEPENDENCY", 5 - c.targets.size()}}));
  }
}

// A polyface mesh whose face names vertices it lacks reads as nothing and is kept as records; its
// members are never written on their own, so the head goes with them, named, instead of ending
// the file's sequence without its vertices.
TEST(DxfKeptRecords, AKeptSequenceHeadGoesWithItsMembers) {
  Dxf f;
  f.section("HEADER").add({T(9, "$ACADVER"), T(1, "AC1032"), T(9, "$HANDSEED"), T(5, "60")}).endsec();
  f.section("ENTITIES")
      .add({T(0, "POLYLINE"), T(5, "30"), T(100, "AcDbEntity"), T(8, "0"), T(100, "AcDbPolyFaceMesh"), I(66, 1),
            R(10, 0), R(20, 0), R(30, 0), I(70, 64), I(71, 1), I(72, 1)})
      .add({T(0, "VERTEX"), T(5, "31"), T(100, "AcDbEntity"), T(8, "0"), T(100, "AcDbVertex"),
            T(100, "AcDbPolyFaceMeshVertex"), R(10, 1), R(20, 1), R(30, 0), I(70, 192)})
      .add({T(0, "VERTEX"), T(5, "32"), T(100, "AcDbEntity"), T(8, "0"), T(100, "AcDbFaceRecord"), R(10, 0),
            R(20, 0), R(30, 0), I(70, 128), I(71, 1), I(72, 2), I(73, 3)})
      .add({T(0, "SEQEND"), T(5, "33"), T(100, "AcDbEntity"), T(8, "0")})
      .add(line("34", "0", 0, 0, 1, 1))
      .endsec()
      .eof();
  auto opened = read_ok(f.text());
  const auto saved = io::save_dxf_bytes(opened.drawing, DxfVersion::AC1032, io::DxfFileFormat::Text);
  const File out(saved.bytes);
  EXPECT_FALSE(out.first("POLYLINE"));
  EXPECT_TRUE(out.first("LINE"));
  std::uint64_t refused = 0;
  for (const auto& w : saved.warnings)
    if (w.reason == io::UnwrittenReason::KeptEntity && w.record_type == "POLYLINE") refused += w.count;
  EXPECT_EQ(refused, 1u);
}

// ---- proxies by release and class -------------------------------------------------------

TEST(DxfKeptRecords, ProxySizeGroupsFollowTheRelease) {
  const std::vector<dxf::DxfTag> proxy = {
      T(0, "  acad_proxy_entity "), T(5, "2F"),  T(330, "1F"), I(92, 7), T(100, "AcDbEntity"), T(100, "AcDbProxyEntity"),
      I(90, 498),                    I(91, 500), I(160, 8),    I(161, 9), I(162, 12), I(95, 33 * 65536 + 32), I(71, 5),
      I(97, 9),                      T(310, "00")};
  const struct {
    std::uint8_t release;
    std::vector<dxf::DxfTag> tail;  // the groups after the marker
  } cases[] = {
      {1, {I(90, 498), I(91, 500), I(92, 8), I(93, 9), I(95, 33 * 65536 + 32), T(310, "00")}},
      {2, {I(90, 498), I(91, 500), I(92, 8), I(93, 9), I(96, 12), I(95, 33 * 65536 + 32), T(310, "00")}},
      {4, {I(90, 498), I(91, 500), I(160, 8), I(161, 9), I(162, 12), I(95, 33 * 65536 + 32), T(310, "00")}},
      {5, {I(90, 498), I(91, 500), I(160, 8), I(161, 9), I(162, 12), I(71, 32), I(97, 33), T(310, "00")}},
  };
  for (const auto& c : cases) {
    std::vector<dxf::DxfTag> tags = proxy;
    tags.push_back(T(0, "LINE"));
    tags.push_back(I(92, 1));
    io::adapt_proxy_groups_for_version(tags, c.release);
    std::vector<dxf::DxfTag> want(proxy.begin(), proxy.begin() + 6);  // up to the marker: unchanged
    want.insert(want.end(), c.tail.begin(), c.tail.end());
    want.push_back(T(0, "LINE"));
    want.push_back(I(92, 1));
    EXPECT_EQ(tags, want) << int(c.release);
  }
  // Without a proxy record nothing changes; a proxy without its marker is copied.
  std::vector<dxf::DxfTag> plain = {T(0, "ACAD_PROXY_OBJECT"), I(160, 3), T(0, "LINE"), I(160, 3)};
  const auto before = plain;
  io::adapt_proxy_groups_for_version(plain, 0);
  EXPECT_EQ(plain, before);
}

TEST(DxfKeptRecords, ProxyDataAndClassIdsByCase) {
  using G = doc::RawDxfTag;
  EXPECT_EQ(io::proxy_class_id(std::vector<G>{{"{ACAD_REACTORS", 102}, {"9", 91}, {"}", 102}, {"501", 91}}), 501);
  EXPECT_EQ(io::proxy_class_id(std::vector<G>{{"x", 91}}), std::nullopt);
  EXPECT_EQ(io::proxy_class_id(std::vector<G>{{"1", 1000}, {"501", 91}}), std::nullopt);
  EXPECT_FALSE(io::proxy_has_data(std::vector<G>{{"AcDbProxyEntity", 100}, {"4", 92}, {"0", 96}}));
  EXPECT_TRUE(io::proxy_has_data(std::vector<G>{{"AcDbProxyEntity", 100}, {"12", 96}}));
  EXPECT_TRUE(io::proxy_has_data(std::vector<G>{{"AcDbProxyObject", 100}, {"3", 162}}));
  EXPECT_FALSE(io::proxy_has_data(std::vector<G>{{"12", 96}, {"AcDbProxyEntity", 100}}));
}

// A file holding CLASS records and a proxy object of class 501 under the root dictionary.
Dxf proxy_file(std::int64_t class_id, bool with_data) {
  Dxf f;
  f.section("HEADER").add({T(9, "$ACADVER"), T(1, "AC1032"), T(9, "$HANDSEED"), T(5, "60")}).endsec();
  f.section("CLASSES")
      .add({T(0, "CLASS"), T(1, "ACDBPLACEHOLDER"), T(2, "AcDbPlaceHolder"), T(3, "Drawing object classes"), I(90, 0),
            I(280, 0), I(281, 0)})
      .add({T(0, "CLASS"), T(1, "MYTHING"), T(2, "MyThing"), T(3, "My App"), I(90, 0), I(280, 1), I(281, 0)})
      .endsec();
  f.section("OBJECTS")
      .add({T(0, "DICTIONARY"), T(5, "C"), T(330, "0"), T(100, "AcDbDictionary"), I(281, 1), T(3, "MY_THING"),
            T(350, "50")});
  std::vector<dxf::DxfTag> proxy = {T(0, "ACAD_PROXY_OBJECT"), T(5, "50"), T(330, "C"), T(100, "AcDbProxyObject"),
                                    I(90, 499), I(91, class_id), I(95, 0x1F0021)};
  if (with_data) proxy.push_back(I(96, 8));
  proxy.push_back(T(310, "0102030405060708"));
  f.add(proxy).endsec().eof();
  return f;
}

TEST(DxfKeptRecords, ProxyObjectsKeepTheirClassOrAreCountedAsLeftOut) {
  const struct {
    const char* name;
    std::int64_t class_id;
    bool with_data;
    DxfVersion release;
    bool written;
  } cases[] = {
      {"kept class", 501, false, DxfVersion::AC1032, true},
      {"class number out of range", 502, false, DxfVersion::AC1032, false},
      {"class number below 500", 499, false, DxfVersion::AC1032, false},
      {"newer data at 2018", 501, true, DxfVersion::AC1032, true},
      {"newer data at 2004", 501, true, DxfVersion::AC1018, false},
      {"older data at 2004", 501, false, DxfVersion::AC1018, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto opened = read_ok(proxy_file(c.class_id, c.with_data).text());
    ASSERT_TRUE(opened.drawing.objects);
    EXPECT_TRUE(opened.drawing.objects->all_classes_kept);
    const auto saved = io::save_dxf_bytes(opened.drawing, c.release, io::DxfFileFormat::Text);
    EXPECT_EQ(pointer_problems(saved.bytes), std::vector<std::string>{});
    const File out(saved.bytes);
    const Rec* proxy = out.first("ACAD_PROXY_OBJECT");
    EXPECT_EQ(proxy != nullptr, c.written);
    if (proxy) {
      // Its class keeps its number: every CLASS record is written back in file order first.
      std::vector<std::string> classes;
      for (const auto& r : out.records)
        if (r.kind == "CLASS") classes.push_back(r.get(1));
      ASSERT_GE(classes.size(), 2u);
      EXPECT_EQ(classes[1], "MYTHING");
      EXPECT_EQ(proxy->get(91), "501");
      EXPECT_TRUE(saved.notes.empty());
    } else {
      ASSERT_EQ(saved.warnings.size(), 1u);
      EXPECT_EQ(saved.warnings[0].record_type, "ACAD_PROXY_OBJECT");
      EXPECT_EQ(saved.notes.back(),
                "DXF: this release can't carry these records kept from the file this drawing was read from, so they "
                "were left out: 1 ACAD_PROXY_OBJECT");
    }
  }
}

// ---- release adjustments and ACDSDATA -------------------------------------------------------

TEST(DxfKeptRecords, ConstraintGroupEntriesFollowTheRelease) {
  // The group's head: its first 360, H handles, two counts, J more groups, a flag and the pairs
  // naming the ids 7 and 8.
  auto group = [](std::int64_t handles, const std::vector<DxfTag>& entries) {
    std::vector<DxfTag> t = {T(0, "AcDbAssoc2dConstraintGroup "), T(5, "50"), T(100, "AcDbAssocAction"), I(90, 3),
                             T(100, "acdbassoc2dconstraintgroup"), I(90, 1), T(360, "0"), I(90, handles)};
    for (std::int64_t k = 0; k < std::min<std::int64_t>(handles, 2); ++k) t.push_back(T(360, "0"));
    t.insert(t.end(), {I(90, 0), I(90, 0), I(90, 0), I(290, 1), I(90, 2), T(1, "a"), I(90, 7), T(1, "b"), I(90, 8)});
    t.insert(t.end(), entries.begin(), entries.end());
    t.insert(t.end(), {T(100, "AcDbOther"), I(90, 7), I(70, 0), I(90, 1), I(90, 8), T(0, "EOF")});
    return t;
  };
  const std::vector<DxfTag> first = {I(90, 7), I(70, 0), I(90, 1), I(90, 8), I(90, 8), I(70, 1), I(90, 1), I(90, 7)};
  const std::vector<DxfTag> last = {I(90, 7), I(90, 1), I(90, 8), I(70, 0), I(90, 8), I(90, 1), I(90, 7), I(70, 1)};
  std::vector<DxfTag> decoy = {I(90, 7), I(70, 0), I(90, 1), I(90, 5)};  // names no id: passed over
  auto with_decoy = [&](const std::vector<DxfTag>& e) {
    std::vector<DxfTag> t = decoy;
    t.insert(t.end(), e.begin(), e.end());
    return t;
  };
  std::vector<DxfTag> missing = first;
  missing[4] = I(90, 9);
  const struct {
    const char* name;
    std::int64_t handles;
    std::vector<DxfTag> in;
    bool newer;
    std::vector<DxfTag> out;
  } cases[] = {
      {"older to newer", 1, first, true, last},
      {"already older", 1, first, false, first},
      {"newer to older", 2, last, false, first},
      {"already newer", 2, last, true, last},
      {"an entry missing", 1, missing, true, missing},
      {"too many handles", 100001, first, true, first},
      {"a position that fails", 1, with_decoy(first), true, with_decoy(last)},
  };
  for (const auto& c : cases) {
    std::vector<DxfTag> tags = group(c.handles, c.in);
    io::reorder_constraint_group_entries(tags, c.newer);
    EXPECT_EQ(tags, group(c.handles, c.out)) << c.name;
  }
  // Another record's groups are never touched.
  std::vector<DxfTag> other = group(1, first);
  other[0] = T(0, "ACDBASSOCACTION");
  const auto before = other;
  io::reorder_constraint_group_entries(other, true);
  EXPECT_EQ(other, before);

  // A list long enough to be cut into ranges for the cores: every group in it is reordered,
  // wherever it stands, and the records around it, alike in their groups, are not.
  std::vector<DxfTag> long_in, long_out;
  const auto append = [](std::vector<DxfTag>& to, std::vector<DxfTag> record) {
    if (record.back().code == 0) record.pop_back();  // the EOF of `group`
    to.insert(to.end(), record.begin(), record.end());
  };
  for (int i = 0; i < 50'000; ++i) {
    const std::vector<DxfTag> line = {T(0, "LINE"), T(8, "0"), I(90, i), I(70, 0), I(90, 7), I(90, 1), I(90, 8)};
    append(long_in, line);
    append(long_out, line);
    if (i % 4'999 == 0) {
      append(long_in, group(1, first));
      append(long_out, group(1, last));
    }
  }
  io::reorder_constraint_group_entries(long_in, true);
  EXPECT_TRUE(long_in == long_out);
}

TEST(DxfKeptRecords, RenderSettingsVersionFollowsTheRelease) {
  const struct {
    const char* type;
    std::optional<std::uint8_t> source;
    std::uint8_t target;
    std::int64_t in, out;
  } cases[] = {
      {"RENDERSETTINGS", 3, 5, 2, 3},        {"RENDERSETTINGS", 5, 1, 3, 2},
      {"RENDERSETTINGS", 5, 5, 3, 3},        {"RENDERSETTINGS", std::nullopt, 1, 3, 3},
      {"RAPIDRTRENDERSETTINGS", 5, 4, 2, 1}, {"RAPIDRTRENDERSETTINGS", 4, 5, 1, 2},
      {"RAPIDRTRENDERSETTINGS", 3, 5, 2, 2}, {"MENTALRAYRENDERSETTINGS", 0, 4, 2, 3},
  };
  for (const auto& c : cases) {
    std::vector<dxf::DxfTag> tags = {T(0, c.type), T(100, "AcDbRenderSettings"), I(90, c.in), I(90, 9),
                                     T(100, "AcDbOther"), I(90, 9)};
    io::adjust_render_settings_version(tags, c.source, c.target);
    EXPECT_EQ(tags[2], I(90, c.out)) << c.type;
    EXPECT_EQ(tags[3], I(90, 9));
    EXPECT_EQ(tags[5], I(90, 9));
  }
}

TEST(DxfKeptRecords, AcdsDataKeepsOnlyRecordsOfWrittenObjects) {
  doc::Drawing d = doc::new_imperial_drawing();
  auto& store = doc::objects_mut(d);
  store.acds_groups = {{"21", 70},          {"2", 71},          {"ACDSSCHEMA", 0}, {"0", 90},    {"AcDb3DSolid", 1},
                       {" acdsrecord ", 0}, {"0", 90},          {"AcDbDs::ID", 2}, {"0001F", 320}, {"ACDSRECORD", 0},
                       {"AcDbDs::ID", 2},   {"99", 320}};
  const struct {
    const char* name;
    bool release_2013;
    std::vector<std::string> handles;
    std::size_t records;  // ACDSRECORDs written; 0 means no section
  } cases[] = {
      {"2010", false, {"1F"}, 0},
      {"solid written", true, {"1F"}, 1},
      {"both written", true, {"1F", "99"}, 2},
      {"none written", true, {"7"}, 0},
  };
  for (const auto& c : cases) {
    std::vector<dxf::DxfTag> tags = {T(0, "SECTION"), T(2, "OBJECTS")};
    for (const auto& h : c.handles) tags.insert(tags.end(), {T(0, "3DSOLID"), T(5, h)});
    tags.insert(tags.end(), {T(0, "ENDSEC"), T(0, "EOF")});
    io::write_kept_acds_data(tags, d, c.release_2013);
    std::size_t records = 0, schemas = 0;
    bool section = false;
    for (std::size_t i = 0; i < tags.size(); ++i) {
      if (tags[i] == T(2, "ACDSDATA")) {
        section = true;
        EXPECT_EQ(tags[i + 1], I(70, 21));
      }
      if (tags[i].code == 0 && base::iequals_ascii(base::trim(tags[i].value.text()), "ACDSRECORD")) ++records;
      if (tags[i] == T(0, "ACDSSCHEMA")) ++schemas;
    }
    EXPECT_EQ(records, c.records) << c.name;
    EXPECT_EQ(section, c.records > 0) << c.name;
    EXPECT_EQ(schemas, c.records > 0 ? 1u : 0u) << c.name;
    EXPECT_EQ(tags.back(), T(0, "EOF"));
  }
}

// ---- clipped block references --------------------------------------------------------------

doc::Drawing clipped_drawing(const doc::InsertClip& clip, doc::Vec3 base, double rotation, double scale) {
  doc::Drawing d = doc::new_imperial_drawing();
  doc::Block b = doc::new_block("B");
  b.base = base;
  (void)doc::store_insert(b.entities, doc::entity_from_kind(doc::make_kind(doc::Line{{0, 0, 0}, {10, 10, 0}}), doc::Handle{0x300}));
  d.blocks.insert(std::move(b));
  doc::Insert ins;
  ins.block = "B";
  ins.insert = {100, 50, 0};
  ins.rotation = rotation;
  ins.scale = {scale, scale, 1};
  ins.clip = clip;
  (void)doc::store_insert(d.model_space, doc::entity_from_kind(doc::make_kind(ins), doc::Handle{0x301}));
  return d;
}

TEST(DxfKeptRecords, ClipsOfBlockReferencesSurviveSaveAndOpen) {
  const struct {
    const char* name;
    doc::InsertClip clip;
  } cases[] = {
      {"rectangle", {{{1, 2}, {4, 5}}, true, false}},
      {"polygon", {{{0, 0}, {6, 0}, {6, 3}, {2, 5}}, true, false}},
      {"inverted", {{{1, 1}, {5, 1}, {3, 4}}, true, true}},
      {"display off", {{{1, 1}, {5, 1}, {3, 4}}, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const doc::Drawing d = clipped_drawing(c.clip, {2, 3, 0}, 0.5, 2.0);
    const auto saved = io::save_dxf_bytes(d, DxfVersion::AC1032, io::DxfFileFormat::Text);
    EXPECT_EQ(pointer_problems(saved.bytes), std::vector<std::string>{});
    const File out(saved.bytes);
    const Rec* filter = out.first("SPATIAL_FILTER");
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->get(70), std::to_string(c.clip.points.size()));
    bool roundtrip = false;
    for (const auto& r : out.records)
      for (const auto& g : r.groups) roundtrip = roundtrip || (g.code == 102 && g.value == "ACAD_INVERTEDCLIP_ROUNDTRIP");
    EXPECT_EQ(roundtrip, c.clip.inverted);
    // Read back: the clip is on the reference again, the filter records are not kept.
    auto again = read_ok(saved.bytes);
    const doc::Entity* e = doc::store_find(again.drawing.model_space, doc::Handle{0x301});
    ASSERT_TRUE(e);
    const auto* ins = doc::kind_if<doc::Insert>(e->kind);
    ASSERT_TRUE(ins && ins->clip);
    EXPECT_EQ(ins->clip->enabled, c.clip.enabled);
    EXPECT_EQ(ins->clip->inverted, c.clip.inverted);
    ASSERT_EQ(ins->clip->points.size(), c.clip.points.size());
    for (std::size_t i = 0; i < c.clip.points.size(); ++i) {
      EXPECT_NEAR(ins->clip->points[i].x, c.clip.points[i].x, 1e-9);
      EXPECT_NEAR(ins->clip->points[i].y, c.clip.points[i].y, 1e-9);
    }
    if (again.drawing.objects) {
      for (const auto& r : again.drawing.objects->records()) EXPECT_NE(r.type, "SPATIAL_FILTER");
    }
    // A second save gives one filter again, not two.
    const auto twice = io::save_dxf_bytes(again.drawing, DxfVersion::AC1032, io::DxfFileFormat::Text);
    std::size_t filters = 0;
    for (const auto& r : File(twice.bytes).records) filters += r.kind == "SPATIAL_FILTER";
    EXPECT_EQ(filters, 1u);
  }
}

TEST(DxfKeptRecords, UnusableClipsGetNoFilter) {
  // A singular transform (scale 0) gets no filter; without a clip the drawing is written as it is.
  const auto singular = io::add_clip_filters(clipped_drawing({{{1, 2}, {4, 5}}, true, false}, {}, 0, 0));
  ASSERT_TRUE(singular && singular->objects);
  for (const auto& r : singular->objects->records()) EXPECT_NE(r.type, "SPATIAL_FILTER");
  doc::Drawing plain = clipped_drawing({{{1, 2}, {4, 5}}, true, false}, {}, 0, 1);
  ASSERT_TRUE(io::add_clip_filters(plain));
  doc::Insert* ins = doc::kind_if<doc::Insert>(doc::store_get_mut(plain.model_space, doc::Handle{0x301})->kind);
  ins->clip.reset();
  EXPECT_FALSE(io::add_clip_filters(plain));
}

}  // namespace dxf_kept_records_tests
