#include "base/strings.hpp"
#include "io/dxf_write/seams.hpp"
#include "io/dxf_write/tables.hpp"

namespace ovik::io {

namespace {

void write_plain_block_record(DxfTagWriter& w, std::string_view table, std::string_view handle, std::string_view name,
                              std::string_view layout) {
  write_text_group(w, 0, "BLOCK_RECORD");
  write_text_group(w, 5, handle);
  if (const auto xdict = w.block_record_xdicts.find(std::string(handle)); xdict != w.block_record_xdicts.end()) {
    const std::string one[] = {xdict->second};
    write_brace_group(w, "ACAD_XDICTIONARY", 360, one);
  }
  write_text_group(w, 330, table);
  write_text_group(w, 100, "AcDbSymbolTableRecord");
  write_text_group(w, 100, "AcDbBlockTableRecord");
  write_text_group(w, 2, name);
  write_text_group(w, 340, layout.empty() ? std::string_view("0") : layout);
}

std::size_t payload_weight(char32_t c) noexcept {
  if (c < 0x80) return 1;
  if (c < 0x10000) return 7;
  return 14;
}

}  // namespace

std::vector<DxfTag> payload_xdata_pieces(std::string_view text) {
  // One escaped backslash becomes \u005c, so that no piece ends inside an escape pair.
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      if (text[i + 1] == '\\') escaped += "\\u005c";
      else {
        escaped += c;
        escaped += text[i + 1];
      }
      ++i;
    } else {
      escaped += c;
    }
  }
  std::vector<DxfTag> out;
  std::string piece;
  std::size_t weight = 0;
  for (std::size_t pos = 0; pos < escaped.size();) {
    const std::size_t start = pos;
    const char32_t c = base::decode_utf8(escaped, pos);
    const std::size_t cw = payload_weight(c);
    if (weight + cw > 240 && !piece.empty()) {
      out.emplace_back(1000, DxfValue::from_text(piece));
      piece.clear();
      weight = 0;
    }
    piece.append(escaped, start, pos - start);
    weight += cw;
  }
  if (!piece.empty()) out.emplace_back(1000, DxfValue::from_text(piece));
  return out;
}

std::vector<DxfTag> array_payload_xdata(const doc::ArrayParams& params) {
  std::vector<DxfTag> out;
  const auto text = array_params_json(params);
  if (!text) return out;
  out.emplace_back(1000, DxfValue::from_text("ARRAY"));
  out.emplace_back(1002, DxfValue::from_text("{"));
  for (auto& t : payload_xdata_pieces(*text)) out.push_back(std::move(t));
  out.emplace_back(1002, DxfValue::from_text("}"));
  return out;
}

void push_block_record(DxfTagWriter& w, std::string_view table_handle, std::string_view handle,
                       std::string_view name, const doc::Block* block) {
  write_plain_block_record(w, table_handle, handle, name, "0");
  if (!block) return;
  write_int_group(w, 70, block->units);
  write_int_group(w, 280, block->explodable ? 1 : 0);
  if (block->array) {
    auto xdata = array_payload_xdata(*block->array);
    if (xdata.empty()) {
      note_unwritten(w, UnwrittenReason::ArrayPayload, "ARRAY", doc::Handle{});
      return;
    }
    write_text_group(w, 1001, "OVIK");
    for (auto& t : xdata) w.tags.push_back(std::move(t));
  }
}

void write_block_record_table(DxfTagWriter& w, const doc::Drawing& d, const BlockRecordTableInput& in) {
  const std::int64_t count = 1 + std::int64_t(in.layouts.size() + in.blocks.size() + in.dimension_blocks.size() +
                                              in.arrowhead_blocks.size() + in.table_blocks.size());
  const std::string table = write_table_head(w, "BLOCK_RECORD", count, std::nullopt);
  write_plain_block_record(w, table, in.model_handle, "*Model_Space", in.model_layout_handle);
  for (const auto& l : in.layouts) write_plain_block_record(w, table, l.handle, l.name, l.layout_handle);
  for (const auto& b : in.blocks) push_block_record(w, table, b.handle, b.name, b.block);
  for (const auto& b : in.dimension_blocks) {
    const doc::Block* def = d.blocks.find(b.name);
    if (base::istarts_with_ascii(b.name, "*D")) def = nullptr;
    push_block_record(w, table, b.handle, b.name, def);
  }
  for (const auto& b : in.arrowhead_blocks) write_plain_block_record(w, table, b.handle, b.name, "0");
  for (const auto& b : in.table_blocks) write_plain_block_record(w, table, b.handle, b.name, "0");
  write_text_group(w, 0, "ENDTAB");
  write_text_group(w, 0, "ENDSEC");
}

}  // namespace ovik::io
