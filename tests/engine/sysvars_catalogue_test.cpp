// The whole system-variable catalogue and the variables with rules of their own: the defaults of
// a new imperial and a new metric drawing, the initial profile settings, and for every kind of
// check one accepted and one refused value with its exact message. A refusal changes nothing:
// not the session, not the drawing (the same shared value, so DBMOD stays 0).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <numbers>
#include <string>

#include "base/strings.hpp"
#include "doc/dimstyle.hpp"
#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/tables.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/document.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"
#include "engine/sysvars/catalogue.hpp"
#include "engine/sysvars/process.hpp"
#include "engine/sysvars/read.hpp"
#include "engine/sysvars/write.hpp"
#include "forms/dimstyle.hpp"

namespace sysvar_catalogue_tests {

using namespace ovik::engine;
using nlohmann::json;

Session catalogue_session(bool metric) {
  Session s = new_session();
  start_new_drawing(s, metric);
  return s;
}

// The value as its JSON text, so that 1 and 1.0 differ.
std::string read_text(const Session& s, std::string_view name) {
  const auto v = get_sysvar(s, name);
  return v ? v->dump() : "(none)";
}

// Sets a value that must be refused with `message`, and checks that nothing changed.
void expect_refused(Session& s, std::string_view name, const json& value, std::string_view message) {
  SCOPED_TRACE(std::string(name) + " = " + value.dump());
  const DocumentSlot* slot = active_slot(s);
  const std::shared_ptr<const ovik::doc::Drawing> drawing = slot ? slot->drawing : nullptr;
  const ovik::doc::HeaderMap header = slot ? slot->drawing->header.get() : ovik::doc::HeaderMap{};
  const ProfileSettings profile = s.settings->profile;
  const std::int32_t save_time = save_time_minutes();
  const std::string modified = read_text(s, "DBMOD");
  const CommandResult<void> r = set_sysvar(s, name, value);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), message);
  EXPECT_EQ(s.settings->profile, profile);
  EXPECT_EQ(save_time_minutes(), save_time);
  if (slot) {
    EXPECT_EQ(active_slot(s)->drawing, drawing) << "the drawing was taken for change";
    EXPECT_EQ(active_slot(s)->drawing->header.get(), header);
    EXPECT_EQ(read_text(s, "DBMOD"), modified);
  }
}

std::string refusal(std::string_view name, std::string_view expected = {}) {
  std::string m = "invalid parameters for `setvar`: invalid value for " + std::string(name);
  if (!expected.empty()) m += " (" + std::string(expected) + ")";
  return m;
}

TEST(SysvarCatalogue, DefaultsInNewImperialAndMetricDrawings) {
  const struct {
    const char* name;
    const char* imperial;
    const char* metric;
  } cases[] = {
      {"CENTEREXE", "0.12", "3.5"},     {"CHAMFERA", "0.0", "0.0"},        {"CHAMFERB", "0.0", "0.0"},
      {"CHAMFERC", "0.0", "0.0"},       {"CHAMFERD", "0.0", "0.0"},        {"CHAMMODE", "0", "0"},
      {"CIRCLERAD", "0.0", "0.0"},      {"CMLJUST", "0", "0"},             {"CMLSCALE", "1.0", "20.0"},
      {"CPLOTSTYLE", "\"ByLayer\"", "\"ByLayer\""},                        {"DIMASSOC", "2", "2"},
      {"DONUTID", "0.5", "0.5"},        {"DONUTOD", "1.0", "1.0"},         {"EDGEMODE", "0", "0"},
      {"HPANG", "0.0", "0.0"},          {"HPDLGMODE", "1", "1"},           {"HPNAME", "\"ANSI31\"", "\"ANSI31\""},
      {"HPSCALE", "1.0", "1.0"},        {"INSNAME", "\"\"", "\"\""},       {"LAYLOCKFADECTL", "50", "50"},
      {"LWDEFAULT", "25", "25"},        {"OFFSETDIST", "-1.0", "-1.0"},    {"OFFSETERASE", "0", "0"},
      {"OFFSETLAYER", "0", "0"},        {"PLINEWID", "0.0", "0.0"},        {"POLYSIDES", "4", "4"},
      {"PROJMODE", "1", "1"},           {"REVCLOUDARCLEN", "0.5", "15.0"}, {"SPLINESEGS", "8", "8"},
      {"SPLKNOTS", "0", "0"},           {"TEXTFILL", "1", "1"},            {"TRIMEXTENDMODE", "1", "1"},
      {"TRIMMODE", "1", "1"},           {"UCSAXISANG", "90", "90"},        {"UCSICON", "3", "3"},
      {"WIPEOUTFRAME", "1", "1"},       {"XCLIPFRAME", "2", "2"},
  };
  ASSERT_EQ(std::size(cases), sysvar_catalogue().size());
  const Session imperial = catalogue_session(false);
  const Session metric = catalogue_session(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(find_sysvar_spec(c.name), nullptr);
    EXPECT_EQ(read_text(imperial, c.name), c.imperial);
    EXPECT_EQ(read_text(metric, c.name), c.metric);
    // Names are trimmed and upper-cased before the lookup.
    EXPECT_EQ(read_text(imperial, " " + ovik::base::to_ascii_lower(c.name) + " "), c.imperial);
  }
}

