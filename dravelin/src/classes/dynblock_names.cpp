#include "dravelin/src/classes/dynblock_names.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace dravelin {

namespace {

constexpr std::array<std::string_view, 46> kNames = {
    "BLOCKXYGRIP",
    "BLOCKFLIPGRIP",
    "BLOCKPOLARGRIP",
    "BLOCKFLIPACTION",
    "BLOCKLINEARGRIP",
    "BLOCKLOOKUPGRIP",
    "BLOCKMOVEACTION",
    "BLOCKARRAYACTION",
    "BLOCKSCALEACTION",
    "BLOCKXYPARAMETER",
    "EVALUATION_GRAPH",
    "BLOCKLOOKUPACTION",
    "BLOCKROTATEACTION",
    "BLOCKROTATIONGRIP",
    "BLOCKALIGNMENTGRIP",
    "BLOCKFLIPPARAMETER",
    "BLOCKSTRETCHACTION",
    "BLOCKUSERPARAMETER",
    "BLOCKPOINTPARAMETER",
    "BLOCKPOLARPARAMETER",
    "BLOCKREPRESENTATION",
    "BLOCKVISIBILITYGRIP",
    "BLOCKLINEARPARAMETER",
    "BLOCKLOOKUPPARAMETER",
    "BLOCKPROPERTIESTABLE",
    "DYNAMICBLOCKPROXYNODE",
    "ACAD_EVALUATION_GRAPH",
    "BLOCKROTATIONPARAMETER",
    "BLOCKALIGNMENTPARAMETER",
    "BLOCKBASEPOINTPARAMETER",
    "BLOCKPOLARSTRETCHACTION",
    "BLOCKPARAMDEPENDENCYBODY",
    "BLOCKPROPERTIESTABLEGRIP",
    "ACDB_DYNAMICBLOCKPROXYNODE",
    "BLOCKGRIPLOCATIONCOMPONENT",
    "DYNAMICBLOCKPURGEPREVENTER",
    "ACDBBLOCKPARAMDEPENDENCYBODY",
    "ACDB_BLOCKREPRESENTATION_DATA",
    "BLOCKLINEARCONSTRAINTPARAMETER",
    "BLOCKRADIALCONSTRAINTPARAMETER",
    "BLOCKALIGNEDCONSTRAINTPARAMETER",
    "BLOCKANGULARCONSTRAINTPARAMETER",
    "BLOCKVERTICALCONSTRAINTPARAMETER",
    "BLOCKDIAMETRICCONSTRAINTPARAMETER",
    "BLOCKHORIZONTALCONSTRAINTPARAMETER",
    "ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION",
};

}  // namespace

bool is_dynblock_class_name(std::string_view name) noexcept {
  // No listed name is longer; a longer one cannot match and needs no copy.
  constexpr std::size_t kLongest = 39;
  if (name.empty() || name.size() > kLongest) return false;
  std::array<char, kLongest> upper{};
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const std::string_view key(upper.data(), name.size());
  return std::ranges::find(kNames, key) != kNames.end();
}

}  // namespace dravelin
