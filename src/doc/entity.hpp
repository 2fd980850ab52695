#pragma once
// The entity model's holder: one `Entity` per drawing object, its common properties and the
// `EntityKind` that holds the data of its kind. The kinds themselves are defined by family under
// doc/kinds/ (doc/kinds.def lists them in their fixed order and names each one's header); this
// header does not need their definitions, so a change to a kind recompiles only its users.
//
// Fields are listed in declaration order, which is also the key order of the JSON form; field
// names are the JSON names. Angles are radians, counter-clockwise from +X. New kind data is
// zeroed (false, 0, empty) unless a default is stated beside the field.
//
// Reach kind data through `kind_if<T>` (with T's family header) and `visit_kind`
// (doc/visit_kind.hpp).

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "colour/color.hpp"
#include "doc/entity_fwd.hpp"
#include "doc/handle.hpp"
#include "doc/name.hpp"
#include "geom/vec.hpp"

namespace ovik::doc {

using colour::Color;
using geom::Vec2;
using geom::Vec3;

// ---- common properties ------------------------------------------------------------------

struct LineweightByLayer { friend bool operator==(LineweightByLayer, LineweightByLayer) = default; };
struct LineweightByBlock { friend bool operator==(LineweightByBlock, LineweightByBlock) = default; };
struct LineweightDefault { friend bool operator==(LineweightDefault, LineweightDefault) = default; };
// An explicit weight in hundredths of a millimetre (25 is 0.25 mm).
struct LineweightMm100 {
  std::uint16_t mm100 = 0;
  friend bool operator==(LineweightMm100, LineweightMm100) = default;
};
using Lineweight = std::variant<LineweightByLayer, LineweightByBlock, LineweightDefault, LineweightMm100>;

struct TransparencyByLayer { friend bool operator==(TransparencyByLayer, TransparencyByLayer) = default; };
struct TransparencyByBlock { friend bool operator==(TransparencyByBlock, TransparencyByBlock) = default; };
// An explicit percentage; 0 is opaque.
struct TransparencyPercent {
  std::uint8_t percent = 0;
  friend bool operator==(TransparencyPercent, TransparencyPercent) = default;
};
using Transparency = std::variant<TransparencyByLayer, TransparencyByBlock, TransparencyPercent>;

// A named annotation scale.
struct AnnoScale {
  std::string name;
  double paperUnits = 1.0;
  double drawingUnits = 1.0;
  friend bool operator==(const AnnoScale&, const AnnoScale&) = default;
};

// The displacement of an entity's annotation at one scale.
struct AnnoOffset {
  std::string scale;
  Vec2 offset;
  friend bool operator==(const AnnoOffset&, const AnnoOffset&) = default;
};

// One DXF group kept as text: extended data, and the groups of records kept whole.
struct DxfGroup {
  std::int32_t code = 0;
  std::string value;
  friend bool operator==(const DxfGroup&, const DxfGroup&) = default;
};

// One group kept from the file read for the record-keeping layer, held as text.
struct RawDxfGroup {
  std::string text;
  std::int32_t code = 0;
  friend bool operator==(const RawDxfGroup&, const RawDxfGroup&) = default;
};

// What a few entities carry beyond the common properties of them all; kept out of line (see
// `Rare`) so that the entity record stays small.
struct EntityCommonExtras {
  std::vector<AnnoScale> annoScales;
  std::vector<AnnoOffset> annoOffsets;
  std::vector<DxfGroup> xdata;
  friend bool operator==(const EntityCommonExtras&, const EntityCommonExtras&) = default;
};

// A value that most records leave at its default: held on the heap only once it has been
// asked for changing, and read as a default-made T while absent. Copies are deep and equality
// compares values, so an absent value equals a present default one.
template <class T>
class Rare {
 public:
  Rare() noexcept = default;
  Rare(const Rare& o) : p_(o.p_ ? new T(*o.p_) : nullptr) {}
  Rare(Rare&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  Rare& operator=(const Rare& o) {
    if (this != &o) {
      T* copy = o.p_ ? new T(*o.p_) : nullptr;
      delete p_;
      p_ = copy;
    }
    return *this;
  }
  Rare& operator=(Rare&& o) noexcept {
    if (this != &o) {
      delete p_;
      p_ = o.p_;
      o.p_ = nullptr;
    }
    return *this;
  }
  ~Rare() { delete p_; }

  // The value, or null while it is the default.
  const T* get() const noexcept { return p_; }
  // The value for changing, made default first when absent.
  T& mut() {
    if (!p_) p_ = new T();
    return *p_;
  }

  friend bool operator==(const Rare& a, const Rare& b) {
    if (a.p_ == b.p_) return true;
    const T none{};
    return (a.p_ ? *a.p_ : none) == (b.p_ ? *b.p_ : none);
  }

 private:
  T* p_ = nullptr;
};

extern const EntityCommonExtras kNoCommonExtras;

// The common properties. The JSON form writes them in the order of forms/entity_lists.hpp
// (layer, color, linetype, lineweight, ltscale, transparency, visible, thickness, extrusion,
// plotStyle, annoScales, annoOffsets, xdata); here they are ordered to pack tightly.
struct EntityCommon {
  Name layer = "0";
  Name linetype = "ByLayer";
  Name plotStyle = "ByLayer";
  Color color = colour::ByLayer{};
  Lineweight lineweight = LineweightByLayer{};
  Transparency transparency = TransparencyByLayer{};
  bool visible = true;
  double ltscale = 1.0;
  double thickness = 0.0;
  Vec3 extrusion{0.0, 0.0, 1.0};
  Rare<EntityCommonExtras> extras;