TEST(SysvarCatalogue, EachCheckAcceptsAndRefusesWithItsMessage) {
  const struct {
    const char* name;
    json accepted;
    const char* reads;
    json refused;
    const char* expected;  // the expectation in the refusal
  } cases[] = {
      {"LWDEFAULT", json(35.0), "35", json(7),
       "0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211"},
      {"CHAMMODE", json(1.0), "1", json("1.5"), "0, 1"},
      {"POLYSIDES", json("8"), "8", json(2), "3 to 1024"},
      {"SPLINESEGS", json(-32768), "-32768", json(32768), "-32768 to 32767"},
      {"PLINEWID", json(0), "0.0", json(-1), "a number of at least 0"},
      {"CHAMFERA", json("1'6\""), "18.0", json("abc"), "a number of at least 0"},
      {"DONUTOD", json(0.25), "0.25", json(0), "a number above 0"},
      {"CMLSCALE", json(-2.5), "-2.5", json(nullptr), "a number"},
      {"HPANG", json(-90), "270.0", json("sideways"), "an angle"},
      {"CHAMFERD", json("100g"), "90.0", json(true), "an angle"},
      {"HPNAME", json(" ansi37 "), "\"ANSI37\"", json("nosuch"), "a hatch pattern name"},
      {"INSNAME", json("."), "\"\"", json(std::string(256, 'x')), "a name, or . for none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s = catalogue_session(false);
    expect_refused(s, c.name, c.refused, refusal(c.name, c.expected));
    ASSERT_TRUE(set_sysvar(s, c.name, c.accepted));
    EXPECT_EQ(read_text(s, c.name), c.reads);
    EXPECT_EQ(read_text(s, "DBMOD"), "1");
  }

  Session s = catalogue_session(false);
  expect_refused(s, "cplotstyle", json("x"), "invalid parameters for `setvar`: CPLOTSTYLE is read-only");
  expect_refused(s, " ctab ", json("x"), "invalid parameters for `setvar`: CTAB is read-only");
  // 255 characters (scalar values, not bytes) are a name.
  std::string long_name;
  for (int i = 0; i < 255; ++i) long_name += "é";
  ASSERT_TRUE(set_sysvar(s, "INSNAME", json(long_name)));
  EXPECT_EQ(get_sysvar(s, "INSNAME"), json(long_name));
  // Angles are kept in radians and read in degrees.
  ASSERT_TRUE(set_sysvar(s, "HPANG", json(450)));
  EXPECT_DOUBLE_EQ(ovik::doc::header_real(active_drawing(s)->header, "HPANG", 0.0), std::numbers::pi / 2);
  EXPECT_EQ(read_text(s, "HPANG"), "90.0");
}

TEST(SysvarCatalogue, ReadOnlyNames) {
  EXPECT_TRUE(sysvar_is_read_only("ctab"));
  EXPECT_TRUE(sysvar_is_read_only("  CTAB "));
  EXPECT_TRUE(sysvar_is_read_only("cplotstyle"));
  EXPECT_FALSE(sysvar_is_read_only("PLINEWID"));
  EXPECT_FALSE(sysvar_is_read_only("NOSUCHNAME"));
  EXPECT_EQ(read_only_sysvars().size(), 27u);
  for (std::string_view name : read_only_sysvars()) {
    SCOPED_TRACE(name);
    Session s = catalogue_session(false);
    expect_refused(s, name, json(1), "invalid parameters for `setvar`: " + std::string(name) + " is read-only");
  }
  Session s = catalogue_session(false);
  expect_refused(s, "CANNOSCALEVALUE", json(1), "invalid parameters for `setvar`: CANNOSCALEVALUE is read-only");
}

TEST(SysvarCatalogue, ProfileSettingsOfANewSession) {
  const struct {
    const char* name;
    const char* reads;
  } cases[] = {
      {"AUDITCTL", "0"},        {"ATTREQ", "1"},          {"ATTDIA", "1"},           {"TRANSPARENCYDISPLAY", "1"},
      {"OSMODE", "4133"},       {"OSNAPHATCH", "0"},      {"ANNOAUTOSCALE", "-4"},   {"ORTHOMODE", "0"},
      {"POLARMODE", "0"},       {"POLARANG", "90.0"},     {"POLARADDANG", "\"\""},   {"POLARDIST", "0.0"},
      {"SNAPTYPE", "0"},        {"AUTOSNAP", "61"},       {"GRIDMODE", "1"},         {"SNAPMODE", "0"},
      {"SNAPSTYL", "0"},        {"SNAPISOPAIR", "0"},     {"SNAPUNIT", "[0.5,0.5]"}, {"GRIDUNIT", "[0.5,0.5]"},
      {"GRIDMAJOR", "5"},       {"DYNDIGRIP", "31"},      {"DYNDIVIS", "1"},         {"DYNMODE", "1"},
      {"DYNPIFORMAT", "0"},     {"DYNPICOORDS", "0"},     {"DYNPROMPT", "1"},        {"LWDISPLAY", "0"},
      {"PLOTTRANSPARENCYOVERRIDE", "1"},                  {"SELECTIONCYCLING", "-2"}, {"SELECTSIMILARMODE", "130"},
      {"QPMODE", "0"},          {"HIGHLIGHT", "1"},       {"SELECTIONEFFECT", "1"},  {"SELECTIONPREVIEW", "3"},
      {"PREVIEWEFFECT", "2"},   {"PREVIEWFILTER", "3"},   {"GRIPS", "1"},            {"GRIPOBJLIMIT", "100"},
      {"SELECTIONAREA", "1"},   {"WINDOWAREACOLOR", "150"}, {"CROSSINGAREACOLOR", "100"},
      {"SELECTIONAREAOPACITY", "25"},                     {"PICKBOX", "3.0"},         {"APERTURE", "10.0"},
      {"PICKFIRST", "1"},       {"ACADLSPASDOC", "0"},    {"CMDECHO", "1"},          {"FILEDIA", "1"},
      {"PICKADD", "1"},         {"COPYMODE", "0"},        {"PICKDRAG", "2"},         {"PICKSTYLE", "1"},
      {"GROUPDISPLAYMODE", "2"}, {"GRIPSIZE", "5.0"},     {"CURSORSIZE", "5.0"},     {"MAXARRAY", "100000"},
      {"ZOOMFACTOR", "60"},     {"MEASUREINIT", "0"},     {"OBJECTISOLATIONMODE", "0"},
  };
  const Session with = catalogue_session(false);
  const Session without = new_session();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_text(with, c.name), c.reads);
    EXPECT_EQ(read_text(without, c.name), c.reads);
  }
  // Every profile variable the options list names reads something.
  for (std::string_view name : profile_sysvars()) EXPECT_TRUE(get_sysvar(without, name)) << name;
  EXPECT_EQ(profile_sysvars().size(), 41u);
  EXPECT_EQ(sysvar_listing_order().size(), 70u);
}

