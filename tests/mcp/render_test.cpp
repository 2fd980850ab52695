// The headless back-end's pictures: sizes, views, backgrounds and image files.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/cmd/families.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "mcp/headless.hpp"
#include "mcp_test_util.hpp"
#include "render/render_test_util.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ovik::mcp::HeadlessBackend;
using render_test::Image;
using render_test::inked;
using render_test::read_png;

constexpr std::uint8_t kDark[3] = {33, 40, 48};
constexpr std::uint8_t kWhite[3] = {255, 255, 255};

// A session with a cross of two lines through the origin, 20 units long each, inside a 10-unit
// circle: the extents are the square -10…10.
HeadlessBackend drawn_backend() {
  (void)ovik::engine::install_command_families();
  ovik::engine::Session session = ovik::engine::new_session();
  (void)ovik::engine::start_new_drawing(session, false);
  HeadlessBackend b(std::move(session), nullptr);
  for (const char* line : {"line -10,0 10,0 ", "line 0,-10 0,10 ", "circle 0,0 10"}) {
    const json r = *b.call("cmdline.input", {{"text", line}});
    EXPECT_FALSE(r.contains("error")) << line << r;
  }
  return b;
}

std::string base64_decode(const std::string& text) {
  static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    const auto at = digits.find(c);
    if (at == std::string::npos) return "<not base64>";
    acc = (acc << 6) | std::uint32_t(at);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(char((acc >> bits) & 0xff));
    }
  }
  return out;
}

// The picture of a successful render, checked against the sizes the answer names.
Image picture_of(const json& answer) {
  EXPECT_EQ(answer["pngBase64"].get<std::string>().size() % 4, 0u);
  const std::string png = base64_decode(answer["pngBase64"].get<std::string>());
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  const std::optional<Image> img = read_png(png);
  EXPECT_TRUE(img);
  if (!img) return {};
  EXPECT_EQ(img->width, answer["width"].get<std::uint32_t>());
  EXPECT_EQ(img->height, answer["height"].get<std::uint32_t>());
  return *img;
}

bool is_colour(const Image& img, std::uint32_t x, std::uint32_t y, const std::uint8_t rgb[3]) {
  const std::uint8_t* p = img.at(x, y);
  return p[0] == rgb[0] && p[1] == rgb[1] && p[2] == rgb[2];
}

TEST(McpRender, SizesAndWindows) {
  HeadlessBackend b = drawn_backend();
  struct Case {
    json params;
    std::uint32_t width, height;
  };
  const std::vector<Case> cases = {
      {json(), 1600, 1000},
      {json::object(), 1600, 1000},
      {{{"width", 5}}, 16, 1000},
      {{{"width", 100000}}, 8192, 1000},
      {{{"width", 640.9}, {"height", "600"}}, 640, 1000},
      {{{"width", -3}, {"height", 480}}, 16, 480},
      // Windows that do not count frame the extents at the asked size.
      {{{"window", {{1, 1}, {1, 1}}}}, 1600, 1000},
      {{{"window", {{0, 0}, {5, 0}}}}, 1600, 1000},
      {{{"window", {{0, 0}, {1, "2"}}}}, 1600, 1000},
      {{{"window", {{0, 0}, {1, 1}, {2, 2}}}}, 1600, 1000},
      // A window takes its shape: 1600 wide by default, the missing side following.
      {{{"window", {{-5, -5}, {5, 5}}}}, 1600, 1600},
      {{{"window", {{5, 5}, {-5, 0}}}}, 1600, 800},
      {{{"window", {{-5, -5}, {5, 5}}}, {"height", 300}}, 300, 300},
      {{{"window", {{-5, -5}, {5, 5}}}, {"fit", false}}, 1600, 1600},
      // No side ever passes 8192, however narrow the window or large the request.
      {{{"window", {{0, 0}, {1, 1000}}}}, 16, 8192},
      {{{"window", {{0, 0}, {1000, 1}}}, {"height", 100}}, 8192, 16},
      {{{"window", {{0, 0}, {1, 1}}}, {"width", 4294967295.0}, {"height", 200}}, 8192, 200},
      {{{"window", {{0, 0}, {1, 1}}}, {"width", 20}, {"height", 1e30}}, 20, 8192},
      {{{"window", {{0, 0}, {1, 1}}}, {"width", 1}}, 16, 16},
  };
  for (const Case& c : cases) {
    const auto r = b.call("ui.render", c.params);
    ASSERT_TRUE(r) << c.params << ": " << r.error();
    EXPECT_EQ((*r)["width"], c.width) << c.params;
    EXPECT_EQ((*r)["height"], c.height) << c.params;
    EXPECT_EQ((*r)["truncated"], false) << c.params;
    EXPECT_TRUE((*r)["warnings"].is_array()) << c.params;
    EXPECT_FALSE(r->contains("createdFolder")) << c.params;
    // The large pictures are checked only for their sizes; decoding them is slow in checked builds.
    if (std::uint64_t{c.width} * c.height <= 1600u * 1600u) {
      const Image img = picture_of(*r);
      EXPECT_EQ(img.width, c.width) << c.params;
    }
  }
}

