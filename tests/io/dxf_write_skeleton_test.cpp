// Whole files from new drawings: the skeleton every saved file has, checked by an independent
// reader, at every release, as text and as binary DXF.
#include <gtest/gtest.h>

#include "doc/kinds/curves.hpp"
#include "dxf_write_check.hpp"
#include "dxf_write_test_util.hpp"
#include "io/save.hpp"

using namespace ovik;
using namespace dxfw_test;

namespace {

std::vector<std::string> entry_names(const std::vector<DxfTag>& tags, std::size_t dict_at) {
  std::vector<std::string> out;
  for (std::size_t i = dict_at + 1; i < tags.size() && tags[i].code != 0; ++i)
    if (tags[i].code == 3) out.push_back(str(tags[i]));
  return out;
}

std::vector<std::string> values_of(const std::vector<DxfTag>& tags, int code, std::string_view after_type) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i + 1 < tags.size(); ++i)
    if (tags[i].code == 0 && str(tags[i]) == after_type)
      for (std::size_t j = i + 1; j < tags.size() && tags[j].code != 0; ++j)
        if (tags[j].code == code) {
          out.push_back(str(tags[j]));
          break;
        }
  return out;
}

// The name of every LAYOUT record: its group 1 after (100, "AcDbLayout").
std::vector<std::string> layout_names(const std::vector<DxfTag>& tags) {
  std::vector<std::string> out;
  for (std::size_t at = find_group(tags, 0, "LAYOUT"); at != SIZE_MAX; at = find_group(tags, 0, "LAYOUT", at + 1)) {
    const std::size_t sub = find_group(tags, 100, "AcDbLayout", at);
    if (sub + 1 < tags.size()) out.push_back(str(tags[sub + 1]));
  }
  return out;
}

}  // namespace

TEST(DxfWriteSkeleton, NewDrawingsAtEveryReleaseGiveTheSkeleton) {
  for (bool metric : {false, true}) {
    const doc::Drawing d = metric ? doc::new_metric_drawing() : doc::new_imperial_drawing();
    for (DxfVersion v : kAllReleases) {
      SCOPED_TRACE(std::string(dxf::dxf_version_ac_name(v)) + (metric ? " metric" : " imperial"));
      const auto tags = io::save_dxf(d, v);
      ASSERT_FALSE(tags.empty());
      EXPECT_EQ(str(tags.front()), "SECTION");
      EXPECT_EQ(str(tags[1]), "HEADER");
      EXPECT_EQ(str(tags.back()), "EOF");
      EXPECT_EQ(header_value(tags, "$ACADVER"), dxf::dxf_version_ac_name(v));

      // The classes always written, in order; instance counts from AC1018 on.
      EXPECT_EQ(values_of(tags, 1, "CLASS"),
                (std::vector<std::string>{"TABLESTYLE", "MLEADERSTYLE", "ACDBDICTIONARYWDFLT", "ACDBPLACEHOLDER", "SCALE"}));
      const auto counts = values_of(tags, 91, "CLASS");
      if (v == DxfVersion::AC1015) EXPECT_TRUE(counts.empty());
      // One placeholder, the default plot-style name "Normal"; one SCALE per annotation scale.
      else EXPECT_EQ(counts, (std::vector<std::string>{"1", "1", "1", "1", std::to_string(d.anno_scales.size())}));

      // One BLOCK_RECORD and one BLOCK per block: model space and the two layouts.
      EXPECT_EQ(values_of(tags, 2, "BLOCK_RECORD"),
                (std::vector<std::string>{"*Model_Space", "*Paper_Space", "*Paper_Space0"}));
      EXPECT_EQ(values_of(tags, 2, "BLOCK"), (std::vector<std::string>{"*Model_Space", "*Paper_Space", "*Paper_Space0"}));

      // The root dictionary's entries in their fixed order (a new drawing names its current
      // multileader style, which travels as a payload record too).
      const std::size_t objects = find_group(tags, 2, "OBJECTS");
      ASSERT_NE(objects, SIZE_MAX);
      EXPECT_EQ(str(tags[objects + 1]), "DICTIONARY");
      EXPECT_EQ(entry_names(tags, objects + 1),
                (std::vector<std::string>{"ACAD_GROUP", "ACAD_LAYOUT", "ACAD_MLEADERSTYLE", "ACAD_MLINESTYLE",
                                          "ACAD_PLOTSTYLENAME", "ACAD_TABLESTYLE", "OVIK_HANDSEED", "OVIK_MLEADERSTYLE",
                                          "ACAD_SCALELIST"}));
      EXPECT_EQ(layout_names(tags), (std::vector<std::string>{"Model", "Layout1", "Layout2"}));

      for (auto format : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
        const auto saved = io::save_dxf_bytes(d, v, format);
        EXPECT_TRUE(saved.warnings.empty());
        EXPECT_TRUE(saved.notes.empty());
        EXPECT_EQ(dxf_check::check_file(saved.bytes, dxf::dxf_version_ac_name(v)), std::vector<std::string>{});
        EXPECT_EQ(dxf_check::groups_of(saved.bytes).size(), tags.size());
      }
    }
  }
}

