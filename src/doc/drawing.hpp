#pragma once
// The drawing document: everything a drawing file holds that the program models, plus the state
// editing commands keep with the drawing. A `Drawing` is a plain value; copying it is cheap
// (entity chunks, blocks, the object registry and the image cache are shared by reference count
// and copied on change), so undo snapshots and the drawing being saved are copies.
//
// Records held here for other parts of the program (views, layer states, constraints, reference
// edits, ...) carry only their data; the commands that edit them give them meaning.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/array_params.hpp"
#include "doc/caches.hpp"
#include "doc/dimstyle.hpp"
#include "doc/entity.hpp"
#include "doc/handle.hpp"
#include "doc/header.hpp"
#include "doc/kept_records.hpp"
#include "doc/kinds/mline_style.hpp"
#include "doc/names.hpp"
#include "doc/plot_records.hpp"
#include "doc/store.hpp"
#include "doc/tables.hpp"
#include "geom/vec.hpp"

namespace ovik::doc {

struct TablesAtRead;

// What the drawing keeps of the file it was read from without modelling it, so that a save
// can write it back: the non-graphical objects by handle (in the order they were added), the
// CLASS records and class names, the root-dictionary entries naming kept objects, the ACDSDATA
// section, the application names, what entities, table records and blocks keep beyond the model,
// and the identities of the file's records by handle. The drawing shares one store between its
// copies and copies it on change (`objects_mut`).
class KeptRecordStore {
 public:
  const std::vector<KeptRecord>& records() const noexcept { return records_; }
  std::size_t size() const noexcept { return records_.size(); }
  bool contains(Handle h) const { return by_handle_.contains(h); }
  const KeptRecord* find(Handle h) const;
  KeptRecord* find_mut(Handle h);
  // Adds a record; false, adding nothing, when its handle is 0 or already held.
  bool add(KeptRecord record);
  // Drops the records the predicate names, keeping the order of the rest.
  template <class Pred>
  void remove_records_if(Pred pred) {
    std::erase_if(records_, pred);
    reindex();
  }

  std::vector<std::vector<RawDxfTag>> classes;
  std::vector<RootEntry> root_entries;
  // The name of every CLASS record of the file, trimmed and upper-cased, when a proxy is kept:
  // position i is proxy class number 500 + i.
  std::vector<std::string> class_names;
  std::vector<RawDxfTag> acds_groups;
  std::vector<std::string> appids;
  std::optional<std::string> source_version;
  std::map<std::uint64_t, RecordExtras> entity_extras;  // never holds extended data
  // Entities kept as read, by handle.
  std::unordered_map<std::uint64_t, AsReadEntity> as_read_entities;
  std::map<HandleContext, RecordExtras> record_extras;
  // Handles of the file read that kept data names, and the records they named there.
  std::map<std::uint64_t, HandleContext> referenced_contexts;
  std::map<std::uint64_t, HandleContext> source_contexts;
  // The file's header variables in file order, and the header the drawing held once the read
  // was done: while a variable keeps the value it had then, a save writes it as read, and one
  // the file did not give is not written.
  std::vector<KeptHeaderVariable> header_variables;
  std::optional<SharedHeader> header_at_read;
  // Model space as the read left it (sharing its parts with the drawing): while the drawing's
  // model space is still that one, what the file said of it (its extents) is written as read.
  std::shared_ptr<const EntityStore> model_space_at_read;
  // The tables and blocks as the read left them: a table record or block the drawing still
  // holds as it was then is written as read (its record extras hold its groups as read).
  std::shared_ptr<const TablesAtRead> tables_at_read;
  bool all_classes_kept = false;

  // True when nothing at all is kept.
  bool empty() const noexcept {
    return records_.empty() && classes.empty() && root_entries.empty() && class_names.empty() &&
           acds_groups.empty() && appids.empty() && entity_extras.empty() && record_extras.empty() &&
           referenced_contexts.empty() && source_contexts.empty() && header_variables.empty() &&
           as_read_entities.empty();
  }

