// DWG files `convert` cannot read end in one clear error line and exit 1 with no file written;
// damaged copies of real drawings either fail that way or give a DXF that ezdxf reads, and a
// drawing that lost records says so. No case may end in the worker's crash or time-out message.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "test_files.hpp"

namespace unreadable_dwg_tests {

namespace fs = std::filesystem;

struct CliRun {
  int exit_code = -1;
  std::string output;  // standard output and error together
};

CliRun run_cli(const std::string& args) {
  const auto r = ovik_test::run_shell("'" + std::string(ovik_test::cli_exe()) + "' " + args + " 2>&1");
  return {WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1, r.output};
}

void write_file(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::size_t line_count(std::string_view s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

fs::path corpus_dwg_dir() { return ovik_test::corpus_dxf_dir().parent_path() / "dwg"; }

// What a run may never say, whatever the file: the worker's crash and its time-out.
void expect_no_worker_failure(const CliRun& r, const std::string& what) {
  EXPECT_EQ(r.output.find("the DWG worker stopped while reading this file"), std::string::npos) << what << "\n"
                                                                                                  << r.output;
  EXPECT_EQ(r.output.find("took too long"), std::string::npos) << what << "\n" << r.output;
}

// Nothing but the files the test put there: no output and no temporary file left behind.
void expect_only(const fs::path& dir, const std::vector<std::string>& names, const std::string& what) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << what << ": left " << name;
  }
}

TEST(UnreadableDwg, TooShortOlderAndLegacyFilesFailWithOneLine) {
  ovik_test::TempFolder tmp;
  struct Case {
    const char* what;
    std::string bytes;
    std::string sentence;
  };
  const Case cases[] = {
      {"2000 version text and a zero", std::string("AC1015\0", 7), "file header read failed"},
      {"R10", "AC1006" + std::string(1024, '\0'), "Unsupported CAD version: \"AC1006\""},
      {"release 12", "AC1009" + std::string(1024, '\0'), "DWG: legacy AC1009 read failed: "},
  };
  const fs::path in = tmp.path() / "in.dwg";
  const fs::path out = tmp.path() / "out.dxf";
  for (const Case& c : cases) {
    write_file(in, c.bytes);
    for (const std::string& args : {"convert '" + in.string() + "' '" + out.string() + "'", "info '" + in.string() + "'"}) {
      const std::string what = std::string(c.what) + ", " + args.substr(0, args.find(' '));
      const CliRun r = run_cli(args);
      EXPECT_EQ(r.exit_code, 1) << what << "\n" << r.output;
      EXPECT_EQ(line_count(r.output), 1u) << what << "\n" << r.output;
      EXPECT_NE(r.output.find(c.sentence), std::string::npos) << what << "\n" << r.output;
      expect_no_worker_failure(r, what);
      expect_only(tmp.path(), {"in.dwg"}, what);
    }
  }
}

// Entities of every layout and block of a DXF as ezdxf reads it, after an audit that must find
// no error; -1 when ezdxf cannot read the file or its audit finds errors.
long ezdxf_entity_count(const std::string& py, const fs::path& dxf, std::string& said) {
  const auto r = ovik_test::run_shell(
      py +
      " -c \"import sys, ezdxf\n"
      "doc = ezdxf.readfile(sys.argv[1])\n"
      "audit = doc.audit()\n"
      "for e in audit.errors: print('audit:', e.message)\n"
      "print(-1 if audit.has_errors else sum(len(b) for b in doc.blocks))\" '" +
      dxf.string() + "' 2>&1");
  said = r.output;
  if (r.status != 0) return -1;
  const std::size_t last = r.output.find_last_of('\n', r.output.size() - 2);
  const std::string tail = r.output.substr(last == std::string::npos ? 0 : last + 1);
  try {
    return std::stol(tail);
  } catch (...) {
    return -1;
  }
}

// A damaged file: a fixed-seed walk changes `count` bytes from `from` (a fraction of the file)
// to its end, so every run damages the same bytes.
std::string changed_bytes(std::string bytes, double from, std::size_t count, std::uint32_t seed) {
  const std::size_t start = static_cast<std::size_t>(static_cast<double>(bytes.size()) * from);
  if (start >= bytes.size()) return bytes;
  std::uint32_t state = seed;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    const std::size_t at = start + (state >> 8) % (bytes.size() - start);
    bytes[at] = static_cast<char>(static_cast<unsigned char>(bytes[at]) ^ (0x5Au + (state & 0x7Fu)));
  }
  return bytes;
}

// A run of `length` bytes at `from` (a fraction of the file) set to `value`.
std::string overwritten(std::string bytes, double from, std::size_t length, char value) {
  const std::size_t start = static_cast<std::size_t>(static_cast<double>(bytes.size()) * from);
  for (std::size_t i = start; i < bytes.size() && i < start + length; ++i) bytes[i] = value;
  return bytes;
}

// Runs `convert` on damaged copies of corpus drawings: each must fail with one error line and no
// file, or give a DXF that ezdxf reads with a clean audit; one with fewer entities than the
// intact drawing gives (an empty drawing above all) must carry the unreadable-records note.
class DamagedDrawings {
 public:
  DamagedDrawings() : py_(ovik_test::python_with_ezdxf()) {}

