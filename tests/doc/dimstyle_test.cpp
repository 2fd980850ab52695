#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>

#include "doc/dimstyle.hpp"

using namespace ovik::doc;

// The table is what the JSON form and the DXF writer both read: every row's member must hold
// the kind of value its type says, and codes and names must be unique.
TEST(DimVarTable, RowsAgreeWithTheirMembers) {
  const auto rows = dimvar_fields();
  ASSERT_EQ(rows.size(), 75u);
  std::set<int> codes;
  std::set<std::string_view> variables;
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.variable));
    EXPECT_TRUE(codes.insert(row.code).second);
    EXPECT_TRUE(variables.insert(row.variable).second);
    EXPECT_TRUE(row.variable.starts_with("DIM"));
    EXPECT_EQ(dimvar_field(row.member), &row);
    const bool fits = std::visit(
        [&](auto m) {
          using T = std::remove_cvref_t<decltype(DimStyle{}.*m)>;
          switch (row.type) {
            case DimVarType::Real:
            case DimVarType::Angle: return std::is_same_v<T, double>;
            case DimVarType::Integer: return std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::int16_t>;
            case DimVarType::Flag: return std::is_same_v<T, bool>;
            case DimVarType::Colour: return std::is_same_v<T, ovik::colour::Color>;
            case DimVarType::Text:
            case DimVarType::Character:
            case DimVarType::TextStyleRef:
            case DimVarType::BlockRef:
            case DimVarType::LinetypeRef: return std::is_same_v<T, std::string>;
          }
          return false;
        },
        row.member);
    EXPECT_TRUE(fits);
  }
  EXPECT_EQ(dimvar_field(&DimStyle::name), nullptr);
  EXPECT_EQ(dimvar_field(&DimStyle::annotative), nullptr);
  EXPECT_EQ(dimvar_field(&DimStyle::arrowSize)->code, 41);
  EXPECT_EQ(dimvar_field(&DimStyle::jogAngle)->type, DimVarType::Angle);
}

TEST(DimVarTable, SameMemberValue) {
  DimStyle a = standard_dim_style();
  DimStyle b = iso25_dim_style();
  EXPECT_FALSE(same_member_value(&DimStyle::arrowSize, a, b));
  EXPECT_TRUE(same_member_value(&DimStyle::scale, a, b));
  a.textColor = ovik::colour::True{{1, 2, 3}};
  EXPECT_FALSE(same_member_value(&DimStyle::textColor, a, b));
  a.scale = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(same_member_value(&DimStyle::scale, a, a));  // a NaN never matches
}

TEST(DimVarTable, VariablesThatNameArrowBlocks) {
  for (const char* name : {"DIMBLK", "DIMBLK1", "dimblk2", "dimldrblk", "arrowBlock1", "LEADERARROWBLOCK"}) {
    EXPECT_TRUE(names_arrow_block(name)) << name;
  }
  for (const char* name : {"DIMASZ", "arrowSize", "DIMLTYPE", "DIMBLK3", "", "name", "DIMSAH"}) {
    EXPECT_FALSE(names_arrow_block(name)) << name;
  }
}
