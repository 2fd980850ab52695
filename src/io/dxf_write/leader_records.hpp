#pragma once
// The leader kinds and the tolerance as DXF records: LEADER and TOLERANCE as they are; a
// multileader as one MULTILEADER record from AC1021 on, and as its parts (leaders, a multiline
// text, block references) for AC1015 and AC1018, which have no such record.

#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/kinds/dimension.hpp"
#include "doc/kinds/leader.hpp"
#include "io/dxf_write/context.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

// The most leader lines a multileader keeps when written as parts.
inline constexpr std::size_t kMLeaderPartLines = 64;

void write_leader_record(DxfTagWriter& w, const doc::Entity& e, const doc::Leader& l, std::string_view owner,
                         bool paper_space);
void write_tolerance_record(DxfTagWriter& w, const doc::Entity& e, const doc::Tolerance& t, std::string_view owner,
                            bool paper_space);

// The MULTILEADER record with its extended data and, for every block content after the first,
// a block reference that names the multileader; the parts instead for target index 0 and 1.
void write_mleader_record(DxfTagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::MLeader& m,
                          std::string_view owner, bool paper_space, const DxfWriteContext& ctx);

// One LEADER per leader line (at most 64, each ending at the first root's landing point), one
// MTEXT for the text, one INSERT per block content, each with a fresh handle and the
// multileader's properties. The lines left out are counted in the save's notes.
void write_multileader_as_parts(DxfTagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::MLeader& m,
                                std::string_view owner, bool paper_space, const DxfWriteContext& ctx);

// The handles a MULTILEADER body names: its style, and its text style and block when found.
struct MLeaderHandles {
  std::string style;
  std::optional<std::string> text_style;
  std::optional<std::string> block;
};

// The groups after the record's head.
std::vector<DxfTag> multileader_body_groups(const doc::Drawing& d, const doc::MLeader& m, const MLeaderHandles& h);

// The texts of the program's extended data: "MLEADER", then the JSON payload in chunks.
std::vector<std::string> multileader_xdata_groups(const doc::MLeader& m);

// Chunks of at most 250 bytes, never cut inside a character.
std::vector<std::string> split_payload_chunks(std::string_view text);

// The handle of the record of that name (ASCII case-insensitive); the first record's when none
// matches; "0" for an empty list.
std::string named_record_handle(const std::vector<std::pair<std::string, std::string>>& records, std::string_view name);

// The leader colour as group 91 holds it.
std::int64_t mleader_color_code(const std::optional<doc::Color>& c) noexcept;

}  // namespace ovik::io