TEST(McpRender, ExtentsWindowAndCurrentView) {
  HeadlessBackend b = drawn_backend();
  // The extents with a 5 % margin: the cross through the centre, the circle 5 % in from the
  // top and bottom edges, the corners bare.
  const Image fit = picture_of(*b.call("ui.render", json()));
  EXPECT_TRUE(is_colour(fit, 0, 0, kDark));
  EXPECT_TRUE(is_colour(fit, 1599, 999, kDark));
  EXPECT_TRUE(inked(fit, 800, 250));
  EXPECT_TRUE(inked(fit, 600, 500));
  EXPECT_TRUE(inked(fit, 800, 26));
  EXPECT_FALSE(inked(fit, 800, 10));

  // The window 0…10 × 0…10 shows the upper right quarter: the vertical line on the left edge,
  // the horizontal one along the bottom, the circle's arc through the upper left and lower right corners.
  const Image quarter = picture_of(*b.call("ui.render", {{"window", {{0, 0}, {10, 10}}}, {"width", 200}}));
  ASSERT_EQ(quarter.height, 200u);
  EXPECT_TRUE(inked(quarter, 0, 100) || inked(quarter, 1, 100));
  EXPECT_TRUE(inked(quarter, 100, 199) || inked(quarter, 100, 198));
  EXPECT_FALSE(inked(quarter, 100, 100));
  EXPECT_FALSE(inked(quarter, 195, 5));

  // `fit` false without a window shows the current view at the asked size.
  const ovik::engine::View view = ovik::engine::current_view(*ovik::engine::active_slot(b.session()));
  const json cur = *b.call("ui.render", {{"fit", false}, {"width", 400}, {"height", 300}});
  const Image img = picture_of(cur);
  ASSERT_EQ(img.width, 400u);
  const double scale = 300.0 / view.height;
  const auto column = [&](double x) { return 200.0 + (x - view.center.x) * scale; };
  const auto row = [&](double y) { return 150.0 - (y - view.center.y) * scale; };
  const double cx = column(0.0), cy = row(0.0);
  ASSERT_GE(cx, 2.0);
  ASSERT_LE(cx, 397.0);
  ASSERT_GE(cy, 2.0);
  ASSERT_LE(cy, 297.0);
  const auto near_inked = [&](double x, double y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (inked(img, std::uint32_t(x + dx), std::uint32_t(y + dy))) return true;
    return false;
  };
  EXPECT_TRUE(near_inked(cx, cy));
  EXPECT_NE(json(cur["pngBase64"]), (*b.call("ui.render", {{"width", 400}, {"height", 300}}))["pngBase64"]);
}

