#include "io/dxf_read/losses.hpp"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "base/strings.hpp"
#include "dxf/excerpt.hpp"
#include "dxf/release.hpp"
#include "io/dxf_read/dimassoc.hpp"
#include "io/dxf_read/kept_capture.hpp"
#include "io/dxf_read/layer_states.hpp"
#include "io/dxf_write/objects.hpp"
#include "io/dxf_write/tables.hpp"

namespace ovik::io {
namespace {

// The named dictionaries of the root dictionary that the drawing stands for with its own
// tables (groups, layouts, styles, plot-style names, scales): a save writes them anew. Their
// entries are counted one by one.
constexpr std::string_view kOwnDictionaries[] = {"ACAD_GROUP",         "ACAD_LAYOUT",     "ACAD_MLEADERSTYLE",
                                                 "ACAD_MLINESTYLE",    "ACAD_PLOTSTYLENAME", "ACAD_TABLESTYLE",
                                                 "ACAD_SCALELIST"};

// The program's payload records that this build reads back.
constexpr std::string_view kReadPayloads[] = {
    "OVIK_HANDSEED",       "TESSARON_HANDSEED",  "OVIK_DIMVARS",         "OVIK_DIMASSOC",
    "TESSARON_DIMASSOC",   "OVIK_MLEADERSTYLE",  "TESSARON_MLEADERSTYLE", "OVIK_UCSNAME",
    "TESSARON_UCSNAME",    "OVIK_CONSTRAINTS",   "TESSARON_CONSTRAINTS", "OVIK_LAYERSTATES",
    "TESSARON_LAYERSTATES", "OVIK_PLOTSTYLES",   "TESSARON_PLOTSTYLES",
    "OVIK_LAYERP",         "OVIK_LAYISO"};

template <std::size_t N>
bool is_one_of(std::string_view name, const std::string_view (&names)[N]) {
  return std::any_of(std::begin(names), std::end(names), [&](std::string_view n) { return base::iequals_ascii(name, n); });
}

std::string record_handle(Groups tags) {
  const auto* g = first_group(tags, 5);
  return g ? handle_key_of(g->value) : std::string();
}

// A record's data for comparing it with another: its groups as text, without the handles and
// owners (which differ from file to file) and without the reactor and extension-dictionary lists.
std::vector<std::pair<std::int32_t, std::string>> record_data(Groups tags) {
  std::vector<std::pair<std::int32_t, std::string>> out;
  bool in_app = false;
  for (const auto& t : tags) {
    if (t.code == 102) {
      in_app = t.value.is_text() && t.value.text().starts_with('{');
      continue;
    }
    const bool handle = t.code == 5 || t.code == 105 || (t.code >= 320 && t.code <= 369) || (t.code >= 390 && t.code <= 399);
    if (in_app || handle) continue;
    out.emplace_back(t.code, value_text(t.value));
  }
  return out;
}

// The records a save writes for the drawing's styles, by kind and upper-cased name: a style
// record of the file is kept when the save writes it again with the same data. (The styles'
// own settings are not read yet, so only a file's record that holds the defaults compares equal,
// as every file this program writes does.)
class WrittenStyles {
 public:
  explicit WrittenStyles(const doc::Drawing& d) {
    DxfWriteContext ctx;
    for (const auto& style : d.mline_styles) ctx.mline_styles.planned_styles.push_back(MlineStyleEntry{style, "0"});
    const std::vector<DxfTag> mlines = write_mline_style_records(ctx, "0");
    for (const auto& r : dxf::split_dxf_records(mlines))
      if (r.kind == "MLINESTYLE") add("MLINESTYLE", group_text_or_empty(r.tags, 2), r.tags);
  }

  // Whether the save writes this record of the file, named `name`, as it stands.
  bool keeps(std::string_view kind, std::string_view name, Groups tags) const {
    const auto it = records_.find(key(kind, name));
    return it != records_.end() && it->second == record_data(tags);
  }

 private:
  static std::string key(std::string_view kind, std::string_view name) {
    return std::string(kind) + '\n' + base::to_ascii_upper(base::trim(name));
  }
  void add(std::string_view kind, std::string_view name, Groups tags) { records_.emplace(key(kind, name), record_data(tags)); }

