#include "dravelin/src/entities/markers.hpp"

namespace dravelin {

UnknownEntity new_unknown_entity(std::string name) {
  UnknownEntity e;
  e.name = std::move(name);
  return e;
}

}  // namespace dravelin
