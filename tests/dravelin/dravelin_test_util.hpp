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

// A new document stripped of its default content (header defaults, ten empty tables without
// handles, no classes or objects), its handle counter and seed at `counter`.
inline CadDocument document_at(Handle counter) {
  CadDocument doc;
  doc.header = default_header_variables();
  doc.layers = {};
  doc.line_types = {};
  doc.text_styles = {};
  doc.dim_styles = {};
  doc.app_ids = {};
  doc.views = {};
  doc.vports = {};
  doc.ucss = {};
  doc.vx_table = {};
  doc.block_records = {};
  doc.classes = {};
  doc.objects.clear();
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
