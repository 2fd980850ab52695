// info, commands, run and convert over an engine session; the save and export router, the
// engine hooks, the frame of an image export and the handle chaining of --cmd steps.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <sys/stat.h>

#include "cli/router.hpp"
#include "cli/subcommands.hpp"
#include "cli_test_util.hpp"
#include "fifo_reader.hpp"
#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/unknown.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/families.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/hooks.hpp"
#include "engine/session/document.hpp"
#include "engine/session/output.hpp"
#include "engine/session/session.hpp"
#include "test_files.hpp"

namespace cli_subcommand_tests {

namespace fs = std::filesystem;
namespace cli = ovik::cli;
namespace doc = ovik::doc;
namespace engine = ovik::engine;
using nlohmann::json;
using cli_test::run;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Three lines and a circle in model space, a line on Layout1.
doc::Drawing small_drawing() {
  doc::Drawing d = doc::new_imperial_drawing();
  for (int i = 0; i < 3; ++i) {
    (void)doc::add_entity(d, doc::SpaceRef::model(), {}, doc::make_kind(doc::Line{{0, double(i), 0}, {4, double(i), 0}}));
  }
  (void)doc::add_entity(d, doc::SpaceRef::model(), {}, doc::make_kind(doc::Circle{{2, 2, 0}, 1.5}));
  (void)doc::add_entity(d, doc::SpaceRef::paper("Layout1"), {}, doc::make_kind(doc::Line{{0, 0, 0}, {1, 1, 0}}));
  return d;
}

std::string text_dxf(const doc::Drawing& d) {
  auto out = cli::save_drawing_at_version(d, "x.dxf", false, std::nullopt);
  EXPECT_TRUE(out.has_value());
  return out ? out->bytes : std::string();
}

std::vector<std::string> lines_of(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The summary without what names the file.
json summary_body(std::string out) {
  json j = json::parse(out);
  j.erase("path");
  j.erase("title");
  return j;
}

// ---- router --------------------------------------------------------------------------------

TEST(CliRouter, FormatByExtension) {
  const doc::Drawing d = small_drawing();
  struct Case {
    const char* path;
    const char* error;  // null: DXF text comes out
  };
  const Case cases[] = {
      {"a.dxf", nullptr},
      {"a.DXF", nullptr},
      {"noext", nullptr},
      {"ends.", nullptr},
      {"dir.d/.png", nullptr},
      {"a.svgz", "unsupported file type `svgz`"},
      {"a.TXT", "unsupported file type `txt`"},
      {"a.dwg", "DWG output is not available in this build"},
      {"a.dwt", "DWG output is not available in this build"},
  };
  for (const Case& c : cases) {
    auto out = cli::export_by_extension(d, c.path, std::nullopt);
    if (c.error) {
      ASSERT_FALSE(out.has_value()) << c.path;
      EXPECT_EQ(out.error().message(), c.error) << c.path;
    } else {
      ASSERT_TRUE(out.has_value()) << c.path << ": " << out.error().message();
      EXPECT_TRUE(out->bytes.starts_with("  0\r\nSECTION\r\n")) << c.path;
      EXPECT_NE(out->bytes.find("AC1032"), std::string::npos) << c.path;
    }
  }
  // PNG is written: a picture of model space.
  const auto picture = cli::export_by_extension(d, "a.png", std::nullopt);
  ASSERT_TRUE(picture.has_value()) << picture.error().message();
  EXPECT_TRUE(picture->bytes.starts_with("\x89PNG\r\n\x1a\n"));
  EXPECT_TRUE(cli::export_by_extension(d, "a.svg", std::nullopt)->bytes.starts_with("<svg xmlns="));
  // So is PDF, in capitals too.
  for (const char* path : {"a.pdf", "A.PDF"}) {
    const auto pdf = cli::export_by_extension(d, path, std::nullopt);
    ASSERT_TRUE(pdf.has_value()) << pdf.error().message();
    EXPECT_TRUE(pdf->bytes.starts_with("%PDF-1.7\n")) << path;
  }
  // A window is checked for image output only.
  const cli::WindowRect flat{0, 0, 1e-10, 5};
  auto png = cli::export_by_extension(d, "a.png", flat);
  ASSERT_FALSE(png.has_value());
  EXPECT_TRUE(png.error().message().starts_with("export window: width and height must be positive")) << png.error().message();
  EXPECT_TRUE(cli::export_by_extension(d, "a.dxf", flat).has_value());
  EXPECT_TRUE(cli::export_by_extension(d, "a.pdf", flat).error().message().starts_with("export window:"));
}

TEST(CliRouter, ReleasesAndBinary) {
  doc::Drawing d = small_drawing();
  doc::set_header_text(d.header, "ACADVER", "AC1015");
  EXPECT_EQ(cli::header_release(d), 0);
  const auto old = cli::save_at_header_release(d, "a.dxf");
  ASSERT_TRUE(old.has_value());
  EXPECT_NE(old->bytes.find("AC1015"), std::string::npos);
  doc::set_header_text(d.header, "ACADVER", "AC1009");
  EXPECT_EQ(cli::header_release(d), 5);

  const auto binary = cli::save_drawing_at_version(d, "a.dxf", true, std::uint8_t{2});
  ASSERT_TRUE(binary.has_value());
  EXPECT_TRUE(binary->bytes.starts_with(std::string_view("AutoCAD Binary DXF\r\n\x1a\0", 22)));
  EXPECT_NE(binary->bytes.find("AC1021"), std::string::npos);

  const auto refused = cli::save_drawing_at_version(d, "a.dwg", true, std::nullopt);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "binary output is for DXF files, not `dwg`");
  // A chosen release does not apply to other formats: the router answers as for the extension.
  EXPECT_EQ(cli::save_drawing_at_version(d, "a.svgz", false, std::uint8_t{1}).error().message(),
            "unsupported file type `svgz`");

  // Text and binary read back to the same drawing.
  const auto text = cli::save_drawing_at_version(d, "a.dxf", false, std::uint8_t{2});
  ASSERT_TRUE(text.has_value());
  auto from_text = cli::open_drawing_file(text->bytes, "t.dxf");
  auto from_binary = cli::open_drawing_file(binary->bytes, "b.dxf");
  ASSERT_TRUE(from_text.has_value());
  ASSERT_TRUE(from_binary.has_value()) << from_binary.error().message();
  EXPECT_EQ(from_text->model_space.size(), 4u);
  EXPECT_EQ(from_binary->model_space.size(), 4u);
}

TEST(CliRouter, WriteOutputFileMakesFoldersAndReplacesWhole) {
  cli_test::TempFolder dir;
  const fs::path target = dir.path() / "a" / "b" / "out.dxf";
  auto made = cli::write_output_file(target.string(), "first");
  ASSERT_TRUE(made.has_value()) << made.error().message;
  ASSERT_TRUE(made->has_value());
  EXPECT_EQ(**made, dir.path() / "a");
  EXPECT_EQ(slurp(target), "first");
  made = cli::write_output_file(target.string(), "second");
  ASSERT_TRUE(made.has_value());
  EXPECT_FALSE(made->has_value());
  EXPECT_EQ(slurp(target), "second");

  // A folder that cannot be made: a file stands where it should be.
  put(dir.path() / "file", "x");
  const std::string blocked = (dir.path() / "file" / "sub" / "o.dxf").string();
  const auto failed = cli::write_output_file(blocked, "x");
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().message.starts_with(blocked + ": ")) << failed.error().message;
}

