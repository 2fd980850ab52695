#pragma once
// The session's profile settings: drafting aids (object snap, ortho, polar tracking, snap and
// grid, dynamic input), selection and grip behaviour, pick box and aperture. They start from
// fixed values in every new session and are never written into a drawing. Each member is
// reached as a system variable (named in the comment); reading and setting by name belong to the
// system-variable code.

#include <cstdint>
#include <numbers>
#include <vector>

#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

struct DraftingSettings {
  bool auditctl = false;             // AUDITCTL
  bool attreq = true;                // ATTREQ
  bool attdia = true;                // ATTDIA
  bool transparencyDisplay = true;   // TRANSPARENCYDISPLAY
  std::uint32_t osmode = 4133;       // OSMODE
  bool osnaphatch = false;           // OSNAPHATCH
  bool annoautoscale = false;        // ANNOAUTOSCALE (reads 4 on, -4 off)
  bool orthomode = false;            // ORTHOMODE
  std::uint32_t polarFlags = 0;      // POLARMODE
  double polarang = std::numbers::pi / 2.0;  // POLARANG, radians
  std::vector<double> polaraddang;   // POLARADDANG, radians
  double polardist = 0.0;            // POLARDIST
  bool polarsnap = false;            // SNAPTYPE
  bool polarmode = true;             // AUTOSNAP bit 8
  bool otrack = true;                // AUTOSNAP bit 16
  bool gridmode = true;              // GRIDMODE
  bool snapmode = false;             // SNAPMODE
  bool isodraft = false;             // SNAPSTYL
  std::uint8_t isoplane = 0;         // SNAPISOPAIR
  std::uint32_t gridmajor = 5;       // GRIDMAJOR
  std::uint32_t dyndigrip = 31;      // DYNDIGRIP
  std::uint8_t dyndivis = 1;         // DYNDIVIS
  bool dynmode = true;               // DYNMODE
  bool dynpiCartesian = false;       // DYNPIFORMAT
  bool dynpiAbsolute = false;        // DYNPICOORDS
  bool dynprompt = true;             // DYNPROMPT
  bool lwdisplay = false;            // LWDISPLAY
  std::uint8_t plotTransparencyOverride = 1;  // PLOTTRANSPARENCYOVERRIDE
  bool selectionCycling = false;     // SELECTIONCYCLING (on flag)
  std::uint8_t selectionCyclingDisplay = 2;   // SELECTIONCYCLING (level)
  std::uint32_t selectsimilarmode = 130;      // SELECTSIMILARMODE
  bool qpmode = false;               // QPMODE
  bool highlight = true;             // HIGHLIGHT
  std::uint8_t selectioneffect = 1;  // SELECTIONEFFECT
  std::uint8_t selectionpreview = 3; // SELECTIONPREVIEW
  std::uint8_t previeweffect = 2;    // PREVIEWEFFECT
  std::uint8_t previewfilter = 3;    // PREVIEWFILTER
  std::uint8_t grips = 1;            // GRIPS
  std::uint32_t gripobjlimit = 100;  // GRIPOBJLIMIT
  bool selectionarea = true;         // SELECTIONAREA
  std::uint8_t windowareacolor = 150;      // WINDOWAREACOLOR
  std::uint8_t crossingareacolor = 100;    // CROSSINGAREACOLOR
  std::uint8_t selectionareaopacity = 25;  // SELECTIONAREAOPACITY
  double pickbox = 3.0;              // PICKBOX
  double aperture = 10.0;            // APERTURE
  bool pickfirst = true;             // PICKFIRST
  bool acadlspasdoc = false;         // ACADLSPASDOC
  bool cmdecho = true;               // CMDECHO
  bool filedia = true;               // FILEDIA
  bool pickadd = true;               // PICKADD
  bool copymode = false;             // COPYMODE
  bool pickdrag = true;              // PICKDRAG (reads 2 on, 0 off)
  std::uint8_t pickstyle = 1;        // PICKSTYLE
  std::uint8_t groupdisplaymode = 2; // GROUPDISPLAYMODE
  double gripsize = 5.0;             // GRIPSIZE
  double cursorsize = 5.0;           // CURSORSIZE
  std::uint64_t maxarray = 100000;   // MAXARRAY
  std::uint32_t zoomfactor = 60;     // ZOOMFACTOR
  bool measureinit = false;          // MEASUREINIT

  // Stand-ins for the drawing's SNAPUNIT and GRIDUNIT while no document is open.
  geom::Vec2 snapunit{0.5, 0.5};
  geom::Vec2 gridunit{0.5, 0.5};
  // Reached by no system variable; used by the layer and annotation commands.
  bool viewLayerSnapshot = true;
  std::uint32_t layerStateMask = 2047;
  bool annoallvisible = true;
  // Radians; 0 in the session's own record, the current UCS's X-axis angle in a snapshot.
  double snap_angle = 0.0;

  friend bool operator==(const DraftingSettings&, const DraftingSettings&) = default;
};

// The session's settings are one record of this type.
using ProfileSettings = DraftingSettings;

// The settings a session keeps: the profile, the visibility of the menu bar and the tool bars,
// and the size of the view in pixels.
struct SessionSettings {
  ProfileSettings profile;
  std::uint8_t menu_bar_visible = 1;
  std::uint8_t tool_bar_visible = 1;
  double view_width_px = 1200.0;
  double view_height_px = 800.0;
};

// A copy of the session's settings with the active drawing's SNAPUNIT and GRIDUNIT (their
// fallbacks when unusable) and the current UCS's X-axis angle in [0, 2pi) as the snap angle.
DraftingSettings drafting_settings(const Session& session);

}  // namespace ovik::engine
