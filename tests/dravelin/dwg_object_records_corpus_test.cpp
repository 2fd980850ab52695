// The object and table records of the corpus drawings, decoded through their handle maps, hold
// what their twin DXF files hold: line types with their pattern lengths, dimension styles,
// views, layouts, multiline and multileader styles, groups, scales and the number of XRECORDs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dravelin/src/io/code_page.hpp"
#include "dravelin/src/io/dwg/common_data.hpp"
#include "dravelin/src/io/dwg/dwg_read.hpp"
#include "dravelin/src/io/dwg/file_header.hpp"
#include "dravelin/src/io/dwg/handle_map.hpp"
#include "dravelin/src/io/dwg/merged_reader.hpp"
#include "dravelin/src/io/dwg/object_dispatch.hpp"
#include "dravelin/src/io/dwg/section_extract.hpp"
#include "dravelin/src/io/dwg/table_record_values.hpp"
#include "dravelin/src/io/dwg/table_records.hpp"
#include "dravelin/src/io/dxf/reader/version_names.hpp"
#include "test_files.hpp"

using namespace dravelin;

namespace dwg_objects_corpus_test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

fs::path corpus_dir() { return ovik_test::corpus_dxf_dir().parent_path(); }

Bytes file_bytes(const fs::path& p) {
  const std::string s = ovik_test::read_file_bytes(p);
  return Bytes(s.begin(), s.end());
}

// The entities of a twin DXF's TABLES and OBJECTS sections as group lists.
struct TwinRecord {
  std::string section;
  std::string kind;
  std::vector<std::pair<int, std::string>> groups;

  std::string first(int code) const {
    for (const auto& [c, v] : groups)
      if (c == code) return v;
    return {};
  }
  // The value after the subclass marker `subclass`.
  std::string after(const std::string& subclass, int code) const {
    bool in = false;
    for (const auto& [c, v] : groups) {
      if (c == 100) in = v == subclass;
      else if (in && c == code) return v;
    }
    return {};
  }
};

std::vector<TwinRecord> twin_records(const std::string& text) {
  std::vector<TwinRecord> out;
  std::istringstream in(text);
  std::string code, value, section;
  auto trim = [](std::string& s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    s.erase(0, s.find_first_not_of(' '));
  };
  bool expect_section_name = false;
  while (std::getline(in, code) && std::getline(in, value)) {
    trim(code);
    trim(value);
    const int c = std::atoi(code.c_str());
    if (expect_section_name && c == 2) {
      section = value;
      expect_section_name = false;
      continue;
    }
    if (c == 0) {
      expect_section_name = value == "SECTION";
      out.push_back(TwinRecord{section, value, {}});
      continue;
    }
    if (!out.empty()) out.back().groups.emplace_back(c, value);
  }
  return out;
}

struct Decoded {
  std::map<std::string, double> line_types;  // name, pattern length
  std::map<std::string, std::vector<std::string>> dash_texts;
  std::multiset<std::string> dim_styles, views, vports;
  std::vector<LineTypeRecord> line_type_records;
  std::vector<DimStyleRecord> dim_style_records;
  std::vector<VPortRecord> vport_records;
  std::vector<DecodedDimStyle> decoded_dim_styles;
  std::vector<std::pair<Handle, ObjectType>> objects;
  std::size_t undecoded = 0;
};