TEST(CliRouter, StreamedDxfOutputIsWrittenAsTheWholeBytesAre) {
  cli_test::TempFolder dir;
  const doc::Drawing d = small_drawing();
  const std::string whole = cli::save_at_header_release(d, "x.dxf")->bytes;
  // The file a convert writes: a stream, made while it is written, over an existing file.
  auto out = cli::export_for_writing(d, "x.dxf", std::nullopt);
  ASSERT_TRUE(out.has_value());
  ASSERT_TRUE(out->stream);
  EXPECT_TRUE(out->bytes.empty());
  const fs::path written = dir.path() / "out.dxf";
  put(written, "old");
  ASSERT_TRUE(cli::write_output_file(written.string(), *out).has_value());
  EXPECT_EQ(slurp(written), whole);
  EXPECT_EQ(out->size(), whole.size());
  // Other formats stay whole.
  EXPECT_FALSE(cli::export_for_writing(d, "a.svg", std::nullopt)->stream);

  // A stream that fails part-way leaves the old file as it was and no temporary file behind.
  const fs::path target = dir.path() / "kept.dxf";
  put(target, "old");
  cli::OutputBytes failing;
  failing.stream = [](const std::function<bool(std::string_view)>& sink) { return sink("0\r\nSECTION\r\n") && false; };
  const auto failed = cli::write_output_file(target.string(), failing);
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().message.starts_with(target.string() + ": ")) << failed.error().message;
  EXPECT_EQ(slurp(target), "old");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 2u);  // out.dxf and kept.dxf
}

// ---- hooks ---------------------------------------------------------------------------------

TEST(CliHooks, InstalledOnceAndWorking) {
  cli::install_engine_hooks();
  const engine::FileFormatHooks* first = engine::file_format_hooks();
  ASSERT_NE(first, nullptr);
  const auto open_file = first->open_file;
  cli::install_engine_hooks();
  EXPECT_EQ(engine::file_format_hooks()->open_file, open_file);
  // Subsystems this build does not have keep their slots empty.
  EXPECT_EQ(engine::file_format_hooks()->plot_drawing, nullptr);
  EXPECT_EQ(engine::raster_image_hook(), nullptr);
  EXPECT_EQ(engine::pdf_import_hook(), nullptr);
  EXPECT_NE(engine::save_at_version_hook(), nullptr);

  const doc::Drawing d = small_drawing();
  const auto svgz = first->save_by_extension(d, "out.svgz");
  ASSERT_FALSE(svgz.has_value());
  EXPECT_EQ(svgz.error().message, "unsupported file type `svgz`");
  const auto caps = first->save_by_extension(d, "OUT.DXF");
  ASSERT_TRUE(caps.has_value());
  std::string caps_bytes;
  ASSERT_TRUE(caps->write_into([&](std::string_view piece) {
    caps_bytes += piece;
    return true;
  }));
  EXPECT_TRUE(caps_bytes.starts_with("  0\r\nSECTION\r\n"));

  const auto opened = first->open_file(caps_bytes, "OUT.DXF");
  ASSERT_TRUE(opened.has_value()) << opened.error().message;
  EXPECT_EQ(opened->model_space.size(), 4u);
  const auto bad = first->open_file("abc", "x.png");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().message, "unsupported file type `png`");

  engine::SaveOptions binary;
  binary.binary = true;
  EXPECT_EQ(engine::save_at_version_hook()(d, "a.dwg", binary).error().message,
            "binary output is for DXF files, not `dwg`");
}