TEST(SysvarCatalogue, ProfileSettingsAcceptAndRefuseByTheirReaders) {
  const struct {
    const char* name;
    json value;
    const char* reads;  // nullptr: refused with the plain message
  } cases[] = {
      {"ORTHOMODE", json("1"), "1"},        {"ORTHOMODE", json(1.0), nullptr}, {"ORTHOMODE", json("on"), nullptr},
      {"GRIPS", json("1"), "1"},            {"GRIPS", json(1.0), nullptr},     {"GRIPS", json(3), nullptr},
      {"PICKSTYLE", json(3), "3"},          {"POLARMODE", json(16), nullptr},  {"ZOOMFACTOR", json(2), nullptr},
      {"SNAPTYPE", json(1), "1"},           {"SNAPTYPE", json(2), nullptr},    {"QPMODE", json(5), "1"},
      {"QPMODE", json("x"), nullptr},       {"PICKDRAG", json(0), "0"},        {"PICKDRAG", json(1), nullptr},
      {"AUTOSNAP", json(63), "61"},         {"AUTOSNAP", json(0), "37"},       {"AUTOSNAP", json(64), nullptr},
      {"AUTOSNAP", json(8), "45"},          {"ANNOAUTOSCALE", json(2), "4"},   {"ANNOAUTOSCALE", json(0), "-4"},
      {"ANNOAUTOSCALE", json(5), nullptr},  {"SELECTIONCYCLING", json(-1), "-1"},
      {"SELECTIONCYCLING", json(0), "0"},   {"SELECTIONCYCLING", json(2), "2"},
      {"SELECTIONCYCLING", json(3), nullptr},                                  {"CMDECHO", json(0), "0"},
      {"CMDECHO", json(2), nullptr},        {"PREVIEWFILTER", json(63), "63"}, {"WINDOWAREACOLOR", json(255), "255"},
      {"WINDOWAREACOLOR", json(0), nullptr}, {"OSMODE", json("+7"), "7"},      {"OSMODE", json(-1), nullptr},
      {"OSMODE", json(32768), nullptr},     {"PICKBOX", json(80), "50.0"},     {"PICKBOX", json(-3), "0.0"},
      {"PICKBOX", json("x"), nullptr},      {"APERTURE", json(0), "1.0"},      {"GRIPSIZE", json(0.5), "1.0"},
      {"CURSORSIZE", json(500), "100.0"},   {"MAXARRAY", json(12.9), "100"},   {"GRIDMAJOR", json(7.9), "7"},
      {"POLARANG", json(45), "45.0"},       {"POLARANG", json(0), nullptr},    {"POLARDIST", json(5), "5.0"},
      {"POLARDIST", json(1e12), nullptr},   {"POLARADDANG", json("30;45"), "\"30;45\""},
      {"POLARADDANG", json(22.5), "\"22.5\""},                                 {"POLARADDANG", json("1;2;3;4;5;6;7;8;9;10;11"), nullptr},
      {"SNAPUNIT", json::array({2, 3}), "[2.0,3.0]"},                          {"GRIDUNIT", json(0), "[0.0,0.0]"},
      {"SNAPUNIT", json(0), nullptr},       {"OBJECTISOLATIONMODE", json(0), "0"},
      {"OBJECTISOLATIONMODE", json(2), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " = " + c.value.dump());
    Session s = catalogue_session(false);
    if (c.reads) {
      ASSERT_TRUE(set_sysvar(s, c.name, c.value));
      EXPECT_EQ(read_text(s, c.name), c.reads);
    } else {
      expect_refused(s, c.name, c.value, refusal(c.name));
    }
  }

  Session s = catalogue_session(false);
  expect_refused(s, "ATTDIA", json(2), refusal("ATTDIA", "0 or 1"));
  ASSERT_TRUE(set_sysvar(s, "attdia", json(0.0)));
  EXPECT_EQ(read_text(s, "ATTDIA"), "0");
  const CommandResult<void> isolation = set_sysvar(s, "OBJECTISOLATIONMODE", json(1));
  ASSERT_FALSE(isolation);
  EXPECT_EQ(isolation.error().to_string(), "OBJECTISOLATIONMODE 1 (isolation saved with the drawing) is not available yet");
}

