#pragma once
// Short passes of a DXF read over the entities already placed in model space, the layouts and
// the blocks: proxies of dimensions show their dimension block, paper-space viewports get their
// numbers, multilines take the file's styles, and the aligned and fitted texts are remembered as
// read. None adds or removes an entity; each changes entities through the store's copy on write.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "doc/drawing.hpp"

namespace ovik::io {

// ---- proxies that stand for a dimension --------------------------------------------------

// For each proxy of the store whose kept groups name a dimension block (the first group 2 after
// the first 100 "AcDbDimension", before the next 100) that the drawing holds with entities: a
// reference to that block at its base point, by the block's own name.
std::vector<std::pair<doc::Handle, doc::Entity>> proxy_dimension_graphics(const doc::EntityStore& store,
                                                                          const doc::Drawing& d);
// The proxy of that handle shows exactly that entity; true when the store holds the handle.
bool set_proxy_graphics(doc::EntityStore& store, doc::Handle handle, doc::Entity graphics);
// Model space, each layout, each block (by name).
void apply_proxy_dimension_graphics(doc::Drawing& d);

// ---- viewport numbers ----------------------------------------------------------------------

// Copies of the store's viewports, in store order.
std::vector<doc::Entity> layout_viewports(const doc::EntityStore& store);
// In every layout but the ones given (by position): viewports that all have number 0 are
// numbered 1, 2, 3, ... in store order; otherwise a first viewport numbered 0 becomes 1 when no
// viewport has number 1.
void number_paper_viewports(doc::Drawing& d, const std::unordered_set<std::size_t>& skipped);

// ---- multiline styles ------------------------------------------------------------------------

using MLineStyleMap = std::unordered_map<std::string, const doc::MLineStyle*>;  // upper-cased name

std::vector<doc::Handle> mline_handles(const doc::EntityStore& store);
// The multiline takes the style of its name when that style has as many elements as its own
// copy; true when the store holds the handle.
bool apply_mline_style(doc::EntityStore& store, doc::Handle handle, const MLineStyleMap& styles);
void refresh_mline_styles(doc::EntityStore& store, const MLineStyleMap& styles);
// Model space, every layout and every block holding a multiline, with the drawing's styles.
void refresh_drawing_mlines(doc::Drawing& d);

// ---- text snapshots ------------------------------------------------------------------------

// Replaces the drawing's snapshots with those of every entity whose text records include an
// aligned or fitted one: its text records, each with the text style its style name finds.
void rebuild_text_snapshots(doc::Drawing& d);

}  // namespace ovik::io