  // The annotation scales, their offsets and the extended data: empty unless set. The `_mut`
  // forms make them present for changing.
  const std::vector<AnnoScale>& annoScales() const noexcept { return extras_or_none().annoScales; }
  const std::vector<AnnoOffset>& annoOffsets() const noexcept { return extras_or_none().annoOffsets; }
  const std::vector<DxfGroup>& xdata() const noexcept { return extras_or_none().xdata; }
  std::vector<AnnoScale>& annoScales_mut() { return extras.mut().annoScales; }
  std::vector<AnnoOffset>& annoOffsets_mut() { return extras.mut().annoOffsets; }
  std::vector<DxfGroup>& xdata_mut() { return extras.mut().xdata; }

  friend bool operator==(const EntityCommon&, const EntityCommon&) = default;

 private:
  const EntityCommonExtras& extras_or_none() const noexcept {
    const EntityCommonExtras* x = extras.get();
    return x ? *x : kNoCommonExtras;
  }
};

// ---- the kind holder ----------------------------------------------------------------------

namespace detail {
// Which kind a data type is, and whether it is held in place (small kinds) or on the heap.
template <class T> struct KindOf;
#define OVIK_KIND(T, I, INPLACE, DISPLAY, JSON, DXF)   \
  template <> struct KindOf<T> {                       \
    static constexpr KindIndex index = KindIndex::I;   \
    static constexpr bool in_place = INPLACE;          \
  };
#include "doc/kinds.def"
}  // namespace detail

// The kind of an entity and its data: one of the kinds of doc/kinds.def. Small kinds are held in
// place and the others on the heap, so the holder stays small and its own definition needs no
// kind's; copying, moving, destroying and comparing are done in one place (entity.cpp) instead
// of being instantiated by every user. Reach the data with `kind_if<T>` and `visit_kind`; make a
// holder with `make_kind`, where the kind's definition is visible (the in-place size is checked
// there).
class EntityKind {
 public:
  static constexpr std::size_t kInPlaceSize = 56;

  EntityKind() noexcept;  // a zeroed Line
  EntityKind(const EntityKind& o);
  EntityKind(EntityKind&& o) noexcept;
  EntityKind& operator=(const EntityKind& o);
  EntityKind& operator=(EntityKind&& o) noexcept;
  ~EntityKind();

  template <class T, class D = std::decay_t<T>>
    requires requires { detail::KindOf<D>::index; }
  explicit EntityKind(T&& value) : tag_(detail::KindOf<D>::index) {
    if constexpr (detail::KindOf<D>::in_place) {
      static_assert(sizeof(D) <= kInPlaceSize && alignof(D) <= 8, "in-place kind too large");
      ::new (static_cast<void*>(storage_)) D(std::forward<T>(value));
    } else {
      heap_ = new D(std::forward<T>(value));
    }
  }

  KindIndex index() const noexcept { return tag_; }

