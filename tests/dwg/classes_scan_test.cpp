// The CLASSES section read straight from DXF text.

#include <gtest/gtest.h>

#include <string>

#include "dravelin/src/conversion/dxf_classes_scan.hpp"

namespace dravelin {
namespace {

std::string section(std::string_view name, std::string_view body) {
  return "  0\nSECTION\n  2\n" + std::string(name) + "\n" + std::string(body) + "  0\nENDSEC\n";
}

std::string class_record(std::string_view dxf_name, std::string_view extra = "") {
  return "  0\nCLASS\n  1\n" + std::string(dxf_name) + "\n  2\nAcDb" + std::string(dxf_name) + "\n" +
         std::string(extra);
}

std::vector<std::string> names(const std::optional<std::vector<DxfClass>>& classes) {
  std::vector<std::string> out;
  if (!classes) return {"(none)"};
  for (const DxfClass& c : classes.value()) out.push_back(c.dxf_name + "#" + std::to_string(c.class_number));
  return out;
}

TEST(DxfClassesScan, ClassesInTheirOrderNumberedFrom500) {
  const std::string dxf = section("HEADER", "  9\n$ACADVER\n  1\nAC1032\n") +
                          section("CLASSES", class_record("WIPEOUTVARIABLES", "  3\nApp\n 90\n 1 \n 91\n-2\n280\n5\n281\n0\n") +
                                                 class_record("ACDBPLACEHOLDER", "281\n1\n")) +
                          section("CLASSES", class_record("LATER")) + "  0\nEOF\n";
  const auto classes = scan_dxf_classes(dxf);
  ASSERT_TRUE(classes);
  ASSERT_EQ(classes->size(), 2u);
  const DxfClass& first = (*classes)[0];
  EXPECT_EQ(first.dxf_name, "WIPEOUTVARIABLES");
  EXPECT_EQ(first.class_name, "AcDbWIPEOUTVARIABLES");
  EXPECT_EQ(first.application_name, "App");
  EXPECT_EQ(first.proxy_flags, 1);
  EXPECT_EQ(first.instance_count, -2);
  EXPECT_TRUE(first.was_a_proxy);
  EXPECT_FALSE(first.is_an_entity);
  EXPECT_EQ(first.item_class_id, 499);
  EXPECT_EQ(first.class_number, 500);
  EXPECT_TRUE((*classes)[1].is_an_entity);
  EXPECT_EQ((*classes)[1].item_class_id, 498);
  EXPECT_EQ((*classes)[1].class_number, 501);
}

TEST(DxfClassesScan, Cases) {
  using V = std::vector<std::string>;
  struct Case {
    const char* what;
    std::string dxf;
    V want;
  };
  const Case cases[] = {
      {"no CLASSES section", section("HEADER", "") + "  0\nEOF\n", V{}},
      {"last in the text without ENDSEC", "  0\nSECTION\n  2\nCLASSES\n" + class_record("A"), V{"A#500"}},
      {"comment between SECTION and its name", "  0\nSECTION\n999\nnote\n  2\nCLASSES\n" + class_record("A") +
                                                   "  0\nENDSEC\n",
       V{}},
      {"no group 90", section("CLASSES", class_record("A")), V{"A#500"}},
      {"group 90 of 70000", section("CLASSES", class_record("A", " 90\n70000\n")), V{"(none)"}},
      {"group 91 past 32 bits", section("CLASSES", class_record("A", " 91\n2147483648\n")), V{"(none)"}},
      {"group 280 that does not read", section("CLASSES", class_record("A", "280\nyes\n")), V{"(none)"}},
      {"CLASS with a trailing space", section("CLASSES", "  0\nCLASS \n  1\nA\n  2\nB\n"), V{"(none)"}},
      {"pair before the first CLASS", section("CLASSES", "  1\nA\n" + class_record("B")), V{"(none)"}},
      {"class without a class name", section("CLASSES", "  0\nCLASS\n  1\nA\n"), V{"(none)"}},
      {"binary DXF", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), V{"(none)"}},
      {"malformed code line", section("CLASSES", class_record("A")) + "x\ny\n", V{"A#500"}},
      {"malformed code line inside", "  0\nSECTION\n  2\nCLASSES\nx\ny\n", V{"(none)"}},
      {"last code line without value", "  0\nSECTION\n  2\nCLASSES\n" + class_record("A") + "  0", V{"(none)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(names(scan_dxf_classes(c.dxf)), c.want) << c.what;
}

TEST(DxfClassesScan, ValuesAreDecodedAsTheHeaderSays) {
  // AC1018 with an unknown code page: a byte that is not UTF-8 stands for itself.
  const std::string old = section("HEADER", "  9\n$ACADVER\n  1\nAC1018\n  9\n$DWGCODEPAGE\n  3\nNOPE\n") +
                          section("CLASSES", "  0\nCLASS\n  1\nCAF\xe9\n  2\nA^JB^ C\n");
  const auto classes = scan_dxf_classes(old);
  ASSERT_TRUE(classes);
  ASSERT_EQ(classes->size(), 1u);
  EXPECT_EQ((*classes)[0].dxf_name, "CAF\xc3\xa9");
  EXPECT_EQ((*classes)[0].class_name, "A\nB^C");

  // A known code page decodes the byte in that page.
  const auto cyrillic = open_dxf_pairs(section("HEADER", "  9\n$ACADVER\n  1\nAC1015\n  9\n$DWGCODEPAGE\n  3\nANSI_1251\n"));
  ASSERT_TRUE(std::holds_alternative<DxfPairCursor>(cyrillic));
  EXPECT_TRUE(std::get<DxfPairCursor>(cyrillic).encoding);
  // From AC1021 on: UTF-8. Without $ACADVER the code page is not looked at.
  const auto utf8 = open_dxf_pairs(section("HEADER", "  9\n$ACADVER\n  1\nAC1021\n"));
  EXPECT_TRUE(std::get<DxfPairCursor>(utf8).utf8);
  const auto bare = open_dxf_pairs(section("HEADER", "  9\n$DWGCODEPAGE\n  3\nANSI_1251\n"));
  EXPECT_FALSE(std::get<DxfPairCursor>(bare).encoding);
  EXPECT_FALSE(std::get<DxfPairCursor>(bare).utf8);
}

TEST(DxfClassesScan, AtMost32268Classes) {
  std::string body;
  for (int i = 0; i < 32'268; ++i) body += "  0\nCLASS\n  1\nC" + std::to_string(i) + "\n  2\nK\n";
  const auto most = scan_dxf_classes(section("CLASSES", body));
  ASSERT_TRUE(most);
  EXPECT_EQ(most->back().class_number, 32'767);
  body += "  0\nCLASS\n  1\nOVER\n  2\nK\n";
  EXPECT_FALSE(scan_dxf_classes(section("CLASSES", body)));
}

}  // namespace
}  // namespace dravelin
