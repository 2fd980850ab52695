#pragma once
// The records of the drawing's tables and style lists: layers, line types, text styles,
// multileader styles and table styles (with their cell styles), their default records, and the
// name lookups of the named tables.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "colour/color.hpp"
#include "doc/dimstyle.hpp"
#include "doc/entity.hpp"
#include "doc/names.hpp"
#include "geom/vec.hpp"

namespace ovik::doc {

struct Layer {
  std::string name = "0";
  colour::Color color = colour::Index{7};
  std::string linetype = "Continuous";
  Lineweight lineweight = LineweightDefault{};
  bool on = true;
  bool frozen = false;
  bool locked = false;
  bool plot = true;
  std::uint8_t transparency = 0;  // percent, 0 to 90
  std::string description;
  std::string plotStyle = "Normal";
  bool vpFreezeNew = false;
  friend bool operator==(const Layer&, const Layer&) = default;
};

// What a dash of a line type carries besides its length: nothing, a text, or a shape number.
using LinetypeShape = std::variant<std::monostate, std::string, std::uint16_t>;

struct LinetypeElement {
  double length = 0.0;  // negative: a gap; 0: a dot
  LinetypeShape shape;
  std::optional<std::string> style;  // text style or shape file
  double scale = 1.0;
  double rotation = 0.0;
  geom::Vec2 offset;
  bool absolute = false;
  friend bool operator==(const LinetypeElement&, const LinetypeElement&) = default;
};

struct Linetype {
  std::string name;
  std::string description;
  std::vector<LinetypeElement> pattern;
  friend bool operator==(const Linetype&, const Linetype&) = default;
};

struct TextStyle {
  std::string name = "Standard";
  std::string font = "Ovik Stroke";  // the built-in stroke font
  std::string bigFont;
  double height = 0.0;  // 0: not fixed
  double widthFactor = 1.0;
  double oblique = 0.0;
  bool backwards = false;
  bool upsideDown = false;
  bool vertical = false;
  bool annotative = false;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

enum class MLeaderContent : std::uint8_t { MText, Block, None };
enum class MLeaderLine : std::uint8_t { Straight, Spline, None };

// The member initialisers are the imperial "Standard".
struct MLeaderStyle {
  std::string name = "Standard";
  double arrowSize = 0.18;
  double textHeight = 0.18;
  double landingGap = 0.09;
  double dogleg = 0.36;
  std::string textStyle = "Standard";
  bool annotative = false;
  MLeaderContent content = MLeaderContent::MText;
  MLeaderLine leader = MLeaderLine::Straight;
  bool landing = true;
  bool doglegOn = true;
  std::string block;
  std::uint32_t maxPoints = 2;
  double firstAngle = 0.0;
  double secondAngle = 0.0;
  friend bool operator==(const MLeaderStyle&, const MLeaderStyle&) = default;
};

struct CellBorder {
  bool visible = true;
  colour::Color color = colour::ByBlock{};
  Lineweight lineweight = LineweightByBlock{};
  friend bool operator==(const CellBorder&, const CellBorder&) = default;
};

struct CellBorders {
  CellBorder top, insideH, bottom, left, insideV, right;
  friend bool operator==(const CellBorders&, const CellBorders&) = default;
};

enum class CellFormat : std::uint8_t { General, Decimal, Percent, Text };

// The member initialisers are the default cell style ("Data").
struct CellStyle {
  std::string name = "Data";
  std::string textStyle = "Standard";
  double textHeight = 0.18;
  colour::Color textColor = colour::ByBlock{};
  std::optional<colour::Color> fill;
  std::uint8_t align = 4;  // 1..9: top, middle, bottom row of left, centre, right
  double marginH = 0.06;
  double marginV = 0.06;
  CellBorders borders;
  CellFormat format = CellFormat::General;
  std::uint8_t precision = 2;
  bool merge = false;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The member initialisers are the imperial "Standard".
struct TableStyle {
  std::string name = "Standard";
  double textHeight = 0.18;
  double margin = 0.06;
  bool title = true;
  bool header = true;
  std::vector<CellStyle> cellStyles;
  friend bool operator==(const TableStyle&, const TableStyle&) = default;
};

// Layer "0": colour 7, Continuous, default line weight, on, thawed, unlocked, plotted.
Layer default_layer();
// Layer "0" under another name (its case kept).
Layer new_layer(std::string name);
Linetype continuous_linetype();
TextStyle standard_text_style();
MLeaderStyle standard_mleader_style();
TableStyle standard_table_style();

// Lookups by name ignoring ASCII case; the first match in table order.
std::optional<std::size_t> find_layer_index(const NamedTable<Layer>& layers, std::string_view name);
const Layer* find_layer(const NamedTable<Layer>& layers, std::string_view name);
const Linetype* find_linetype(const NamedTable<Linetype>& linetypes, std::string_view name);
const TextStyle* find_text_style(const NamedTable<TextStyle>& styles, std::string_view name);
const DimStyle* find_dim_style(const NamedTable<DimStyle>& styles, std::string_view name);

// The layer of that name (ignoring ASCII case) for changing, or null. The table's name index is
// dropped first, since the caller may rename the layer.
Layer* layer_mut_by_name(NamedTable<Layer>& layers, std::string_view name);

}  // namespace ovik::doc