  template <class T>
  const T* get_if() const noexcept {
    if (tag_ != detail::KindOf<T>::index) return nullptr;
    if constexpr (detail::KindOf<T>::in_place) return std::launder(reinterpret_cast<const T*>(storage_));
    else return static_cast<const T*>(heap_);
  }
  template <class T>
  T* get_if() noexcept {
    return const_cast<T*>(static_cast<const EntityKind*>(this)->get_if<T>());
  }

  friend bool operator==(const EntityKind& a, const EntityKind& b);

 private:
  void destroy() noexcept;
  void copy_from(const EntityKind& o);
  void move_from(EntityKind& o) noexcept;

  KindIndex tag_;
  union {
    alignas(8) unsigned char storage_[kInPlaceSize];
    void* heap_;
  };
};

struct Entity {
  Handle handle;
  EntityCommon common;
  EntityKind kind;
  // Groups kept from the file read for the record-keeping layer (replaced whole, never edited);
  // reach them through raw_groups().
  Rare<std::vector<RawDxfGroup>> raw;

  const std::vector<RawDxfGroup>& raw_groups() const noexcept;
  std::vector<RawDxfGroup>& raw_groups_mut() { return raw.mut(); }

  friend bool operator==(const Entity&, const Entity&) = default;
};

// ---- access helpers ---------------------------------------------------------------------

// The kind data of type T, or null when the entity is of another kind.
// Note: AttDef and Attrib are one type, so kind_if<AttDef> is the attribute-definition kind.
template <class T>
const T* kind_if(const EntityKind& k) noexcept { return k.get_if<T>(); }
template <class T>
T* kind_if(EntityKind& k) noexcept { return k.get_if<T>(); }

// Makes the holder from plain kind data.
template <class T>
EntityKind make_kind(T&& value) { return EntityKind(std::forward<T>(value)); }

inline KindIndex kind_index(const EntityKind& k) noexcept { return k.index(); }

// ---- record operations ----------------------------------------------------------------------

EntityCommon entity_common_default();
// An entity of this kind with default common properties.
Entity entity_from_kind(EntityKind kind, Handle handle = Handle{});

// "ByLayer", "ByBlock", "Default" or the weight in mm with two decimals ("0.25 mm").
std::string lineweight_name(const Lineweight& lw);
// "ByLayer", "ByBlock" or the percentage in decimal digits.
std::string transparency_text(const Transparency& t);
// -1 ByLayer, -2 ByBlock, -3 Default, else the weight capped at 211.
std::int16_t lineweight_dxf_code(const Lineweight& lw);

std::string_view kind_display_name(const EntityKind& k);
std::string_view kind_json_tag(const EntityKind& k);
// The DXF record type; an Unknown entity's own type.
std::string_view kind_dxf_type(const EntityKind& k);
std::string_view kind_display_name(KindIndex k);
std::string_view kind_json_tag(KindIndex k);

// ---- annotation scales of an entity -------------------------------------------------------

AnnoScale anno_scale_new(std::string_view name, double paper_units, double drawing_units);
// drawingUnits / paperUnits when both and the quotient are positive and finite, else 1.
double anno_factor(const AnnoScale& s) noexcept;
// |factor − x| <= max(factor, |x|, 1e-12) × 1e-9; a NaN x never matches.
bool anno_factor_matches(const AnnoScale& s, double x) noexcept;
// The offset of the first annoOffsets entry for that scale name (ASCII case-insensitive), or (0, 0).
Vec2 anno_offset_at(const EntityCommon& c, std::string_view scale_name);
bool has_anno_scale_named(const EntityCommon& c, std::string_view scale_name);
const AnnoScale* anno_scale_with_factor(const EntityCommon& c, double factor);
bool has_anno_scale_factor(const EntityCommon& c, double factor);

// ---- entity tests used by filters, purge, renaming and boundary collection -----------------

bool entity_on_layer(const Entity& e, std::string_view layer);
// A block reference of block `block` (ASCII case-insensitive).
bool entity_references_block(const Entity& e, std::string_view block);
// A kept record any of whose proxy-graphics entities is on the layer.
bool proxy_graphics_on_layer(const Entity& e, std::string_view layer);
bool is_associative_hatch(const Entity& e);
bool is_not_hatch(const Entity& e);

// In a kept DIMENSION record's groups: the value of the first group 2 inside the
// "AcDbDimension" subclass (up to the next group 100), the name of the dimension's block.
std::optional<std::string> raw_dimension_block_name(std::span<const DxfGroup> groups);

}  // namespace ovik::doc