TEST(DxfWriteSkeleton, SavingTheSameDrawingTwiceGivesTheSameBytes) {
  doc::Drawing d = doc::new_imperial_drawing();
  add_to_model(d, doc::make_kind(doc::Line{{0, 0, 0}, {3, 4, 0}}));
  const auto a = io::save_dxf_bytes(d, DxfVersion::AC1032, io::DxfFileFormat::Text);
  const auto b = io::save_dxf_bytes(d, DxfVersion::AC1032, io::DxfFileFormat::Text);
  EXPECT_EQ(a.bytes, b.bytes);
}

TEST(DxfWriteSkeleton, ReleaseIsTheAskedOneElseAcadverElseAc1032) {
  doc::Drawing d = doc::new_imperial_drawing();
  doc::set_header_text(d.header, "ACADVER", "AC1018");
  EXPECT_EQ(io::dxf_save_release(d, std::nullopt), DxfVersion::AC1018);
  EXPECT_EQ(io::dxf_save_release(d, DxfVersion::AC1024), DxfVersion::AC1024);
  doc::set_header_text(d.header, "ACADVER", "AC1009");
  EXPECT_EQ(io::dxf_save_release(d, std::nullopt), DxfVersion::AC1032);
  doc::set_header_int(d.header, "ACADVER", 1018);
  EXPECT_EQ(io::dxf_save_release(d, std::nullopt), DxfVersion::AC1032);
  EXPECT_EQ(io::save_dxf_bytes(d, std::nullopt, io::DxfFileFormat::Text).release, DxfVersion::AC1032);
}

TEST(DxfWriteSkeleton, TheIndependentCheckFindsBrokenFiles) {
  const doc::Drawing d = doc::new_imperial_drawing();
  const std::string good = io::save_dxf_bytes(d, DxfVersion::AC1032, io::DxfFileFormat::Text).bytes;
  ASSERT_EQ(dxf_check::check_file(good, "AC1032"), std::vector<std::string>{});
  EXPECT_FALSE(dxf_check::check_file(good, "AC1027").empty());
  std::string bare_lf = good;
  bare_lf.erase(bare_lf.find("\r\n"), 1);
  EXPECT_FALSE(dxf_check::check_file(bare_lf, "AC1032").empty());
  // The BLOCK_RECORD table's handle given to the first record as well.
  std::string twice = good;
  const std::size_t table = twice.find("BLOCK_RECORD\r\n  5\r\n") + 19;
  const std::string handle = twice.substr(table, twice.find("\r\n", table) - table);
  const std::size_t record = twice.find("BLOCK_RECORD\r\n  5\r\n", table) + 19;
  twice.replace(record, twice.find("\r\n", record) - record, handle);
  EXPECT_FALSE(dxf_check::check_file(twice, "AC1032").empty());
}

TEST(DxfWriteSkeleton, SavingLeavesTheDrawingAsItWas) {
  doc::Drawing d = doc::new_metric_drawing();
  add_to_model(d, doc::make_kind(doc::Line{{0, 0, 0}, {1, 1, 0}}));
  const doc::Drawing before = d;
  (void)io::save_dxf_bytes(d, DxfVersion::AC1015, io::DxfFileFormat::Binary);
  EXPECT_EQ(d.header, before.header);
  EXPECT_EQ(d.handle_seed, before.handle_seed);
  EXPECT_TRUE(doc::store_shares_chunks(d.model_space, before.model_space));
  EXPECT_EQ(d.layers, before.layers);
}
