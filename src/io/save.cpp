#include "io/save.hpp"

#include <algorithm>
#include <memory>

#include <fmt/core.h>

#include <limits>
#include <cmath>
#include <map>
#include <set>
#include <unordered_set>

#include "base/strings.hpp"
#include "doc/kinds/dimension.hpp"
#include "doc/kinds/leader.hpp"
#include "doc/kinds/table.hpp"
#include "doc/kinds/unknown.hpp"
#include "dxf/codepage.hpp"
#include "dxf/excerpt.hpp"
#include "dxf/writer.hpp"
#include "io/dxf_read/losses.hpp"
#include "io/dxf_write/classes.hpp"
#include "io/dxf_write/driver.hpp"
#include "io/dxf_write/seams.hpp"

namespace ovik::io {

namespace {

std::uint8_t save_release_index(dxf::DxfVersion v) { return static_cast<std::uint8_t>(v); }

bool code_page_has_cyrillic(std::string_view s) {
  for (std::size_t pos = 0; pos < s.size();) {
    const char32_t c = base::decode_utf8(s, pos);
    if (c >= 0x0400 && c <= 0x04FF) return true;
  }
  return false;
}

bool code_page_entity_has_cyrillic(const doc::Entity& e) {
  using doc::KindIndex;
  const doc::EntityKind& k = e.kind;
  switch (k.index()) {
    case KindIndex::Text: return code_page_has_cyrillic(doc::kind_if<doc::Text>(k)->value);
    case KindIndex::MText: return code_page_has_cyrillic(doc::kind_if<doc::MText>(k)->contents);
    case KindIndex::AttDef: {
      const auto& a = *doc::kind_if<doc::AttDef>(k);
      return code_page_has_cyrillic(a.tag) || code_page_has_cyrillic(a.prompt) || code_page_has_cyrillic(a.text.value);
    }
    case KindIndex::Insert:
      for (const auto& a : doc::kind_if<doc::Insert>(k)->attribs)
        if (code_page_has_cyrillic(a.tag) || code_page_has_cyrillic(a.text.value)) return true;
      return false;
    case KindIndex::Dimension: return code_page_has_cyrillic(doc::kind_if<doc::Dimension>(k)->text);
    case KindIndex::MLeader: {
      const auto& m = *doc::kind_if<doc::MLeader>(k);
      return m.text && code_page_has_cyrillic(m.text->contents);
    }
    case KindIndex::Table:
      for (const auto& row : doc::kind_if<doc::Table>(k)->cells)
        for (const auto& cell : row)
          if (code_page_has_cyrillic(cell.text)) return true;
      return false;
    case KindIndex::Tolerance: return code_page_has_cyrillic(doc::kind_if<doc::Tolerance>(k)->text);
    default: return false;
  }
}

bool code_page_store_has_cyrillic(const doc::EntityStore& s) {
  for (const auto& e : s)
    if (code_page_entity_has_cyrillic(e)) return true;
  return false;
}

bool code_page_name_is_ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::set<std::uint64_t> saved_handle_set(const std::vector<dxf::DxfTag>& tags) {
  std::set<std::uint64_t> out;
  for (const auto& t : tags) {
    if (t.code != 5 && t.code != 105) continue;
    if (auto h = doc::parse_handle_hex(dxf::dxf_value_to_string(t.value))) out.insert(h->value);
  }
  return out;
}

std::string unwritten_count_list(const std::vector<const UnwrittenRecords*>& list) {
  std::string out;
  for (const auto* u : list) {
    if (!out.empty()) out += ", ";
    out += fmt::format("{} {}", u->count, dxf::message_excerpt(u->record_type));
  }
  return out;
}

}  // namespace

dxf::DxfVersion dxf_save_release(const doc::Drawing& d, std::optional<dxf::DxfVersion> asked) {
  if (asked) return *asked;
  if (const doc::HeaderValue* v = doc::header_var(d.header, "ACADVER"))
    if (const auto* t = std::get_if<std::string>(v))
      if (auto r = dxf::parse_release_name(*t)) return *r;
  return dxf::DxfVersion::AC1032;
}

std::string document_code_page(const doc::Drawing& d, dxf::DxfVersion release) {
  std::string_view text;
  if (const doc::HeaderValue* v = doc::header_var(d.header, "DWGCODEPAGE"))
    if (const auto* t = std::get_if<std::string>(v)) text = base::trim(*t);
  if (!text.empty()) {
    if (code_page_name_is_ascii(text) && text.size() <= 32 && dxf::lookup_code_page(text) && save_release_index(release) <= 1)
      return std::string(text);
    return "ANSI_1252";
  }
  if (code_page_store_has_cyrillic(d.model_space)) return "ANSI_1251";
  for (const auto& l : d.layouts)
    if (code_page_store_has_cyrillic(l.entities)) return "ANSI_1251";
  for (const auto& [name, b] : d.blocks)
    if (code_page_store_has_cyrillic(b->entities)) return "ANSI_1251";
  return "ANSI_1252";
}

namespace {

// The groups of a DXF save at the release index, proxy groups adapted to it.
DxfTagsOutput save_tags_at(const doc::Drawing& d, std::uint8_t r) {
  DxfTagsOutput out = document_to_dxf_tags(d, r, r, r == 0, false);
  adapt_proxy_groups_for_version(out.tags, r);
  return out;
}

}  // namespace

std::vector<dxf::DxfTag> save_dxf(const doc::Drawing& d, dxf::DxfVersion release) {
  return std::move(save_tags_at(d, save_release_index(release)).tags);
}

DxfSaveFull save_dxf_full(const doc::Drawing& d, dxf::DxfVersion release) {
  DxfTagsOutput out = save_tags_at(d, save_release_index(release));
  return DxfSaveFull{std::move(out.tags), std::move(out.handle_remap)};
}

std::vector<dxf::DxfTag> document_to_dxf_tags_for_dwg(const doc::Drawing& d, dxf::DxfVersion release,
                                                      dxf::DxfVersion target_release, bool ac1015_forms) {
  return document_to_dxf_tags(d, save_release_index(release), save_release_index(target_release), ac1015_forms, true).tags;
}

std::vector<std::pair<std::string, std::uint64_t>> count_dxf_unwritable_objects(const doc::Drawing& d,
                                                                               dxf::DxfVersion release) {
  const std::uint8_t r = save_release_index(release);
  if (r >= 2) return {};
  if (estimate_unwritable_objects(d).empty()) return {};
  const DxfTagsOutput a = save_tags_at(d, 2);
  const auto in_a = saved_handle_set(a.tags);
  const auto in_b = saved_handle_set(save_dxf(d, release));
  std::map<std::string, std::uint64_t> report;
  auto count = [&](std::string_view type, std::uint64_t h) {
    if (!in_a.contains(h) || in_b.contains(h)) return;
    auto& n = report[base::to_ascii_upper(base::trim(type))];
    if (n != std::numeric_limits<std::uint64_t>::max()) ++n;
  };
  auto visit = [&](const doc::EntityStore& s) {
    for (const auto& e : s)
      if (const auto* u = doc::kind_if<doc::Unknown>(e.kind)) count(u->dxf_type, e.handle.value);
  };
  visit(d.model_space);
  for (const auto& l : d.layouts) visit(l.entities);
  for (const auto& [name, b] : d.blocks) visit(b->entities);
  if (d.objects)
    for (const auto& rec : d.objects->records()) count(rec.type, rec.handle.value);
  return {report.begin(), report.end()};
}

std::vector<std::string> dwg_save_notes(const doc::Drawing& d) {
  std::vector<std::string> notes;
  if (has_dimvar_overrides(d))
    notes.push_back(
        "DWG: dimension-variable overrides set with SETVAR are kept in the DIMSTYLE table, not as header variables; "
        "the converter doesn't keep the DIM* header variables.");
  for (const auto& s : d.dim_styles) {
    if (s.fixedExt && std::fabs(s.fixedExtLength) > 1e-12) {
      notes.push_back("DWG: a dimension style's fixed extension line length is not kept by the converter and is saved as 0.");
      break;
    }
  }
  bool underlay = false;
  auto scan = [&](const doc::EntityStore& s) {
    for (const auto& e : s)
      if (e.kind.index() == doc::KindIndex::PdfUnderlay) return true;
    return false;
  };
  underlay = scan(d.model_space);
  for (const auto& l : d.layouts) underlay = underlay || scan(l.entities);
  for (const auto& [name, b] : d.blocks) underlay = underlay || scan(b->entities);
  if (underlay)
    notes.push_back(
        "DWG: a PDF underlay's exact page size and placement are saved in DXF only (Ovik xdata); the DWG keeps the "
        "standard scale, rotation and clip boundary, and the page size is read from the PDF when the drawing opens.");
  // Every linetype is written, and a DWG keeps at most 255 dash elements of each.
  const auto n = std::count_if(d.linetypes.begin(), d.linetypes.end(),
                               [](const doc::Linetype& lt) { return lt.pattern.size() > 255; });
  if (n == 1)
    notes.push_back(fmt::format("DWG: 1 linetype has more than {} dash elements; only its first {} were saved.", 255, 255));
  else if (n > 1)
    notes.push_back(fmt::format("DWG: {} linetypes have more than {} dash elements; only the first {} of each were saved.",
                                n, 255, 255));
  return notes;
}

std::vector<std::string> unwritten_notes(const std::vector<UnwrittenRecords>& unwritten) {
  std::vector<const UnwrittenRecords*> no_writer, kept, arrays, parts;
  std::string left_out;
  for (const auto& u : unwritten) {
    switch (u.reason) {
      case UnwrittenReason::NoWriter: no_writer.push_back(&u); break;
      case UnwrittenReason::KeptEntity:
      case UnwrittenReason::KeptObject: kept.push_back(&u); break;
      case UnwrittenReason::ArrayPayload: arrays.push_back(&u); break;
      case UnwrittenReason::WrittenAsParts: parts.push_back(&u); break;
      case UnwrittenReason::LeftOut:
        if (!left_out.empty()) left_out += ", ";
        left_out += left_out_phrase(u.record_type, u.count);
        break;
    }
  }
  std::vector<std::string> notes;
  if (!no_writer.empty())
    notes.push_back("DXF: Ovik doesn't write these yet, so they were left out: " + unwritten_count_list(no_writer));
  if (!kept.empty())
    notes.push_back("DXF: this release can't carry these records kept from the file this drawing was read from, "
                    "so they were left out: " + unwritten_count_list(kept));
  if (!arrays.empty()) {
    std::uint64_t n = 0;
    for (const auto* u : arrays) n += u->count;
    notes.push_back(n == 1 ? std::string("DXF: 1 block's associative-array parameters were left out.")
                           : fmt::format("DXF: {} blocks' associative-array parameters were left out.", n));
  }
  if (!left_out.empty()) notes.push_back("DXF: these were left out: " + left_out);
  if (!parts.empty())
    notes.push_back("DXF: this release has no record for these, so each was written as its leaders, text and block "
                    "references: " + unwritten_count_list(parts));
  return notes;
}

DxfSaveResult save_dxf_bytes(const doc::Drawing& d, std::optional<dxf::DxfVersion> asked, DxfFileFormat format) {
  DxfSaveResult result;
  result.release = dxf_save_release(d, asked);
  const std::uint8_t r = save_release_index(result.release);
  DxfTagsOutput out = save_tags_at(d, r);
  const bool legacy = r <= 1;
  if (format == DxfFileFormat::Text) {
    result.bytes = legacy ? dxf::dxf_tags_to_codepage_bytes(out.tags, document_code_page(d, result.release))
                          : dxf::dxf_tags_to_text(out.tags, true);
  } else {
    const dxf::DxfTextTarget target = legacy ? dxf::parse_codepage_name(document_code_page(d, result.release))
                                             : dxf::DxfTextTarget{dxf::DxfTextTarget::Utf8{}};
    result.bytes = dxf::dxf_tags_to_binary(out.tags, target);
  }
  result.notes = unwritten_notes(out.unwritten);
  result.warnings = std::move(out.unwritten);
  return result;
}

DxfSaveStream save_dxf_stream(const doc::Drawing& d, std::optional<dxf::DxfVersion> asked, DxfFileFormat format) {
  DxfSaveStream result;
  result.release = dxf_save_release(d, asked);
  const std::uint8_t r = save_release_index(result.release);
  DxfTagsOutput out = save_tags_at(d, r);
  result.notes = unwritten_notes(out.unwritten);
  result.warnings = std::move(out.unwritten);
  auto tags = std::make_shared<const std::vector<dxf::DxfTag>>(std::move(out.tags));
  const bool legacy = r <= 1;
  if (legacy && format == DxfFileFormat::Text) {
    // A code page's text is checked whole before it is written (it falls back to ASCII when it
    // would read as UTF-8), and these releases are not written for large drawings anyway.
    result.write_into = [tags, page = document_code_page(d, result.release)](const dxf::DxfByteSink& sink) {
      return sink(dxf::dxf_tags_to_codepage_bytes(*tags, page));
    };
    return result;
  }
  const dxf::DxfTextTarget target = legacy ? dxf::parse_codepage_name(document_code_page(d, result.release))
                                           : dxf::DxfTextTarget{dxf::DxfTextTarget::Utf8{}};
  if (format == DxfFileFormat::Text)
    result.write_into = [tags, target](const dxf::DxfByteSink& sink) { return dxf::write_dxf_text_into(*tags, target, sink); };
  else
    result.write_into = [tags, target](const dxf::DxfByteSink& sink) { return dxf::write_dxf_binary_into(*tags, target, sink); };
  return result;
}

}  // namespace ovik::io
