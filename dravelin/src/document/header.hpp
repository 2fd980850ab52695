#pragma once
// The drawing-wide settings of a codec drawing. Fields with a DXF HEADER name bear that name
// without its "$" (`HANDSEED` is $HANDSEED; `THREEDDWFPREC` is $3DDWFPREC); fields that only the
// DWG header has bear a descriptive name. Angles in radians, lengths in drawing units, dates as
// Julian day numbers with the time of day as fraction (0 = unset).

#include <array>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>

#include "dravelin/src/entities/values.hpp"
#include "dravelin/src/geometry/vector.hpp"
#include "dravelin/src/handle.hpp"

namespace dravelin {

// The view and drawing aids of the active viewport that old DXF headers carry. The DXF reader
// creates it, with its own values, the first time it meets one of these variables.
struct ActiveView {
  Vector3 VIEWCTR;
  double VIEWSIZE = 0.0;
  Vector3 VIEWDIR;
  Vector3 TARGET;
  double FRONTZ = 0.0;
  double BACKZ = 0.0;
  std::int16_t VIEWMODE = 0;
  std::int16_t SNAPMODE = 0;
  std::int16_t GRIDMODE = 0;
  std::int16_t AXISMODE = 0;
  Vector2 SNAPUNIT;
  Vector2 GRIDUNIT;
  Vector2 AXISUNIT;
  Vector2 SNAPBASE;
  double SNAPANG = 0.0;
  std::int16_t SNAPSTYLE = 0;
  std::int16_t SNAPISOPAIR = 0;
  std::int16_t UCSICON = 0;
  std::int16_t FASTZOOM = 0;
  std::int16_t FLATLAND = 0;
  std::int16_t VIEWRES = 0;
  std::int16_t UNITMODE = 0;
};

struct HeaderVariables {
  // Texts.
  std::string project_name;
  std::string CANNOSCALE = "1:1";
  std::string DIMPOST;
  std::string DIMAPOST;
  std::string DIMBLK;
  std::string DIMBLK1;
  std::string DIMBLK2;
  std::string UCSBASE;
  std::string UCSNAME;
  std::string FINGERPRINTGUID;
  std::string VERSIONGUID;
  std::string MENU;
  std::string DWGCODEPAGE = "ANSI_1252";
  std::string HYPERLINKBASE;  // the document's summary property of this meaning wins when writing
  std::string STYLESHEET;
  std::string CMLSTYLE = "Standard";
  std::string CELTYPE = "ByLayer";
  std::string CLAYER = "0";
  std::string TEXTSTYLE = "Standard";
  std::string DIMSTYLE = "Standard";
  std::string CTABLESTYLE = "Standard";
  std::string CMLEADERSTYLE = "Standard";

  // Absent in a new document; the DXF writer writes $UNITMODE only when it is present.
  std::optional<ActiveView> active_view;