Decoded decode_file(const fs::path& path) {
  Decoded d;
  const Bytes bytes = file_bytes(path);
  DwgReader reader;
  reader.input = std::make_shared<const std::vector<std::uint8_t>>(bytes);
  reader.position = 6;
  const auto vc = version_class_of_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), 6));
  auto fh = read_dwg_file_header(reader, *vc);
  EXPECT_TRUE(fh.has_value());
  if (!fh) return d;
  std::unordered_map<std::uint64_t, std::uint64_t> map;
  for (const auto& [h, offset] : read_handle_map(extract_section(reader, *fh, "AcDb:Handles").value()))
    map.emplace(h, static_cast<std::uint64_t>(offset - fh->object_data_offset));
  auto objects = extract_section(reader, *fh, "AcDb:AcDbObjects").value();
  const CadVersion v = parse_acad_version_or_unknown(fh->version_text);
  auto context = new_read_context_with_code_page(std::move(objects), v, std::move(map),
                                                 encoding_of_code_page_index(fh->code_page));
  const DwgReadContext& c = *context;

  DwgReader whole;
  whole.input = reader.input;
  const auto read = read_dwg_document(whole);
  EXPECT_TRUE(read.has_value());
  if (!read) return d;
  DwgClassMaps classes;
  for (const DxfClass& k : read->first.classes) {
    const auto n = static_cast<std::uint16_t>(k.class_number);
    if (k.is_an_entity) classes.entity_class_numbers.insert(n);
    classes.dxf_names[n] = k.dxf_name;
    classes.class_names[n] = k.class_name;
  }
  // Handle order is the order of the handle map's records, which the tests do not rely on.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> records(c.handle_map.begin(), c.handle_map.end());
  std::sort(records.begin(), records.end());
  DwgHandleNames names;
  for (const auto& [h, offset] : records) {
    auto opened = open_object_record_at(c, offset);
    if (!opened) continue;
    auto& [type, r] = *opened;
    if (type != 57 && type != 61 && type != 65 && type != 69) continue;
    (void)read_common_object_data(c, r, type);
    SCOPED_TRACE("table record " + std::to_string(h) + " of type " + std::to_string(type));
    if (type == 57) {
      const DecodedLtype l = read_dwg_ltype_record(r, c.version_class);
      d.line_types[l.name] = l.pattern_length;
      for (const LtypeDash& dash : l.dashes)
        if (dash.shape_flags & 2) d.dash_texts[l.name].push_back(dash.text);
      EXPECT_EQ(l.dash_style_handles.size(), l.dashes.size());
      names.line_types[h] = l.name;
      d.line_type_records.push_back(line_type_record_of(l, h));
    } else if (type == 61) {
      d.views.insert(read_dwg_view_record(r, c.version_class).name);
    } else if (type == 65) {
      const DecodedVPort v = read_dwg_vport_record(r, c.version_class);
      d.vports.insert(v.name);
      d.vport_records.push_back(vport_record_of(v, h));
    } else {
      d.decoded_dim_styles.push_back(read_dwg_dimstyle_record(r, c.version_class));
      d.dim_styles.insert(d.decoded_dim_styles.back().name);
    }
    EXPECT_FALSE(r.first_stream_error().has_value()) << r.first_stream_error()->text();
  }
  for (const DecodedDimStyle& s : d.decoded_dim_styles) d.dim_style_records.push_back(dim_style_record_of(s, 0, names));
  for (const auto& [h, offset] : records) {
    auto opened = open_object_record_at(c, offset);
    if (!opened) continue;
    auto& [type, r] = *opened;
    if (dwg_record_branch(type, classes) != DwgRecordBranch::object) continue;
    DwgRecordBatch batch;
    read_dwg_object(c, h, type, type, r, batch, names, classes);
    for (auto& [handle, object] : batch.objects) {
      if (object.kind() == ObjectType::UNDECODED_OBJECT) {
        ++d.undecoded;
      } else {
        EXPECT_FALSE(r.first_stream_error().has_value())
            << "object " << h << " kind " << object.kind() << ": " << r.first_stream_error()->text();
      }
      d.objects.emplace_back(handle, std::move(object));
    }
  }
  return d;
}

