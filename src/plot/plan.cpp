#include "plot/plan.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/strings.hpp"
#include "plot/page.hpp"
#include "plot/pdf_draw.hpp"
#include "render/display_list.hpp"

namespace ovik::plot {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kExportFailed = "PDF export failed: ";

std::string sheet_count_message() { return fmt::format("at most {} sheets fit in one PDF", kMaxPdfSheets); }

PlotError failed(const PdfExportError& e) {
  // A message that already says so is passed on as it is.
  if (e.message.starts_with(kExportFailed)) return PlotError::message(e.message);
  return PlotError::message(std::string(kExportFailed) + e.message);
}

std::string layouts_message() { return "`layouts` must be a list of layout names"; }

}  // namespace

std::expected<PdfOutput, PdfWriteError> write_pdf(const PlotOptions& options, const doc::Drawing& drawing,
                                                  const std::vector<PlotPage>& pages, bool text_as_outlines) {
  std::string title = options.title;
  if (title.empty() && !pages.empty()) title = plot_sheet_name(pages.front().sheet);
  title = truncate_chars(title, 1000);
  PdfDocument doc(options.compress, PdfMetadata{title, "Ovik", "Ovik"});
  PdfFontCache fonts(!text_as_outlines);
  PdfOutput out;
  for (const PlotPage& p : pages) {
    std::expected<RenderedPlotPage, PlotError> page = render_plot_page(drawing, p.sheet, p.options, {});
    if (!page) return std::unexpected(PdfWriteError{std::move(page.error())});
    if (std::expected<void, std::string> drawn = draw_pdf_page(doc, *page, fonts); !drawn) {
      if (drawn.error().starts_with(kExportFailed)) return std::unexpected(PdfWriteError{PlotError::message(drawn.error())});
      return std::unexpected(PdfWriteError{PlotError::message(drawn.error())});
    }
    const std::string where = pages.size() > 1 ? " (" + page->name + ")" : "";
    const std::string undrawn = render::undrawn_summary(page->displayList);
    if (!undrawn.empty()) out.notes.push_back("PDF" + where + ": not drawn yet: " + undrawn);
    if (page->displayList.truncated)
      out.notes.push_back("PDF" + where + ": the drawing has more points than one page takes; some were left out");
    for (const std::string& w : render::distinct_warnings(page->displayList)) out.notes.push_back("PDF" + where + ": " + w);
  }
  std::expected<std::string, PdfExportError> bytes = doc.finish();
  if (!bytes) return std::unexpected(PdfWriteError{std::move(bytes.error())});
  out.bytes = std::move(*bytes);
  return out;
}

std::expected<PdfOutput, PlotError> write_plot_pdf(const doc::Drawing& drawing, const std::vector<PlotPage>& pages,
                                                   const PlotOptions& options) {
  if (pages.empty()) return std::unexpected(PlotError::message("there are no sheets to plot"));
  for (const PlotPage& p : pages) {
    if (!p.options.offset) continue;
    for (double v : *p.options.offset)
      if (!std::isfinite(v) || std::fabs(v) > kMaxPlotOffset)
        return std::unexpected(PlotError::message("plot offset must contain two finite values within ±100000 mm"));
  }
  if (pages.size() > kMaxPdfSheets) return std::unexpected(PlotError::message(sheet_count_message()));

  std::expected<PdfOutput, PdfWriteError> first = write_pdf(options, drawing, pages, options.textAsGeometry);
  if (first) return std::move(*first);
  if (auto* plot = std::get_if<PlotError>(&first.error())) return std::unexpected(std::move(*plot));
  const PdfExportError& e = std::get<PdfExportError>(first.error());
  const bool retry = !options.textAsGeometry &&
                     (e.kind == PdfExportError::Kind::Font || e.kind == PdfExportError::Kind::Internal);
  if (!retry) return std::unexpected(failed(e));
  std::expected<PdfOutput, PdfWriteError> second = write_pdf(options, drawing, pages, true);
  if (second) {
    second->notes.push_back("PDF: the text's fonts could not be embedded (" + e.message + "); text is drawn as outlines");
    return std::move(*second);
  }
  if (auto* plot = std::get_if<PlotError>(&second.error())) return std::unexpected(std::move(*plot));
  return std::unexpected(failed(std::get<PdfExportError>(second.error())));
}

