#include "io/dxf_read/post_read.hpp"

#include <limits>
#include <unordered_set>

#include "base/numeric.hpp"
#include "base/strings.hpp"
#include "doc/kinds/dimension.hpp"
#include "doc/kinds/image.hpp"
#include "doc/kinds/leader.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/viewport.hpp"
#include "doc/kinds/unknown.hpp"
#include "doc/proxy_graphics.hpp"
#include "io/dxf_read/dimension_xdata.hpp"
#include "io/dxf_read/leader_readers.hpp"
#include "io/dxf_read/xdata.hpp"

namespace ovik::io {
namespace {

constexpr std::uint64_t kCollectionIndexLimit = 1'000'000;

// An unsigned decimal number: an optional "+", then digits only, without overflow.
std::optional<std::uint64_t> parse_collection_index(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto d = static_cast<std::uint64_t>(c - '0');
    if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

void post_read_insert(const doc::Insert& ins, Groups tags, doc::Handle handle, DxfReadState& state) {
  // The program marks the references that make up a multileader's collection: the marker, then
  // the collection's name and the reference's index, each a group 1000. Only the first marker
  // counts.
  const Groups own = program_xdata(tags);
  for (std::size_t i = 0; i < own.size(); ++i) {
    const auto& t = own[i];
    if (t.code != 1000 || base::trim(value_text(t.value)) != "MLEADER_COLLECTION") continue;
    if (i + 2 >= own.size() || own[i + 1].code != 1000 || own[i + 2].code != 1000) return;
    const std::string name(base::trim(value_text(own[i + 1].value)));
    const auto index = parse_collection_index(base::trim(value_text(own[i + 2].value)));
    if (!name.empty() && index && *index < kCollectionIndexLimit)
      state.collection_inserts.push_back(CollectionInsert{name, handle, static_cast<std::uint32_t>(*index)});
    return;
  }
}

// The layers frozen in a viewport: those its records name by handle (groups 331 and 341 outside
// the "{" groups), then those its extended data named; each name once, its first spelling kept.
void post_read_viewport(doc::Viewport& vp, Groups tags, const DxfReadState& state) {
  std::vector<std::string> names;
  std::unordered_set<std::string> taken;
  const auto add = [&](const std::string& name) {
    if (taken.insert(base::to_ascii_upper(name)).second) names.push_back(name);
  };
  bool in_app = false;
  for (const auto& t : tags) {
    if (t.code > 999) break;
    if (t.code == 102) {
      in_app = t.value.is_text() && t.value.text().starts_with('{');
      continue;
    }
    if (in_app || (t.code != 331 && t.code != 341)) continue;
    if (auto it = state.layer_handles.find(handle_key_of(t.value)); it != state.layer_handles.end()) add(it->second);
  }
  for (const auto& name : vp.frozenLayers) add(name);
  vp.frozenLayers = std::move(names);
}

// Images and underlays point at their definitions by handle; the pass after the sections
// follows the link under the entity's final handle.
void note_definition_link(Groups tags, doc::Handle handle, std::unordered_map<std::uint64_t, std::string>& links) {
  if (const auto* def = first_group(tags, 340)) links.insert_or_assign(handle.value, handle_key_of(def->value));
}

// The names the multileader's handles give, and what the late pass resolves.
void post_read_mleader(doc::MLeader& m, Groups tags, doc::Handle handle, DxfReadState& state) {
  MLeaderGroups g = read_mleader_groups(tags);
  const auto lookup = [](const TextMap& map, const std::optional<std::string>& first,
                         const std::optional<std::string>& second) -> std::optional<std::string> {
    for (const auto* h : {&first, &second}) {
      if (!*h) continue;
      if (const auto it = map.find(**h); it != map.end()) return it->second;
    }
    return std::nullopt;
  };
  if (m.text)
    if (auto name = lookup(state.style_handles, g.context_text_style_handle, g.text_style_handle); name && !name->empty())
      m.text->style = std::move(*name);
  if (!m.blocks.empty()) {
    auto name = lookup(state.block_record_handles, g.context_block_handle, g.block_handle);
    if (name && !name->empty()) m.blocks.front().block = std::move(*name);
    else m.blocks.clear();
  }
  state.pending_multileaders.push_back(
      PendingMultileader{handle, std::move(g.block_attributes), std::move(g.leader_style_handle)});
}

void post_read_table(Groups tags, doc::Handle handle, DxfReadState& state) {
  // The program's own data names the style; a table of another program names it by handle.
  const Groups own = program_xdata(tags);
  for (const auto& t : own)
    if (t.code == 1000 && group_text_is(t, "TABLE")) return;
  const auto* style = first_group(tags, 342);
  state.table_style_refs.emplace_back(handle, style ? handle_key_of(style->value) : std::string());
}

}  // namespace

void post_read_entity(std::string_view kind_name, Groups tags, doc::Handle handle, doc::EntityKind& kind,
                      DxfReadState& state) {
  switch (kind.index()) {
    case doc::KindIndex::Insert:
      if (kind_name == "INSERT") post_read_insert(*doc::kind_if<doc::Insert>(kind), tags, handle, state);
      return;
    case doc::KindIndex::Dimension:
      if (kind_name == "DIMENSION") post_read_dimension(tags, *doc::kind_if<doc::Dimension>(kind), state);
      return;
    case doc::KindIndex::Viewport:
      if (kind_name == "VIEWPORT") post_read_viewport(*doc::kind_if<doc::Viewport>(kind), tags, state);
      return;
    case doc::KindIndex::Image:
      if (kind_name == "IMAGE") note_definition_link(tags, handle, state.image_references);
      return;
    case doc::KindIndex::PdfUnderlay:
      if (kind_name == "PDFUNDERLAY") note_definition_link(tags, handle, state.underlay_definitions);
      return;
    case doc::KindIndex::MLeader:
      if (kind_name == "MULTILEADER" || kind_name == "MLEADER")
        post_read_mleader(*doc::kind_if<doc::MLeader>(kind), tags, handle, state);
      return;
    case doc::KindIndex::Table:
      if (kind_name == "ACAD_TABLE") post_read_table(tags, handle, state);
      return;
    case doc::KindIndex::Unknown: {
      if (kind_name == "ACAD_TABLE") state.kept_tables = base::saturating_add(state.kept_tables, 1);
      // A record kept whole is shown and measured by the graphics it carries for programs that do
      // not know it.
      auto& kept = *doc::kind_if<doc::Unknown>(kind);
      const std::vector<std::uint8_t> bytes = doc::proxy_graphics_bytes(kept);
      const doc::ProxyGraphicsContext context{state.layer_order, state.linetype_order, state.style_fonts};
      kept.graphics = bytes.empty() ? std::vector<doc::Entity>{} : doc::decode_proxy_graphics(bytes, context, handle);
      return;
    }
    default:
      return;
  }
}

}  // namespace ovik::io
