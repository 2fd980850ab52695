#pragma once
// The kind-specific parts an extended entity can carry: a proxy entity (ACAD_PROXY_ENTITY), the
// standard form of an entity of another application's class, and an entity of an application
// class kept by its class name.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "dravelin/src/entities/record_parts.hpp"

namespace dravelin {

struct CadProxyEntity {
  std::string text_field;  // read from files of release 2004 on
  BinaryChunkList graphics;
  BinaryChunkList entity_data;
  BinaryChunkList string_data;
  std::vector<ProxyReference> references;
  std::int32_t class_id = 498;
  std::int32_t application_class_id = 0;
  std::int32_t drawing_format = 0;  // version code low, maintenance version high 16 bits
  std::int32_t version_code = 0;
  std::int32_t maintenance_version = 0;
  std::uint8_t original_data_format = 0;

  friend bool operator==(const CadProxyEntity&, const CadProxyEntity&) = default;
};

struct CadRegisteredEntity {
  std::string dxf_name;
  std::string class_name;
  std::vector<KeptGroup> decoded_properties;
  BinaryChunkList data;
  std::vector<ProxyReference> references;

  friend bool operator==(const CadRegisteredEntity&, const CadRegisteredEntity&) = default;
};

// monostate: a kind this build carries by its name only.
using ExtendedEntityPart = std::variant<std::monostate, CadProxyEntity, CadRegisteredEntity>;

}  // namespace dravelin
