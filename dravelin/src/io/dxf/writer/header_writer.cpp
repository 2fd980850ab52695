// The HEADER section: the release, code page, summary information and the drawing, dimension and
// remaining settings in their fixed order, each gated by the release written.

#include <algorithm>
#include <cmath>

#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/io/dxf/writer/colors.hpp"
#include "dravelin/src/io/dxf/writer/sections.hpp"
#include "dravelin/src/io/dxf/writer/try_write.hpp"

namespace dravelin {
namespace {


class HeaderOut {
 public:
  explicit HeaderOut(DxfGroupWriter& w) : w_(w) {}

  WriteResult name(std::string_view n) { return w_.write_string(9, n); }
  WriteResult text(std::string_view n, std::int32_t code, std::string_view v) {
    DXF_TRY(name(n));
    return w_.write_string(code, v);
  }
  WriteResult i16(std::string_view n, std::int32_t code, std::int16_t v) {
    DXF_TRY(name(n));
    return w_.write_i16(code, v);
  }
  WriteResult flag(std::string_view n, bool v) { return i16(n, 70, v ? 1 : 0); }
  WriteResult real(std::string_view n, double v) {
    DXF_TRY(name(n));
    return w_.write_double(40, v);
  }
  WriteResult point3(std::string_view n, const Vector3& p) {
    DXF_TRY(name(n));
    return w_.write_point(10, p.x, p.y, p.z);
  }
  WriteResult point2(std::string_view n, const Vector2& p) {
    DXF_TRY(name(n));
    return w_.write_point2(10, p.x, p.y);
  }
  WriteResult color(std::string_view n, std::int32_t code, const CadColor& c) {
    return i16(n, code, color_to_index(c));
  }
  WriteResult byte(std::string_view n, std::uint8_t v) {
    DXF_TRY(name(n));
    return w_.write_byte(280, v);
  }
  WriteResult boolean(std::string_view n, bool v) {
    DXF_TRY(name(n));
    return w_.write_bool(290, v);
  }
  DxfGroupWriter& writer() { return w_; }