 private:
  void reindex();
  std::vector<KeptRecord> records_;
  std::unordered_map<Handle, std::size_t> by_handle_;
};
using ObjectRegistry = KeptRecordStore;

enum class XrefStatus : std::uint8_t { NotLoaded, Loaded, Unloaded, NotFound, Unresolved };

// A block definition.
struct Block {
  std::string name;
  EntityStore entities;
  bool annotative = false;
  geom::Vec3 base;
  std::string description;
  bool xrefOverlay = false;
  XrefStatus xrefStatus = XrefStatus::NotLoaded;
  bool anonymous = false;  // the name starts with "*"
  std::optional<std::string> xrefPath;
  bool explodable = true;
  std::uint8_t units = 0;
  std::optional<ArrayParams> array;
};

// The plot settings of a layout or of model space. The member initialisers are
// `default_plot_settings`.
struct PageSetup {
  std::string device = "None";
  std::string paper = "ANSI A (8.50 x 11.00 Inches)";
  double widthMm = 215.9;
  double heightMm = 279.4;
  std::array<double, 4> marginsMm{6.35, 6.35, 6.35, 6.35};
  bool landscape = true;
  std::string plotArea = "layout";
  std::array<double, 4> plotWindow{0.0, 0.0, 0.0, 0.0};
  bool scaleToFit = false;
  double scale = 1.0;
  std::string plotStyleTable;
  bool center = false;
  bool lineweights = true;
  bool showPlotStyles = false;
  bool plotTransparency = false;
  std::optional<bool> paperMm;
  std::optional<geom::Vec2> imageOrigin;
  friend bool operator==(const PageSetup&, const PageSetup&) = default;
};

// A named user coordinate system.
struct NamedUcs {
  std::string name;
  geom::Vec3 origin;
  geom::Vec3 xAxis;
  geom::Vec3 yAxis;
  friend bool operator==(const NamedUcs&, const NamedUcs&) = default;
};

// The saved paper-space view of a layout.
struct LayoutView {
  geom::Vec2 center;
  double height = 0.0;
  friend bool operator==(const LayoutView&, const LayoutView&) = default;
};

struct LayoutLimits {
  geom::Vec2 min;
  geom::Vec2 max;
  friend bool operator==(const LayoutLimits&, const LayoutLimits&) = default;
};

// A paper-space layout with its own entities.
struct Layout {
  std::string name;
  std::int32_t tabOrder = 0;
  PageSetup page;
  std::optional<LayoutView> view;
  std::optional<NamedUcs> ucs;
  // The UCSs that were current in this layout before, oldest first (at most 10).
  std::vector<NamedUcs> ucs_history;
  std::optional<LayoutLimits> limits;
  EntityStore entities;
  std::vector<Handle> viewports;
};

struct NamedView {
  std::string name;
  geom::Vec2 center;
  double height = 0.0;
  double width = 0.0;
  double twist = 0.0;  // radians
  std::optional<std::string> layerState;
  std::optional<std::string> layout;  // absent for a model-space view
  friend bool operator==(const NamedView&, const NamedView&) = default;
};

// One tile of a tiled model-space viewport configuration: its place on the screen (0 to 1) and
// its view.
struct ViewportTile {
  geom::Vec2 lowerLeft;
  geom::Vec2 upperRight;
  geom::Vec2 viewCenter;
  double viewHeight = 0.0;
  double aspect = 0.0;
  double twist = 0.0;
  friend bool operator==(const ViewportTile&, const ViewportTile&) = default;
};

struct ViewportConfig {
  std::string name;
  std::vector<ViewportTile> tiles;
  friend bool operator==(const ViewportConfig&, const ViewportConfig&) = default;
};

struct LayerState {
  std::string name;
  std::vector<Layer> layers;
  std::uint32_t mask = 0;
  std::string current;
  std::string description;
  friend bool operator==(const LayerState&, const LayerState&) = default;
};

struct Group {
  std::string name;
  std::string description;
  std::vector<Handle> members;
  bool selectable = false;
  friend bool operator==(const Group&, const Group&) = default;
};

// A geometric or dimensional constraint; its data belongs to the constraint commands.
struct Constraint {
  friend bool operator==(const Constraint&, const Constraint&) = default;
};

// A constraint parameter.
struct Parameter {
  std::string name;
  std::string expr;
  std::string description;
  friend bool operator==(const Parameter&, const Parameter&) = default;
};

// The member initialisers are the settings of a new drawing.
struct ParametricSettings {
  std::vector<std::string> autoTypes{"Coincident", "Collinear", "Parallel", "Perpendicular", "Horizontal",
                                     "Vertical",   "Tangent",   "Concentric", "Equal"};
  std::vector<std::string> barExceptions;
  std::vector<std::string> dimExceptions;
  double distanceTolerance = 0.05;
  double angleTolerance = 1.0;
  bool infer = false;
  bool barsVisible = true;
  bool dimsVisible = true;
  std::uint8_t barTransparency = 50;
  friend bool operator==(const ParametricSettings&, const ParametricSettings&) = default;
};

// The working state of an open in-place reference edit.
struct RefEditState {
  struct WorkingEntry {
    std::optional<Handle> source;  // the block entity it was copied from; none for drawing objects
    Handle handle;
    friend bool operator==(const WorkingEntry&, const WorkingEntry&) = default;
  };
  struct FadedEntry {
    Handle copy;    // the faded copy in the drawing
    Handle source;  // the block entity it shows
    friend bool operator==(const FadedEntry&, const FadedEntry&) = default;
  };
  std::vector<WorkingEntry> working;
  std::vector<FadedEntry> faded;
  Handle reference;              // the block reference being edited
  bool referenceVisible = false;  // its visibility before the edit began
  friend bool operator==(const RefEditState&, const RefEditState&) = default;
};

// The tables and blocks of a drawing as the read of its file left them. Copies share what they
// can with the drawing (blocks by reference), so a block is unchanged while the drawing still
// holds the very block the read made.
struct TablesAtRead {
  NamedTable<Layer> layers;
  NamedTable<Linetype> linetypes;
  NamedTable<TextStyle> text_styles;
  NamedTable<DimStyle> dim_styles;
  std::vector<NamedView> views;
  std::vector<ViewportConfig> viewport_configs;
  std::vector<NamedUcs> ucs_list;
  BlockMap<Block> blocks;
  std::vector<std::string> layout_names;
};

// The first handle a new drawing hands out.
inline constexpr std::uint64_t kFirstHandle = 0x100;

struct TextSnapshot;

struct Drawing {
  SharedHeader header;
  std::shared_ptr<const ObjectRegistry> objects = std::make_shared<ObjectRegistry>();
  NamedTable<Layer> layers;
  NamedTable<Linetype> linetypes;
  NamedTable<TextStyle> text_styles;
  NamedTable<DimStyle> dim_styles;
  std::vector<MLeaderStyle> mleader_styles;
  std::vector<TableStyle> table_styles;
  std::vector<MLineStyle> mline_styles;
  BlockMap<Block> blocks;
  EntityStore model_space;
  std::optional<PageSetup> model_page_setup;
  NamedTable<Layout> layouts;
  std::optional<std::string> current_layout;
  std::vector<NamedView> views;
  std::vector<ViewportConfig> viewport_configs;
  std::vector<NamedUcs> ucs_list;
  std::vector<LayerState> layer_states;
  std::vector<Group> groups;
  std::vector<PlotStyleTable> plot_style_tables;
  std::vector<Constraint> constraints;
  std::vector<Parameter> parameters;
  ParametricSettings parametric_settings;
  std::vector<AnnoScale> anno_scales;
  std::set<Handle> reserved_handles;
  std::set<Handle> hidden_handles;
  std::vector<NamedUcs> ucs_history;
  std::vector<std::string> text_list;
  std::optional<RefEditState> ref_edit;
  std::map<std::string, std::string> scale_map;
  ImageCache image_cache;
  UnderlayCache underlay_cache;
  std::map<std::string, std::string> underlay_map;
  std::optional<std::string> field_date;
  // (object handle, field source text) -> evaluated value text.
  std::map<std::pair<Handle, std::string>, std::string> field_values;
  std::vector<std::string> layer_name_list;
  // The aligned and fitted texts as the DXF file read gave them (doc/text_snapshots.hpp); null
  // when there are none. Shared between copies of the drawing, replaced whole.
  std::shared_ptr<const std::map<Handle, std::vector<TextSnapshot>>> text_snapshots;
  std::uint64_t handle_seed = kFirstHandle;
  // The drawing's preview picture as the THUMBNAILIMAGE section of its DXF file held it (a
  // device-independent bitmap); null when there is none. Shared between copies, replaced whole.
  std::shared_ptr<const std::vector<std::uint8_t>> preview_image;
  bool fonts_as_files = false;
  // What reading the file had to say, one sentence a line, in the order the reader said it;
  // callers may append lines.
  std::vector<std::string> open_notes;
  // Section label -> number of records of that section that reading left out.
  std::map<std::string, std::uint64_t, std::less<>> unread_counts;
  // What the file held that reading could not keep in the drawing, counted by kind ("GROUP
  // objects", "extended-data groups", ...): every save names these as left out.
  std::map<std::string, std::uint64_t, std::less<>> read_losses;
};

// The kept-record store for changing, copied first when another drawing shares it. (A store is
// always created non-const, by the drawing or by this copy.)
ObjectRegistry& objects_mut(Drawing& d);

// A drawing with the default records and an empty header.
Drawing new_drawing();
// `new_drawing` with the imperial header set.
Drawing new_imperial_drawing();
// `new_drawing` with the metric header set, scale list, "ISO-25" dimension style and metric
// multileader and table styles; DIMSTYLE names "ISO-25".
Drawing new_metric_drawing();

Block new_block(std::string name);
Layout new_layout(std::string name, std::int32_t tab_order);
PageSetup default_plot_settings();

const Layout* find_layout(const NamedTable<Layout>& layouts, std::string_view name);

// The layouts in writing order: by tab order (stable), the current layout first.
std::vector<const Layout*> layouts_by_tab_order(const Drawing& d);

// A copy of the drawing's plot style table of that name (trimmed, ASCII case ignored), else the
// built-in one; none for an empty name or "none".
std::optional<PlotStyleTable> find_plot_style_table(const Drawing& d, std::string_view name);

}  // namespace ovik::doc