TEST(CliHooks, SaveActionsWriteTheFileAsItIsMadeAndNameWhatItLeftOut) {
  cli::install_engine_hooks();
  (void)engine::install_command_families();
  cli_test::TempFolder dir;
  doc::Drawing d = small_drawing();
  d.read_losses["picture"] = 2;  // what the file read could not keep is missing from every save
  const std::string note = "DXF: these were left out: 2 pictures";
  struct Case {
    json args;
    bool binary;
    std::optional<cli::ReleaseIndex> release;
  };
  const fs::path target = dir.path() / "out.dxf";
  for (const Case& c : {Case{{}, false, std::nullopt}, Case{{{"binary", true}}, true, std::nullopt},
                        Case{{{"version", "2000"}, {"binary", true}}, true, cli::ReleaseIndex{0}},
                        Case{{{"version", "2010"}}, false, cli::ReleaseIndex{3}}}) {
    SCOPED_TRACE(c.args.dump());
    engine::Session s = engine::new_session();
    (void)engine::open_document(s, d, "t", std::nullopt);
    put(target, "old");
    json args = c.args;
    args["path"] = target.string();
    const auto saved = engine::execute_action(s, "saveas", args);
    ASSERT_TRUE(saved.has_value()) << saved.error().to_string();
    const auto whole = cli::save_drawing_at_version(d, "x.dxf", c.binary, c.release);
    ASSERT_TRUE(whole.has_value());
    EXPECT_TRUE(slurp(target) == whole->bytes);  // not printed: a whole file
    EXPECT_EQ((*saved)["bytes"], whole->bytes.size());
    const auto& lines = s.output->lines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), note), lines.end());
  }
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u);  // no temporary file is left behind
}

// ---- info and commands ---------------------------------------------------------------------

TEST(CliInfo, SummaryPrettyCompactAndErrors) {
  cli_test::TempFolder dir;
  const fs::path file = dir.path() / "small.dxf";
  put(file, text_dxf(small_drawing()));

  const auto pretty = run({"info", file.string()});
  ASSERT_EQ(pretty.code, 0) << pretty.err;
  EXPECT_EQ(pretty.err, "");
  EXPECT_TRUE(pretty.out.starts_with("{\n  \"blockEditor\": null,\n  \"blocks\": [],\n")) << pretty.out;
  EXPECT_TRUE(pretty.out.ends_with("\n}\n"));
  const json j = json::parse(pretty.out);
  EXPECT_FALSE(j.contains("entities"));
  EXPECT_EQ(j["counts"], json::parse(R"({"Circle":1,"Line":3})"));
  EXPECT_EQ(j["entityCount"], 5);
  EXPECT_EQ(j["title"], "small.dxf");
  EXPECT_EQ(j["path"], file.string());

  const auto compact = run({"info", "--compact", file.string()});
  EXPECT_EQ(compact.out, j.dump() + "\n");  // one line, the same members in the same order

  // Nothing on standard output when the file cannot be read.
  struct Bad {
    const char* name;
    const char* bytes;
    const char* error;
  };
  const Bad bad[] = {
      {"garbage.dxf", "garbage", "error: invalid parameters for `open`: line 1: bad group code `garbage`\n"},
      {"empty.dxf", "", "error: invalid parameters for `open`: not a DXF file\n"},
      {"nosections.dxf", "0\nEOF\n", "error: invalid parameters for `open`: no sections found\n"},
  };
  for (const Bad& b : bad) {
    put(dir.path() / b.name, b.bytes);
    const auto r = run({"info", (dir.path() / b.name).string()});
    EXPECT_EQ(r.code, 1) << b.name;
    EXPECT_EQ(r.out, "") << b.name;
    EXPECT_EQ(r.err, b.error) << b.name;
  }
  const std::string missing = (dir.path() / "missing.dxf").string();
  const auto gone = run({"info", missing});
  EXPECT_EQ(gone.code, 1);
  EXPECT_EQ(gone.out, "");
  EXPECT_TRUE(gone.err.starts_with("error: invalid parameters for `open`: " + missing + ": ")) << gone.err;
  const auto unsupported = run({"info", (dir.path() / "x.png").string()});
  EXPECT_EQ(unsupported.code, 1);

  const auto not_unicode = run({"info", "bad\xff.dxf"});
  EXPECT_EQ(not_unicode.code, 1);
  EXPECT_EQ(not_unicode.err, "error: bad\xEF\xBF\xBD.dxf: the file name is not valid Unicode\n");
}

TEST(CliInfo, TextAndBinaryDxfGiveTheSameSummary) {
  cli_test::TempFolder dir;
  const doc::Drawing d = small_drawing();
  for (const std::uint8_t release : {std::uint8_t{0}, std::uint8_t{5}}) {
    put(dir.path() / "t.dxf", cli::save_drawing_at_version(d, "t.dxf", false, release)->bytes);
    put(dir.path() / "b.dxf", cli::save_drawing_at_version(d, "b.dxf", true, release)->bytes);
    const auto t = run({"info", (dir.path() / "t.dxf").string()});
    const auto b = run({"info", (dir.path() / "b.dxf").string()});
    ASSERT_EQ(t.code, 0) << t.err;
    ASSERT_EQ(b.code, 0) << b.err;
    EXPECT_EQ(summary_body(t.out), summary_body(b.out)) << int(release);
  }
  // A drawing of the shared corpus, written as text and as binary. (The two files differ in their
  // saved view and in the last digit of some coordinates, so those are not compared.)
  const fs::path corpus = ovik_test::corpus_dxf_dir();
  const fs::path text = corpus / "ldwg_example_2000.dxf";
  const fs::path binary = corpus / "ldwg_example_2000_binary.dxf";
  if (!fs::exists(text) || !fs::exists(binary)) GTEST_SKIP() << "no corpus at " << corpus;
  const auto t = run({"info", text.string()});
  const auto b = run({"info", binary.string()});
  ASSERT_EQ(t.code, 0) << t.err;
  ASSERT_EQ(b.code, 0) << b.err;
  const json jt = json::parse(t.out), jb = json::parse(b.out);
  for (const char* key : {"blocks", "counts", "currentLayer", "dimStyles", "entityCount", "layers", "layouts",
                          "linetypes", "readNotes", "skipped", "textStyles"})
    EXPECT_EQ(jt[key], jb[key]) << key;
  EXPECT_GT(jt["entityCount"].get<int>(), 0);
}

