// What a DXF file holds that the drawing does not keep: counted by kind when it is read, named in
// every save's notes and warnings, never dropped in silence; and on the shared corpus, every
// kind of record that a converted drawing lacks is named.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "dxf/reader.hpp"
#include "dxf/sections.hpp"
#include "dxf_read_test_util.hpp"
#include "dxf_write_check.hpp"
#include "io/dxf_read/losses.hpp"
#include "io/save.hpp"
#include "test_files.hpp"

namespace dxf_losses_tests {

using namespace dxf_read_test;
namespace doc = ovik::doc;
namespace io = ovik::io;
namespace fs = std::filesystem;

using Counts = std::map<std::string, std::uint64_t, std::less<>>;

// A header variable of a written file as "code=value", empty when the file lacks it.
std::string header_group(std::string_view bytes, std::string_view name) {
  const auto groups = dxf_check::groups_of(bytes);
  for (std::size_t i = 0; i + 1 < groups.size(); ++i)
    if (groups[i].code == 9 && groups[i].value == name)
      return std::to_string(groups[i + 1].code) + "=" + groups[i + 1].value;
  return {};
}

// A file with one of each kind of data this build does not keep.
std::string file_with_losses() {
  Dxf d;
  d.section("HEADER").add({T(9, "$ACADVER"), T(1, "AC1027"), T(9, "$DIMTXT"), R(40, 2.5)}).endsec();
  d.section("TABLES")
      .add({T(0, "TABLE"), T(2, "APPID"), T(0, "APPID"), T(5, "A1"), T(2, "ACAD"), I(70, 0), T(0, "APPID"), T(5, "A2"),
            T(2, "MYAPP"), I(70, 0), T(0, "ENDTAB")})
      .add({T(0, "TABLE"), T(2, "STYLE"), T(0, "STYLE"), T(5, "B1"), T(2, ""), I(70, 1), T(3, "ltypeshp.shx"), T(0, "STYLE"),
            T(5, "B2"), T(2, "Notes"), I(70, 0), T(3, "txt"), T(0, "ENDTAB")})
      .add({T(0, "TABLE"), T(2, "DIMSTYLE"), T(0, "DIMSTYLE"), T(105, "B3"), T(2, "ISO-25"), R(140, 2.5), T(0, "ENDTAB")})
      .endsec();
  d.section("BLOCKS")
      .add({T(0, "BLOCK"), T(8, "0"), R(10, 0), R(20, 0), T(0, "ENDBLK")})
      .add({T(0, "BLOCK"), T(2, ""), T(8, "0"), R(10, 0), R(20, 0)})
      .add(line("40", "0", 0, 0, 1, 1))
      .add({T(0, "ENDBLK")})
      .endsec();
  d.section("ENTITIES")
      .add({T(0, "LINE"), T(5, "50"), T(102, "{ACAD_XDICTIONARY"), T(360, "51"), T(102, "}"), T(100, "AcDbEntity"), T(8, "0"),
            T(100, "AcDbLine"), R(10, 0), R(20, 0), R(11, 4), R(21, 3), T(1001, "MYAPP"), T(1000, "tag"), I(1070, 7)})
      .endsec();
  d.section("OBJECTS")
      .add({T(0, "DICTIONARY"), T(5, "C"), T(330, "0"), T(100, "AcDbDictionary"), T(3, "ACAD_GROUP"), T(350, "D"),
            T(3, "ACAD_PLOTSTYLENAME"), T(350, "E"), T(3, "ACAD_IMAGE_DICT"), T(350, "F"), T(3, "OVIK_HANDSEED"),
            T(350, "60"), T(3, "MY_DATA"), T(350, "61"), T(3, "ACAD_SCALELIST"), T(350, "62")})
      .add({T(0, "DICTIONARY"), T(5, "D"), T(330, "C"), T(3, "Doors"), T(350, "63")})
      .add({T(0, "GROUP"), T(5, "63"), T(330, "D"), T(300, ""), I(70, 0), I(71, 1), T(340, "50")})
      .add({T(0, "ACDBDICTIONARYWDFLT"), T(5, "E"), T(330, "C"), T(3, "Normal"), T(350, "64"), T(3, "Unused"),
            T(350, "65"), T(340, "64")})
      .add({T(0, "ACDBPLACEHOLDER"), T(5, "64"), T(330, "E")})
      .add({T(0, "ACDBPLACEHOLDER"), T(5, "65"), T(330, "E")})
      .add({T(0, "DICTIONARY"), T(5, "F"), T(330, "C"), T(3, "photo"), T(350, "66")})
      .add({T(0, "IMAGEDEF"), T(5, "66"), T(330, "F"), T(1, "photo.png")})
      .add({T(0, "XRECORD"), T(5, "60"), T(330, "C"), T(100, "AcDbXrecord"), I(280, 1), T(1, "200")})
      .add({T(0, "XRECORD"), T(5, "61"), T(330, "C"), T(100, "AcDbXrecord"), I(280, 1), T(1, "theirs")})
      .add({T(0, "DICTIONARY"), T(5, "51"), T(330, "50"), T(100, "AcDbDictionary")})
      .add({T(0, "DICTIONARY"), T(5, "62"), T(330, "C"), T(3, "A"), T(350, "67"), T(3, "B"), T(350, "68")})
      .add({T(0, "SCALE"), T(5, "67"), T(330, "62"), T(100, "AcDbScale"), I(70, 0), T(300, "1:2"), R(140, 1), R(141, 2), I(290, 0)})
      .add({T(0, "SCALE"), T(5, "68"), T(330, "62"), T(100, "AcDbScale"), I(70, 0), T(300, "1:2"), R(140, 1), R(141, 2), I(290, 0)})
      .endsec();
  d.section("THUMBNAILIMAGE").add({I(90, 2), T(310, "0102")}).endsec();
  d.section("ACDSDATA").add({T(0, "ACDSSCHEMA"), I(90, 0), T(0, "ACDSRECORD"), I(90, 0)}).endsec();
  d.eof();
  return d.text();
}

TEST(DxfLosses, ReadingCountsWhatTheDrawingDoesNotKeep) {
  const auto read = read_ok(file_with_losses());
  // The group is read, so it is no loss.
  ASSERT_EQ(read.drawing.groups.size(), 1u);
  EXPECT_EQ(read.drawing.groups[0].name, "Doors");
  EXPECT_EQ(read.drawing.groups[0].members, std::vector<ovik::doc::Handle>{ovik::doc::Handle{0x50}});
  EXPECT_EQ(read.drawing.read_losses, (Counts{
                                          // The ACDSDATA section, the application names, MY_DATA,
                                          // the line's extension dictionary, MYAPP's data and the
                                          // image dictionary with its definition (the drawing has
                                          // no image to write them from) are kept records, which
                                          // a save writes back; so is the preview image. The
                                          // line's empty dictionary holds nothing to lose.
                                          {"ACDBPLACEHOLDER object", 1},  // the unused plot-style name
                                          {"SCALE object", 1},   // a second scale of the same name
                                          {"shape-file STYLE record", 1},
                                          {"unnamed BLOCK record", 2},
                                      }));
  // What is kept is not counted: the scale, the style, the layouts, the structure dictionaries.
  ASSERT_EQ(read.drawing.anno_scales.size(), 1u);
  EXPECT_EQ(read.drawing.anno_scales[0].name, "1:2");
}

// A nameless shape-file style that a line type's shapes use is written again from the line
// type: nothing is lost, also when the drawing's own file is read back.
TEST(DxfLosses, ShapeFilesOfLineTypesAreKept) {
  Dxf d;
  d.section("TABLES")
      .add({T(0, "TABLE"), T(2, "LTYPE"), T(0, "LTYPE"), T(5, "L1"), T(100, "AcDbSymbolTableRecord"),
            T(100, "AcDbLinetypeTableRecord"), T(2, "BATTING"), I(70, 0), T(3, ""), I(72, 65), I(73, 1), R(40, 0.5),
            R(49, 0.5), I(74, 4), I(75, 132), T(340, "S1"), R(46, 1.0), R(50, 0.0), R(44, 0.0), R(45, 0.0), T(0, "ENDTAB")})
      .add({T(0, "TABLE"), T(2, "STYLE"), T(0, "STYLE"), T(5, "S1"), T(2, ""), I(70, 1), T(3, "ltypeshp.shx"), T(0, "ENDTAB")})
      .endsec()
      .eof();
  const auto read = read_ok(d.text());
  EXPECT_TRUE(read.drawing.read_losses.empty());
  const auto saved = io::save_dxf_bytes(read.drawing, std::nullopt, io::DxfFileFormat::Text);
  EXPECT_NE(saved.bytes.find("ltypeshp.shx"), std::string::npos);
  const auto again = read_ok(saved.bytes);
  EXPECT_TRUE(again.drawing.read_losses.empty()) << again.drawing.read_losses.begin()->first;
  EXPECT_TRUE(io::save_dxf_bytes(again.drawing, std::nullopt, io::DxfFileFormat::Text).notes.empty());
}

// A kind named after the file's own text is shown short and printable: a record type can be
// anything, terminal escape sequences included.
TEST(DxfLosses, KindsFromTheFileAreShownShortAndPrintable) {
  Dxf d;
  d.section("OBJECTS")
      .add({T(0, "DICTIONARY"), T(5, "C"), T(330, "0")})
      .add({T(0, "\x1B]2;owned\x07" + std::string(200, 'X')), T(5, "D"), T(330, "C")})
      .endsec()
      .eof();
  // Text DXF is written with control characters in their caret form: the file holds them raw.
  std::string text = d.text();
  for (const auto& [caret, raw] : {std::pair{"^[", "\x1B"}, std::pair{"^G", "\x07"}}) text.replace(text.find(caret), 2, raw);
  const auto read = read_ok(text);
  ASSERT_EQ(read.drawing.read_losses.size(), 1u);
  EXPECT_EQ(read.drawing.read_losses.begin()->first, "\\x1B]2;owned\\x07" + std::string(70, 'X') + "\u2026 object");
}

// A dictionary that holds nothing (no entry, or only entries naming such dictionaries, and no
// data of its own) loses nothing when it is left out; one that leads to data, or to itself, is
// counted with what it leads to.
TEST(DxfLosses, DictionariesHoldingNothingAreNoLoss) {
  using G = std::vector<ovik::dxf::DxfTag>;
  const G manager = {T(3, "AcDbContextDataManager"), T(360, "52")};
  struct Case {
    const char* what;
    G xdict_entries;
    std::vector<G> objects;
    Counts lost;
  };
  const Case cases[] = {
      {"empty extension dictionary", {}, {}, {}},
      {"scale manager of a text at no scale",
       manager,
       {{T(0, "DICTIONARY"), T(5, "52"), T(330, "51"), T(3, "ACDB_ANNOTATIONSCALES"), T(350, "53")},
        {T(0, "DICTIONARY"), T(5, "53"), T(330, "52")}},
       {}},
      {"a dictionary with extended data",
       manager,
       {{T(0, "DICTIONARY"), T(5, "52"), T(330, "51"), T(1001, "MYAPP"), T(1000, "x")}},
       {{"DICTIONARY object", 2}}},
      {"a dictionary leading to a record",
       manager,
       {{T(0, "DICTIONARY"), T(5, "52"), T(330, "51"), T(3, "ACDB_ANNOTATIONSCALES"), T(350, "53")},
        {T(0, "XRECORD"), T(5, "53"), T(330, "52"), T(100, "AcDbXrecord"), T(1, "data")}},
       {{"DICTIONARY object", 2}, {"XRECORD object", 1}}},
      {"dictionaries naming each other",
       manager,
       {{T(0, "DICTIONARY"), T(5, "52"), T(330, "51"), T(3, "BACK"), T(350, "51")}},
       {{"DICTIONARY object", 2}}},
  };
  for (const auto& c : cases) {
    G xdict = {T(0, "DICTIONARY"), T(5, "51"), T(330, "50"), T(100, "AcDbDictionary")};
    xdict.insert(xdict.end(), c.xdict_entries.begin(), c.xdict_entries.end());
    Dxf d;
    d.section("ENTITIES")
        .add({T(0, "LINE"), T(5, "50"), T(102, "{ACAD_XDICTIONARY"), T(360, "51"), T(102, "}"), T(100, "AcDbEntity"),
              T(8, "0"), T(100, "AcDbLine"), R(10, 0), R(20, 0), R(11, 4), R(21, 3)})
        .endsec();
    auto& objects = d.section("OBJECTS");
    objects.add({T(0, "DICTIONARY"), T(5, "C"), T(330, "0"), T(100, "AcDbDictionary")}).add(xdict);
    for (const auto& o : c.objects) objects.add(o);
    objects.endsec().eof();
    EXPECT_EQ(read_ok(d.text()).drawing.read_losses, c.lost) << c.what;
  }
}

TEST(DxfLosses, EverySaveNamesThemInItsNotesAndWarnings) {
  const auto read = read_ok(file_with_losses());
  const auto saved = io::save_dxf_bytes(read.drawing, std::nullopt, io::DxfFileFormat::Text);
  EXPECT_EQ(saved.notes.back(),
            "DXF: these were left out: 1 ACDBPLACEHOLDER object, "
            "1 SCALE object, 1 shape-file STYLE record, 2 unnamed BLOCK records");
  Counts warned;
  for (const auto& w : saved.warnings)
    if (w.reason == io::UnwrittenReason::LeftOut) warned[w.record_type] += w.count;
  // $DIMTXT 2.5, which the current style holds as 0.18, is written as the header held it.
  EXPECT_EQ(warned, read.drawing.read_losses);
  EXPECT_EQ(header_group(saved.bytes, "$DIMTXT"), "40=2.5");
  // A second save says the same: the counts stay with the drawing.
  EXPECT_EQ(io::save_dxf_bytes(read.drawing, std::nullopt, io::DxfFileFormat::Binary).notes, saved.notes);
}

TEST(DxfLosses, NewDrawingsLoseNothing) {
  for (const doc::Drawing& d : {doc::new_imperial_drawing(), doc::new_metric_drawing()}) {
    const auto saved = io::save_dxf_bytes(d, std::nullopt, io::DxfFileFormat::Text);
    EXPECT_TRUE(saved.notes.empty()) << saved.notes.front();
    EXPECT_TRUE(saved.warnings.empty());
  }
  // A dimension variable set in the header but not in the style is written as the header holds
  // it, and so is one no style carries; a style the header names but the drawing lacks leaves
  // the header's values.
  doc::Drawing d = doc::new_imperial_drawing();
  doc::set_header_var(d.header, "DIMASZ", 3.0);
  doc::set_header_var(d.header, "DIMDSEP", std::string(","));
  doc::set_header_var(d.header, "DIMASO", std::int64_t{1});
  doc::set_header_var(d.header, "DIMLTYPE", std::string("DASHED"));
  const auto saved = io::save_dxf_bytes(d, std::nullopt, io::DxfFileFormat::Text);
  EXPECT_EQ(saved.notes, std::vector<std::string>{});
  EXPECT_EQ(header_group(saved.bytes, "$DIMASZ"), "40=3.0");
  EXPECT_EQ(header_group(saved.bytes, "$DIMDSEP"), "70=44");
  EXPECT_EQ(header_group(saved.bytes, "$DIMASO"), "70=1");
  EXPECT_EQ(header_group(saved.bytes, "$DIMLTYPE"), "6=DASHED");
  doc::set_header_var(d.header, "DIMSTYLE", std::string("NOT THERE"));
  EXPECT_EQ(io::save_dxf_bytes(d, std::nullopt, io::DxfFileFormat::Text).notes, std::vector<std::string>{});
}

TEST(DxfLosses, KindsWithTheirCounts) {
  struct Case { std::string_view kind; std::uint64_t n; std::string_view text; };
  const Case cases[] = {
      {"GROUP object", 1, "1 GROUP object"},
      {"GROUP object", 13, "13 GROUP objects"},
      {"entity extension dictionary", 2, "2 entity extension dictionaries"},
      {"DIMSTYLE record's settings", 3, "3 DIMSTYLE records' settings"},
      {"BLOCK record with a repeated name", 2, "2 BLOCK records with a repeated name"},
      {"preview image", 2, "2 preview images"},
  };
  for (const auto& c : cases) EXPECT_EQ(io::left_out_phrase(c.kind, c.n), c.text);
}

// ---- the shared corpus --------------------------------------------------------------------------

// Record type -> count, per section, of a whole file; the extended-data groups of the entities
// of each type count as a kind of their own ("extended data of LINE").
using Inventory = std::map<std::pair<std::string, std::string>, std::uint64_t>;
constexpr std::string_view kExtendedDataOf = "extended data of ";

// A 2D POLYLINE is written back as an LWPOLYLINE and a polygon mesh as 3D faces, so these record
// types (and their extended data) are counted together, and the VERTEX and SEQEND records of a sequence with their head
// (the ezdxf comparison checks what each one holds).
std::string_view record_family(std::string_view kind) {
  if (kind == "POLYLINE" || kind == "LWPOLYLINE" || kind == "3DFACE") return "POLYLINE";
  return kind;
}

Inventory inventory_of(std::string_view bytes) {
  Inventory out;
  auto tokens = ovik::dxf::tokenize_dxf(bytes, ovik::dxf::DXF_TAG_LIMIT_DEFAULT);
  if (!tokens) return out;
  for (const auto& section : ovik::dxf::split_dxf_sections(tokens->tags)) {
    const std::string name(section.name);
    const auto records = ovik::dxf::split_dxf_records(section.tags);
    // The dictionaries of OBJECTS: their entry names and the handles the entries name, and
    // whether they carry data of their own.
    struct Dictionary {
      std::vector<std::pair<std::string, std::string>> entries;
      bool data = false;
    };
    std::map<std::string, Dictionary> dictionaries;
    if (name == "OBJECTS")
      for (const auto& r : records) {
        if (r.kind != "DICTIONARY") continue;
        Dictionary dict;
        std::string handle;
        for (const auto& t : r.tags) {
          const std::string text = ovik::dxf::dxf_value_to_string(t.value);
          if (t.code == 5) handle = text;
          else if (t.code == 3) dict.entries.emplace_back(text, std::string());
          else if ((t.code == 350 || t.code == 360) && !dict.entries.empty()) dict.entries.back().second = text;
          dict.data = dict.data || t.code >= 1000 || (t.code == 102 && text == "{ACAD_XDICTIONARY");
        }
        dictionaries.emplace(handle, std::move(dict));
      }
    // A dictionary holding no entry, or only entries naming such dictionaries or a space's sort
    // table (the draw order a save writes as the order of the space), carries nothing.
    std::function<bool(const std::string&, int)> holds_nothing = [&](const std::string& h, int depth) {
      const auto it = dictionaries.find(h);
      if (it == dictionaries.end() || it->second.data || depth > 64) return false;
      return std::all_of(it->second.entries.begin(), it->second.entries.end(), [&](const auto& e) {
        return e.first == "ACAD_SORTENTS" || holds_nothing(e.second, depth + 1);
      });
    };
    for (const auto& r : records) {
      if (name == "TABLES" && (r.kind == "TABLE" || r.kind == "ENDTAB")) continue;
      // An empty dictionary, or one that holds only the layer-state dictionary, carries nothing:
      // a save writes them when there is something to hold.
      if (name == "OBJECTS" && r.kind == "DICTIONARY") {
        std::vector<std::string> entries;
        for (const auto& t : r.tags)
          if (t.code == 3) entries.emplace_back(t.value.text());
        if (entries.empty() || entries == std::vector<std::string>{"ACAD_LAYERSTATES"}) continue;
        const auto* handle = [&]() -> const DxfTag* {
          for (const auto& t : r.tags)
            if (t.code == 5) return &t;
          return nullptr;
        }();
        if (handle && holds_nothing(ovik::dxf::dxf_value_to_string(handle->value), 0)) continue;
      }
      const bool entities = name == "ENTITIES" || name == "BLOCKS";
      if (!entities || (r.kind != "VERTEX" && r.kind != "SEQEND"))
        ++out[{name, std::string(entities ? record_family(r.kind) : std::string_view(r.kind))}];
      if (!entities) continue;
      for (const auto& t : r.tags)
        if (t.code >= 1000) ++out[{name, std::string(kExtendedDataOf) + std::string(record_family(r.kind))}];
    }
  }
  return out;
}

// Whether the notes name a kind of record the output lacks. Extended data is named as such, or
// with its record when the whole record is left out.
bool named_in(const std::string& notes, const std::pair<std::string, std::string>& kind) {
  const auto word = [&](std::string_view w) {
    for (std::size_t at = notes.find(w); at != std::string::npos; at = notes.find(w, at + 1)) {
      const std::size_t end = at + w.size();
      if ((at == 0 || notes[at - 1] == ' ') && (end == notes.size() || notes[end] == ',' || notes[end] == '\n' ||
                                                 notes[end] == ' '))
        return true;
    }
    return false;
  };
  if (kind.second.starts_with(kExtendedDataOf))
    return word("extended-data groups") || word("extended-data group") || word(kind.second.substr(kExtendedDataOf.size()));
  if (kind.first == "BLOCKS" && kind.second == "ENDBLK") return word("BLOCK");
  return word(kind.second);
}

// Converting a real drawing names, in the notes of the read and of the save, every kind of
// record the output lacks. The classes are left aside: the writer lists those of what it writes.
// The converted file itself loses nothing when it is read and saved again.
TEST(DxfLosses, CorpusOutputsLackNothingTheNotesDoNotName) {
  const fs::path dir = ovik_test::corpus_dxf_dir();
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".dxf") continue;
    const std::string bytes = ovik_test::read_file_bytes(entry.path());
    auto opened = io::open_drawing(bytes, entry.path().filename().string());
    ASSERT_TRUE(opened.has_value()) << entry.path();
    const auto saved = io::save_dxf_bytes(opened->drawing, std::nullopt, io::DxfFileFormat::Text);
    std::string notes;
    for (const auto& n : opened->notes) notes += n + "\n";
    for (const auto& n : saved.notes) notes += n + "\n";
    const Inventory before = inventory_of(bytes);
    const Inventory after = inventory_of(saved.bytes);
    for (const auto& [kind, n] : before) {
      if (kind.first == "CLASSES") continue;
      // A sort table's order is written as the order of the space's records.
      if (kind.second == "SORTENTSTABLE") continue;
      const auto it = after.find(kind);
      const std::uint64_t left = it == after.end() ? 0 : it->second;
      if (left >= n) continue;
      // A multileader written as its parts leaves its extension dictionary behind with it.
      if (kind == std::pair<std::string, std::string>{"OBJECTS", "DICTIONARY"} &&
          notes.find("written as its leaders, text and block references") != std::string::npos) {
        std::uint64_t leaders = 0;
        for (const auto& section : {"ENTITIES", "BLOCKS"})
          if (const auto m = before.find({section, "MULTILEADER"}); m != before.end()) leaders += m->second;
        if (n - left <= leaders) continue;
      }
      EXPECT_TRUE(named_in(notes, kind))
          << entry.path().filename() << ": " << kind.first << " " << kind.second << " " << n << " -> " << left
          << " not named in:\n" << notes;
    }
    const auto again = io::open_drawing(saved.bytes, "again.dxf");
    ASSERT_TRUE(again.has_value()) << entry.path();
    EXPECT_EQ(again->drawing.read_losses, Counts{}) << entry.path().filename();
    EXPECT_EQ(io::save_dxf_bytes(again->drawing, std::nullopt, io::DxfFileFormat::Text).notes,
              std::vector<std::string>{}) << entry.path().filename();
    ++files;
  }
  EXPECT_GT(files, 0u);
}

