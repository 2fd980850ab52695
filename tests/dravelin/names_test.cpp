#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dravelin/src/classes/assoc_names.hpp"
#include "dravelin/src/classes/object_names.hpp"
#include "dravelin_test_util.hpp"

using namespace dravelin;
using namespace dravelin_test;

namespace {

std::vector<std::string> class_names(const ObjectType& object) {
  const ObjectClassNames names = object_class_name(object);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < names.size(); ++i) out.emplace_back(names[i]);
  return out;
}

using Names = std::vector<std::string>;

}  // namespace

TEST(AssocNames, KindsOfTheNamesFilesGive) {
  struct Case {
    const char* name;
    const char* kind;  // nullptr: not a known class
  };
  const Case cases[] = {
      {"DIMASSOC", "AcDbDimAssoc"},
      {"AcDbDimAssoc", "AcDbDimAssoc"},
      {"ACDBDIMASSOC", "AcDbDimAssoc"},
      {"ACDBPERSSUBENTMANAGER", "AcDbPersSubentManager"},
      {"ACDBASSOCPERSSUBENTMANAGER", "AcDbAssocPersSubentManager"},
      {"ACDBCENTERLINEACTIONBODY", "AcDbCenterLineActionBody"},
      {"CenterLineActionBody", nullptr},
      {"acdbassocnetwork", "AcDbAssocNetwork"},
      {"ASSOCNETWORK", "AcDbAssocNetwork"},
      {"ASSOCNETWORKX", nullptr},
      {"AcDbAssocAligneDimActionBody", "AcDbAssocAlignedDimActionBody"},
      {"AcDbAssocArrayCommonParameters", nullptr},
      {"AcDbAssocSurfaceActionBody", nullptr},
      {"AcDbAssoc2dConstraintGroup", "AcDbAssoc2dConstraintGroup"},
  };
  for (const Case& c : cases) {
    const auto kind = assoc_class_kind(c.name);
    if (c.kind == nullptr) {
      EXPECT_FALSE(kind.has_value()) << c.name;
      EXPECT_FALSE(is_assoc_action_class(c.name)) << c.name;
    } else {
      EXPECT_EQ(kind.value_or("none"), c.kind) << c.name;
      EXPECT_TRUE(is_assoc_action_class(c.name)) << c.name;
    }
  }
}

TEST(AssocNames, Normalisation) {
  EXPECT_EQ(normalize_assoc_class_name("AcDbAssocVariable"), "ASSOCVARIABLE");
  EXPECT_EQ(normalize_assoc_class_name(""), "");
  EXPECT_EQ(normalize_assoc_class_name("ACDBASSOC"), "ASSOC");
  EXPECT_EQ(normalize_assoc_class_name("AcDbAssoc3PointAngularDimActionBody"), "ASSOC3POINTANGULARDIMACTIONBODY");
}