TEST(McpRender, BackgroundsAndPlotStyles) {
  HeadlessBackend b = drawn_backend();
  struct Case {
    json params;
    std::uint8_t corner[3];
  };
  const std::vector<Case> cases = {
      {{{"plot_style", " NONE "}}, {33, 40, 48}},
      {{{"plot_style", ""}, {"background", " Paper "}}, {255, 255, 255}},
      {{{"plot_style", nullptr}, {"background", "white"}}, {255, 255, 255}},
      {{{"background", "#FF8000"}}, {255, 128, 0}},
  };
  for (const Case& c : cases) {
    json params = c.params;
    params["width"] = 64;
    params["height"] = 64;
    const auto r = b.call("ui.render", params);
    ASSERT_TRUE(r) << params << ": " << r.error();
    const Image img = picture_of(*r);
    ASSERT_EQ(img.width, 64u) << params;
    EXPECT_TRUE(is_colour(img, 0, 0, c.corner)) << params;
    // Colour 7 follows the background: white lines on dark, black on light.
    EXPECT_TRUE(inked(img, 32, 10, c.corner)) << params;
  }
  // A named table cannot be applied yet: a plain refusal, not a picture in the wrong colours.
  for (const char* table : {"monochrome.ctb", " grayscale.ctb "}) {
    const auto r = b.call("ui.render", {{"plot_style", table}, {"background", "dark"}});
    ASSERT_FALSE(r) << table;
    EXPECT_TRUE(r.error().starts_with("the plot style table ")) << r.error();
    EXPECT_TRUE(r.error().ends_with(" is not available in this build: use `plot_style` none")) << r.error();
  }
  EXPECT_TRUE(b.call("ui.render", {{"width", 16}}));
}

TEST(McpRender, WritesTheImageFile) {
  mcp_test::TempFolder dir;
  HeadlessBackend b = drawn_backend();
  const fs::path target = dir.path() / "a" / "b" / "x.png";
  const json first = *b.call("ui.render", {{"path", target.string()}, {"width", 32}, {"height", 32}});
  EXPECT_EQ(first["createdFolder"], (dir.path() / "a").string());
  EXPECT_FALSE(first.contains("path"));
  std::ifstream in(target, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), base64_decode(first["pngBase64"].get<std::string>()));

  // With the folders present nothing is created; the file is replaced.
  const json again = *b.call("ui.render", {{"path", target.string()}, {"width", 48}, {"height", 32}});
  EXPECT_FALSE(again.contains("createdFolder"));
  EXPECT_EQ(fs::file_size(target), base64_decode(again["pngBase64"].get<std::string>()).size());
  // A path that is not text is ignored.
  EXPECT_FALSE(b.call("ui.render", {{"path", 5}, {"width", 16}})->contains("createdFolder"));

  // An image that cannot be written is an error naming the path; the back-end goes on.
  const std::string folder = (dir.path() / "a").string();
  const auto on_folder = b.call("ui.render", {{"path", folder}, {"width", 16}});
  ASSERT_FALSE(on_folder);
  EXPECT_TRUE(on_folder.error().starts_with(folder + ": ")) << on_folder.error();
  std::ofstream(dir.path() / "file") << "x";
  const auto under_file = b.call("ui.render", {{"path", (dir.path() / "file" / "sub" / "x.png").string()}});
  ASSERT_FALSE(under_file);
  EXPECT_TRUE(under_file.error().starts_with("the folder ")) << under_file.error();
  EXPECT_EQ(*b.call("ping", json()), "pong");
  for (const auto& e : fs::recursive_directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".ovik-tmp-"), std::string::npos) << e.path();
}

TEST(McpRender, NoDrawingIsAnError) {
  (void)ovik::engine::install_command_families();
  HeadlessBackend b(ovik::engine::new_session(), nullptr);
  const auto r = b.call("ui.render", json());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "no active document");
}

}  // namespace