// Converting a corpus drawing names as left out only what this build does not keep yet (a few
// object kinds), and of the records kept, only solids and regions whose modeller
// data a 2013-or-later file cannot carry: dimension variables, extended data and the like never.
TEST(DxfLosses, CorpusConversionsNameOnlyTheKindsNotKeptYet) {
  const fs::path dir = ovik_test::corpus_dxf_dir();
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  // The proxies of R13 and R14 files that stand for a scale list and a multileader style: the
  // drawing writes its own.
  const std::set<std::string> not_kept_yet = {"ACAD_PROXY_OBJECT object"};
  const std::set<std::string> solids = {"REGION", "3DSOLID", "BODY"};
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".dxf") continue;
    auto opened = io::open_drawing(ovik_test::read_file_bytes(entry.path()), entry.path().filename().string());
    ASSERT_TRUE(opened.has_value()) << entry.path();
    const auto saved = io::save_dxf_bytes(opened->drawing, std::nullopt, io::DxfFileFormat::Text);
    for (const auto& w : saved.warnings) {
      if (w.reason == io::UnwrittenReason::LeftOut) {
        EXPECT_TRUE(not_kept_yet.contains(w.record_type)) << entry.path().filename() << ": " << w.record_type;
      } else if (w.reason == io::UnwrittenReason::KeptEntity) {
        EXPECT_TRUE(solids.contains(w.record_type)) << entry.path().filename() << ": " << w.record_type;
      } else if (w.reason == io::UnwrittenReason::KeptObject || w.reason == io::UnwrittenReason::NoWriter) {
        ADD_FAILURE() << entry.path().filename() << ": " << w.record_type;
      }
    }
    ++files;
  }
  EXPECT_GT(files, 0u);
}

}  // namespace dxf_losses_tests