  std::map<std::string, std::vector<std::pair<std::int32_t, std::string>>> records_;
};

// The plot-style names the drawing uses (lower-cased), "normal" always among them: a save
// writes one placeholder object for each.
std::unordered_set<std::string> plot_style_names_in_use(const doc::Drawing& d) {
  std::unordered_set<std::string> names{"normal"};
  const auto add = [&](std::string_view name) { names.insert(base::to_ascii_lower(base::trim(name))); };
  for (const auto& layer : d.layers) add(layer.plotStyle);
  const auto add_store = [&](const doc::EntityStore& store) {
    for (const auto& e : store) add(e.common.plotStyle);
  };
  add_store(d.model_space);
  for (const auto& layout : d.layouts) add_store(layout.entities);
  for (const auto& [name, block] : d.blocks) add_store(block->entities);
  return names;
}

// The applications whose extended data on table records the reader takes into the drawing
// (annotative styles, layer transparency and standards, the program's own) and a save writes.
constexpr std::string_view kReadTableApps[] = {"AcadAnnotative", "AcCmTransparency", "AcAecLayerStandard", "OVIK",
                                               "TESSARON"};

// The extended-data groups of a table record that no reader takes. A style's "ACAD" data names
// its font family, which the style keeps; a dimension style's are part of its settings.
std::uint64_t unread_table_xdata(std::string_view kind, Groups tags) {
  if (kind == "DIMSTYLE") return 0;
  std::uint64_t n = 0;
  bool read = false;
  for (const auto& t : tags) {
    if (t.code == 1001) {
      const std::string text = value_text(t.value);
      const std::string_view app = base::trim(text);
      read = is_one_of(app, kReadTableApps) || (kind == "STYLE" && base::iequals_ascii(app, "ACAD"));
    }
    if (t.code >= 1000 && !read) ++n;
  }
  // The runs the kept-record store holds are written back by a save.
  return n - std::min<std::uint64_t>(n, kept_xdata(kind, tags).size());
}

// Whether a shape element of one of the drawing's line types names the shape file: a save then
// writes the file's nameless STYLE record again.
bool shape_file_in_use(const doc::Drawing& d, std::string_view file) {
  for (const auto& lt : d.linetypes)
    for (const auto& el : lt.pattern)
      if (std::holds_alternative<std::uint16_t>(el.shape) && el.style && base::iequals_ascii(base::trim(*el.style), file))
        return true;
  return false;
}

void count_table_losses(Groups section, const doc::Drawing& drawing, DxfReadState& state) {
  for (const auto& r : dxf::split_dxf_records(section)) {
    add_read_loss(state, kLostExtendedData, unread_table_xdata(r.kind, r.tags));
    // Application names are kept and registered again by a save.
    if (r.kind == "STYLE") {
      // A shape file is kept only as what a line type's shapes name: a nameless record that one
      // names is written again; any other is lost (a named one would come back as a text style).
      if ((group_int_or(r.tags, 70, 0) & 1) == 0) continue;
      const std::string file = group_text_or_empty(r.tags, 3);
      const bool regenerated = group_text_or_empty(r.tags, 2).empty() && !base::trim(file).empty() &&
                               shape_file_in_use(drawing, base::trim(file));
      if (!regenerated) add_read_loss(state, kLostShapeStyles);
    }
  }
}

// Dictionaries that hold nothing: no entry, or only entries naming dictionaries that hold
// nothing, and no extended data or extension dictionary of their own. Leaving one out loses no
// data (annotation-scale managers of texts at one scale, empty extension dictionaries).
class EmptyDictionaries {
 public:
  explicit EmptyDictionaries(const std::vector<dxf::DxfRecord>& records) {
    for (const auto& r : records)
      if (r.kind == "DICTIONARY") by_handle_.try_emplace(record_handle(r.tags), &r);
  }

  bool holds_nothing(const std::string& handle) { return holds_nothing(handle, 0); }

 private:
  bool holds_nothing(const std::string& handle, std::size_t depth) {
    if (const auto it = memo_.find(handle); it != memo_.end()) return it->second;
    const auto r = by_handle_.find(handle);
    // Deep or cyclic nesting is not taken for empty.
    if (r == by_handle_.end() || depth >= 64) return false;
    memo_[handle] = false;
    bool empty = std::none_of(r->second->tags.begin(), r->second->tags.end(), [](const dxf::DxfTag& t) {
      return t.code >= 1000 || (t.code == 102 && t.value.is_text() && base::trim(t.value.text()) == "{ACAD_XDICTIONARY");
    });
    for (const auto& [name, entry] : dictionary_entries(r->second->tags))
      if (!(empty = empty && holds_nothing(entry, depth + 1))) break;
    memo_[handle] = empty;
    return empty;
  }

