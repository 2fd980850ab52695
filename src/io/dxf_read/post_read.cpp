#include "io/dxf_read/post_read.hpp"

#include <limits>

#include "base/strings.hpp"
#include "doc/kinds/dimension.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/unknown.hpp"
#include "doc/proxy_graphics.hpp"
#include "io/dxf_read/dimension_xdata.hpp"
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
  state.referenced_block_names.insert(base::to_ascii_upper(ins.block));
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
    case doc::KindIndex::Unknown: {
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