template <class R>
std::vector<const R*> of_kind(const Decoded& d) {
  std::vector<const R*> out;
  for (const auto& [h, o] : d.objects)
    if (const R* r = o.template get_if<R>()) out.push_back(r);
  return out;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

TEST(DwgObjectRecords, CorpusAgainstTwins) {
  if (!fs::is_directory(corpus_dir() / "dwg")) GTEST_SKIP() << "no corpus";
  for (const char* rel : {"r13", "r14", "2000", "2004", "2007", "2010", "2013", "2018"}) {
    SCOPED_TRACE(rel);
    const std::string stem = std::string("ldwg_example_") + rel;
    const Decoded d = decode_file(corpus_dir() / "dwg" / (stem + ".dwg"));
    const auto twin = twin_records(ovik_test::read_file_bytes(corpus_dir() / "dxf" / (stem + ".dxf")));

    std::map<std::string, double> line_types;
    std::multiset<std::string> dim_styles, layouts, mline_styles, groups, scales, views;
    std::size_t xrecords = 0, mleader_styles = 0, dictionary_vars = 0;
    for (const TwinRecord& t : twin) {
      if (t.section == "TABLES" && t.kind == "LTYPE") line_types[t.first(2)] = std::strtod(t.first(40).c_str(), nullptr);
      if (t.section == "TABLES" && t.kind == "DIMSTYLE") dim_styles.insert(t.first(2));
      if (t.section == "TABLES" && t.kind == "VIEW") views.insert(t.first(2));
      if (t.section != "OBJECTS") continue;
      if (t.kind == "LAYOUT") layouts.insert(t.after("AcDbLayout", 1));
      if (t.kind == "MLINESTYLE") mline_styles.insert(t.first(2));
      if (t.kind == "GROUP") groups.insert(t.first(300));
      if (t.kind == "SCALE") scales.insert(t.first(300));
      if (t.kind == "XRECORD") ++xrecords;
      if (t.kind == "MLEADERSTYLE") ++mleader_styles;
      if (t.kind == "DICTIONARYVAR") ++dictionary_vars;
    }

    // Line types by name (the ones the twin's writer names in another case compared upper-cased).
    std::map<std::string, double> got_line_types, want_line_types;
    for (const auto& [n, len] : d.line_types) got_line_types[upper(n)] = len;
    for (const auto& [n, len] : line_types) want_line_types[upper(n)] = len;
    ASSERT_EQ(got_line_types.size(), want_line_types.size());
    for (const auto& [n, len] : want_line_types) {
      ASSERT_TRUE(got_line_types.contains(n)) << n;
      EXPECT_NEAR(got_line_types[n], len, 1e-9) << n;
    }
    EXPECT_EQ(d.dim_styles, dim_styles);
    EXPECT_EQ(d.views, views);
    EXPECT_EQ(d.vports.size(), 1u);

    // The table records made from the decoded ones carry the twin's values.
    const auto real = [](const std::string& v) { return std::strtod(v.c_str(), nullptr); };
    for (const TwinRecord& t : twin) {
      if (t.section != "TABLES") continue;
      if (t.kind == "LTYPE") {
        for (const LineTypeRecord& l : d.line_type_records)
          if (upper(l.name) == upper(t.first(2)))
            EXPECT_EQ(l.elements.size(), static_cast<std::size_t>(std::atoi(t.first(73).c_str()))) << l.name;
      } else if (t.kind == "DIMSTYLE") {
        ASSERT_EQ(d.dim_style_records.size(), 1u);
        const DimStyleRecord& s = d.dim_style_records[0];
        for (const auto& [code, value] : std::vector<std::pair<int, double>>{
                 {40, s.DIMSCALE}, {41, s.DIMASZ}, {42, s.DIMEXO}, {44, s.DIMEXE}, {140, s.DIMTXT}, {147, s.DIMGAP}}) {
          if (!t.first(code).empty()) {
            EXPECT_NEAR(value, real(t.first(code)), 1e-9) << code;
          }
        }
        if (!t.first(271).empty()) {
          EXPECT_EQ(s.DIMDEC, std::atoi(t.first(271).c_str()));
        }
      } else if (t.kind == "VPORT") {
        ASSERT_EQ(d.vport_records.size(), 1u);
        const VPortRecord& v = d.vport_records[0];
        EXPECT_NEAR(v.upper_right.y, real(t.first(21)), 1e-9);
        EXPECT_NEAR(v.lens_length, real(t.first(42)), 1e-9);
        EXPECT_NEAR(v.grid_spacing.x, real(t.first(15)), 1e-9);
        EXPECT_NEAR(v.snap_spacing.y, real(t.first(24)), 1e-9);
        EXPECT_NEAR(v.view_direction.z, real(t.first(36)), 1e-9);
        // Two twins were saved showing another part of the drawing; where the view is the same,
        // so is its shape, which the file stores as a width.
        if (std::abs(v.view_height - real(t.first(40))) < 1e-9 && std::abs(v.view_center.x - real(t.first(12))) < 1e-9) {
          EXPECT_NEAR(v.aspect_ratio, real(t.first(41)), 1e-9);
        }
      }
    }

    std::multiset<std::string> got_layouts, got_mline_styles, got_groups, got_scales;
    for (const Layout* l : of_kind<Layout>(d)) got_layouts.insert(l->name);
    for (const MLineStyle* m : of_kind<MLineStyle>(d)) got_mline_styles.insert(m->name);
    for (const Group* g : of_kind<Group>(d)) got_groups.insert(g->description);
    for (const AnnotationScale* s : of_kind<AnnotationScale>(d)) got_scales.insert(s->name);
    EXPECT_EQ(got_mline_styles, mline_styles);
    EXPECT_EQ(got_groups, groups);
    // The twins' writer leaves a few XRECORDs of the extension dictionaries out (all of the
    // later releases' files list every one in its dictionary), and the R13 and R14 twins carry
    // no layouts, scales or multileader styles, which their DWG files do hold.
    const bool old = std::string(rel) == "r13" || std::string(rel) == "r14";
    const bool every_xrecord = std::string(rel) == "2013" || std::string(rel) == "2018";
    if (every_xrecord) {
      EXPECT_EQ(of_kind<XRecord>(d).size(), xrecords);
    } else {
      EXPECT_GE(of_kind<XRecord>(d).size(), xrecords);
    }
    EXPECT_FALSE(of_kind<Dictionary>(d).empty());
    for (const XRecord* x : of_kind<XRecord>(d)) {
      EXPECT_TRUE(x->values_complete);
      EXPECT_TRUE(x->kept_record.has_value());
    }
    if (old) {
      EXPECT_EQ(got_layouts, (std::multiset<std::string>{"Layout1", "Layout2", "Model"}));
      continue;
    }
    EXPECT_EQ(got_layouts, layouts);
    EXPECT_EQ(got_scales, scales);
    EXPECT_EQ(of_kind<MultiLeaderStyle>(d).size(), mleader_styles);
    EXPECT_EQ(of_kind<DictionaryVariable>(d).size(), dictionary_vars);

    // A few values from the middle and the end of the records, where a field read out of
    // order would show.
    for (const TwinRecord& t : twin) {
      if (t.section != "OBJECTS") continue;
      if (t.kind == "LAYOUT") {
        const std::string name = t.after("AcDbLayout", 1);
        SCOPED_TRACE("layout " + name);
        const Layout* l = nullptr;
        for (const Layout* x : of_kind<Layout>(d))
          if (x->name == name) l = x;
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->plot.paper_size, t.after("AcDbPlotSettings", 4));
        EXPECT_EQ(l->tab_order, std::atoi(t.after("AcDbLayout", 71).c_str()));
        EXPECT_NEAR(l->limits_max.x, real(t.after("AcDbLayout", 11)), 1e-9);
        EXPECT_NEAR(l->limits_max.y, real(t.after("AcDbLayout", 21)), 1e-9);
        EXPECT_NEAR(l->extents_max.x, real(t.after("AcDbLayout", 15)), 1e-9);
        EXPECT_NEAR(l->plot.paper_width, real(t.after("AcDbPlotSettings", 44)), 1e-9);
      } else if (t.kind == "SCALE") {
        const std::string name = t.first(300);
        for (const AnnotationScale* x : of_kind<AnnotationScale>(d)) {
          if (x->name != name) continue;
          EXPECT_NEAR(x->paper_units, real(t.first(140)), 1e-9) << name;
          EXPECT_NEAR(x->drawing_units, real(t.first(141)), 1e-9) << name;
          EXPECT_EQ(x->unit_scale, t.first(290) == "1") << name;
        }
      } else if (t.kind == "MLEADERSTYLE") {
        const MultiLeaderStyle* m = of_kind<MultiLeaderStyle>(d).at(0);
        EXPECT_EQ(m->content_type, std::atoi(t.first(170).c_str()));
        EXPECT_NEAR(m->text_height, real(t.first(45)), 1e-9);
        EXPECT_NEAR(m->arrowhead_size, real(t.first(44)), 1e-9);
        EXPECT_NEAR(m->break_gap, real(t.first(143)), 1e-9);
        EXPECT_NEAR(m->block_content_scale.x, real(t.first(47)), 1e-9);
      } else if (t.kind == "MLINESTYLE") {
        const MLineStyle* m = of_kind<MLineStyle>(d).at(0);
        EXPECT_EQ(m->elements.size(), static_cast<std::size_t>(std::atoi(t.first(71).c_str())));
        EXPECT_NEAR(m->start_angle * 180.0 / 3.141592653589793, real(t.first(51)), 1e-6);
        std::vector<std::string> line_types;
        for (const auto& [c, v] : t.groups)
          if (c == 6) line_types.push_back(upper(v));
        ASSERT_EQ(line_types.size(), m->elements.size());
        for (std::size_t i = 0; i < line_types.size(); ++i) EXPECT_EQ(upper(m->elements[i].line_type), line_types[i]);
      }
    }

  }
}

