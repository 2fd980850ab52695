#pragma once
// PDF plots: which sheets a request plots and in which order, each with its own options, the
// limits checked, and the PDF written, once more with text as outlines when the PDF layer cannot
// cope with the text.

#include <expected>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.hpp"
#include "plot/options.hpp"
#include "plot/pdf_document.hpp"

namespace ovik::plot {

// One planned sheet with its own options.
struct PlotPage {
  PlotSheet sheet;
  PlotOptions options;
};

// Most sheets one PDF holds.
inline constexpr std::size_t kMaxPdfSheets = 256;

// The bytes of a PDF and what it could not show, one line each.
struct PdfOutput {
  std::string bytes;
  std::vector<std::string> notes;
};

// The failure of write_pdf: a plot error (rendering, drawing) or one of the PDF layer.
using PdfWriteError = std::variant<PlotError, PdfExportError>;

// The pages as one PDF document, text as outlines when asked.
std::expected<PdfOutput, PdfWriteError> write_pdf(const PlotOptions& options, const doc::Drawing& drawing,
                                                  const std::vector<PlotPage>& pages, bool text_as_outlines);

// Checks the pages and writes them, retrying once with text as outlines when a font or the PDF
// layer itself failed.
std::expected<PdfOutput, PlotError> write_plot_pdf(const doc::Drawing& drawing, const std::vector<PlotPage>& pages,
                                                   const PlotOptions& options);
// One page per sheet (the first 257 looked at), each with the options less their links.
std::expected<PdfOutput, PlotError> plan_plot_pages(const doc::Drawing& drawing, const std::vector<PlotSheet>& sheets,
                                                    const PlotOptions& options);
// A JSON plot request: explicit `pages`, `layouts`, or the default sheet alone.
std::expected<PdfOutput, PlotError> plot_pdf_request(const doc::Drawing& drawing, const PlotSheet& default_sheet,
                                                     const nlohmann::json& request);
// One entry of a request's `pages` list as a model-space page.
std::expected<PlotPage, PlotError> plot_page_from_json(const nlohmann::json& entry, const nlohmann::json& request);

// Model space first (when it holds an entity), then the layouts by tab order.
std::vector<PlotSheet> all_sheet_names(const doc::Drawing& drawing);

}  // namespace ovik::plot
