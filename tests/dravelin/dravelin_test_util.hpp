#pragma once
// Small builders shared by the codec's tests.

#include <cstdint>

#include "dravelin/src/document/cad_document.hpp"

namespace dravelin_test {

using namespace dravelin;

inline EntityType line_with(Handle handle) {
  LineEntity line;
  line.common.handle = handle;
  return line;
}

inline EntityType viewport_with(Handle handle, std::int16_t id) {
  Viewport viewport;
  viewport.common.handle = handle;
  viewport.viewport_id = id;
  return viewport;
}

// An entity whose own record says it has no extension dictionary (a stored 0), whatever the
// document's map says.
inline EntityType line_without_extension_dictionary(Handle handle) {
  LineEntity line;
  line.common.handle = handle;
  line.common.extension_dictionary = 0;
  return line;
}

// A document whose handle counter and seed stand at `counter`, as after default content.
inline CadDocument document_at(Handle counter) {
  CadDocument doc;
  doc.next_handle = counter;
  doc.header.HANDSEED = counter;
  return doc;
}

// Adds an entity that must get (or keep) a handle.
inline Handle add(CadDocument& doc, EntityType e) {
  const auto h = doc.add_entity(std::move(e));
  EXPECT_TRUE(h.has_value());
  return h.value_or(0);
}

}  // namespace dravelin_test