// Every record of the kinds read here, with bytes changed or cut short, decodes to an end: no
// list grows past what the record could hold, and the record's problem is recorded, not thrown.
TEST(DwgObjectRecords, DamagedCorpusRecords) {
  if (!fs::is_directory(corpus_dir() / "dwg")) GTEST_SKIP() << "no corpus";
  for (const char* rel : {"r14", "2000", "2018"}) {
    SCOPED_TRACE(rel);
    const Bytes bytes = file_bytes(corpus_dir() / "dwg" / (std::string("ldwg_example_") + rel + ".dwg"));
    DwgReader reader;
    reader.input = std::make_shared<const std::vector<std::uint8_t>>(bytes);
    reader.position = 6;
    const auto vc = version_class_of_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), 6));
    auto fh = read_dwg_file_header(reader, *vc);
    ASSERT_TRUE(fh.has_value());
    std::unordered_map<std::uint64_t, std::uint64_t> map;
    for (const auto& [h, offset] : read_handle_map(extract_section(reader, *fh, "AcDb:Handles").value()))
      map.emplace(h, static_cast<std::uint64_t>(offset - fh->object_data_offset));
    const CadVersion v = parse_acad_version_or_unknown(fh->version_text);
    auto context = new_read_context_with_code_page(extract_section(reader, *fh, "AcDb:AcDbObjects").value(), v,
                                                   std::move(map), encoding_of_code_page_index(fh->code_page));
    const DwgReadContext& c = *context;
    DwgReader whole;
    whole.input = reader.input;
    const auto read = read_dwg_document(whole);
    ASSERT_TRUE(read.has_value());
    DwgClassMaps classes;
    for (const DxfClass& k : read->first.classes) {
      const auto n = static_cast<std::uint16_t>(k.class_number);
      if (k.is_an_entity) classes.entity_class_numbers.insert(n);
      classes.dxf_names[n] = k.dxf_name;
    }
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    auto next = [&seed] {
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      return seed;
    };
    std::size_t damaged = 0;
    for (const auto& [h, offset] : c.handle_map) {
      auto opened = open_object_record_at(c, offset);
      if (!opened) continue;
      const std::uint16_t type = opened->first;
      const bool table = type == 57 || type == 61 || type == 65 || type == 69;
      if (!table && dwg_record_branch(type, classes) != DwgRecordBranch::object) continue;
      const Bytes original(opened->second.main.buffer()->begin(), opened->second.main.buffer()->end());
      const std::uint64_t handle_bits = opened->second.handle_stream_bits;
      for (int copy = 0; copy < 6; ++copy) {
        Bytes b = original;
        if (copy < 4) {
          // A few bytes changed past the type, which the reader needs to pick the kind.
          for (int k = 0; k < 3 && b.size() > 4; ++k) b[4 + next() % (b.size() - 4)] = static_cast<std::uint8_t>(next());
        } else {
          b.resize(b.size() * (copy - 3) / 3);  // a third and two thirds of the record
        }
        auto again = new_record_reader(c, b, std::min<std::uint64_t>(handle_bits, b.size() * 8));
        if (!again || again->first != type) continue;
        DwgMergedReader& r = again->second;
        const std::int64_t bits = static_cast<std::int64_t>(b.size()) * 8;
        if (table) {
          (void)read_common_object_data(c, r, type);
          if (type == 57) {
            EXPECT_LE(read_dwg_ltype_record(r, c.version_class).dashes.size(), 255u);
          }
          if (type == 61) (void)read_dwg_view_record(r, c.version_class);
          if (type == 65) (void)read_dwg_vport_record(r, c.version_class);
          if (type == 69) (void)read_dwg_dimstyle_record(r, c.version_class);
        } else {
          DwgRecordBatch batch;
          read_dwg_object(c, h, type, type, r, batch, DwgHandleNames{}, classes);
          for (const auto& [k, o] : batch.objects) {
            if (const Dictionary* d = o.get_if<Dictionary>()) {
              EXPECT_LE(static_cast<std::int64_t>(d->entries.size()), bits);
            }
            if (const Group* g = o.get_if<Group>()) {
              EXPECT_LE(static_cast<std::int64_t>(g->entities.size()), bits);
            }
            if (const XRecord* x = o.get_if<XRecord>()) {
              EXPECT_LE(static_cast<std::int64_t>(x->data_bytes.size()), bits / 8);
              EXPECT_LE(static_cast<std::int64_t>(x->object_ids.size()), bits / 8);
            }
            if (const Layout* l = o.get_if<Layout>()) {
              EXPECT_LE(static_cast<std::int64_t>(l->viewports.size()), bits);
            }
          }
        }
        ++damaged;
      }
    }
    EXPECT_GT(damaged, 100u);
  }
}

}  // namespace dwg_objects_corpus_test