// Texts, multiline texts, attribute definitions and block references of a drawing from another
// program are read as themselves, counted by name, and written back by convert without a note.
TEST(CliInfo, TextsAndReferencesOfTheCorpusAreCountedAndWritten) {
  const fs::path corpus = ovik_test::corpus_dxf_dir();
  const fs::path example = corpus / "ldwg_example_2018.dxf";
  if (!fs::exists(example)) GTEST_SKIP() << "no corpus at " << corpus;
  const auto info = run({"info", example.string()});
  ASSERT_EQ(info.code, 0) << info.err;
  const json counts = json::parse(info.out)["counts"];
  EXPECT_EQ(counts["Text"], 2);
  EXPECT_EQ(counts["MText"], 1);
  EXPECT_EQ(counts["Attribute Definition"], 2);
  EXPECT_EQ(counts["Block Reference"], 10);
  const auto inspect = run({"run", example.string(), "--cmd", R"(drawing.inspect {"entities":true,"limit":100000})"});
  ASSERT_EQ(inspect.code, 0) << inspect.err;
  const json listed = json::parse(inspect.out.substr(inspect.out.find('{')));
  const std::set<std::string> modelled{"TEXT", "MTEXT", "ATTDEF", "INSERT", "ATTRIB"};
  for (const json& e : listed["entities"])
    if (e["type"] == "Proxy") EXPECT_FALSE(modelled.contains(e["geometry"]["dxf_type"].get<std::string>())) << e.dump();

  cli_test::TempFolder dir;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (entry.path().extension() != ".dxf") continue;
    const auto r = run({"convert", entry.path().string(), (dir.path() / "out.dxf").string()});
    ASSERT_EQ(r.code, 0) << entry.path() << ": " << r.err;
    for (const std::string& line : lines_of(r.err)) {
      if (!line.starts_with("DXF:")) continue;
      // The notes list "count TYPE" items separated by commas.
      for (const std::string kind : {" TEXT", " MTEXT", " ATTDEF", " ATTRIB", " INSERT"})
        EXPECT_TRUE(line.find(kind + ",") == std::string::npos && !line.ends_with(kind)) << entry.path() << ": " << line;
    }
  }
}

TEST(CliCommands, CatalogueAndFilter) {
  const auto all = run({"commands", "--compact"});
  ASSERT_EQ(all.code, 0);
  ASSERT_EQ(all.out.find('\n'), all.out.size() - 1);
  const json list = json::parse(all.out);
  ASSERT_TRUE(list.is_array());
  ASSERT_FALSE(list.empty());
  for (const json& e : list) {
    for (const char* key : {"aliases", "enabled", "id", "interactive", "label", "menu", "params", "shortcut"})
      EXPECT_TRUE(e.contains(key)) << e.dump() << " " << key;
    EXPECT_EQ(e.contains("disabledReason"), !e["enabled"].get<bool>()) << e.dump();
  }

  const json inspect = json::parse(run({"commands", "--compact", "INSPECT"}).out);
  ASSERT_EQ(inspect.size(), 1u);
  EXPECT_EQ(inspect[0].dump(),
            R"({"aliases":[],"enabled":true,"id":"drawing.inspect","interactive":false,"label":"Inspect Drawing",)"
            R"("menu":[],"params":"{entities?: bool, limit?: n}","shortcut":null})");
  // A tool whose handler is not built is listed, but not as enabled.
  const json wipeout = json::parse(run({"commands", "--compact", "wipeout"}).out);
  ASSERT_EQ(wipeout.size(), 1u);
  EXPECT_EQ(wipeout[0]["id"], "wipeout");
  EXPECT_EQ(wipeout[0]["enabled"], false);
  EXPECT_EQ(wipeout[0]["disabledReason"], "not available yet");
  EXPECT_EQ(run({"commands", "inspect drawing"}).out, run({"commands", "Inspect DRAWING"}).out);
  // Only the id and the title are searched: not the menu, the shortcut or the schema.
  for (const char* filter : {"zzz-nothing", "Cmd+O", "entities?", "File"}) {
    const auto r = run({"commands", filter});
    EXPECT_EQ(r.code, 0) << filter;
    EXPECT_EQ(r.out, "[]\n") << filter;
  }
  EXPECT_EQ(json::parse(run({"commands", ""}).out).size(), list.size());
}

// ---- run -----------------------------------------------------------------------------------

