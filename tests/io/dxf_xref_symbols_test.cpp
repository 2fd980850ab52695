// The symbols of attached external references are left out of a save, except where a written
// entity still uses them.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "doc/dimstyle.hpp"
#include "doc/kinds/all.hpp"
#include "dxf_write_test_util.hpp"
#include "io/dxf_write/seams.hpp"
#include "io/open.hpp"
#include "io/save.hpp"
#include "test_files.hpp"

namespace dxf_xref_symbol_tests {

namespace doc = ovik::doc;
namespace io = ovik::io;
using dxfw_test::add_to_model;

template <class Records>
std::vector<std::string> names(const Records& records) {
  std::vector<std::string> out;
  for (const auto& r : records) out.push_back(r.name);
  return out;
}

std::vector<std::string> block_names(const doc::Drawing& d) {
  std::vector<std::string> out;
  for (const auto& [name, b] : d.blocks) out.push_back(name);
  return out;
}

doc::TextStyle text_style(std::string name) {
  doc::TextStyle s;
  s.name = std::move(name);
  return s;
}

doc::DimStyle dim_style(std::string name) {
  doc::DimStyle s = doc::standard_dim_style();
  s.name = std::move(name);
  return s;
}

doc::Drawing site_drawing() {
  doc::Drawing d = doc::new_drawing();
  doc::Block site = doc::new_block("SITE");
  site.xrefPath = "site.dxf";
  (void)doc::store_insert(site.entities, dxfw_test::make_entity(doc::make_kind(doc::Line{{0, 0, 0}, {1, 1, 0}}), 0x9000));
  d.blocks.insert(std::move(site));
  d.blocks.insert(doc::new_block("SITE|DOOR"));
  d.blocks.insert(doc::new_block("SITE|WINDOW"));
  d.text_styles.push_back(text_style("SITE|Arch"));
  d.text_styles.push_back(text_style("SITE|Notes"));
  d.dim_styles.push_back(dim_style("SITE|Dims"));
  return d;
}

TEST(XrefSymbols, RemovedUnlessAWrittenEntityUsesThem) {
  struct Case {
    const char* name;
    void (*setup)(doc::Drawing&);
    std::vector<std::string> blocks;
    std::vector<std::string> bar_text_styles;
    std::vector<std::string> bar_dim_styles;
  };
  const Case cases[] = {
      {"nothing uses them", [](doc::Drawing&) {}, {"SITE"}, {}, {}},
      {"an insert of SITE|DOOR and a text in SITE|Notes",
       [](doc::Drawing& d) {
         doc::Insert ins;
         ins.block = "site|door";
         add_to_model(d, doc::make_kind(std::move(ins)));
         doc::Text t;
         t.style = "SITE|Notes";
         add_to_model(d, doc::make_kind(std::move(t)));
       },
       {"SITE", "SITE|DOOR"}, {"SITE|Notes"}, {}},
      {"a kept block's contents keep what they use",
       [](doc::Drawing& d) {
         doc::Insert ins;
         ins.block = "SITE|DOOR";
         add_to_model(d, doc::make_kind(std::move(ins)));
         doc::Dimension dim;
         dim.style = "SITE|Dims";
         (void)doc::store_insert(d.blocks.block_mut("SITE|DOOR")->entities,
                                 dxfw_test::make_entity(doc::make_kind(std::move(dim)), 0x9100));
       },
       {"SITE", "SITE|DOOR"}, {}, {"SITE|Dims"}},
      {"what only the reference's own contents use goes",
       [](doc::Drawing& d) {
         doc::Insert ins;
         ins.block = "SITE|WINDOW";
         (void)doc::store_insert(d.blocks.block_mut("SITE")->entities,
                                 dxfw_test::make_entity(doc::make_kind(std::move(ins)), 0x9200));
       },
       {"SITE"}, {}, {}},
  };
  for (const auto& c : cases) {
    doc::Drawing d = site_drawing();
    c.setup(d);
    const auto blocks_before = block_names(d);
    const auto out = io::strip_xref_dependent_symbols(d);
    ASSERT_TRUE(out.has_value()) << c.name;
    // The drawing given is never changed.
    EXPECT_EQ(block_names(d), blocks_before) << c.name;
    EXPECT_FALSE(d.blocks.find("SITE")->entities.empty()) << c.name;
    EXPECT_EQ(block_names(*out), c.blocks) << c.name;
    EXPECT_TRUE(out->blocks.find("SITE")->entities.empty()) << c.name;
    EXPECT_EQ(out->blocks.find("SITE")->xrefPath, std::optional<std::string>("site.dxf")) << c.name;
    std::vector<std::string> bar_text, bar_dim;
    for (const auto& n : names(out->text_styles.records()))
      if (n.find('|') != std::string::npos) bar_text.push_back(n);
    for (const auto& n : names(out->dim_styles.records()))
      if (n.find('|') != std::string::npos) bar_dim.push_back(n);
    EXPECT_EQ(bar_text, c.bar_text_styles) << c.name;
    EXPECT_EQ(bar_dim, c.bar_dim_styles) << c.name;
  }
}

TEST(XrefSymbols, NoCopyWithoutReferencesAndLayerLinetypesStay) {
  doc::Drawing plain = doc::new_drawing();
  doc::Layer walls;
  walls.name = "XREF|WALLS";
  plain.layers.push_back(walls);
  EXPECT_FALSE(io::strip_xref_dependent_symbols(plain).has_value());

  doc::Drawing d = plain;
  doc::Linetype used;
  used.name = "XREF|DASHED";
  doc::Linetype unused;
  unused.name = "XREF|DOTTED";
  d.linetypes.push_back(used);
  d.linetypes.push_back(unused);
  d.layers.records_mut().back().linetype = "xref|dashed";
  const auto out = io::strip_xref_dependent_symbols(d);
  ASSERT_TRUE(out.has_value());
  const auto lt = names(out->linetypes.records());
  EXPECT_NE(std::find(lt.begin(), lt.end(), "XREF|DASHED"), lt.end());
  EXPECT_EQ(std::find(lt.begin(), lt.end(), "XREF|DOTTED"), lt.end());
  EXPECT_TRUE(out->layers.find("XREF|WALLS"));
}

TEST(XrefSymbols, SaveAndReadKeepAnEmptyReferenceAndAGroup) {
  doc::Drawing d = site_drawing();
  const auto a = add_to_model(d, doc::make_kind(doc::Line{{0, 0, 0}, {1, 0, 0}}));
  const auto b = add_to_model(d, doc::make_kind(doc::Line{{0, 0, 0}, {0, 1, 0}}));
  d.groups.push_back(doc::Group{"PAIR", "", {a, b}, true});
  for (const auto release : dxfw_test::kAllReleases) {
    const auto saved = io::save_dxf_bytes(d, release, io::DxfFileFormat::Text);
    auto read = io::open_drawing(saved.bytes, "site_host.dxf");
    ASSERT_TRUE(read.has_value());
    const auto* site = read->drawing.blocks.find("SITE");
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->xrefPath, std::optional<std::string>("site.dxf"));
    EXPECT_TRUE(site->entities.empty());
    const auto styles = names(read->drawing.text_styles.records());
    EXPECT_EQ(std::find(styles.begin(), styles.end(), "SITE|Arch"), styles.end());
    EXPECT_EQ(read->drawing.dim_styles.find("SITE|Dims"), nullptr);
    ASSERT_EQ(read->drawing.groups.size(), 1u);
    EXPECT_EQ(read->drawing.groups[0].members, (std::vector<doc::Handle>{a, b}));
  }
}

