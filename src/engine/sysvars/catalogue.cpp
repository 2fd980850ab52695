#include "engine/sysvars/catalogue.hpp"

#include <algorithm>
#include <array>

#include "base/strings.hpp"
#include "doc/dimstyle.hpp"

namespace ovik::engine {
namespace {

constexpr std::int64_t kOffOn[] = {0, 1};
constexpr std::int64_t kZeroToTwo[] = {0, 1, 2};
constexpr std::int64_t kLineweights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                         53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
constexpr std::int64_t kUcsAxisAngles[] = {5, 10, 15, 18, 22, 30, 45, 90, 180};

constexpr RealBound kAtLeastZero{0.0, false};
constexpr RealBound kAboveZero{0.0, true};

constexpr std::array<SysVarSpec, 37> kCatalogue{{
    {kAtLeastZero, "CENTEREXE", ByUnits{0.12, 3.5}},
    {kAtLeastZero, "CHAMFERA", 0.0},
    {kAtLeastZero, "CHAMFERB", 0.0},
    {kAtLeastZero, "CHAMFERC", 0.0},
    {AngleCheck{}, "CHAMFERD", 0.0},
    {AllowedInts{kOffOn}, "CHAMMODE", std::int64_t{0}},
    {kAtLeastZero, "CIRCLERAD", 0.0},
    {AllowedInts{kZeroToTwo}, "CMLJUST", std::int64_t{0}},
    {AnyReal{}, "CMLSCALE", ByUnits{1.0, 20.0}},
    {ReadOnlyCheck{}, "CPLOTSTYLE", std::string_view("ByLayer")},
    {AllowedInts{kZeroToTwo}, "DIMASSOC", std::int64_t{2}},
    {kAtLeastZero, "DONUTID", 0.5},
    {kAboveZero, "DONUTOD", 1.0},
    {AllowedInts{kOffOn}, "EDGEMODE", std::int64_t{0}},
    {AngleCheck{}, "HPANG", 0.0},
    {AllowedInts{kOffOn}, "HPDLGMODE", std::int64_t{1}},
    {HatchPatternName{}, "HPNAME", std::string_view("ANSI31")},
    {kAboveZero, "HPSCALE", 1.0},
    {NameOrNone{}, "INSNAME", std::string_view("")},
    {IntRange{-90, 90}, "LAYLOCKFADECTL", std::int64_t{50}},
    {AllowedInts{kLineweights}, "LWDEFAULT", std::int64_t{25}},
    {AnyReal{}, "OFFSETDIST", -1.0},
    {AllowedInts{kOffOn}, "OFFSETERASE", std::int64_t{0}},
    {AllowedInts{kOffOn}, "OFFSETLAYER", std::int64_t{0}},
    {kAtLeastZero, "PLINEWID", 0.0},
    {IntRange{3, 1024}, "POLYSIDES", std::int64_t{4}},
    {AllowedInts{kZeroToTwo}, "PROJMODE", std::int64_t{1}},
    {kAboveZero, "REVCLOUDARCLEN", ByUnits{0.5, 15.0}},
    {IntRange{-32768, 32767}, "SPLINESEGS", std::int64_t{8}},
    {AllowedInts{kZeroToTwo}, "SPLKNOTS", std::int64_t{0}},
    {AllowedInts{kOffOn}, "TEXTFILL", std::int64_t{1}},
    {AllowedInts{kOffOn}, "TRIMEXTENDMODE", std::int64_t{1}},
    {AllowedInts{kOffOn}, "TRIMMODE", std::int64_t{1}},
    {AllowedInts{kUcsAxisAngles}, "UCSAXISANG", std::int64_t{90}},
    {IntRange{0, 3}, "UCSICON", std::int64_t{3}},
    {AllowedInts{kZeroToTwo}, "WIPEOUTFRAME", std::int64_t{1}},
    {AllowedInts{kZeroToTwo}, "XCLIPFRAME", std::int64_t{2}},
}};

constexpr std::array<std::string_view, 27> kReadOnly{
    "CMDNAMES", "DWGNAME",  "DWGPREFIX", "DWGTITLED", "CMDACTIVE", "TILEMODE", "PLATFORM", "DBMOD",   "HANDSEED",
    "BLOCKEDITOR", "CTAB",  "LASTPOINT", "AREA",      "PERIMETER", "DISTANCE", "VIEWCTR",  "VIEWSIZE", "VIEWTWIST",
    "EXTMIN",   "EXTMAX",   "UNDOCTL",   "UNDOMARKS", "UCSNAME",   "UCSORG",   "UCSXDIR",  "UCSYDIR",  "WORLDUCS",
};

constexpr std::array<UnitsVarRange, 5> kUnits{{
    {"LUNITS", 1, 5},
    {"LUPREC", 0, 8},
    {"AUNITS", 0, 4},
    {"AUPREC", 0, 8},
    {"INSUNITS", 0, 24},
}};

constexpr std::array<std::string_view, 70> kListingOrder{
    "AUDITCTL",         "ATTREQ",        "OSMODE",           "OSNAPHATCH",        "ANNOAUTOSCALE",
    "ORTHOMODE",        "POLARMODE",     "POLARANG",         "POLARADDANG",       "POLARDIST",
    "SNAPTYPE",         "AUTOSNAP",      "QNEWTEMPLATE",     "GRIDMODE",          "SNAPMODE",
    "SNAPSTYL",         "SNAPISOPAIR",   "SNAPUNIT",         "GRIDUNIT",          "UNDOCTL",
    "UNDOMARKS",        "GRIDMAJOR",     "DYNDIGRIP",        "DYNDIVIS",          "DYNMODE",
    "DYNPIFORMAT",      "DYNPICOORDS",   "DYNPROMPT",        "LWDISPLAY",         "PLOTTRANSPARENCYOVERRIDE",
    "SELECTIONCYCLING", "SELECTSIMILARMODE", "OBJECTISOLATIONMODE", "QPMODE",     "HIGHLIGHT",
    "SELECTIONEFFECT",  "SELECTIONPREVIEW", "PREVIEWEFFECT",  "PREVIEWFILTER",     "GRIPS",
    "GRIPOBJLIMIT",     "SELECTIONAREA", "WINDOWAREACOLOR",  "CROSSINGAREACOLOR", "SELECTIONAREAOPACITY",
    "PICKBOX",          "APERTURE",      "PICKFIRST",        "ACADLSPASDOC",      "CMDECHO",
    "FILEDIA",          "PICKADD",       "COPYMODE",         "PICKDRAG",          "PICKSTYLE",
    "GROUPDISPLAYMODE", "GRIPSIZE",      "CURSORSIZE",       "MAXARRAY",          "ZOOMFACTOR",
    "MEASUREINIT",      "LASTPOINT",     "AREA",             "PERIMETER",         "DISTANCE",
    "FONTALT",          "FONTFALLBACK",  "SAVETIME",         "SAVEFILEPATH",      "ISAVEBAK",
};

constexpr std::array<std::string_view, 41> kProfile{
    "OSMODE",       "AUTOSNAP",    "POLARMODE",  "POLARANG",      "POLARADDANG",      "ORTHOMODE",
    "SNAPMODE",     "SNAPUNIT",    "GRIDMODE",   "GRIDUNIT",      "GRIDMAJOR",        "DYNMODE",
    "DYNPIFORMAT",  "DYNPICOORDS", "DYNPROMPT",  "DYNDIGRIP",     "DYNDIVIS",         "OSNAPHATCH",
    "LWDISPLAY",    "QPMODE",      "SELECTIONEFFECT", "SELECTIONPREVIEW", "PREVIEWEFFECT", "PREVIEWFILTER",
    "GRIPS",        "GRIPOBJLIMIT", "SELECTIONAREA", "WINDOWAREACOLOR", "CROSSINGAREACOLOR",
    "SELECTIONAREAOPACITY", "PICKSTYLE", "PICKBOX", "APERTURE",   "GRIPSIZE",         "CURSORSIZE",
    "PICKFIRST",    "PICKADD",     "COPYMODE",   "PICKDRAG",      "MAXARRAY",         "MEASUREINIT",
};

const std::array<ProfileFlagAccessor, 4> kFlagAccessors{{
    {"ATTDIA", [](const ProfileSettings& p) { return p.attdia; }, [](ProfileSettings& p, bool v) { p.attdia = v; }},
    {"ATTREQ", [](const ProfileSettings& p) { return p.attreq; }, [](ProfileSettings& p, bool v) { p.attreq = v; }},
    {"AUDITCTL", [](const ProfileSettings& p) { return p.auditctl; },
     [](ProfileSettings& p, bool v) { p.auditctl = v; }},
    {"TRANSPARENCYDISPLAY", [](const ProfileSettings& p) { return p.transparencyDisplay; },
     [](ProfileSettings& p, bool v) { p.transparencyDisplay = v; }},
}};

}  // namespace

std::span<const SysVarSpec> sysvar_catalogue() { return kCatalogue; }

const SysVarSpec* find_sysvar_spec(std::string_view name) {
  const auto it = std::find_if(kCatalogue.begin(), kCatalogue.end(), [&](const SysVarSpec& s) { return s.name == name; });
  return it == kCatalogue.end() ? nullptr : &*it;
}

std::span<const std::string_view> read_only_sysvars() { return kReadOnly; }

std::span<const UnitsVarRange> units_sysvars() { return kUnits; }

const UnitsVarRange* find_units_sysvar(std::string_view name) {
  for (const UnitsVarRange& row : kUnits) {
    if (base::iequals_ascii(row.name, name)) return &row;
  }
  return nullptr;
}

std::span<const std::string_view> sysvar_listing_order() { return kListingOrder; }

std::span<const std::string_view> profile_sysvars() { return kProfile; }

std::span<const ProfileFlagAccessor> profile_flag_accessors() { return kFlagAccessors; }

const ProfileFlagAccessor* find_profile_flag_accessor(std::string_view name) {
  for (const ProfileFlagAccessor& row : kFlagAccessors) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

const doc::DimVarField* find_dimvar_sysvar(std::string_view name) {
  for (const doc::DimVarField& row : doc::dimvar_fields()) {
    if (row.variable == name) return &row;
  }
  return nullptr;
}

std::string normalize_sysvar_name(std::string_view name) { return base::to_ascii_upper(base::trim(name)); }

bool sysvar_is_read_only(std::string_view name) {
  const std::string_view trimmed = base::trim(name);
  for (std::string_view ro : kReadOnly) {
    if (base::iequals_ascii(ro, trimmed)) return true;
  }
  const SysVarSpec* spec = find_sysvar_spec(base::to_ascii_upper(trimmed));
  return spec && std::holds_alternative<ReadOnlyCheck>(spec->check);
}

}  // namespace ovik::engine