TEST(CliRun, StepsResultsAndTranscript) {
  const auto empty = run({"run"});
  EXPECT_EQ(empty.code, 0);
  EXPECT_EQ(empty.out, "");

  // One compact line per result, in command-line order; "limit" caps the listed entities.
  cli_test::TempFolder dir;
  put(dir.path() / "a.dxf", text_dxf(small_drawing()));
  const auto r = run({"run", (dir.path() / "a.dxf").string(), "--cmd", R"(drawing.inspect {"limit":1})", "--metric",
                      "--cmd", "drawing.inspect"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 2u);
  // The metric drawing opens after the file but before any step: it is the active one.
  const json first = json::parse(lines[0]);
  EXPECT_EQ(first["entities"].size(), 0u);
  EXPECT_EQ(first["title"], "Drawing1");
  EXPECT_EQ(first.dump(), lines[0]);

  const auto limited = run({"run", (dir.path() / "a.dxf").string(), "--cmd", R"(drawing.inspect {"limit":1})"});
  const json one = json::parse(limited.out);
  ASSERT_EQ(one["entities"].size(), 1u);
  EXPECT_EQ(one["entities"][0]["type"], "Line");

  // Lines the steps print go to standard error: here the values of the Lisp expressions.
  const auto script = run({"run", "--script", R"((setq a 1)\n(setq b 2))"});
  EXPECT_EQ(script.code, 0);
  EXPECT_EQ(script.out, "");
  EXPECT_EQ(script.err, "1\n2\n");

  // The first failure ends the run: later steps, the transcript and the save do not happen.
  const fs::path saved = dir.path() / "never.dxf";
  const auto failed = run({"run", "--cmd", "drawing.inspect", "--script", "(setq a 1)", "--cmd", "nosuch", "--cmd",
                           "drawing.inspect", "--save", saved.string()});
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(lines_of(failed.out).size(), 1u);
  EXPECT_EQ(failed.err, "error: unknown command `nosuch`\n");
  EXPECT_FALSE(fs::exists(saved));

  // Every script file is read before the first step runs.
  const auto missing = run({"run", "--cmd", "drawing.inspect", "--script-file", (dir.path() / "no.scr").string()});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_TRUE(missing.err.starts_with("error: " + (dir.path() / "no.scr").string() + ": ")) << missing.err;
}

TEST(CliRun, SaveExportAndCreatedFolder) {
  cli_test::TempFolder dir;
  const fs::path out = dir.path() / "new" / "deeper" / "c.dxf";
  const auto r = run({"run", "--script", "(setq a 1)", "--save", out.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto err = lines_of(r.err);
  ASSERT_GE(err.size(), 2u);
  EXPECT_EQ(err[err.size() - 2], "created the folder " + (dir.path() / "new").string() + ", which did not exist");
  EXPECT_EQ(err.back(), "wrote " + out.string() + " (" + std::to_string(fs::file_size(out)) + " bytes)");

  // The saved drawing reads back.
  const auto info = run({"info", "--compact", out.string()});
  ASSERT_EQ(info.code, 0) << info.err;
  EXPECT_EQ(json::parse(info.out)["entityCount"], 0);

  // --export to a DXF writes like --save; an unsupported one writes nothing.
  const fs::path exported = dir.path() / "e.dxf";
  EXPECT_EQ(run({"run", "--export", exported.string()}).code, 0);
  EXPECT_TRUE(fs::exists(exported));
  const fs::path odd = dir.path() / "e.xyz";
  const auto refused = run({"run", "--export", odd.string()});
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err, "error: unsupported file type `xyz`\n");
  EXPECT_FALSE(fs::exists(odd));

  // An existing input given again as the output needs --in-place.
  const auto same = run({"run", out.string(), "--save", out.string()});
  EXPECT_EQ(same.code, 2);
  EXPECT_EQ(run({"run", out.string(), "--save", out.string(), "--in-place"}).code, 0);
}

TEST(CliRun, DrawingStepsChainingAndUnfinishedCommands) {
  // A handle returned by one --cmd stands for "{last}" in the next.
  const auto chained = run({"run", "--cmd", R"(circle {"center":[0,0],"radius":5})", "--cmd",
                            R"(line {"points":[[0,0],[1,1],[2,0]]})", "--script", "circle 9,9 1\n", "--cmd",
                            R"(drawing.inspect {"limit":1,"echo":["{last}"]})"});
  ASSERT_EQ(chained.code, 0) << chained.err;
  const auto out = lines_of(chained.out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], R"({"handle":"100"})");
  EXPECT_EQ(out[1], R"({"handles":["101","102"]})");
  const json summary = json::parse(out[2]);
  EXPECT_EQ(summary["counts"], json::parse(R"({"Circle":2,"Line":2})"));
  EXPECT_EQ(summary["entities"].size(), 1u);

  // A script that ends while its command still asks for input says so; the run succeeds.
  const auto waiting = run({"run", "--script", "circle 0,0"});
  EXPECT_EQ(waiting.code, 0);
  EXPECT_EQ(waiting.err,
            "Command: CIRCLE\nnote: --script ended while CIRCLE still waited for input; the command was left "
            "unfinished\n");
  // A refused entry is answered at the prompt, which asks again; the run says how many there were.
  const auto refused = run({"run", "--script", "circle 0,0\nbanana\n5"});
  EXPECT_EQ(refused.code, 0);
  EXPECT_TRUE(refused.err.ends_with("note: --script: 1 entry was refused (the messages are above)\n")) << refused.err;
}

TEST(CliRun, FailedStandardOutputSkipsLaterLinesButTheRunGoesOn) {
  cli_test::TempFolder dir;
  const fs::path file = dir.path() / "kept.dxf";
  for (const std::errc failure : {std::errc::no_space_on_device, std::errc::broken_pipe}) {
    ovik::cli::StringWriter out, err;
    out.fail_with = std::make_error_code(failure);
    const int code = ovik::cli::run_cli({"run", "--cmd", "drawing.inspect", "--cmd", "drawing.inspect", "--save",
                                         file.string()},
                                        out, err, cli_test::env_of({{"OVIK_LOCALE", "en"}}));
    const bool pipe = failure == std::errc::broken_pipe;
    EXPECT_EQ(code, pipe ? 0 : 1);
    const std::string wrote = "wrote " + file.string() + " (" + std::to_string(fs::file_size(file)) + " bytes)\n";
    EXPECT_EQ(err.text, pipe ? wrote : "ovik-cli: can't write to stdout: No space left on device\n" + wrote);
    fs::remove(file);
  }
}

// ---- convert -------------------------------------------------------------------------------

TEST(CliConvert, WritesNotesAndLeavesOutputAloneOnFailure) {
  cli_test::TempFolder dir;
  const fs::path in = dir.path() / "in.dxf";
  put(in, text_dxf(small_drawing()));
  const fs::path out = dir.path() / "out" / "copy";
  const auto r = run({"convert", in.string(), out.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "created the folder " + (dir.path() / "out").string() + ", which did not exist\nwrote " +
                       out.string() + " (" + std::to_string(fs::file_size(out)) + " bytes)\n");
  const json before = json::parse(run({"info", in.string()}).out);
  const json after = json::parse(run({"info", out.string()}).out);
  EXPECT_EQ(after["counts"], before["counts"]);
  EXPECT_EQ(after["entityCount"], before["entityCount"]);

  // A truncated file opens with the reader's note, shown with the input's name.
  const std::string whole = slurp(in);
  const fs::path cut = dir.path() / "cut.dxf";
  put(cut, whole.substr(0, whole.rfind("  0\r\nEOF")));
  const auto noted = run({"convert", cut.string(), (dir.path() / "cut-out.dxf").string()});
  EXPECT_EQ(noted.code, 0) << noted.err;
  EXPECT_TRUE(noted.err.starts_with(cut.string() + ": DXF: ")) << noted.err;

  // Records that could not be read: the reader's note, then one line with the total and kinds.
  struct Unread {
    std::string prefix, blocks, line;
  };
  const Unread unread[] = {
      {"  0\r\nFOO\r\n  0\r\nBAR\r\n", "  0\r\nSTRAY\r\n",
       ": 3 records could not be read and are left out ((no section), BLOCKS)"},
      {"  0\r\nFOO\r\n", "", ": 1 record could not be read and are left out ((no section))"},
  };
  for (const Unread& u : unread) {
    std::string bytes = u.prefix + whole;
    const std::string blocks = "  2\r\nBLOCKS\r\n";
    bytes.insert(bytes.find(blocks) + blocks.size(), u.blocks);
    const fs::path file = dir.path() / "unread.dxf";
    put(file, bytes);
    const auto r2 = run({"convert", file.string(), (dir.path() / "unread-out.dxf").string()});
    ASSERT_EQ(r2.code, 0) << r2.err;
    const auto lines = lines_of(r2.err);
    ASSERT_EQ(lines.size(), 3u) << r2.err;
    EXPECT_TRUE(lines[0].starts_with(file.string() + ": DXF: ")) << lines[0];
    EXPECT_EQ(lines[1], file.string() + u.line);
  }

  // A failed read or an unwritable format leaves an existing output byte for byte, and no
  // temporary file behind.
  const fs::path target = dir.path() / "keep.dxf";
  put(target, "keep me");
  put(dir.path() / "bad.dxf", "garbage");
  const auto bad = run({"convert", (dir.path() / "bad.dxf").string(), target.string()});
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(slurp(target), "keep me");
  const fs::path svgz = dir.path() / "x.svgz";
  const auto refused = run({"convert", in.string(), svgz.string()});
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err, "error: unsupported file type `svgz`\n");
  EXPECT_FALSE(fs::exists(svgz));
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".ovik-tmp-"), std::string::npos) << e.path();

  // The same file through a hard link is refused; --in-place rewrites it.
  const fs::path hard = dir.path() / "hard.dxf";
  fs::create_hard_link(in, hard);
  EXPECT_EQ(run({"convert", in.string(), hard.string()}).code, 2);
  const auto in_place = run({"convert", in.string(), in.string(), "--in-place"});
  EXPECT_EQ(in_place.code, 0) << in_place.err;
  EXPECT_EQ(json::parse(run({"info", in.string()}).out)["entityCount"], 5);
}

