// Multiline texts in columns across releases: before 2018 a text's further columns are records of
// their own, linked from the ACAD extended data of its first record; a 2018 file holds the whole
// text and its column settings in one record. A save folds or writes the settings for the
// release, and nothing in the file points at a record it does not hold.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>

#include "doc/kinds/text.hpp"
#include "dxf_read_test_util.hpp"
#include "dxf_write_check.hpp"
#include "dxf_write_test_util.hpp"
#include "io/open.hpp"
#include "io/save.hpp"
#include "test_files.hpp"

namespace dxf_mtext_columns_tests {

namespace fs = std::filesystem;
using namespace ovik;
using dxf_read_test::Dxf;
using dxf_read_test::I;
using dxf_read_test::R;
using dxf_read_test::T;
using dxfw_test::kAllReleases;
using ovik::dxf::DxfTag;
using ovik::dxf::DxfVersion;

constexpr io::DxfFileFormat kFormats[] = {io::DxfFileFormat::Text, io::DxfFileFormat::Binary};

std::vector<DxfTag> mtext(std::string_view handle, std::string_view contents, double x, double width,
                          std::vector<DxfTag> xdata = {}) {
  std::vector<DxfTag> r{T(0, "MTEXT"), T(5, handle),   T(330, "1F"), T(100, "AcDbEntity"), T(8, "0"),
                        T(100, "AcDbMText"), R(10, x), R(20, 0),     R(30, 0),             R(40, 2.5),
                        R(41, width),   I(71, 1),     I(72, 5),     T(1, contents),       I(73, 1),
                        R(44, 1.0)};
  r.insert(r.end(), xdata.begin(), xdata.end());
  return r;
}

std::vector<DxfTag> defined_height(double h) {
  return {T(1000, "ACAD_MTEXT_DEFINED_HEIGHT_BEGIN"), I(1070, 46), R(1040, h), T(1000, "ACAD_MTEXT_DEFINED_HEIGHT_END")};
}

// The ACAD data of a first record: the settings as code/value pairs, the further records, and
// the defined height when there is one.
std::vector<DxfTag> column_data(std::vector<DxfTag> settings, std::vector<std::string_view> further,
                                std::optional<double> height) {
  std::vector<DxfTag> x{T(1001, "ACAD"), T(1000, "ACAD_MTEXT_COLUMN_INFO_BEGIN")};
  x.insert(x.end(), settings.begin(), settings.end());
  x.push_back(T(1000, "ACAD_MTEXT_COLUMN_INFO_END"));
  x.push_back(T(1000, "ACAD_MTEXT_COLUMNS_BEGIN"));
  x.push_back(I(1070, 47));
  x.push_back(I(1070, static_cast<std::int64_t>(further.size() + 1)));
  for (const auto h : further) x.push_back(T(1005, h));
  x.push_back(T(1000, "ACAD_MTEXT_COLUMNS_END"));
  if (height) {
    const auto d = defined_height(*height);
    x.insert(x.end(), d.begin(), d.end());
  }
  return x;
}

std::vector<DxfTag> with(std::vector<DxfTag> a, const std::vector<DxfTag>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Dxf drawing_head(std::string_view release) {
  Dxf d;
  d.section("HEADER").add({T(9, "$ACADVER"), T(1, release), T(9, "$HANDSEED"), T(5, "400")}).endsec();
  d.section("TABLES")
      .add({T(0, "TABLE"), T(2, "APPID"), T(0, "APPID"), T(5, "12"), T(100, "AcDbSymbolTableRecord"),
            T(100, "AcDbRegAppTableRecord"), T(2, "ACAD"), I(70, 0), T(0, "APPID"), T(5, "13"),
            T(100, "AcDbSymbolTableRecord"), T(100, "AcDbRegAppTableRecord"), T(2, "ACME"), I(70, 0), T(0, "ENDTAB")})
      .endsec();
  return d;
}

// A 2007 drawing: A0 in two dynamic columns of manual heights (A1 further), B0 in three static
// columns (B1, B2 further) with ACME data of its own, C0 whose further record C1 keeps ACME data,
// and a LINE whose ACME data names B1.
std::string columns_2007() {
  const std::vector<DxfTag> acme{T(1001, "ACME"), T(1000, "kept")};
  Dxf d = drawing_head("AC1021");
  d.section("ENTITIES")
      .add(mtext("A0", "Line 1\\PLine 2\\P", 0, 42,
                 column_data({I(1070, 75), I(1070, 2), I(1070, 79), I(1070, 0), I(1070, 76), I(1070, 2), I(1070, 78),
                              I(1070, 0), I(1070, 48), R(1040, 20), I(1070, 49), R(1040, 2), I(1070, 50), I(1070, 2),
                              R(1040, 10), R(1040, 0)},
                             {"A1"}, std::nullopt)))
      .add(mtext("A1", "Line 3", 22, 42))
      .add(mtext("B0", "one\\N", 100, 48,
                 with(column_data({I(1070, 75), I(1070, 1), I(1070, 79), I(1070, 0), I(1070, 76), I(1070, 3),
                                   I(1070, 78), I(1070, 0), I(1070, 48), R(1040, 15), I(1070, 49), R(1040, 1.5)},
                                  {"B1", "B2"}, 8.0),
                      acme)))
      .add(mtext("B1", "two\\N", 116.5, 48, with({T(1001, "ACAD")}, defined_height(8))))
      .add(mtext("B2", "three", 133, 48, with({T(1001, "ACAD")}, defined_height(8))))
      .add(mtext("C0", "first", 200, 30,
                 column_data({I(1070, 75), I(1070, 2), I(1070, 79), I(1070, 1), I(1070, 76), I(1070, 2), I(1070, 78),
                              I(1070, 0), I(1070, 48), R(1040, 14), I(1070, 49), R(1040, 2)},
                             {"C1"}, 6.0)))
      .add(mtext("C1", "second", 216, 30, with(with({T(1001, "ACAD")}, defined_height(6)), acme)))
      .add(with(dxf_read_test::line("D0", "0", 0, 0, 1, 1), {T(1001, "ACME"), T(1005, "B1"), T(1000, "after")}))
      .endsec()
      .eof();
  return d.text();
}

// A 2018 drawing with E0 in three dynamic columns of automatic height in its embedded object.
std::string columns_2018() {
  Dxf d = drawing_head("AC1032");
  d.section("ENTITIES")
      .add(with(mtext("E0", "alpha\\Pbeta\\Pgamma\\Pdelta", 5, 12),
                {R(46, 9), T(101, "Embedded Object"), I(70, 1), R(10, 1), R(20, 0), R(30, 0), R(11, 5), R(21, 0),
                 R(31, 0), R(40, 12), R(41, 9), R(42, 40), R(43, 9), I(71, 2), I(72, 3), R(44, 12), R(45, 2), I(73, 1),
                 I(74, 0)}))
      .endsec()
      .eof();
  return d.text();
}

doc::Drawing open(const std::string& bytes) {
  auto r = io::open_drawing(bytes, "columns.dxf");
  EXPECT_TRUE(r.has_value()) << r.error().text();
  return r ? std::move(r->drawing) : doc::Drawing{};
}

const doc::MText* text_of(const doc::Drawing& d, std::uint64_t h) {
  const doc::Entity* e = doc::store_find(d.model_space, doc::Handle{h});
  return e ? doc::kind_if<doc::MText>(e->kind) : nullptr;
}

std::size_t texts(const doc::Drawing& d) {
  std::size_t n = 0;
  for (const auto& e : d.model_space) n += doc::kind_if<doc::MText>(e.kind) ? 1 : 0;
  return n;
}

// The groups of a record of the file, "code=value" each.
std::vector<std::string> record_of(const std::string& bytes, std::string_view handle) {
  std::vector<std::string> out;
  const auto groups = dxf_check::groups_of(bytes);
  bool in = false;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto& g = groups[i];
    if (g.code == 0) in = i + 1 < groups.size() && groups[i + 1].code == 5 && dxf_check::trimmed(groups[i + 1].value) == handle;
    if (in) out.push_back(fmt::format("{}={}", g.code, dxf_check::trimmed(g.value)));
  }
  return out;
}

// The extended data the file holds for a record (every group from its first 1001 on).
std::vector<std::string> xdata_of(const std::string& bytes, std::string_view handle) {
  auto r = record_of(bytes, handle);
  const auto first = std::find_if(r.begin(), r.end(), [](const std::string& g) { return g.starts_with("1001="); });
  return std::vector<std::string>(first, r.end());
}

TEST(DxfMTextColumns, LinkedColumnsFoldIntoOneRecordAt2018AndComeBack) {
  const doc::Drawing d = open(columns_2007());
  ASSERT_EQ(texts(d), 7u);
  for (auto f : kFormats) {
    SCOPED_TRACE(f == io::DxfFileFormat::Text ? "text" : "binary");
    const auto saved = io::save_dxf_bytes(d, DxfVersion::AC1032, f);
    EXPECT_EQ(saved.notes, std::vector<std::string>{});
    EXPECT_EQ(dxf_check::check_file(saved.bytes, "AC1032"), std::vector<std::string>{});
    const doc::Drawing back = open(saved.bytes);
    // The further records of A0 and B0 are gone; C1 keeps data of its own and stays with C0.
    EXPECT_EQ(texts(back), 4u);
    for (std::uint64_t gone : {0xA1, 0xB1, 0xB2}) EXPECT_FALSE(doc::store_find(back.model_space, doc::Handle{gone}));
    ASSERT_TRUE(text_of(back, 0xA0) && text_of(back, 0xB0) && text_of(back, 0xC1));
    const doc::MText& a = *text_of(back, 0xA0);
    EXPECT_EQ(a.contents, "Line 1\\PLine 2\\PLine 3");
    using CT = doc::MTextColumnType;
    EXPECT_EQ(a.columns, (doc::MTextColumns{CT::Dynamic, 2, 2, 10, false, {10, 0}, false}));
    EXPECT_DOUBLE_EQ(a.width, 20);
    const doc::MText& b = *text_of(back, 0xB0);
    EXPECT_EQ(b.contents, "one\\Ntwo\\Nthree");
    EXPECT_EQ(b.columns, (doc::MTextColumns{CT::Static, 3, 1.5, 8, false, {}, false}));
    EXPECT_DOUBLE_EQ(b.width, 15);
    EXPECT_EQ(text_of(back, 0xC0)->contents, "first");
    if (f == io::DxfFileFormat::Text) {
      // B0 keeps its other data without the column data; the LINE's reference to B1 is null.
      EXPECT_EQ(xdata_of(saved.bytes, "B0"), (std::vector<std::string>{"1001=ACME", "1000=kept"}));
      EXPECT_EQ(xdata_of(saved.bytes, "D0"), (std::vector<std::string>{"1001=ACME", "1005=0", "1000=after"}));
      const auto c0 = xdata_of(saved.bytes, "C0");
      EXPECT_TRUE(dxfw_test::has(c0, "1005=C1")) << fmt::format("{}", fmt::join(c0, " "));
    }
  }
  // Before 2018 the records stay as they were.
  for (DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1021, DxfVersion::AC1027}) {
    const auto saved = io::save_dxf_bytes(d, v, io::DxfFileFormat::Text);
    EXPECT_EQ(dxf_check::check_file(saved.bytes, dxf::dxf_version_ac_name(v)), std::vector<std::string>{});
    EXPECT_EQ(texts(open(saved.bytes)), 7u);
    EXPECT_TRUE(dxfw_test::has(xdata_of(saved.bytes, "B0"), "1005=B2"));
    EXPECT_TRUE(dxfw_test::has(xdata_of(saved.bytes, "D0"), "1005=B1"));
  }
}

