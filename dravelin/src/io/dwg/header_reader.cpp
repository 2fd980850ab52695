#include "dravelin/src/io/dwg/header_reader.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "dravelin/src/io/dwg/classes_reader.hpp"

namespace dravelin {

namespace {

constexpr std::uint8_t kHeaderStart[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                           0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};

// The header's reads, routed by release: before 2007 everything comes from one stream; from
// 2007 texts come from the text stream and handles from the handle stream.
class HeaderIn {
 public:
  explicit HeaderIn(HeaderStreamReader& r)
      : merged_(std::get_if<DwgMergedReader>(&r)),
        main_(merged_ ? merged_->main : std::get<DwgBitReader>(r)) {}

  bool b() { return main_.read_bit(); }
  std::uint8_t flag() { return main_.read_bit() ? 1 : 0; }
  std::int16_t bs() { return main_.read_bit_short(); }
  std::int32_t bl() { return main_.read_bit_long(); }
  std::uint64_t bll() { return main_.read_bit_long_long(); }
  double bd() { return main_.read_bit_double(); }
  std::uint8_t rc() { return main_.read_byte(); }
  Vector2 rd2() {
    const auto v = main_.read_2raw_double();
    return Vector2{v[0], v[1]};
  }
  Vector3 bd3() {
    const auto p = main_.read_3bit_double();
    return Vector3{p.x, p.y, p.z};
  }
  std::string tv() { return merged_ ? merged_->read_variable_text() : main_.read_variable_text(); }
  Handle h() { return merged_ ? merged_->read_handle_reference_from(0) : main_.read_handle_reference(0); }
  Handle h_main() { return main_.read_handle_reference(0); }
  CadColor cmc() { return merged_ ? merged_->read_cmc_color_only() : main_.read_cmc_color_value(); }
  double date() {
    const std::int32_t days = bl();
    const std::int32_t ms = bl();
    return static_cast<double>(days) + static_cast<double>(ms) / 86400000.0;
  }
  void skip_bd(int n) {
    for (int i = 0; i < n; ++i) (void)bd();
  }
  void skip_bl(int n) {
    for (int i = 0; i < n; ++i) (void)bl();
  }
  void skip_bs(int n) {
    for (int i = 0; i < n; ++i) (void)bs();
  }
  void skip_tv(int n) {
    for (int i = 0; i < n; ++i) (void)tv();
  }
  void skip_h(int n) {
    for (int i = 0; i < n; ++i) (void)h();
  }
  void skip_bd3(int n) {
    for (int i = 0; i < n; ++i) (void)bd3();
  }
  DwgBitReader& main() { return main_; }