  // Reals.
  std::uint64_t required_versions = 0;  // DWG header word
  double PSOLWIDTH = 0.25;
  double PSOLHEIGHT = 4.0;
  double THREEDDWFPREC = 2.0;
  double DIMFXL = 1.0;
  double DIMJOGANG = std::numbers::pi / 4;
  double LTSCALE = 1.0;
  double TEXTSIZE = 2.5;
  double TRACEWID = 0.05;
  double SKETCHINC = 0.1;
  double SKTOLERANCE = 0.5;  // 0 to 1
  double THICKNESS = 0.0;
  double PDSIZE = 0.0;
  double PLINEWID = 0.0;
  double CELTSCALE = 1.0;
  double FILLETRAD = 0.0;
  double CHAMFERA = 0.0;
  double CHAMFERB = 0.0;
  double CHAMFERC = 0.0;
  double CHAMFERD = 0.0;
  double ANGBASE = 0.0;
  double ELEVATION = 0.0;
  double PELEVATION = 0.0;
  double FACETRES = 0.5;
  double CMLSCALE = 1.0;
  double USERR1 = 0.0;
  double USERR2 = 0.0;
  double USERR3 = 0.0;
  double USERR4 = 0.0;
  double USERR5 = 0.0;
  double PSVPSCALE = 0.0;
  double shadow_plane_location = 0.0;  // DWG only
  double LOFTANG1 = std::numbers::pi / 2;
  double LOFTANG2 = std::numbers::pi / 2;
  double LOFTMAG1 = 0.0;
  double LOFTMAG2 = 0.0;
  double LATITUDE = 37.795;
  double LONGITUDE = -122.394;
  double NORTHDIRECTION = 0.0;
  double STEPSPERSEC = 2.0;
  double STEPSIZE = 6.0;
  double LENSLENGTH = 50.0;
  double CAMERAHEIGHT = 0.0;
  double DIMSCALE = 1.0;
  double DIMASZ = 0.18;
  double DIMEXO = 0.0625;
  double DIMDLI = 0.38;
  double DIMEXE = 0.18;
  double DIMRND = 0.0;
  double DIMDLE = 0.0;
  double DIMTP = 0.0;
  double DIMTM = 0.0;
  double DIMTXT = 0.18;
  double DIMCEN = 0.09;
  double DIMTSZ = 0.0;
  double DIMALTF = 25.4;
  double DIMLFAC = 1.0;
  double DIMTVP = 0.0;
  double DIMTFAC = 1.0;
  double DIMGAP = 0.09;
  double DIMALTRND = 0.0;

  // Points; the inverted extents boxes mean "empty".
  Vector3 INSBASE;
  Vector3 EXTMIN{1e20, 1e20, 1e20};
  Vector3 EXTMAX{-1e20, -1e20, -1e20};
  Vector2 LIMMIN;
  Vector2 LIMMAX;
  Vector3 PINSBASE;
  Vector3 PEXTMIN{1e20, 1e20, 1e20};
  Vector3 PEXTMAX{-1e20, -1e20, -1e20};
  Vector2 PLIMMIN;
  Vector2 PLIMMAX;
  Vector3 UCSORG;
  Vector3 UCSXDIR{1.0, 0.0, 0.0};
  Vector3 UCSYDIR{0.0, 1.0, 0.0};
  Vector3 PUCSORG;
  Vector3 PUCSXDIR{1.0, 0.0, 0.0};
  Vector3 PUCSYDIR{0.0, 1.0, 0.0};

  // Handles. The seed moves with the document's next-handle counter.
  Handle HANDSEED = 1;
  Handle current_layer_handle = 0;
  Handle current_text_style_handle = 0;
  Handle current_line_type_handle = 0;
  Handle current_dim_style_handle = 0;
  Handle current_multiline_style_handle = 0;
  Handle current_material_handle = 0;
  Handle dim_text_style_handle = 0;
  Handle dim_line_type_handle = 0;
  Handle dim_ext_line1_line_type_handle = 0;
  Handle dim_ext_line2_line_type_handle = 0;
  Handle block_records_table_handle = 0;
  Handle layers_table_handle = 0;
  Handle text_styles_table_handle = 0;
  Handle line_types_table_handle = 0;
  Handle views_table_handle = 0;
  Handle ucss_table_handle = 0;
  Handle vports_table_handle = 0;
  Handle app_ids_table_handle = 0;
  Handle dim_styles_table_handle = 0;
  Handle vx_table_handle = 0;
  Handle viewport_entity_header_handle = 0;  // DWG only
  Handle named_objects_dictionary_handle = 0;
  Handle group_dictionary_handle = 0;
  Handle multiline_style_dictionary_handle = 0;
  Handle layout_dictionary_handle = 0;
  Handle plot_settings_dictionary_handle = 0;
  Handle plot_style_dictionary_handle = 0;
  Handle material_dictionary_handle = 0;
  Handle colour_dictionary_handle = 0;
  Handle visual_style_dictionary_handle = 0;
  Handle model_space_block_record_handle = 0;
  Handle paper_space_block_record_handle = 0;
  Handle by_layer_line_type_handle = 0;
  Handle by_block_line_type_handle = 0;
  Handle continuous_line_type_handle = 0;
  Handle ucs_name_handle = 0;
  Handle paper_ucs_name_handle = 0;