std::expected<PdfOutput, PlotError> plan_plot_pages(const doc::Drawing& drawing, const std::vector<PlotSheet>& sheets,
                                                    const PlotOptions& options) {
  PlotOptions templ = options;
  templ.links.clear();
  std::vector<PlotPage> pages;
  for (std::size_t i = 0; i < sheets.size() && i <= kMaxPdfSheets; ++i) pages.push_back(PlotPage{sheets[i], templ});
  return write_plot_pdf(drawing, pages, options);
}

std::expected<PlotPage, PlotError> plot_page_from_json(const Json& entry, const Json& request) {
  const Json* window = entry.is_object() && entry.contains("window") ? &entry["window"] : nullptr;
  const std::optional<PlotWindow> w = entry.is_object() ? plot_window_from_json(window) : std::nullopt;
  if (!w) return std::unexpected(PlotError::message("each page needs a `window` with two corners"));
  Json page_options = Json::object();
  for (const char* key : {"paper", "landscape"})
    if (entry.contains(key)) page_options[key] = entry[key];
  if (request.is_object())
    for (const char* key : {"plotStyleTable", "lineweights", "margins", "text"})
      if (request.contains(key)) page_options[key] = request[key];
  PlotPage page{PlotSheet::model(), plot_options_from_json(page_options)};
  page.options.window = w;
  page.options.fit = true;
  page.options.compress = plot_options_from_json(request).compress;
  return page;
}

std::expected<PdfOutput, PlotError> plot_pdf_request(const doc::Drawing& drawing, const PlotSheet& default_sheet,
                                                     const Json& request) {
  if (std::expected<void, PlotError> ok = check_plot_offset(request); !ok) return std::unexpected(std::move(ok.error()));
  const PlotOptions options = plot_options_from_json(request);
  if (request.is_object() && request.contains("pages")) {
    const Json& list = request["pages"];
    if (!list.is_array()) return std::unexpected(PlotError::message("`pages` must be a list of {window, paper?, landscape?}"));
    if (list.size() > kMaxPdfSheets) return std::unexpected(PlotError::message(sheet_count_message()));
    std::vector<PlotPage> pages;
    for (const Json& entry : list) {
      std::expected<PlotPage, PlotError> page = plot_page_from_json(entry, request);
      if (!page) return std::unexpected(std::move(page.error()));
      pages.push_back(std::move(*page));
    }
    return write_plot_pdf(drawing, pages, options);
  }
  if (request.is_object() && request.contains("layouts")) {
    const Json& value = request["layouts"];
    std::vector<PlotSheet> sheets;
    if (value.is_string()) {
      const std::string& s = value.get_ref<const std::string&>();
      if (s.size() != 3 || !base::iequals_ascii(s, "all")) return std::unexpected(PlotError::message(layouts_message()));
      sheets = all_sheet_names(drawing);
    } else if (value.is_array()) {
      if (value.size() > kMaxPdfSheets) return std::unexpected(PlotError::message(sheet_count_message()));
      for (const Json& entry : value) {
        if (!entry.is_string()) return std::unexpected(PlotError::message(layouts_message()));
        const std::string& name = entry.get_ref<const std::string&>();
        if (name.size() == 5 && base::iequals_ascii(name, "model")) {
          sheets.push_back(PlotSheet::model());
          continue;
        }
        const doc::Layout* layout = doc::find_layout(drawing.layouts, name);
        if (!layout) return std::unexpected(PlotError::message("no layout `" + name + "`"));
        sheets.push_back(PlotSheet::named(layout->name));
      }
    } else {
      return std::unexpected(PlotError::message(layouts_message()));
    }
    return plan_plot_pages(drawing, sheets, options);
  }
  return plan_plot_pages(drawing, {default_sheet}, options);
}

std::vector<PlotSheet> all_sheet_names(const doc::Drawing& drawing) {
  std::vector<PlotSheet> sheets;
  if (drawing.model_space.size() > 0) sheets.push_back(PlotSheet::model());
  std::vector<const doc::Layout*> layouts;
  for (const doc::Layout& l : drawing.layouts) layouts.push_back(&l);
  std::stable_sort(layouts.begin(), layouts.end(),
                   [](const doc::Layout* a, const doc::Layout* b) { return a->tabOrder < b->tabOrder; });
  for (const doc::Layout* l : layouts) sheets.push_back(PlotSheet::named(l->name));
  return sheets;
}

}  // namespace ovik::plot