 private:
  DwgMergedReader* merged_;
  DwgBitReader& main_;
};

}  // namespace

std::int16_t line_weight_from_index(std::uint8_t index) noexcept {
  static constexpr std::array<std::int16_t, 24> kWeights = {0,  5,  9,  13, 15,  18,  20,  25,  30,  35,  40,  50,
                                                            53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  const std::uint8_t i = index & 0x1F;
  if (i < kWeights.size()) return kWeights[i];
  if (i == 28 || i == 29) return -1;
  if (i == 30) return -2;
  return -3;
}

void read_header_variables(HeaderStreamReader& reader, CadVersion v, HeaderVariables& h) {
  HeaderIn in(reader);
  const bool r14 = v <= CadVersion::AC1014;  // AC1012 and AC1014
  const bool r15 = v >= CadVersion::AC1015;
  const bool r18 = v >= CadVersion::AC1018;
  const bool r21 = v >= CadVersion::AC1021;
  const bool r24 = v >= CadVersion::AC1024;
  const bool r27 = v >= CadVersion::AC1027;

  // General variables.
  if (r27) h.required_versions = in.bll();
  in.skip_bd(4);
  in.skip_tv(4);
  in.skip_bl(2);
  if (r14) (void)in.bs();
  if (v <= CadVersion::AC1015) h.viewport_entity_header_handle = in.h();
  h.DIMASO = in.flag();
  h.DIMSHO = in.flag();
  if (r14) (void)in.b();  // DIMSAV
  h.PLINEGEN = in.flag();
  h.ORTHOMODE = in.flag();
  h.REGENMODE = in.flag();
  h.FILLMODE = in.flag();
  h.QTEXTMODE = in.flag();
  h.PSLTSCALE = in.flag();
  h.LIMCHECK = in.flag();
  if (r14) h.blip_mode = in.flag();
  if (r18) (void)in.b();
  h.USRTIMER = in.flag();
  h.SKPOLY = in.flag();
  h.ANGDIR = in.flag();
  h.SPLFRAME = in.flag();
  if (r14) h.ATTREQ = in.flag();
  if (r14) h.ATTDIA = in.flag();
  h.MIRRTEXT = in.flag();
  h.WORLDVIEW = in.flag();
  if (r14) (void)in.b();  // WIREFRAME
  h.TILEMODE = in.flag();
  h.PLIMCHECK = in.flag();
  h.VISRETAIN = in.flag();
  if (r14) h.DELOBJ = in.flag();
  h.DISPSILH = in.flag();
  (void)in.b();  // PELLIPSE
  h.PROXYGRAPHICS = in.bs();
  if (r14) h.DRAGMODE = in.bs();
  h.TREEDEPTH = in.bs();
  h.LUNITS = in.bs();
  h.LUPREC = in.bs();
  h.AUNITS = in.bs();
  h.AUPREC = in.bs();
  if (r14) h.OSMODE = in.bs();
  h.ATTMODE = in.bs();
  if (r14) h.COORDS = in.bs();
  h.PDMODE = in.bs();
  if (r14) (void)in.bs();  // PICKSTYLE: no field of its own
  if (r18) in.skip_bl(3);
  h.USERI1 = in.bs();
  h.USERI2 = in.bs();
  h.USERI3 = in.bs();
  h.USERI4 = in.bs();
  h.USERI5 = in.bs();
  h.SPLINESEGS = in.bs();
  h.SURFU = in.bs();
  h.SURFV = in.bs();
  h.SURFTYPE = in.bs();
  h.SURFTAB1 = in.bs();
  h.SURFTAB2 = in.bs();
  h.SPLINETYPE = in.bs();
  h.SHADEDGE = in.bs();
  h.SHADEDIF = in.bs();
  (void)in.bs();  // UNITMODE
  h.MAXACTVP = in.bs();
  h.ISOLINES = in.bs();
  h.CMLJUST = in.bs();
  h.TEXTQLTY = in.bs();
  h.LTSCALE = in.bd();
  h.TEXTSIZE = in.bd();
  h.TRACEWID = in.bd();
  h.SKETCHINC = in.bd();
  h.FILLETRAD = in.bd();
  h.THICKNESS = in.bd();
  h.ANGBASE = in.bd();
  h.PDSIZE = in.bd();
  h.PLINEWID = in.bd();
  h.USERR1 = in.bd();
  h.USERR2 = in.bd();
  h.USERR3 = in.bd();
  h.USERR4 = in.bd();
  h.USERR5 = in.bd();
  h.CHAMFERA = in.bd();
  h.CHAMFERB = in.bd();
  h.CHAMFERC = in.bd();
  h.CHAMFERD = in.bd();
  h.FACETRES = in.bd();
  h.CMLSCALE = in.bd();
  h.CELTSCALE = in.bd();
  h.MENU = in.tv();
  h.TDCREATE = h.TDUCREATE = in.date();
  h.TDUPDATE = h.TDUUPDATE = in.date();
  if (r18) in.skip_bl(3);
  h.TDINDWG = in.date();
  h.TDUSRTIMER = in.date();
  h.CECOLOR = in.cmc();
  h.HANDSEED = in.h_main();
  h.current_layer_handle = in.h();
  h.current_text_style_handle = in.h();
  h.current_line_type_handle = in.h();
  if (r21) h.current_material_handle = in.h();
  h.current_dim_style_handle = in.h();
  h.current_multiline_style_handle = in.h();
  if (r15) h.PSVPSCALE = in.bd();
  h.PINSBASE = in.bd3();
  h.PEXTMIN = in.bd3();
  h.PEXTMAX = in.bd3();
  h.PLIMMIN = in.rd2();
  h.PLIMMAX = in.rd2();
  h.PELEVATION = in.bd();
  h.PUCSORG = in.bd3();
  h.PUCSXDIR = in.bd3();
  h.PUCSYDIR = in.bd3();
  (void)in.h();  // PUCSNAME
  if (r15) {
    (void)in.h();  // PUCSORTHOREF: the record has no field for it
    h.PUCSORTHOVIEW = in.bs();
    (void)in.h();  // PUCSBASE
    in.skip_bd3(6);
  }
  h.INSBASE = in.bd3();
  h.EXTMIN = in.bd3();
  h.EXTMAX = in.bd3();
  h.LIMMIN = in.rd2();
  h.LIMMAX = in.rd2();
  h.ELEVATION = in.bd();
  h.UCSORG = in.bd3();
  h.UCSXDIR = in.bd3();
  h.UCSYDIR = in.bd3();
  (void)in.h();  // UCSNAME
  if (r15) {
    (void)in.h();  // UCSORTHOREF: the record has no field for it
    h.UCSORTHOVIEW = in.bs();
    (void)in.h();  // UCSBASE
    in.skip_bd3(6);
  }

  // Dimension variables: two layouts.
  if (r15) {
    h.DIMPOST = in.tv();
    h.DIMAPOST = in.tv();
  }
  if (r14) {
    h.DIMTOL = in.flag();
    h.DIMLIM = in.flag();
    h.DIMTIH = in.flag();
    h.DIMTOH = in.flag();
    h.DIMSE1 = in.flag();
    h.DIMSE2 = in.flag();
    h.DIMALT = in.flag();
    h.DIMTOFL = in.flag();
    h.DIMSAH = in.flag();
    h.DIMTIX = in.flag();
    h.DIMSOXD = in.flag();
    h.DIMALTD = in.rc();
    h.DIMZIN = in.rc();
    h.DIMSD1 = in.flag();
    h.DIMSD2 = in.flag();
    h.DIMTOLJ = in.rc();
    h.DIMJUST = in.rc();
    h.DIMATFIT = in.rc();
    h.DIMUPT = in.flag();
    h.DIMTZIN = in.rc();
    h.DIMALTZ = in.rc();
    h.DIMALTTZ = in.rc();
    h.DIMTAD = in.rc();
    (void)in.bs();  // DIMUNIT
    h.DIMADEC = in.bs();
    h.DIMDEC = in.bs();
    h.DIMTDEC = in.bs();
    h.DIMALTU = in.bs();
    h.DIMALTTD = in.bs();
    h.dim_text_style_handle = in.h();
  }
  h.DIMSCALE = in.bd();
  h.DIMASZ = in.bd();
  h.DIMEXO = in.bd();
  h.DIMDLI = in.bd();
  h.DIMEXE = in.bd();
  h.DIMRND = in.bd();
  h.DIMDLE = in.bd();
  h.DIMTP = in.bd();
  h.DIMTM = in.bd();
  if (r21) {
    h.DIMFXL = in.bd();
    h.DIMJOGANG = in.bd();
    h.DIMTFILL = in.bs();
    h.DIMTFILLCLR = in.cmc();
  }
  if (r15) {
    h.DIMTOL = in.flag();
    h.DIMLIM = in.flag();
    h.DIMTIH = in.flag();
    h.DIMTOH = in.flag();
    h.DIMSE1 = in.flag();
    h.DIMSE2 = in.flag();
    h.DIMTAD = in.bs();
    h.DIMZIN = in.bs();
    h.DIMAZIN = in.bs();
  }
  if (r21) (void)in.bs();  // DIMARCSYM
  h.DIMTXT = in.bd();
  h.DIMCEN = in.bd();
  h.DIMTSZ = in.bd();
  h.DIMALTF = in.bd();
  h.DIMLFAC = in.bd();
  h.DIMTVP = in.bd();
  h.DIMTFAC = in.bd();
  h.DIMGAP = in.bd();
  if (r15) {
    h.DIMALTRND = in.bd();
    h.DIMALT = in.flag();
    h.DIMALTD = in.bs();
    h.DIMTOFL = in.flag();
    h.DIMSAH = in.flag();
    h.DIMTIX = in.flag();
    h.DIMSOXD = in.flag();
  }
  if (r14) {
    h.DIMPOST = in.tv();
    h.DIMAPOST = in.tv();
    h.DIMBLK = in.tv();
    h.DIMBLK1 = in.tv();
    h.DIMBLK2 = in.tv();
  }
  h.DIMCLRD = in.cmc();
  h.DIMCLRE = in.cmc();
  h.DIMCLRT = in.cmc();
  if (r15) {
    h.DIMADEC = in.bs();
    h.DIMDEC = in.bs();
    h.DIMTDEC = in.bs();
    h.DIMALTU = in.bs();
    h.DIMALTTD = in.bs();
    h.DIMAUNIT = in.bs();
    h.DIMFRAC = in.bs();
    h.DIMLUNIT = in.bs();
    h.DIMDSEP = static_cast<std::int16_t>(static_cast<std::uint16_t>(in.bs()) & 0xFF);
    h.DIMTMOVE = in.bs();
    h.DIMJUST = in.bs();
    h.DIMSD1 = in.flag();
    h.DIMSD2 = in.flag();
    h.DIMTOLJ = in.bs();
    h.DIMTZIN = in.bs();
    h.DIMALTZ = in.bs();
    h.DIMALTTZ = in.bs();
    h.DIMUPT = in.flag();
    h.DIMATFIT = in.bs();
  }
  if (r21) (void)in.b();  // DIMFXLON
  if (r24) {
    (void)in.b();  // DIMTXTDIRECTION
    (void)in.bd();  // DIMALTMZF
    (void)in.tv();  // DIMALTMZS
    (void)in.bd();  // DIMMZF
    (void)in.tv();  // DIMMZS
  }
  if (r15) {
    h.dim_text_style_handle = in.h();
    in.skip_h(4);  // DIMLDRBLK, DIMBLK, DIMBLK1, DIMBLK2
  }
  if (r21) {
    h.dim_line_type_handle = in.h();
    h.dim_ext_line1_line_type_handle = in.h();
    h.dim_ext_line2_line_type_handle = in.h();
  }
  if (r15) {
    h.DIMLWD = in.bs();
    h.DIMLWE = in.bs();
  }

  // Object handles and the variables of later releases.
  h.block_records_table_handle = in.h();
  h.layers_table_handle = in.h();
  h.text_styles_table_handle = in.h();
  h.line_types_table_handle = in.h();
  h.views_table_handle = in.h();
  h.ucss_table_handle = in.h();
  h.vports_table_handle = in.h();
  h.app_ids_table_handle = in.h();
  h.dim_styles_table_handle = in.h();
  if (v <= CadVersion::AC1015) h.vx_table_handle = in.h();
  h.group_dictionary_handle = in.h();
  h.multiline_style_dictionary_handle = in.h();
  h.named_objects_dictionary_handle = in.h();
  if (r15) {
    in.skip_bs(2);  // TSTACKALIGN, TSTACKSIZE
    h.HYPERLINKBASE = in.tv();
    h.STYLESHEET = in.tv();
    h.layout_dictionary_handle = in.h();
    h.plot_settings_dictionary_handle = in.h();
    h.plot_style_dictionary_handle = in.h();
  }
  if (r18) {
    h.material_dictionary_handle = in.h();
    h.colour_dictionary_handle = in.h();
  }
  if (r21) h.visual_style_dictionary_handle = in.h();
  if (r27) (void)in.h();
  if (r15) {
    const auto flags = static_cast<std::uint32_t>(in.bl());
    h.CELWEIGHT = line_weight_from_index(static_cast<std::uint8_t>(flags & 0x1F));
    h.ENDCAPS = static_cast<std::int16_t>((flags >> 5) & 3);
    h.JOINSTYLE = static_cast<std::int16_t>((flags >> 7) & 3);
    h.LWDISPLAY = (flags & 0x200) == 0;
    h.XEDIT = (flags & 0x400) == 0;
    h.extended_names = (flags >> 11) & 1;
    h.PSTYLEMODE = (flags >> 13) & 1;
    h.OLESTARTUP = (flags >> 14) & 1;
    h.INSUNITS = in.bs();
    h.CEPSNTYPE = in.bs();
    if (h.CEPSNTYPE == 3) (void)in.h();  // current plot style
    h.FINGERPRINTGUID = in.tv();
    h.VERSIONGUID = in.tv();
  }
  if (r18) {
    h.SORTENTS = in.rc();
    h.INDEXCTL = in.rc();
    h.HIDETEXT = in.rc();
    h.XCLIPFRAME = in.rc();
    h.DIMASSOC = in.rc();
    h.HALOGAP = in.rc();
    h.OBSCOLOR = in.bs();
    h.intersection_colour = in.bs();
    h.OBSLTYPE = in.rc();
    h.intersection_display = in.rc();
    h.project_name = in.tv();
  }
  h.paper_space_block_record_handle = in.h();
  h.model_space_block_record_handle = in.h();
  h.by_layer_line_type_handle = in.h();
  h.by_block_line_type_handle = in.h();
  h.continuous_line_type_handle = in.h();
  if (v == CadVersion::AC1012) return;
  if (r21) {
    h.CAMERADISPLAY = in.flag();
    in.skip_bl(2);
    (void)in.bd();
    h.STEPSPERSEC = in.bd();
    h.STEPSIZE = in.bd();
    h.THREEDDWFPREC = in.bd();
    h.LENSLENGTH = in.bd();
    h.CAMERAHEIGHT = in.bd();
    h.SOLIDHIST = in.rc() != 0 ? 1 : 0;
    h.SHOWHIST = std::min<std::int16_t>(in.rc(), 2);
    h.PSOLWIDTH = in.bd();
    h.PSOLHEIGHT = in.bd();
    h.LOFTANG1 = in.bd();
    h.LOFTANG2 = in.bd();
    h.LOFTMAG1 = in.bd();
    h.LOFTMAG2 = in.bd();
    h.LOFTPARAM = in.bs();
    h.LOFTNORMALS = in.rc();
    h.LATITUDE = in.bd();
    h.LONGITUDE = in.bd();
    h.NORTHDIRECTION = in.bd();
    h.TIMEZONE = in.bl();
    h.LIGHTGLYPHDISPLAY = in.rc();
    h.TILEMODELIGHTSYNCH = in.rc();
    h.DWFFRAME = in.rc();
    h.DGNFRAME = in.rc();
    h.REALWORLDSCALE = in.flag();
    h.INTERFERECOLOR = in.cmc();
    in.skip_h(3);
    (void)in.rc();  // CSHADOW
    h.shadow_plane_location = in.bd();
  }
  if (v == CadVersion::AC1014) {
    // Up to four trailing shorts, each only when its bits are there.
    for (int i = 0; i < 4; ++i)
      if (!in.main().try_read_bit_short()) break;
  }
  if (r15) in.skip_bs(4);
  if (r18) {
    in.skip_bl(2);
    (void)in.b();
  }
}

std::expected<HeaderVariables, CodecError> read_dwg_header_section(std::span<const std::uint8_t> section,
                                                                   CadVersion version,
                                                                   std::uint8_t maintenance_version,
                                                                   const TextEncoding& code_page) {
  if (section.size() <= 35) return std::unexpected(CodecError(codec_error::Parse{"Header section too short"}));
  if (!std::equal(kHeaderStart, kHeaderStart + 16, section.begin()))
    return std::unexpected(CodecError(codec_error::InvalidSentinel{"Header section start sentinel mismatch"}));
  if (section[19] & 0x80) return std::unexpected(CodecError(codec_error::Parse{"Header section has a negative size"}));
  const std::uint64_t size = std::uint64_t{section[16]} | (std::uint64_t{section[17]} << 8) |
                             (std::uint64_t{section[18]} << 16) | (std::uint64_t{section[19]} << 24);
  const std::size_t at = dwg_section_data_offset(version, maintenance_version);
  if (at + size > section.size())
    return std::unexpected(CodecError(codec_error::Parse{"Header section extends past input: offset=" +
                                                         std::to_string(at) + ", size=" + std::to_string(size) +
                                                         ", data_len=" + std::to_string(section.size())}));
  std::vector<std::uint8_t> data(section.begin() + static_cast<std::ptrdiff_t>(at),
                                 section.begin() + static_cast<std::ptrdiff_t>(at + size));
  auto reader = open_header_reader(std::move(data), version, code_page);
  if (!reader) return std::unexpected(reader.error());
  HeaderVariables h = default_header_variables();
  read_header_variables(*reader, version, h);
  std::optional<CodecError> error;
  if (auto* plain = std::get_if<DwgBitReader>(&*reader)) error = plain->bit_reader_error();
  else error = std::get<DwgMergedReader>(*reader).first_stream_error();
  if (error) return std::unexpected(*error);
  return h;
}

}  // namespace dravelin