  // Dates.
  double TDCREATE = 0.0;
  double TDUPDATE = 0.0;
  double TDUCREATE = 0.0;
  double TDUUPDATE = 0.0;
  double TDINDWG = 0.0;
  double TDUSRTIMER = 0.0;

  // Colours.
  CadColor CECOLOR = CadColor::by_layer();
  CadColor DIMCLRD = CadColor::by_block();
  CadColor DIMCLRE = CadColor::by_block();
  CadColor DIMCLRT = CadColor::by_block();
  CadColor DIMTFILLCLR = CadColor::by_block();
  CadColor INTERFERECOLOR = CadColor::index(1);

  // Shorts; line weights are -1 by layer, -2 by block, -3 default.
  std::int16_t DIMDSEP = 46;  // the character "."
  std::int16_t SKPOLY = 0;
  std::int16_t SHOWHIST = 1;
  std::int16_t DRAGMODE = 2;
  std::int16_t LUNITS = 2;
  std::int16_t LUPREC = 4;
  std::int16_t AUNITS = 0;
  std::int16_t AUPREC = 0;
  std::int16_t INSUNITS = 0;
  std::int16_t ATTMODE = 1;
  std::int16_t PDMODE = 0;
  std::int16_t USERI1 = 0;
  std::int16_t USERI2 = 0;
  std::int16_t USERI3 = 0;
  std::int16_t USERI4 = 0;
  std::int16_t USERI5 = 0;
  std::int16_t COORDS = 2;
  std::int16_t SPLINETYPE = 6;
  std::int16_t SPLINESEGS = 8;
  std::int16_t SURFU = 6;
  std::int16_t SURFV = 6;
  std::int16_t SURFTYPE = 6;
  std::int16_t SURFTAB1 = 6;
  std::int16_t SURFTAB2 = 6;
  std::int16_t SHADEDGE = 3;
  std::int16_t SHADEDIF = 70;
  std::int16_t MAXACTVP = 64;
  std::int16_t ISOLINES = 4;
  std::int16_t CMLJUST = 0;
  std::int16_t TEXTQLTY = 50;
  std::int16_t SORTENTS = 127;
  std::int16_t INDEXCTL = 0;
  std::int16_t HIDETEXT = 1;
  std::int16_t XCLIPFRAME = 2;
  std::int16_t DWFFRAME = 2;
  std::int16_t DGNFRAME = 0;
  std::int16_t HALOGAP = 0;
  std::int16_t OBSCOLOR = 257;
  std::int16_t OBSLTYPE = 0;
  std::int16_t intersection_display = 0;
  std::int16_t intersection_colour = 257;
  std::int16_t DIMTFILL = 0;
  std::int16_t DIMASSOC = 2;
  std::int16_t ANGDIR = 0;
  std::int16_t LOFTPARAM = 7;
  std::int16_t LOFTNORMALS = 1;
  std::int16_t CELWEIGHT = -1;
  std::int16_t CEPSNTYPE = 0;
  std::int16_t ENDCAPS = 0;
  std::int16_t JOINSTYLE = 0;
  std::int16_t PROXYGRAPHICS = 1;
  std::int16_t TREEDEPTH = 3020;
  std::int16_t DIMTAD = 0;
  std::int16_t DIMZIN = 0;
  std::int16_t DIMAZIN = 0;
  std::int16_t DIMALTD = 2;
  std::int16_t DIMADEC = 0;
  std::int16_t DIMDEC = 4;
  std::int16_t DIMTDEC = 4;
  std::int16_t DIMALTU = 2;
  std::int16_t DIMALTTD = 4;
  std::int16_t DIMAUNIT = 0;
  std::int16_t DIMFRAC = 0;
  std::int16_t DIMLUNIT = 2;
  std::int16_t DIMTMOVE = 0;
  std::int16_t DIMJUST = 0;
  std::int16_t DIMTOLJ = 1;
  std::int16_t DIMTZIN = 0;
  std::int16_t DIMALTZ = 0;
  std::int16_t DIMALTTZ = 0;
  std::int16_t DIMATFIT = 3;
  std::int16_t UCSORTHOVIEW = 0;
  std::int16_t PUCSORTHOVIEW = 0;
  std::int16_t DIMLWD = -2;
  std::int16_t DIMLWE = -2;
  std::int16_t MEASUREMENT = 0;