  std::unordered_map<std::string, const dxf::DxfRecord*> by_handle_;
  std::unordered_map<std::string, bool> memo_;
};

void count_object_losses(Groups section, const doc::Drawing& drawing, const DxfObjectIndex& index,
                         const WrittenStyles& written, DxfReadState& state) {
  const std::vector<dxf::DxfRecord> records = dxf::split_dxf_records(section);
  std::unordered_set<std::string> kept;
  std::string plot_style_dictionary;
  const auto root = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.kind == "DICTIONARY"; });
  // The definitions of the images and underlays read, their dictionaries and the images' reactors
  // are written anew from the entities.
  const bool images = !state.image_references.empty();
  const bool underlays = !state.underlay_definitions.empty();
  std::unordered_set<std::string> definitions;
  for (const auto& [entity, handle] : state.image_references) definitions.insert(handle);
  for (const auto& [entity, handle] : state.underlay_definitions) definitions.insert(handle);
  if (root != records.end()) {
    kept.insert(record_handle(root->tags));
    for (const auto& [name, handle] : dictionary_entries(root->tags)) {
      if (is_one_of(name, kOwnDictionaries) || is_one_of(name, kReadPayloads)) kept.insert(handle);
      if (images && (base::iequals_ascii(name, "ACAD_IMAGE_DICT") || base::iequals_ascii(name, "ACAD_IMAGE_VARS")))
        kept.insert(handle);
      if (underlays && base::iequals_ascii(name, "ACAD_PDFDEFINITIONS")) kept.insert(handle);
      if (base::iequals_ascii(name, "ACAD_PLOTSTYLENAME")) plot_style_dictionary = handle;
    }
  }
  if (!plot_style_dictionary.empty()) {
    const auto in_use = plot_style_names_in_use(drawing);
    for (const auto& r : records) {
      if (record_handle(r.tags) != plot_style_dictionary) continue;
      for (const auto& [name, handle] : dictionary_entries(r.tags))
        if (in_use.contains(base::to_ascii_lower(base::trim(name)))) kept.insert(handle);
      break;
    }
  }
  // A DIMASSOC object of a dimension in a space becomes the dimension's associations (or gives
  // way to its own), which a save writes anew with the dictionary that holds them.
  std::unordered_set<std::string> dimassoc;
  for (const auto& r : records)
    if (r.kind == "DIMASSOC" && dimassoc_is_kept(drawing, r.tags)) dimassoc.insert(record_handle(r.tags));
  // Saved layer states are read into the drawing, and a save writes them again under the LAYER
  // table; states the reader refused have a read note of their own.
  const auto state_dictionaries = layer_state_dictionaries(index.entry_names);
  kept.insert(state_dictionaries.begin(), state_dictionaries.end());
  for (const auto& [dictionary, entry] : index.dictionary_links)
    if (state_dictionaries.contains(dictionary)) kept.insert(entry);
  // Sort tables give the spaces their store order, which a save writes again.
  std::unordered_set<std::string> sort_tables;
  for (const auto& r : records)
    if (r.kind == "SORTENTSTABLE") sort_tables.insert(record_handle(r.tags));
  EmptyDictionaries empty_dictionaries(records);
  std::uint64_t scales = 0;
  for (const auto& r : records) {
    if (r.kind == "DIMASSOC" && dimassoc.contains(record_handle(r.tags))) continue;
    if (r.kind == "DICTIONARY") {
      const auto entries = dictionary_entries(r.tags);
      if (entries.size() == 1 && entries[0].first == "ACAD_DIMASSOC" && dimassoc.contains(entries[0].second)) continue;
    }
    // Layouts are the drawing's own; scales count below, against the ones that were read.
    if (r.kind == "LAYOUT") continue;
    // A space's draw order is its store order, which a save writes; a table for a block that
    // was not read goes with that block.
    if (r.kind == "SORTENTSTABLE") continue;
    if (r.kind == "SCALE") {
      ++scales;
      continue;
    }
    const std::string handle = record_handle(r.tags);
    if (kept.contains(handle) || state.kept_object_keys.contains(doc::normalize_handle_text(handle))) continue;
    if ((r.kind == "IMAGEDEF" || r.kind == "PDFDEFINITION") && definitions.contains(handle)) continue;
    if (r.kind == "IMAGEDEF_REACTOR" && images) continue;
    // An extension dictionary that holds nothing but the layer states (the LAYER table's) or a
    // space's sort table (a block record's).
    if (r.kind == "DICTIONARY") {
      if (empty_dictionaries.holds_nothing(handle)) continue;
      const auto entries = dictionary_entries(r.tags);
      if (!entries.empty() && std::all_of(entries.begin(), entries.end(), [&](const auto& e) {
            return state_dictionaries.contains(e.second) || sort_tables.contains(e.second);
          }))
        continue;
    }
    // A group listed under a name is read into the drawing's groups.
    if (r.kind == "GROUP") {
      const auto entry = index.entry_names.find(handle);
      if (entry != index.entry_names.end() && !entry->second.empty()) continue;
    }
    // Multileader and table styles are kept whole, read or as records (their handles are among
    // the kept ones); a multiline style is kept when a save writes it again as it stands.
    if (r.kind == "MLINESTYLE" && written.keeps(r.kind, group_text_or_empty(r.tags, 2), r.tags)) continue;
    add_read_loss(state, base::trim(r.kind).empty() ? std::string("untyped object") : dxf::message_excerpt(r.kind) + " object");
  }
  if (scales > index.scales.size()) add_read_loss(state, "SCALE object", scales - index.scales.size());
}