TEST(DxfMTextColumns, OneRecordColumnsAreWrittenForEarlierReleasesAndComeBack) {
  const doc::Drawing d = open(columns_2018());
  ASSERT_TRUE(text_of(d, 0xE0) && text_of(d, 0xE0)->columns);
  const doc::MText e = *text_of(d, 0xE0);
  for (DxfVersion v : kAllReleases)
    for (auto f : kFormats) {
      SCOPED_TRACE(fmt::format("{} {}", dxf::dxf_version_ac_name(v), f == io::DxfFileFormat::Text ? "text" : "binary"));
      const auto saved = io::save_dxf_bytes(d, v, f);
      EXPECT_EQ(saved.notes, std::vector<std::string>{});
      EXPECT_EQ(dxf_check::check_file(saved.bytes, dxf::dxf_version_ac_name(v)), std::vector<std::string>{});
      const doc::Drawing back = open(saved.bytes);
      ASSERT_EQ(texts(back), 1u);
      ASSERT_TRUE(text_of(back, 0xE0));
      EXPECT_EQ(*text_of(back, 0xE0), e);
      // The gutter of the embedded object is no background group of the record.
      const auto groups = record_of(saved.bytes, "E0");
      EXPECT_EQ(std::count_if(groups.begin(), groups.end(), [](const std::string& g) { return g.starts_with("45="); }),
                v == DxfVersion::AC1032 ? 1 : 0);
      if (f == io::DxfFileFormat::Text && v != DxfVersion::AC1032) {
        EXPECT_EQ(xdata_of(saved.bytes, "E0"),
                  (std::vector<std::string>{"1001=ACAD", "1000=ACAD_MTEXT_COLUMN_INFO_BEGIN", "1070=75", "1070=2",
                                            "1070=76", "1070=3", "1070=78", "1070=0", "1070=79", "1070=1", "1070=48",
                                            "1040=12.0", "1070=49", "1040=2.0", "1000=ACAD_MTEXT_COLUMN_INFO_END",
                                            "1000=ACAD_MTEXT_DEFINED_HEIGHT_BEGIN", "1070=46", "1040=9.0",
                                            "1000=ACAD_MTEXT_DEFINED_HEIGHT_END"}));
        // And read again at 2018, the settings are back in the one record.
        const auto again = io::save_dxf_bytes(back, DxfVersion::AC1032, f);
        EXPECT_TRUE(xdata_of(again.bytes, "E0").empty());
        EXPECT_EQ(*text_of(open(again.bytes), 0xE0), e);
      }
    }
}