// ---- framing and chaining ------------------------------------------------------------------

TEST(CliFraming, ExportFrameFollowsTheViewTheStepsLeft) {
  engine::Session s = engine::new_session();
  engine::start_new_drawing(s, false);
  engine::DocumentSlot& slot = s.documents.back();
  slot.views = {{std::nullopt, engine::View{{5, 5}, 10.0, 0.0}}};
  const auto snaps = cli::snapshot_model_views(s);
  using F = cli::Framing;
  const cli::WindowRect current{-2.5, 0, 12.5, 10};
  EXPECT_EQ(*cli::resolve_export_frame(s, F::Current, std::nullopt, nullptr), current);
  EXPECT_EQ(*cli::resolve_export_frame(s, F::Auto, std::nullopt, &snaps), std::nullopt);
  EXPECT_EQ(*cli::resolve_export_frame(s, F::Extents, std::nullopt, &snaps), std::nullopt);
  const cli::WindowRect w{0, 0, 1, 1};
  EXPECT_EQ(*cli::resolve_export_frame(s, F::Window, w, &snaps), w);

  slot.views[0].second.height = 20.0;  // zoomed out
  EXPECT_EQ(*cli::resolve_export_frame(s, F::Auto, std::nullopt, &snaps), (cli::WindowRect{-10, -5, 20, 15}));
  EXPECT_EQ(*cli::resolve_export_frame(s, F::Auto, std::nullopt, nullptr), std::nullopt);  // convert
  slot.views[0].second.height = 10.0;  // back to the very same view
  EXPECT_EQ(*cli::resolve_export_frame(s, F::Auto, std::nullopt, &snaps), std::nullopt);

  // A document opened by a step has no snapshot: the extents.
  engine::start_new_drawing(s, false);
  EXPECT_EQ(*cli::resolve_export_frame(s, F::Auto, std::nullopt, &snaps), std::nullopt);
  s.documents.back().views.clear();
  EXPECT_EQ(cli::resolve_export_frame(s, F::Current, std::nullopt, &snaps).error().message,
            "--view current: the drawing has no model-space view");
}