TEST(SysvarCatalogue, ProcessWideSettings) {
  Session s = catalogue_session(false);
  expect_refused(s, "SAVETIME", json(600.4), refusal("SAVETIME"));
  ASSERT_TRUE(set_sysvar(s, "SAVETIME", json(2.5)));
  EXPECT_EQ(read_text(s, "SAVETIME"), "3");
  Session other = new_session();  // every session of the process sees it
  EXPECT_EQ(read_text(other, "SAVETIME"), "3");
  ASSERT_TRUE(set_sysvar(s, "SAVETIME", json(10)));

  ASSERT_TRUE(set_sysvar(s, "ISAVEBAK", json("0")));
  EXPECT_EQ(read_text(other, "ISAVEBAK"), "0");
  ASSERT_TRUE(set_sysvar(s, "ISAVEBAK", json(true)));

  ASSERT_TRUE(set_sysvar(s, "QNEWTEMPLATE", json("  a.dwt ")));
  EXPECT_EQ(read_text(s, "QNEWTEMPLATE"), "\"a.dwt\"");
  ASSERT_TRUE(set_sysvar(s, "QNEWTEMPLATE", json(".")));
  EXPECT_EQ(read_text(s, "QNEWTEMPLATE"), "\"\"");
  expect_refused(s, "QNEWTEMPLATE", json(3), refusal("QNEWTEMPLATE"));

  ASSERT_TRUE(set_sysvar(s, "FONTALT", json(" simplex.shx ")));
  ASSERT_TRUE(set_sysvar(s, "FONTFALLBACK", json("a.ttf;b.ttf")));
  EXPECT_EQ(read_text(other, "FONTALT"), "\"simplex.shx\"");
  EXPECT_EQ(read_text(other, "FONTFALLBACK"), "\"a.ttf, b.ttf\"");
  expect_refused(s, "FONTALT", json(1), refusal("FONTALT"));
  EXPECT_EQ(read_text(other, "FONTALT"), "\"simplex.shx\"");
  ASSERT_TRUE(set_sysvar(s, "FONTALT", json(".")));
  ASSERT_TRUE(set_sysvar(s, "FONTFALLBACK", json("")));
}

