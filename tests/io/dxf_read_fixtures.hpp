#pragma once
// Small whole drawings as DXF groups, shared by the reader tests and the round-trip tests.

#include <string_view>
#include <vector>

#include "dxf_read_test_util.hpp"

namespace dxf_read_test {

inline std::vector<DxfTag> block_record(std::string_view handle, std::string_view name) {
  return {T(0, "BLOCK_RECORD"), T(5, handle), T(100, "AcDbSymbolTableRecord"), T(100, "AcDbBlockTableRecord"), T(2, name)};
}

inline std::vector<DxfTag> layout(std::string_view handle, std::string_view name, int tab, std::string_view block_record_handle) {
  return {T(0, "LAYOUT"), T(5, handle), T(330, "1A"), T(100, "AcDbPlotSettings"), T(1, ""), T(4, "ISO_A4_(210.00_x_297.00_MM)"),
          R(44, 210.0), R(45, 297.0), I(73, 1), T(100, "AcDbLayout"), T(1, name), I(70, 1), I(71, tab),
          R(10, 0), R(20, 0), R(11, 420), R(21, 297), T(330, block_record_handle)};
}

// A drawing with model and paper space, two layouts of one name, blocks differing only in case
// and entities on layers the table lacks.
inline Dxf sample_drawing() {
  Dxf d;
  d.section("HEADER")
      .add({T(9, "$ACADVER"), T(1, "AC1032"), T(9, "$HANDSEED"), T(5, "300"), T(9, "$INSUNITS"), I(70, 4),
            T(9, "$EXTMIN"), R(10, 1), R(20, 2), R(30, 3)})
      .endsec();
  d.section("TABLES")
      .add({T(0, "TABLE"), T(2, "LTYPE"), T(0, "LTYPE"), T(5, "14"), T(2, "ByBlock"), T(0, "LTYPE"), T(5, "15"),
            T(2, "ByLayer"), T(0, "LTYPE"), T(5, "16"), T(2, "DASHED"), T(3, "Dashed __ __"), R(49, 0.5), R(49, -0.25),
            T(0, "ENDTAB")})
      .add({T(0, "TABLE"), T(2, "LAYER"), T(0, "LAYER"), T(5, "10"), T(2, "Walls"), I(62, 1), T(0, "LAYER"), T(5, "11"),
            T(2, "0"), I(62, 7), T(0, "ENDTAB")})
      .add({T(0, "TABLE"), T(2, "BLOCK_RECORD")})
      .add(block_record("1F", "*Model_Space"))
      .add(block_record("1E", "*Paper_Space"))
      .add(block_record("2E", "*Paper_Space0"))
      .add(block_record("50", "Door"))
      .add(block_record("51", "DOOR"))
      .add({T(0, "ENDTAB")})
      .endsec();
  d.section("BLOCKS")
      .add({T(0, "BLOCK"), T(5, "20"), T(2, "*Model_Space"), T(0, "ENDBLK"), T(5, "21")})
      .add({T(0, "BLOCK"), T(5, "22"), T(2, "*Paper_Space"), T(0, "ENDBLK"), T(5, "23")})
      .add({T(0, "BLOCK"), T(5, "24"), T(2, "*Paper_Space0"), I(70, 0)})
      .add(line("70", "0", 0, 0, 10, 10))
      .add({T(0, "ENDBLK"), T(5, "25")})
      .add({T(0, "BLOCK"), T(5, "26"), T(2, "Door"), R(10, 1), R(20, 2), T(4, "a door")})
      .add(line("80", "Frame", 0, 0, 1, 0))
      .add({T(0, "ENDBLK"), T(5, "27")})
      .add({T(0, "BLOCK"), T(5, "28"), T(2, "DOOR")})
      .add(line("81", "0", 0, 0, 2, 0))
      .add(line("82", "0", 0, 0, 0, 2))
      .add({T(0, "ENDBLK"), T(5, "29")})
      .endsec();
  d.section("ENTITIES")
      .add(line("90", "Walls", 0, 0, 5, 0))
      .add({T(0, "CIRCLE"), T(5, "91"), T(330, "1E"), T(100, "AcDbEntity"), I(67, 1), T(8, "0"), T(100, "AcDbCircle"),
            R(10, 1), R(20, 1), R(30, 0), R(40, 0.5)})
      .add(line("92", "Roof", 0, 0, 1, 1))
      .add(line("93", "ROOF", 0, 0, 1, 2))
      .add(line("94", "walls", 0, 0, 1, 3))
      .add({T(0, "ARC"), T(5, "95"), T(330, "1F"), T(100, "AcDbEntity"), T(8, "0"), T(100, "AcDbCircle"), R(10, 0), R(20, 0),
            R(30, 0), R(40, 2), T(100, "AcDbArc"), R(50, 0), R(51, 90)})
      .endsec();
  d.section("OBJECTS")
      .add({T(0, "DICTIONARY"), T(5, "C"), T(3, "ACAD_LAYOUT"), T(350, "1A")})
      .add({T(0, "DICTIONARY"), T(5, "1A"), T(3, "Model"), T(350, "30"), T(3, "Sheet"), T(350, "31"), T(3, "Sheet"),
            T(350, "32")})
      .add(layout("30", "Model", 0, "1F"))
      .add(layout("31", "Sheet", 2, "1E"))
      .add(layout("32", "Sheet", 1, "2E"))
      .endsec()
      .eof();
  return d;
}

// Table records with odd flags, colours, patterns and names: layers, line types, text styles,
// dimension styles, views, UCSs and viewports.
inline Dxf table_records_drawing() {
  Dxf d;
  d.section("TABLES")
      .add({T(0, "LAYER"), T(2, "Walls"), I(62, 3), T(0, "LAYER"), T(2, "WALLS"), I(62, -5), I(70, 5), I(370, 25), I(290, 0),
            T(0, "LAYER"), T(2, "Red"), I(62, -1), I(420, 0xFF0000), I(370, 212), T(1001, "AcCmTransparency"),
            I(1071, 0x0200007F), T(1001, "AcAecLayerStandard"), T(1000, ""), T(1000, "outer walls"), T(0, "LAYER"), T(2, "Zero"),
            I(62, 0), I(370, -2), T(0, "layer"), T(2, "lower")})
      .add({T(0, "LTYPE"), T(2, "Continuous"), T(3, "other"), R(49, 1), T(0, "LTYPE"), T(2, "DASHED"), R(49, 1),
            T(0, "LTYPE"), T(2, "Dashed"), R(49, 2), T(0, "STYLE"), T(5, "2F"), T(2, ""), T(3, "ltypeshp.shx"),
            T(0, "STYLE"), T(5, "30"), T(2, "Labels"), T(3, "romans.shx"), I(71, 6), I(70, 4), R(50, 15), T(41, "abc"),
            T(1001, "AcadAnnotative"), T(1000, "AnnotativeData"), T(1002, "{"), I(1070, 1), I(1070, 1), T(1002, "}"),
            T(0, "LTYPE"), T(2, "GAS"), R(49, 0.5), I(74, 2), I(75, 0), T(340, "30"), R(46, 0.1), R(50, 0), R(44, -0.1),
            R(45, -0.05), T(9, "GAS"), R(49, -0.2), R(46, 7), T(0, "LTYPE"), T(2, "SHAPE"), R(49, 0.1), I(74, 4), I(75, 70000),
            T(340, "2f")})
      .add({T(0, "DIMSTYLE"), T(2, "Dim1"), I(70, 0), T(0, "DIMSTYLE"), T(2, "DIM1"), T(0, "DIMSTYLE"), T(2, "")})
      .add({T(0, "VIEW"), T(2, "Front"), R(10, 5), R(20, 0), R(12, 100), R(22, 50), R(40, 1), R(41, 1), R(50, 90), I(70, 1),
            T(0, "VIEW"), T(2, "FRONT"), R(10, 5), R(20, 0), R(12, 100), R(22, 50), R(40, 2), R(41, 2), R(50, 90), I(70, 1),
            T(1001, "OVIK"), T(1000, "LAYERSTATE"), T(1000, "Plan"), T(0, "VIEW"), T(2, "Flat"), R(40, 0), R(41, 1),
            T(0, "UCS"), T(2, "Tilted"), R(10, 1), R(11, 1), R(22, 1), T(0, "UCS")})
      .add({T(0, "VPORT"), T(2, "*ACTIVE"), R(10, 0), R(20, 0), R(11, 1), R(21, 1), R(12, 10), R(22, 5), R(40, 20), R(41, 1.5),
            R(51, 0), R(14, 0.5), R(24, 0.5), R(15, 0), R(25, 0), I(74, 5), R(50, 0.25), T(0, "VPORT"), T(2, "Two"),
            R(10, 0.5), R(20, 0), R(11, 0.5), R(21, 1), R(12, 0), R(22, 0), R(40, 1), T(0, "VPORT"), T(2, "Two"),
            R(10, -0.0000000005), R(20, 0), R(11, 1.0000000005), R(21, 1), R(12, 0), R(22, 0), R(40, 1)})
      .endsec()
      .eof();
  return d;
}

}  // namespace dxf_read_test