TEST(ObjectNames, ClassNamesByKind) {
  UnderlayDefinition dwf;
  dwf.underlay_kind = 1;
  ContextData radial;
  radial.sub_kind = 4;
  radial.dimension_kind = 3;
  ContextData mleader;
  mleader.sub_kind = 5;
  DynamicBlockObject dynamic;
  dynamic.class_name = "AcDbBlockFlipParameter";
  AssocObject network;
  network.class_name = "AcDbAssocNetwork";
  AssocObject keyed;
  keyed.class_name = "ASSOCNETWORK";
  StubObject vba;
  vba.kind = 4;
  StubObject sun;
  sun.kind = 8;
  MiscObject builtin;
  builtin.sub_kind = 5;
  MiscObject geometry;
  geometry.sub_kind = 12;
  CustomClassObject custom;
  custom.class_name = "MYCLASS";
  CustomClassObject proxied = custom;
  proxied.payload = Bytes{1, 2};
  LineStyleComponent definition;
  LineStyleComponent stroke;
  stroke.sub_kind = 1;
  stroke.component_kind = 2;
  LineStyleComponent other;
  other.sub_kind = 2;
  other.name = "LSMYCOMPONENT";

  struct Case {
    ObjectType object;
    Names names;
  };
  const Case cases[] = {
      {Dictionary{}, {}},
      {XRecord{}, {}},
      {ImageDefinition{}, {"IMAGEDEF"}},
      {dwf, {"DWFDEFINITION"}},
      {TableStyle{}, {"TABLESTYLE"}},
      {radial, {"ACDB_RADIMOBJECTCONTEXTDATA_CLASS"}},
      {mleader, {"ACDB_MLEADEROBJECTCONTEXTDATA_CLASS"}},
      {Placeholder{}, {}},
      {DictionaryWithDefault{}, {"ACDBDICTIONARYWDFLT"}},
      {dynamic, {"AcDbBlockFlipParameter"}},
      {network, {"AcDbAssocNetwork", "ACDBASSOCNETWORK"}},
      {keyed, {"ASSOCNETWORK", "ACDBASSOCNETWORK"}},
      {vba, {}},
      {sun, {"SUN"}},
      {builtin, {}},
      {geometry, {"TABLEGEOMETRY"}},
      {FieldObject{}, {"FIELD"}},
      {FieldListObject{}, {"FIELDLIST"}},
      {custom, {"MYCLASS"}},
      {proxied, {}},
      {definition, {"LSDEFINITION"}},
      {stroke, {"LSSTROKEPATTERNCOMPONENT"}},
      {other, {"LSMYCOMPONENT"}},
      {ProxyObject{}, {}},
      {UndecodedObject{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(class_names(c.object), c.names) << "kind " << c.object.kind();
}

TEST(ObjectNames, StubObjectTypeNames) {
  EXPECT_EQ(stub_object_type_name(49), "ACDBVIEWREP");
  EXPECT_EQ(stub_object_type_name(0), "");
  EXPECT_EQ(stub_object_type_name(1), "SPATIAL_INDEX");
  EXPECT_EQ(stub_object_type_name(50), "ACDBVIEWREPMODELSPACESOURCE");
  EXPECT_EQ(stub_object_type_name(51), "");
}

TEST(ObjectNames, ClassMissingOnlyForClassDependentKinds) {
  CadDocument doc = document_at(49);
  DynamicBlockObject dynamic;
  dynamic.class_name = "AcDbBlockFlipParameter";
  MiscObject builtin;
  builtin.sub_kind = 9;
  EXPECT_TRUE(object_class_missing(doc, dynamic));
  EXPECT_FALSE(object_class_missing(doc, builtin));      // no class names
  EXPECT_FALSE(object_class_missing(doc, TableStyle{})); // not a class-dependent kind
  doc.classes.add(new_object_class("AcDbBlockFlipParameter", "AcDbBlockFlipParameter"));
  EXPECT_FALSE(object_class_missing(doc, dynamic));
  AssocObject assoc;
  assoc.class_name = "ASSOCNETWORK";
  EXPECT_TRUE(object_class_missing(doc, assoc));
  doc.classes.add(new_object_class("ACDBASSOCNETWORK", "AcDbAssocNetwork"));
  EXPECT_FALSE(object_class_missing(doc, assoc));
}

TEST(ObjectNames, ReferenceTargetWritten) {
  CadDocument doc = document_at(49);
  const auto put = [&](Handle h, ObjectType object) {
    object.common_mut()->handle = h;
    doc.objects.emplace(h, std::move(object));
  };
  DynamicBlockObject dynamic;
  dynamic.class_name = "AcDbBlockFlipParameter";
  put(100, dynamic);
  put(101, TableStyle{});
  put(102, Material{});
  UndecodedObject table_content;
  table_content.type_name = "DWG_OBJ_105";
  table_content.raw_data = Bytes{1};
  put(103, table_content);
  UndecodedObject short_name;
  short_name.type_name = "DWG_OBJ_1";
  put(104, short_name);
  UndecodedObject kept;
  kept.type_name = "DWG_OBJ_999";
  kept.raw_data = Bytes{1};
  kept.raw_version = version_byte(CadVersion::AC1018);
  put(105, kept);
  put(106, Dictionary{});
  UnknownEntity unknown = new_unknown_entity("CUSTOM");
  unknown.common.handle = 200;
  unknown.raw_data = Bytes{1};
  add(doc, unknown);
  add(doc, line_with(201));

  constexpr std::uint8_t r2000 = 2;
  constexpr std::uint8_t r2010 = 5;
  EXPECT_FALSE(reference_target_written(doc, r2010, CadVersion::AC1024, 100));  // class missing
  EXPECT_FALSE(reference_target_written(doc, r2010, CadVersion::AC1024, 101));
  doc.classes.add(new_object_class("TABLESTYLE", "AcDbTableStyle"));
  EXPECT_TRUE(reference_target_written(doc, r2010, CadVersion::AC1024, 101));

  doc.classes.add(new_object_class("MATERIAL", "AcDbMaterial"));
  EXPECT_TRUE(reference_target_written(doc, r2010, CadVersion::AC1024, 102));
  EXPECT_FALSE(reference_target_written(doc, r2000, CadVersion::AC1015, 102));
  doc.source_version = CadVersion::AC1015;
  EXPECT_TRUE(reference_target_written(doc, r2000, CadVersion::AC1015, 102));

  EXPECT_FALSE(reference_target_written(doc, r2010, CadVersion::AC1024, 103));
  EXPECT_FALSE(reference_target_written(doc, r2010, CadVersion::AC1024, 104));  // no raw record
  EXPECT_FALSE(reference_target_written(doc, r2010, CadVersion::AC1024, 105));
  EXPECT_TRUE(reference_target_written(doc, 3, CadVersion::AC1018, 105));
  EXPECT_TRUE(reference_target_written(doc, r2010, CadVersion::AC1024, 106));

  EXPECT_TRUE(reference_target_written(doc, r2010, CadVersion::AC1024, 200));  // no version recorded
  EXPECT_TRUE(reference_target_written(doc, r2010, CadVersion::AC1024, 201));
  EXPECT_FALSE(reference_target_written(doc, r2010, CadVersion::AC1024, 0));
  EXPECT_FALSE(reference_target_written(doc, r2010, CadVersion::AC1024, 999));
}

TEST(EntityNames, ClassNamesOfEntities) {
  Hatch mpolygon;
  mpolygon.is_mpolygon = true;
  Insert view_rep;
  view_rep.view_rep_handle = 0x40;
  Insert minsert;
  minsert.column_count = 2;
  Surface lofted;
  lofted.surface_kind = 3;
  UnderlayEntity dgn;
  dgn.underlay_kind = 2;
  ExtendedEntity camera;
  camera.dxf_name = "CAMERA";
  DimensionType ordinate{OrdinateDimension{}};
  EXPECT_EQ(entity_class_name(mpolygon), "MPOLYGON");
  EXPECT_EQ(entity_class_name(Hatch{}), "HATCH");
  EXPECT_EQ(entity_class_name(view_rep), "ACDBVIEWREPBLOCKREFERENCE");
  EXPECT_EQ(entity_class_name(minsert), "MINSERT");
  EXPECT_EQ(entity_class_name(lofted), "LOFTEDSURFACE");
  EXPECT_EQ(entity_class_name(dgn), "DGNUNDERLAY");
  EXPECT_EQ(entity_class_name(camera), "CAMERA");
  EXPECT_EQ(entity_class_name(ordinate), "DIMENSION_ORDINATE");
  EXPECT_EQ(entity_class_name(EntityType(std::in_place_index<31>, ModelerGeometry{})), "REGION");
  EXPECT_EQ(entity_class_name(RasterImage{}), "IMAGE");
  EXPECT_EQ(entity_class_name(new_unknown_entity("X")), "UNKNOWN");
}