// A section the reader does not know: the records of another section.
void count_other_section_losses(const dxf::DxfSection& section, DxfReadState& state) {
  const std::vector<dxf::DxfRecord> records = dxf::split_dxf_records(section.tags);
  for (const auto& r : records) add_read_loss(state, dxf::message_excerpt(r.kind) + " record");
  if (records.empty() && !section.tags.empty()) add_read_loss(state, dxf::message_excerpt(section.name) + " section");
}

}  // namespace

void count_section_losses(std::span<const dxf::DxfSection> sections, const doc::Drawing& drawing,
                          const DxfObjectIndex& objects, DxfReadState& state) {
  const WrittenStyles written(drawing);
  bool preview_kept = drawing.preview_image != nullptr;
  for (const auto& section : sections) {
    if (section.name == "THUMBNAILIMAGE") {
      // The drawing keeps the picture of one section; that of another, or one it could not
      // read, is left out. An empty section holds nothing to lose.
      const bool holds = std::any_of(section.tags.begin(), section.tags.end(), [](const auto& t) { return t.code == 310; });
      if (preview_kept) preview_kept = false;
      else if (holds) add_read_loss(state, kLostPreview);
    } else if (section.name == "TABLES") {
      count_table_losses(section.tags, drawing, state);
    } else if (section.name == "OBJECTS") {
      count_object_losses(section.tags, drawing, objects, written, state);
    } else if (section.name != "HEADER" && section.name != "CLASSES" && section.name != "BLOCKS" &&
               section.name != "ENTITIES" &&
               // The kept-record store keeps the ACDSDATA section for a save to write back.
               !(base::iequals_ascii(section.name, "ACDSDATA") && drawing.objects && !drawing.objects->acds_groups.empty())) {
      count_other_section_losses(section, state);
    }
  }
}

std::string left_out_phrase(std::string_view kind, std::uint64_t count) {
  std::string text = std::to_string(count) + " ";
  if (count == 1) return text.append(kind);
  // The plural of the kind's first noun phrase: its last word before any qualifier.
  static constexpr std::string_view kQualifiers[] = {" with ", "'s "};
  std::size_t end = kind.size();
  for (std::string_view q : kQualifiers) end = std::min(end, kind.find(q));
  const std::string_view head = kind.substr(0, end);
  const std::string_view tail = kind.substr(end);
  if (head.ends_with("y") && !head.ends_with("ey")) text.append(head.substr(0, head.size() - 1)).append("ies");
  else text.append(head).append("s");
  if (tail.starts_with("'s ")) return text.append("'").append(tail.substr(2));
  return text.append(tail);
}

}  // namespace ovik::io