TEST(SysvarCatalogue, UnitsVariables) {
  EXPECT_EQ(units_sysvars().size(), 5u);
  const struct {
    const char* name;
    json value;
    const char* reads;
  } cases[] = {
      {"LUNITS", json(5), "5"},     {"LUNITS", json(0), nullptr},     {"luprec", json("3.0"), "3"},
      {"LUPREC", json(9), nullptr}, {"AUNITS", json(4.0), "4"},       {"AUNITS", json(2.5), nullptr},
      {"AUPREC", json("8"), "8"},   {"INSUNITS", json(24), "24"},     {"INSUNITS", json(25), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s = catalogue_session(false);
    if (c.reads) {
      ASSERT_TRUE(set_sysvar(s, c.name, c.value));
      EXPECT_EQ(read_text(s, c.name), c.reads);
    } else {
      expect_refused(s, c.name, c.value, refusal(ovik::base::to_ascii_upper(c.name)));
    }
  }
}

TEST(SysvarCatalogue, DimensionVariablesReadTheCurrentStyleAndSetOverrides) {
  Session s = catalogue_session(false);
  const ovik::doc::DimStyle standard = *ovik::doc::find_dim_style(active_drawing(s)->dim_styles, "Standard");
  const json form = ovik::forms::dimstyle_to_json(standard);
  ASSERT_EQ(ovik::doc::dimvar_fields().size(), 75u);
  for (const ovik::doc::DimVarField& row : ovik::doc::dimvar_fields()) {
    SCOPED_TRACE(row.variable);
    EXPECT_EQ(get_sysvar(s, row.variable), form.at(std::string(row.field)));
  }

  ASSERT_TRUE(set_sysvar(s, "DIMASZ", json(0.25)));
  EXPECT_EQ(read_text(s, "dimasz"), "0.25");
  EXPECT_EQ(*ovik::doc::find_dim_style(active_drawing(s)->dim_styles, "Standard"), standard);
  ASSERT_TRUE(set_sysvar(s, "DIMDEC", json(3)));
  EXPECT_EQ(*ovik::doc::header_var(active_drawing(s)->header, "DIMDEC"), ovik::doc::HeaderValue{std::int64_t{3}});
  expect_refused(s, "DIMASZ", json("wide"), refusal("DIMASZ"));
  expect_refused(s, "DIMDEC", json(300), refusal("DIMDEC"));

  // The metric drawing's current style is ISO-25; a drawing without its style reads nothing.
  Session metric = catalogue_session(true);
  EXPECT_EQ(read_text(metric, "DIMASZ"), "2.5");
  ovik::doc::set_header_text((*active_drawing_mut(metric))->header, "DIMSTYLE", "Gone");
  EXPECT_EQ(get_sysvar(metric, "DIMASZ"), std::nullopt);
}

}  // namespace sysvar_catalogue_tests