TEST(CliChaining, LastHandleSubstitutionAndCollection) {
  engine::Session s = engine::new_session();
  doc::Drawing d = doc::new_imperial_drawing();
  const doc::Handle a = *doc::add_entity(d, doc::SpaceRef::model(), {}, doc::make_kind(doc::Line{{0, 0, 0}, {1, 0, 0}}));
  const doc::Handle b = *doc::add_entity(d, doc::SpaceRef::paper("Layout1"), {}, doc::make_kind(doc::Line{}));
  (void)engine::open_document(s, std::move(d), "t", std::nullopt);
  const std::string ha = doc::handle_hex(a), hb = doc::handle_hex(b);

  const json args = json::parse(R"({"handle":"{last}","list":["{last}",{"deep":"{last}"}],"other":"{LAST}",)"
                                R"("spaced":" {last}","n":1})");
  const auto replaced = cli::substitute_last_handle(args, doc::Handle{256}, "x");
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(replaced->dump(),
            R"({"handle":"100","list":["100",{"deep":"100"}],"n":1,"other":"{LAST}","spaced":" {last}"})");
  EXPECT_EQ(cli::substitute_last_handle(json("{last}"), doc::Handle{0x2B}, "x")->dump(), R"("2B")");
  EXPECT_EQ(cli::substitute_last_handle(args, std::nullopt, "viewport.set").error().message,
            "--cmd viewport.set: `{last}` needs an earlier --cmd in this run to have returned a handle");

  struct Case {
    std::string result;
    std::vector<doc::Handle> handles;
  };
  // A handle key's value is level 1; each array adds one: the string is at level 16, then 17.
  std::string deep = "\"" + ha + "\"";
  for (int i = 0; i < 15; ++i) deep = "[" + deep + "]";
  const std::vector<Case> cases = {
      {R"({"handles":[")" + ha + R"(",")" + hb + R"("]})", {a, b}},
      {R"({"handles":[")" + ha + R"(","FFFF"]})", {a}},
      {R"({"count":3,"created":[")" + ha + R"("]})", {}},
      {R"([")" + ha + R"(",5])", {}},
      {R"([")" + ha + R"(",")" + hb + R"("])", {a, b}},
      {R"({"z":{"handle":")" + ha + R"("},"a":{"handle":")" + hb + R"("}})", {b, a}},
      {"\"" + hb + "\"", {b}},
      {R"({"handles":)" + deep + "}", {a}},
      {R"({"handles":[)" + deep + "]}", {}},
      {"null", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(cli::collect_result_handles(s, json::parse(c.result)), c.handles) << c.result;

  const std::vector<doc::Handle> none, some{a, b};
  EXPECT_EQ(cli::update_remembered_handle(std::nullopt, 1, 1, &some), b);
  EXPECT_EQ(cli::update_remembered_handle(a, 1, 1, &none), a);
  EXPECT_EQ(cli::update_remembered_handle(a, 1, 1, nullptr), a);
  EXPECT_EQ(cli::update_remembered_handle(a, 1, 2, nullptr), std::nullopt);
  EXPECT_EQ(cli::update_remembered_handle(a, std::nullopt, std::nullopt, nullptr), a);
  EXPECT_EQ(cli::update_remembered_handle(a, 1, 2, &some), b);

  // In a run: "{last}" with nothing before it fails before its action runs.
  const auto r = run({"run", "--cmd", "drawing.inspect", "--cmd", R"(drawing.inspect {"limit":"{last}"})"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(lines_of(r.out).size(), 1u);
  EXPECT_EQ(r.err, "error: --cmd drawing.inspect: `{last}` needs an earlier --cmd in this run to have returned a handle\n");
}

// What a picture cannot draw is the picture's own note; this one only says what that list does
// not: the OLE objects shown by their frames alone.
TEST(CliExportNotes, ProxiesWithoutGraphicsAndOleFrames) {
  doc::Drawing d = doc::new_imperial_drawing();
  const auto proxy = [&](const char* type, std::vector<doc::DxfGroup> tags, bool graphics) {
    doc::Unknown u;
    u.dxf_type = type;
    u.tags = std::move(tags);
    if (graphics) u.graphics.push_back(doc::Entity{});
    (void)doc::add_entity(d, doc::SpaceRef::model(), {}, doc::make_kind(std::move(u)));
  };
  EXPECT_EQ(cli::proxy_export_notes(d, "in.dxf"), std::nullopt);
  proxy("ZOMBIE", {}, false);
  proxy("ACAD_PROXY_ENTITY", {}, false);
  proxy("ZOMBIE", {}, false);
  proxy("DRAWN", {}, true);
  proxy("ole2frame", {{10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}}, false);
  proxy("OLE2FRAME", {{10, "0"}}, false);  // no corners: not drawn at all
  EXPECT_EQ(cli::proxy_export_notes(d, "in.dxf"),
            "in.dxf: 1 OLE object shown as the frame only (the OLE content is not drawn)");
}

// ---- the built program ---------------------------------------------------------------------

TEST(CliExecutable, DrawingSubcommandsEndToEnd) {
  const cli_test::Env env{{"OVIK_LOCALE", "en"}};
  const auto head = cli_test::run_exe({"commands"}, env, cli_test::Stdout::ClosedPipe);
  EXPECT_EQ(head.code, 0);
  EXPECT_EQ(head.err, "");

  cli_test::TempFolder dir;
  const fs::path out = dir.path() / "made" / "c.dxf";
  const auto saved = cli_test::run_exe(
      {"run", "--script", "circle 0,0 5", "--cmd", R"(drawing.inspect {"limit":1})", "--save", out.string()}, env);
  ASSERT_EQ(saved.code, 0) << saved.err;
  EXPECT_EQ(json::parse(saved.out)["entities"].size(), 1u);
  EXPECT_EQ(saved.err, "Command: CIRCLE\ncreated the folder " + (dir.path() / "made").string() +
                           ", which did not exist\nwrote " + out.string() + " (" + std::to_string(fs::file_size(out)) +
                           " bytes)\n");
  const auto info = cli_test::run_exe({"info", "--compact", out.string()}, env);
  ASSERT_EQ(info.code, 0) << info.err;
  EXPECT_EQ(json::parse(info.out)["title"], "c.dxf");
  EXPECT_EQ(json::parse(info.out)["counts"], json::parse(R"({"Circle":1})"));
  const auto full = cli_test::run_exe({"info", out.string()}, env, cli_test::Stdout::DevFull);
  EXPECT_EQ(full.code, 1);
  EXPECT_EQ(full.err, "ovik-cli: can't write to stdout: No space left on device\n");
}

// Outputs that are not regular files: standard output and a FIFO get the bytes written into
// them and stay what they are; a folder is refused with a clear error and kept as it was.
TEST(CliExecutable, OutputsThatAreNotRegularFiles) {
  const cli_test::Env env{{"OVIK_LOCALE", "en"}};
  cli_test::TempFolder dir;
  const fs::path in = dir.path() / "in.dxf";
  put(in, text_dxf(small_drawing()));
  const fs::path copy = dir.path() / "copy.dxf";
  ASSERT_EQ(run({"convert", in.string(), copy.string()}).code, 0);
  const std::string expected = slurp(copy);

  const auto piped = cli_test::run_exe({"convert", in.string(), "/dev/stdout"}, env);
  ASSERT_EQ(piped.code, 0) << piped.err;
  EXPECT_TRUE(piped.out == expected) << piped.out.size() << " bytes of " << expected.size();
  EXPECT_EQ(piped.err, "wrote /dev/stdout (" + std::to_string(expected.size()) + " bytes)\n");

  const fs::path fifo = dir.path() / "pipe.dxf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"convert", in.string(), fifo.string()},
        std::vector<std::string>{"run", in.string(), "--save", fifo.string()},
        std::vector<std::string>{"run", in.string(), "--export", fifo.string()}}) {
    auto received = test_fifo::read_async(fifo);
    const auto r = run(args);
    EXPECT_EQ(r.code, 0) << args[0] << " " << args[2] << ": " << r.err;
    const std::string got = received.get();
    EXPECT_TRUE(got == expected) << args[2] << ": " << got.size() << " bytes of " << expected.size();
    EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo) << args[2];
  }

  const fs::path folder = dir.path() / "folder.dxf";
  fs::create_directories(folder);
  put(folder / "inside.txt", "");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"convert", in.string(), folder.string()},
        std::vector<std::string>{"run", "--save", folder.string()}}) {
    const auto r = run(args);
    EXPECT_EQ(r.code, 1) << args[0];
    EXPECT_EQ(r.err, "error: " + folder.string() + ": is a folder, not a file\n") << args[0];
    EXPECT_TRUE(fs::exists(folder / "inside.txt")) << args[0];
  }
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_FALSE(e.path().filename().string().starts_with(".ovik-tmp-")) << e.path();
}