  // Longs.
  std::int32_t OSMODE = 0;
  std::int32_t TIMEZONE = -8000;

  // Flags, 1 = on.
  std::uint8_t DIMASO = 1;
  std::uint8_t DIMSHO = 1;
  std::uint8_t ORTHOMODE = 0;
  std::uint8_t FILLMODE = 1;
  std::uint8_t QTEXTMODE = 0;
  std::uint8_t MIRRTEXT = 0;
  std::uint8_t REGENMODE = 1;
  std::uint8_t LIMCHECK = 0;
  std::uint8_t PLIMCHECK = 0;
  std::uint8_t PLINEGEN = 0;
  std::uint8_t PSLTSCALE = 1;
  std::uint8_t TILEMODE = 1;
  std::uint8_t USRTIMER = 1;
  std::uint8_t WORLDVIEW = 1;
  std::uint8_t VISRETAIN = 1;
  std::uint8_t DISPSILH = 1;
  std::uint8_t SPLFRAME = 0;
  std::uint8_t DELOBJ = 1;
  std::uint8_t SOLIDHIST = 0;
  std::uint8_t blip_mode = 0;
  std::uint8_t ATTREQ = 1;
  std::uint8_t ATTDIA = 1;
  std::uint8_t REALWORLDSCALE = 1;
  std::uint8_t CAMERADISPLAY = 0;
  std::uint8_t LWDISPLAY = 0;
  std::uint8_t XEDIT = 1;
  std::uint8_t extended_names = 1;
  std::uint8_t PSTYLEMODE = 1;
  std::uint8_t OLESTARTUP = 0;
  std::uint8_t DIMTOL = 0;
  std::uint8_t DIMLIM = 0;
  std::uint8_t DIMTIH = 1;
  std::uint8_t DIMTOH = 1;
  std::uint8_t DIMSE1 = 0;
  std::uint8_t DIMSE2 = 0;
  std::uint8_t DIMALT = 0;
  std::uint8_t DIMTOFL = 0;
  std::uint8_t DIMSAH = 0;
  std::uint8_t DIMTIX = 0;
  std::uint8_t DIMSOXD = 0;
  std::uint8_t DIMSD1 = 0;
  std::uint8_t DIMSD2 = 0;
  std::uint8_t DIMUPT = 0;
  std::uint8_t LIGHTGLYPHDISPLAY = 1;
  std::uint8_t TILEMODELIGHTSYNCH = 1;

  // Values the DWG header carries without a DXF name; kept unchanged from reading to writing.
  std::array<std::string, 3> dwg_texts;
  std::array<Handle, 3> dwg_handles{};
  std::array<double, 2> dwg_reals{0.0, 1.0};
  std::array<std::int16_t, 2> dwg_shorts{1, 6};
};

// The record every new document starts from: the defaults above.
HeaderVariables default_header_variables();

// $SKTOLERANCE as the DXF reader stores it: clamped to 0..1, 0.5 for a value that is not finite.
double sketch_tolerance_from_dxf(double value) noexcept;

}  // namespace dravelin
