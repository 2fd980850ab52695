#pragma once
// The pass after the sections that completes raster images and PDF underlays from their
// definition objects (IMAGEDEF, PDFDEFINITION): the file path, the name a dictionary lists the
// definition under, and an image's pixel size and resolution unit or an underlay's page.

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>

#include "doc/drawing.hpp"
#include "dxf/sections.hpp"

namespace ovik::io {

// Entity handle -> upper-cased handle text of its definition object.
using DefinitionLinks = std::unordered_map<std::uint64_t, std::string>;

// The path and name texts of every entity that the pass completes are copied into it, within
// this many bytes per pass; entities past it keep no path and are counted.
inline constexpr std::uint64_t kDefinitionTextBudget = 67'108'864;

// Each returns the number of entities that found their definition but were left without its
// path, for the read's notes.
std::uint64_t resolve_image_definitions(std::span<const dxf::DxfSection> sections, doc::Drawing& drawing,
                                        const DefinitionLinks& links,
                                        std::uint64_t budget = kDefinitionTextBudget);
std::uint64_t resolve_pdf_definitions(std::span<const dxf::DxfSection> sections, doc::Drawing& drawing,
                                      const DefinitionLinks& links, std::uint64_t budget = kDefinitionTextBudget);

}  // namespace ovik::io