// Every way the reader refuses a file reaches the user as one error line, with nothing on
// standard output.
TEST(CliExecutable, ReaderErrorsOfInfo) {
  cli_test::TempFolder dir;
  const std::string lines = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n1\n 20\n2\n  0\nENDSEC\n  0\nEOF\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;
    cli_test::Env env;
  };
  const Case cases[] = {
      {"empty.dxf", "", "not a DXF file", {}},
      {"code.dxf", "  0\nSECTION\n  x\nHEADER\n", "line 3: bad group code `x`", {}},
      {"cut.dxf", "  0\nSECTION\n  2\n", "unexpected end of file", {}},
      {"nosection.dxf", "  0\nEOF\n", "no sections found", {}},
      {"sentinel.dxf", "AutoCAD Binary DXF\r\n",
       "binary DXF: the file must start with the 22 bytes `AutoCAD Binary DXF\\r\\n\\x1a\\0`", {}},
      {"large.dxf", lines,
       "drawing too large: 7 DXF group codes, more than the 3 Tessaron reads (set OVIK_MAX_DXF_TAGS to read more)",
       {{"OVIK_MAX_DXF_TAGS", "3"}}},
      // DWG goes to the program's own worker process, whose reader finds the file cut short.
      {"a.dwg", "AC1032 header",
       "DWG: file header read failed, returning partial document: IO error: failed to fill whole buffer", {}},
      {"empty.dwg", "", "the file is empty, not a DWG file", {}},
      {"text.dwg", "not a drawing", "not a DWG file: it does not begin with a DWG version such as AC1032", {}},
      {"a.svg", "<svg/>", "SVG files are not available in this build", {}},
      {"a.png", "\x89PNG\r\n\x1a\n", "unsupported file type `png`", {}},
      {"a.pdf", "%PDF-1.4\n", "PDF import is not available in this build", {}},
  };
  for (const Case& c : cases) {
    const fs::path file = dir.path() / c.name;
    put(file, c.bytes);
    cli_test::Env env = c.env;
    env["OVIK_LOCALE"] = "en";
    const auto r = cli_test::run_exe({"info", file.string()}, env);
    EXPECT_EQ(r.code, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, "error: invalid parameters for `open`: " + c.error + "\n") << c.name;
  }
}

}  // namespace cli_subcommand_tests