// ezdxf, reading the files of both fixtures, finds each text once with its columns (but C0 at
// 2018, whose further record keeps data of its own and stays a text of its own).
TEST(DxfMTextColumns, EzdxfLinksTheColumnsAtEveryRelease) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  ovik_test::TempFolder dir;
  std::string args;
  for (const auto& [name, source] : {std::pair{"c07", columns_2007()}, std::pair{"c18", columns_2018()}}) {
    const doc::Drawing d = open(source);
    for (DxfVersion v : kAllReleases)
      for (auto f : kFormats) {
        const fs::path p = dir.path() / fmt::format("{}_{}_{}.dxf", name, dxf::dxf_version_ac_name(v),
                                                    f == io::DxfFileFormat::Text ? "t" : "b");
        std::ofstream(p, std::ios::binary) << io::save_dxf_bytes(d, v, f).bytes;
        args += " '" + p.string() + "'";
      }
  }
  // handle -> (column count, text of all columns) as ezdxf sees them.
  const char* script = R"(import sys, ezdxf
want_c07 = {'A0': (2, 'Line 1\\PLine 2\\PLine 3'), 'B0': (3, 'one\\Ntwo\\Nthree'), 'C0': (2, 'firstsecond')}
want_c18 = {'E0': (3, 'alpha\\Pbeta\\Pgamma\\Pdelta')}
bad = []
for f in sys.argv[1:]:
    doc = ezdxf.readfile(f)
    if doc.audit().has_errors:
        bad.append(f + ': audit errors')
    want = dict(want_c07 if '/c07_' in f else want_c18)
    if '/c07_AC1032' in f:
        want['C0'], want['C1'] = (2, 'first'), (0, 'second')
    got = {}
    for m in doc.modelspace().query('MTEXT'):
        c = m.columns if m.has_columns else None
        got[m.dxf.handle] = (c.count if c else 0, m.text + ''.join(x.text for x in (c.linked_columns if c else [])))
    if got != want:
        bad.append('%s: %s' % (f, got))
print('\n'.join(bad))
print(len(sys.argv) - 1, 'files checked')
sys.exit(1 if bad else 0)
)";
  const fs::path s = dir.path() / "check.py";
  std::ofstream(s) << script;
  const auto ran = ovik_test::run_shell(py + " '" + s.string() + "'" + args + " 2>&1");
  EXPECT_EQ(ran.status, 0) << ran.output;
}

}  // namespace dxf_mtext_columns_tests