  void check(const std::string& what, const std::string& whole, const std::string& damaged) {
    SCOPED_TRACE(what);
    const fs::path in = tmp_.path() / "in.dwg";
    const fs::path out = tmp_.path() / "out.dxf";
    write_file(in, damaged);
    std::error_code ec;
    fs::remove(out, ec);
    const CliRun r = run_cli("convert '" + in.string() + "' '" + out.string() + "'");
    expect_no_worker_failure(r, what);
    ASSERT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.exit_code << "\n" << r.output;
    if (r.exit_code == 1) {
      EXPECT_EQ(line_count(r.output), 1u) << r.output;
      EXPECT_NE(r.output.find("DWG"), std::string::npos) << r.output;
      expect_only(tmp_.path(), {"in.dwg"}, what);
      return;
    }
    ASSERT_TRUE(fs::is_regular_file(out)) << r.output;
    expect_only(tmp_.path(), {"in.dwg", "out.dxf"}, what);
    if (py_.empty()) return;
    std::string said;
    const long entities = ezdxf_entity_count(py_, out, said);
    ASSERT_GE(entities, 0) << "ezdxf: " << said << "\n" << r.output;
    const long intact = intact_entities(whole);
    if (entities < intact) {
      EXPECT_NE(r.output.find("couldn't be read and"), std::string::npos)
          << entities << " entities against " << intact << " of the intact drawing\n"
          << r.output;
    }
  }

 private:
  long intact_entities(const std::string& whole) {
    for (const auto& [bytes, n] : intact_)
      if (bytes == &whole) return n;
    const fs::path in = tmp_.path() / "in.dwg";
    const fs::path out = tmp_.path() / "whole.dxf";
    write_file(in, whole);
    EXPECT_EQ(run_cli("convert '" + in.string() + "' '" + out.string() + "'").exit_code, 0);
    std::string said;
    const long n = ezdxf_entity_count(py_, out, said);
    std::error_code ec;
    fs::remove(out, ec);
    intact_.emplace_back(&whole, n);
    return n;
  }

  std::string py_;
  ovik_test::TempFolder tmp_;
  std::vector<std::pair<const std::string*, long>> intact_;
};

std::string corpus_dwg(const char* release) {
  return ovik_test::read_file_bytes(corpus_dwg_dir() / (std::string("ldwg_example_") + release + ".dwg"));
}

TEST(UnreadableDwg, CutAndChangedDrawingsFailOrConvertWithTheirLossesNamed) {
  const std::string dwg2000 = corpus_dwg("2000");
  const std::string dwg2004 = corpus_dwg("2004");
  const std::string dwg2018 = corpus_dwg("2018");
  if (dwg2000.empty() || dwg2004.empty() || dwg2018.empty()) GTEST_SKIP() << "no corpus at " << corpus_dwg_dir();

  struct Case {
    const char* what;
    const std::string& whole;
    std::function<std::string(const std::string&)> damage;
  };
  const auto cut = [](double at) {
    return [at](const std::string& b) { return b.substr(0, static_cast<std::size_t>(static_cast<double>(b.size()) * at)); };
  };
  const Case cases[] = {
      {"2004 cut at 60 %", dwg2004, cut(0.6)},
      {"2004 cut at 10 %", dwg2004, cut(0.1)},
      {"2004, 16 bytes changed past 80 %", dwg2004, [](const std::string& b) { return changed_bytes(b, 0.8, 16, 9); }},
      {"2000 cut at 60 %", dwg2000, cut(0.6)},
      {"2000, 64 bytes changed in the last tenth", dwg2000, [](const std::string& b) { return changed_bytes(b, 0.9, 64, 5); }},
      {"2000, 400 bytes changed past a fifth", dwg2000, [](const std::string& b) { return changed_bytes(b, 0.2, 400, 11); }},
      {"2000, 4 KiB of zeros at 30 %", dwg2000, [](const std::string& b) { return overwritten(b, 0.3, 4096, '\0'); }},
      {"2000, file header zeroed after the version", dwg2000, [](const std::string& b) {
         std::string out = b;
         for (std::size_t i = 6; i < 0x80 && i < out.size(); ++i) out[i] = '\0';
         return out;
       }},
      {"2018 cut at 60 %", dwg2018, cut(0.6)},
      {"2018, 400 bytes changed past a fifth", dwg2018, [](const std::string& b) { return changed_bytes(b, 0.2, 400, 13); }},
      {"2018, 4 KiB of zeros at 70 %", dwg2018, [](const std::string& b) { return overwritten(b, 0.7, 4096, '\0'); }},
  };
  DamagedDrawings run;
  for (const Case& c : cases) run.check(c.what, c.whole, c.damage(c.whole));
}

// A damaged polyface mesh whose faces name vertices it no longer has: the drawing keeps the
// mesh's records as they were read, and the DXF written must still be readable. Disabled until
// the DXF writer keeps a kept POLYLINE together with its VERTEX and SEQEND records: today it
// writes the POLYLINE alone and ezdxf refuses the file ("Expected DXF entity SOLID or SEQEND").
TEST(UnreadableDwg, DamagedPolyfaceMeshLeavesAReadableDxf) {
  const std::string dwg2004 = corpus_dwg("2004");
  if (dwg2004.empty()) GTEST_SKIP() << "no corpus at " << corpus_dwg_dir();
  std::string damaged = dwg2004;
  for (std::size_t i = 61878; i < 61878 + 256 && i < damaged.size(); ++i) damaged[i] = '\0';
  DamagedDrawings run;
  run.check("2004, 256 zeros at byte 61878", dwg2004, damaged);
}

}  // namespace unreadable_dwg_tests
