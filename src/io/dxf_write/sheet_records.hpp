#pragma once
// The records of what a sheet shows besides lines and text: paper-space viewports (VIEWPORT,
// with the overall paper viewport of a layout that has none), raster images (IMAGE) and PDF
// underlays (PDFUNDERLAY), with the plans and OBJECTS records of their definitions.

#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/kinds/image.hpp"
#include "doc/kinds/viewport.hpp"
#include "io/dxf_write/context.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

// One image definition per (file path, image name) and one underlay definition per (file path,
// page), uniquely named, with the handles of the definitions, the images' reactors and the
// dictionaries; fills the image and underlay maps of the context.
void plan_image_and_underlay_definitions(const std::vector<const doc::Entity*>& entities, DxfTagWriter& w,
                                         DxfWriteContext& ctx);

// The OBJECTS records of the planned definitions: the image dictionary, each IMAGEDEF with its
// IMAGEDEF_REACTORs, and RASTERVARIABLES; the PDF definitions' dictionary and PDFDEFINITIONs.
// Empty without definitions.
std::vector<DxfTag> write_image_definition_records(const DxfWriteContext& ctx, std::string_view root);
std::vector<DxfTag> write_pdf_definition_records(const DxfWriteContext& ctx, std::string_view root);

// Before the viewport the context marks as the first of a layout without an overall viewport:
// that layout's overall paper viewport, sized by its page setup.
void write_overall_paper_viewport(DxfTagWriter& w, const doc::Drawing& d, const doc::Entity& e, std::string_view owner,
                                  const DxfWriteContext& ctx);
void write_viewport_record(DxfTagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::Viewport& vp,
                           std::string_view owner, bool paper_space, const DxfWriteContext& ctx);

// An image or underlay without a planned definition is not written (the plan covers every one).
void write_image_record(DxfTagWriter& w, const doc::Entity& e, const doc::Image& im, std::string_view owner,
                        bool paper_space, const DxfWriteContext& ctx);
void write_pdf_underlay_record(DxfTagWriter& w, const doc::Entity& e, const doc::PdfUnderlay& u,
                               std::string_view owner, bool paper_space, const DxfWriteContext& ctx);

}  // namespace ovik::io
