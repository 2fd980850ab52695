#include "dravelin/src/classes/assoc_names.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "base/strings.hpp"

namespace dravelin {

namespace {

constexpr std::array<std::string_view, 57> kAssocClassNames = {
    // Network and bookkeeping.
    "AcDbAssocNetwork", "AcDbAssocAction", "AcDbAssocDependency", "AcDbAssocGeomDependency",
    "AcDbAssocValueDependency", "AcDbAssocDimDependencyBody", "AcDbAssocVariable", "AcDbAssoc2dConstraintGroup",
    "AcDbAssocPersSubentManager", "AcDbPersSubentManager", "AcDbDimAssoc", "AcDbAssocViewRepHatchManager",
    // Action parameters.
    "AcDbAssocActionParam", "AcDbAssocCompoundActionParam", "AcDbAssocObjectActionParam",
    "AcDbAssocPathActionParam", "AcDbAssocEdgeActionParam", "AcDbAssocFaceActionParam",
    "AcDbAssocVertexActionParam", "AcDbAssocAsmbodyActionParam", "AcDbAssocPointRefActionParam",
    "AcDbAssocOsnapPointRefActionParam", "AcDbAssocViewLabelActionParam", "AcDbAssocViewStyleActionParam",
    "AcDbAssocViewSymbolActionParam", "AcDbAssocViewBorderActionParam", "AcDbAssocViewRepActionParam",
    "AcDbAssocViewRepHatchActionParam",
    // Action bodies.
    "AcDbAssocRestoreEntityStateActionBody", "AcDbAssocMLeaderActionBody", "AcDbAssocAlignedDimActionBody",
    "AcDbAssoc3PointAngularDimActionBody", "AcDbAssocOrdinateDimActionBody", "AcDbAssocRotatedDimActionBody",
    "AcDbAssocArrayActionBody", "AcDbAssocArrayModifyActionBody", "AcDbAssocViewRepActionBody",
    "AcDbCenterLineActionBody", "AcDbCenterMarkActionBody",
    // Surface and edge action bodies.
    "AcDbAssocPlaneSurfaceActionBody", "AcDbAssocExtendSurfaceActionBody", "AcDbAssocExtrudedSurfaceActionBody",
    "AcDbAssocLoftedSurfaceActionBody", "AcDbAssocNetworkSurfaceActionBody", "AcDbAssocOffsetSurfaceActionBody",
    "AcDbAssocRevolvedSurfaceActionBody", "AcDbAssocTrimSurfaceActionBody", "AcDbAssocBlendSurfaceActionBody",
    "AcDbAssocPatchSurfaceActionBody", "AcDbAssocFilletSurfaceActionBody", "AcDbAssocSweptSurfaceActionBody",
    "AcDbAssocEdgeChamferActionBody", "AcDbAssocEdgeFilletActionBody",
    // Array parameters.
    "AcDbAssocArrayRectangularParameters", "AcDbAssocArrayPolarParameters", "AcDbAssocArrayPathParameters",
    "AcDbAssocArrayModifyParameters",
};

// Key to canonical class name, built once.
const std::unordered_map<std::string, std::string_view>& assoc_class_keys() {
  static const auto keys = [] {
    std::unordered_map<std::string, std::string_view> map;
    for (const std::string_view name : kAssocClassNames) map.emplace(normalize_assoc_class_name(name), name);
    return map;
  }();
  return keys;
}

}  // namespace

std::string normalize_assoc_class_name(std::string_view name) {
  std::string key = ovik::base::to_ascii_upper(name);
  constexpr std::string_view long_prefix = "ACDBASSOC";
  if (key.starts_with(long_prefix)) key.replace(0, long_prefix.size(), "ASSOC");
  if (key == "ACDBDIMASSOC") return "DIMASSOC";
  if (key == "ACDBPERSSUBENTMANAGER") return "PERSUBENTMGR";
  // The aligned-dimension action body is also spelt with one D.
  if (key == "ASSOCALIGNEDIMACTIONBODY") return "ASSOCALIGNEDDIMACTIONBODY";
  return key;
}

std::optional<std::string_view> assoc_class_kind(std::string_view name) {
  const auto& keys = assoc_class_keys();
  const auto it = keys.find(normalize_assoc_class_name(name));
  if (it == keys.end()) return std::nullopt;
  return it->second;
}

bool is_assoc_action_class(std::string_view name) { return assoc_class_kind(name).has_value(); }

}  // namespace dravelin