// ezdxf finds the empty reference to site.dxf, neither of the reference's two styles, and the
// group with both its lines.
TEST(XrefSymbols, EzdxfReadsTheReferenceAndTheGroup) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  doc::Drawing d = site_drawing();
  const auto a = add_to_model(d, doc::make_kind(doc::Line{{0, 0, 0}, {1, 0, 0}}));
  const auto b = add_to_model(d, doc::make_kind(doc::Line{{0, 0, 0}, {0, 1, 0}}));
  d.groups.push_back(doc::Group{"PAIR", "", {a, b}, true});
  const ovik_test::TempFolder dir;
  std::string files;
  for (const auto release : dxfw_test::kAllReleases)
    for (const auto format : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
      const auto path = dir.path() / (std::string(ovik::dxf::dxf_version_ac_name(release)) +
                                      (format == io::DxfFileFormat::Text ? "t" : "b") + ".dxf");
      std::ofstream(path, std::ios::binary) << io::save_dxf_bytes(d, release, format).bytes;
      files += " '" + path.string() + "'";
    }
  const auto script = dir.path() / "check.py";
  std::ofstream(script) << R"(import sys, ezdxf
bad = 0
for f in sys.argv[1:]:
    doc = ezdxf.readfile(f)
    audit = doc.audit()
    site = doc.blocks.get('SITE')
    styles = [s.dxf.name for s in doc.styles]
    dims = [s.dxf.name for s in doc.dimstyles]
    pair = doc.groups.get('PAIR')
    members = sorted(e.dxf.end.y for e in pair) if pair else []
    if (audit.has_errors or site is None or not site.block.is_xref or site.block.dxf.xref_path != 'site.dxf' or
            len(site) != 0 or 'SITE|Arch' in styles or 'SITE|Dims' in dims or members != [0.0, 1.0]):
        bad += 1
        print(f, [str(e.message) for e in audit.errors], styles, dims, members)
sys.exit(1 if bad else 0)
)";
  const auto ran = ovik_test::run_shell(py + " '" + script.string() + "'" + files + " 2>&1");
  EXPECT_EQ(ran.status, 0) << ran.output;
}

}  // namespace dxf_xref_symbol_tests