 private:
  DxfGroupWriter& w_;
};

// Eight letters that read "standard" in any ASCII case.
bool is_standard_name(std::string_view s) {
  if (s.size() != 8) return false;
  constexpr std::string_view kStandard = "standard";
  for (std::size_t i = 0; i < 8; ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kStandard[i]) return false;
  }
  return true;
}

std::int16_t clamp16(std::int16_t v, std::int16_t lo, std::int16_t hi) { return std::clamp(v, lo, hi); }

// NaN passes both bounds unchanged.
double clamp_keep_nan(double v, double lo, double hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

WriteResult write_summary_info(HeaderOut& out, const CadDocument& doc) {
  const SummaryInfo& s = doc.summary_info;
  const std::pair<std::string_view, const std::string*> texts[] = {
      {"$TITLE", &s.title}, {"$SUBJECT", &s.subject}, {"$AUTHOR", &s.author}, {"$KEYWORDS", &s.keywords},
      {"$COMMENTS", &s.comments}};
  for (const auto& [n, v] : texts) {
    if (!v->empty()) DXF_TRY(out.text(n, 1, *v));
  }
  std::vector<const std::pair<std::string, std::string>*> props;
  for (const auto& p : s.custom_properties) {
    if (!p.first.empty()) props.push_back(&p);
  }
  // The header record keeps no separate last-saved-by text; the summary's is the one.
  if (!s.last_saved_by.empty()) {
    DXF_TRY(out.text("$LASTSAVEDBY", 1, s.last_saved_by));
  } else if (!props.empty()) {
    DXF_TRY(out.text("$LASTSAVEDBY", 1, ""));
  }
  if (!s.revision_number.empty()) DXF_TRY(out.text("$REVISIONNUMBER", 1, s.revision_number));
  for (const auto* p : props) {
    DXF_TRY(out.text("$CUSTOMPROPERTYTAG", 1, p->first));
    DXF_TRY(out.text("$CUSTOMPROPERTY", 1, p->second));
  }
  return {};
}

WriteResult write_drawing_settings(DxfWriterContext& ctx, HeaderOut& out, const CadDocument& doc) {
  const HeaderVariables& h = doc.header;
  DxfGroupWriter& w = out.writer();
  DXF_TRY(out.name("$HANDSEED"));
  DXF_TRY(w.write_handle(5, ctx.handle_limit));
  DXF_TRY(out.point3("$INSBASE", h.INSBASE));
  DXF_TRY(out.point3("$EXTMIN", h.EXTMIN));
  DXF_TRY(out.point3("$EXTMAX", h.EXTMAX));
  DXF_TRY(out.point2("$LIMMIN", h.LIMMIN));
  DXF_TRY(out.point2("$LIMMAX", h.LIMMAX));
  DXF_TRY(out.flag("$ORTHOMODE", h.ORTHOMODE != 0));
  DXF_TRY(out.i16("$OSMODE", 70, static_cast<std::int16_t>(h.OSMODE)));
  DXF_TRY(out.flag("$REGENMODE", h.REGENMODE != 0));
  DXF_TRY(out.flag("$FILLMODE", h.FILLMODE != 0));
  DXF_TRY(out.flag("$QTEXTMODE", h.QTEXTMODE != 0));
  DXF_TRY(out.flag("$MIRRTEXT", h.MIRRTEXT != 0));
  DXF_TRY(out.real("$LTSCALE", h.LTSCALE));
  DXF_TRY(out.i16("$ATTMODE", 70, h.ATTMODE));
  DXF_TRY(out.real("$TEXTSIZE", h.TEXTSIZE));
  DXF_TRY(out.real("$TRACEWID", h.TRACEWID));
  DXF_TRY(out.real("$ELEVATION", h.ELEVATION));
  DXF_TRY(out.real("$THICKNESS", h.THICKNESS));
  DXF_TRY(out.real("$FILLETRAD", h.FILLETRAD));
  DXF_TRY(out.real("$CHAMFERA", h.CHAMFERA));
  DXF_TRY(out.real("$CHAMFERB", h.CHAMFERB));
  DXF_TRY(out.real("$SKETCHINC", h.SKETCHINC));
  DXF_TRY(out.i16("$SKPOLY", 70, clamp16(h.SKPOLY, 0, 2)));
  DXF_TRY(out.text("$TEXTSTYLE", 7, h.TEXTSTYLE));
  DXF_TRY(out.text("$CMLSTYLE", 2, h.CMLSTYLE));
  if (!h.CTABLESTYLE.empty() && !is_standard_name(h.CTABLESTYLE)) DXF_TRY(out.text("$CTABLESTYLE", 2, h.CTABLESTYLE));
  if (!h.CMLEADERSTYLE.empty() && !is_standard_name(h.CMLEADERSTYLE)) {
    DXF_TRY(out.text("$CMLEADERSTYLE", 2, h.CMLEADERSTYLE));
  }
  DXF_TRY(out.text("$CLAYER", 8, h.CLAYER));
  DXF_TRY(out.text("$CELTYPE", 6, h.CELTYPE));
  DXF_TRY(out.color("$CECOLOR", 62, h.CECOLOR));
  const std::int16_t weight = h.CELWEIGHT;
  const bool special = weight == -1 || weight == -2 || weight == -3;
  DXF_TRY(out.i16("$CELWEIGHT", 370, special || is_valid_lineweight(weight) ? weight : std::int16_t{-1}));
  DXF_TRY(out.real("$CELTSCALE", h.CELTSCALE));
  DXF_TRY(out.flag("$DISPSILH", h.DISPSILH != 0));
  DXF_TRY(out.boolean("$LWDISPLAY", h.LWDISPLAY != 0));
  DXF_TRY(out.i16("$LUNITS", 70, h.LUNITS));
  DXF_TRY(out.i16("$LUPREC", 70, h.LUPREC));
  DXF_TRY(out.i16("$AUNITS", 70, h.AUNITS));
  DXF_TRY(out.i16("$AUPREC", 70, h.AUPREC));
  DXF_TRY(out.name("$ANGBASE"));
  DXF_TRY(w.write_double(50, h.ANGBASE * kDxfDegreesPerRadian));
  DXF_TRY(out.i16("$ANGDIR", 70, h.ANGDIR));
  DXF_TRY(out.i16("$MEASUREMENT", 70, h.MEASUREMENT));
  DXF_TRY(out.i16("$INSUNITS", 70, h.INSUNITS));
  if (ctx.at_least(CadVersion::AC1015)) {
    const std::string& link = !doc.summary_info.hyperlink_base.empty() ? doc.summary_info.hyperlink_base : h.HYPERLINKBASE;
    if (!link.empty()) DXF_TRY(out.text("$HYPERLINKBASE", 1, link));
  }
  DXF_TRY(out.i16("$PDMODE", 70, h.PDMODE));
  DXF_TRY(out.real("$PDSIZE", h.PDSIZE));
  DXF_TRY(out.flag("$PLINEGEN", h.PLINEGEN != 0));
  return out.flag("$PSLTSCALE", h.PSLTSCALE != 0);
}

WriteResult write_dimension_settings(DxfWriterContext& ctx, HeaderOut& out, const HeaderVariables& h) {
  DXF_TRY(out.real("$DIMSCALE", h.DIMSCALE));
  DXF_TRY(out.real("$DIMASZ", h.DIMASZ));
  DXF_TRY(out.real("$DIMEXO", h.DIMEXO));
  DXF_TRY(out.real("$DIMDLI", h.DIMDLI));
  DXF_TRY(out.real("$DIMRND", h.DIMRND));
  DXF_TRY(out.real("$DIMDLE", h.DIMDLE));
  DXF_TRY(out.real("$DIMEXE", h.DIMEXE));
  DXF_TRY(out.real("$DIMTP", h.DIMTP));
  DXF_TRY(out.real("$DIMTM", h.DIMTM));
  DXF_TRY(out.real("$DIMTXT", h.DIMTXT));
  DXF_TRY(out.real("$DIMCEN", h.DIMCEN));
  DXF_TRY(out.real("$DIMTSZ", h.DIMTSZ));
  DXF_TRY(out.flag("$DIMTOL", h.DIMTOL != 0));
  DXF_TRY(out.flag("$DIMLIM", h.DIMLIM != 0));
  DXF_TRY(out.flag("$DIMTIH", h.DIMTIH != 0));
  DXF_TRY(out.flag("$DIMTOH", h.DIMTOH != 0));
  DXF_TRY(out.flag("$DIMSE1", h.DIMSE1 != 0));
  DXF_TRY(out.flag("$DIMSE2", h.DIMSE2 != 0));
  DXF_TRY(out.i16("$DIMTAD", 70, h.DIMTAD));
  DXF_TRY(out.i16("$DIMZIN", 70, h.DIMZIN));
  DXF_TRY(out.color("$DIMCLRD", 70, h.DIMCLRD));
  DXF_TRY(out.color("$DIMCLRE", 70, h.DIMCLRE));
  DXF_TRY(out.color("$DIMCLRT", 70, h.DIMCLRT));
  DXF_TRY(out.real("$DIMGAP", h.DIMGAP));
  DXF_TRY(out.flag("$DIMALT", h.DIMALT != 0));
  DXF_TRY(out.i16("$DIMALTD", 70, h.DIMALTD));
  DXF_TRY(out.real("$DIMALTF", h.DIMALTF));
  DXF_TRY(out.real("$DIMLFAC", h.DIMLFAC));
  DXF_TRY(out.flag("$DIMTOFL", h.DIMTOFL != 0));
  DXF_TRY(out.real("$DIMTVP", h.DIMTVP));
  DXF_TRY(out.flag("$DIMTIX", h.DIMTIX != 0));
  DXF_TRY(out.flag("$DIMSOXD", h.DIMSOXD != 0));
  DXF_TRY(out.flag("$DIMSAH", h.DIMSAH != 0));
  DXF_TRY(out.text("$DIMPOST", 1, h.DIMPOST));
  DXF_TRY(out.text("$DIMAPOST", 1, h.DIMAPOST));
  DXF_TRY(out.text("$DIMSTYLE", 2, h.DIMSTYLE));
  DXF_TRY(out.i16("$DIMLUNIT", 70, h.DIMLUNIT));
  DXF_TRY(out.i16("$DIMDEC", 70, h.DIMDEC));
  DXF_TRY(out.i16("$DIMTDEC", 70, h.DIMTDEC));
  DXF_TRY(out.i16("$DIMALTU", 70, h.DIMALTU));
  DXF_TRY(out.i16("$DIMALTTD", 70, h.DIMALTTD));
  DXF_TRY(out.i16("$DIMAUNIT", 70, h.DIMAUNIT));
  DXF_TRY(out.i16("$DIMADEC", 70, h.DIMADEC));
  DXF_TRY(out.i16("$DIMJUST", 70, h.DIMJUST));
  DXF_TRY(out.flag("$DIMSD1", h.DIMSD1 != 0));
  DXF_TRY(out.flag("$DIMSD2", h.DIMSD2 != 0));
  DXF_TRY(out.i16("$DIMTOLJ", 70, h.DIMTOLJ));
  DXF_TRY(out.i16("$DIMTZIN", 70, h.DIMTZIN));
  DXF_TRY(out.i16("$DIMALTZ", 70, h.DIMALTZ));
  DXF_TRY(out.i16("$DIMALTTZ", 70, h.DIMALTTZ));
  DXF_TRY(out.i16("$DIMATFIT", 70, h.DIMATFIT));
  DXF_TRY(out.i16("$DIMDSEP", 70, h.DIMDSEP));
  DXF_TRY(out.i16("$DIMTMOVE", 70, h.DIMTMOVE));
  DXF_TRY(out.i16("$DIMFRAC", 70, h.DIMFRAC));
  DXF_TRY(out.i16("$DIMLWD", 70, h.DIMLWD));
  DXF_TRY(out.i16("$DIMLWE", 70, h.DIMLWE));
  DXF_TRY(out.real("$DIMTFAC", h.DIMTFAC));
  if (!ctx.at_least(CadVersion::AC1021)) return {};
  DXF_TRY(out.real("$DIMFXL", h.DIMFXL));
  DXF_TRY(out.real("$DIMJOGANG", clamp_keep_nan(h.DIMJOGANG, 0.0872665, 1.5707963267948966)));
  DXF_TRY(out.i16("$DIMTFILL", 70, h.DIMTFILL));
  return out.color("$DIMTFILLCLR", 70, h.DIMTFILLCLR);
}

WriteResult write_remaining_settings(DxfWriterContext& ctx, HeaderOut& out, const HeaderVariables& h) {
  const bool r2000 = ctx.at_least(CadVersion::AC1015);
  const bool r2007 = ctx.at_least(CadVersion::AC1021);
  const auto tri = [](std::int16_t v) { return static_cast<std::uint8_t>(std::clamp<std::int16_t>(v, 0, 2)); };
  DXF_TRY(out.flag("$SPLFRAME", h.SPLFRAME != 0));
  if (r2000) DXF_TRY(out.byte("$XCLIPFRAME", tri(h.XCLIPFRAME)));
  if (r2007) {
    DXF_TRY(out.byte("$DWFFRAME", tri(h.DWFFRAME)));
    DXF_TRY(out.byte("$DGNFRAME", tri(h.DGNFRAME)));
    DXF_TRY(out.byte("$SOLIDHIST", h.SOLIDHIST != 0 ? 1 : 0));
    DXF_TRY(out.byte("$SHOWHIST", tri(h.SHOWHIST)));
    DXF_TRY(out.real("$3DDWFPREC", clamp_keep_nan(h.THREEDDWFPREC, 1.0, 6.0)));
    DXF_TRY(out.real("$PSOLWIDTH", h.PSOLWIDTH > 0.0 ? h.PSOLWIDTH : 0.25));
    DXF_TRY(out.real("$PSOLHEIGHT", h.PSOLHEIGHT > 0.0 ? h.PSOLHEIGHT : 4.0));
    DXF_TRY(out.byte("$LIGHTGLYPHDISPLAY", h.LIGHTGLYPHDISPLAY != 0 ? 1 : 0));
    DXF_TRY(out.byte("$TILEMODELIGHTSYNCH", h.TILEMODELIGHTSYNCH != 0 ? 1 : 0));
    DXF_TRY(out.boolean("$REALWORLDSCALE", h.REALWORLDSCALE != 0));
    DXF_TRY(out.color("$INTERFERECOLOR", 62, h.INTERFERECOLOR));
  }
  DXF_TRY(out.i16("$SPLINETYPE", 70, h.SPLINETYPE));
  DXF_TRY(out.i16("$SPLINESEGS", 70, h.SPLINESEGS));
  DXF_TRY(out.i16("$SURFTAB1", 70, h.SURFTAB1));
  DXF_TRY(out.i16("$SURFTAB2", 70, h.SURFTAB2));
  DXF_TRY(out.i16("$SURFTYPE", 70, h.SURFTYPE));
  DXF_TRY(out.i16("$SURFU", 70, h.SURFU));
  DXF_TRY(out.i16("$SURFV", 70, h.SURFV));
  DXF_TRY(out.flag("$WORLDVIEW", h.WORLDVIEW != 0));
  DXF_TRY(out.real("$PELEVATION", h.PELEVATION));
  DXF_TRY(out.real("$PLINEWID", h.PLINEWID));
  DXF_TRY(out.i16("$MAXACTVP", 70, h.MAXACTVP));
  DXF_TRY(out.flag("$TILEMODE", h.TILEMODE != 0));
  DXF_TRY(out.flag("$PLIMCHECK", h.PLIMCHECK != 0));
  DXF_TRY(out.flag("$VISRETAIN", h.VISRETAIN != 0));
  DXF_TRY(out.boolean("$PSTYLEMODE", h.PSTYLEMODE != 0));
  DXF_TRY(out.real("$TDCREATE", h.TDCREATE));
  if (r2000) DXF_TRY(out.real("$TDUCREATE", h.TDUCREATE != 0.0 || std::isnan(h.TDUCREATE) ? h.TDUCREATE : h.TDCREATE));
  DXF_TRY(out.real("$TDUPDATE", h.TDUPDATE));
  if (r2000) DXF_TRY(out.real("$TDUUPDATE", h.TDUUPDATE != 0.0 || std::isnan(h.TDUUPDATE) ? h.TDUUPDATE : h.TDUPDATE));
  DXF_TRY(out.real("$TDINDWG", h.TDINDWG));
  if (r2000 && !h.FINGERPRINTGUID.empty()) DXF_TRY(out.text("$FINGERPRINTGUID", 2, h.FINGERPRINTGUID));
  if (r2000 && !h.VERSIONGUID.empty()) DXF_TRY(out.text("$VERSIONGUID", 2, h.VERSIONGUID));
  if (h.active_view) DXF_TRY(out.i16("$UNITMODE", 70, h.active_view->UNITMODE));
  DXF_TRY(out.point3("$UCSORG", h.UCSORG));
  DXF_TRY(out.point3("$UCSXDIR", h.UCSXDIR));
  return out.point3("$UCSYDIR", h.UCSYDIR);
}

}  // namespace

WriteResult write_header_section(DxfWriterContext& ctx, const CadDocument& doc) {
  DxfGroupWriter& w = ctx.writer;
  HeaderOut out(w);
  DXF_TRY(w.write_string(0, "SECTION"));
  DXF_TRY(w.write_string(2, "HEADER"));
  DXF_TRY(out.text("$ACADVER", 1, version_name(ctx.version)));
  if (ctx.version == CadVersion::AC1032) {
    DXF_TRY(out.name("$ACADMAINTVER"));
    DXF_TRY(w.write_i32(90, 377));
  } else if (ctx.at_least(CadVersion::AC1015)) {
    DXF_TRY(out.i16("$ACADMAINTVER", 70, 0));
  }
  DXF_TRY(out.text("$DWGCODEPAGE", 3, doc.header.DWGCODEPAGE));
  if (ctx.at_least(CadVersion::AC1018)) DXF_TRY(write_summary_info(out, doc));
  DXF_TRY(write_drawing_settings(ctx, out, doc));
  DXF_TRY(write_dimension_settings(ctx, out, doc.header));
  DXF_TRY(write_remaining_settings(ctx, out, doc.header));
  return w.write_string(0, "ENDSEC");
}

}  // namespace dravelin
