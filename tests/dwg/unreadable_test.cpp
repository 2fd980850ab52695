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

TEST(UnreadableDwg, CutAndChangedDrawingsFailOrConvertWithTheirLossesNamed) {
  const fs::path dir = corpus_dwg_dir();
  const std::string dwg2000 = ovik_test::read_file_bytes(dir / "ldwg_example_2000.dwg");
  const std::string dwg2004 = ovik_test::read_file_bytes(dir / "ldwg_example_2004.dwg");
  const std::string dwg2018 = ovik_test::read_file_bytes(dir / "ldwg_example_2018.dwg");
  if (dwg2000.empty() || dwg2004.empty() || dwg2018.empty()) GTEST_SKIP() << "no corpus at " << dir;
  const std::string py = ovik_test::python_with_ezdxf();

  struct Case {
    const char* what;
    const std::string* whole;
    std::function<std::string(const std::string&)> damage;
  };
  const Case cases[] = {
      {"2004 cut at 60 %", &dwg2004, [](const std::string& b) { return b.substr(0, b.size() * 6 / 10); }},
      {"2004 cut at 10 %", &dwg2004, [](const std::string& b) { return b.substr(0, b.size() / 10); }},
      {"2000, 40 bytes changed past the middle", &dwg2000, [](const std::string& b) { return changed_bytes(b, 0.5, 40, 7); }},
      {"2000, 400 bytes changed past a fifth", &dwg2000, [](const std::string& b) { return changed_bytes(b, 0.2, 400, 11); }},
      {"2000, 4 KiB of 0xFF at 70 %", &dwg2000, [](const std::string& b) { return overwritten(b, 0.7, 4096, '\xff'); }},
      {"2000, file header zeroed after the version", &dwg2000, [](const std::string& b) {
         std::string out = b;
         for (std::size_t i = 6; i < 0x80 && i < out.size(); ++i) out[i] = '\0';
         return out;
       }},
      {"2018, 40 bytes changed past the middle", &dwg2018, [](const std::string& b) { return changed_bytes(b, 0.5, 40, 7); }},
      {"2018, 400 bytes changed past a fifth", &dwg2018, [](const std::string& b) { return changed_bytes(b, 0.2, 400, 13); }},
      {"2018, 4 KiB of zeros at 70 %", &dwg2018, [](const std::string& b) { return overwritten(b, 0.7, 4096, '\0'); }},
      {"2018, one byte changed in the page map", &dwg2018, [](const std::string& b) {
         std::string out = b;
         out[0x100] = static_cast<char>(out[0x100] ^ 0x01);
         return out;
       }},
  };

  ovik_test::TempFolder tmp;
  const fs::path in = tmp.path() / "in.dwg";
  const fs::path out = tmp.path() / "out.dxf";
  // Entities of the intact drawings' conversions, for telling whether a damaged one lost some.
  std::vector<std::pair<const std::string*, long>> intact;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(in, c.damage(*c.whole));
    std::error_code ec;
    fs::remove(out, ec);
    const CliRun r = run_cli("convert '" + in.string() + "' '" + out.string() + "'");
    expect_no_worker_failure(r, c.what);
    ASSERT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.exit_code << "\n" << r.output;
    if (r.exit_code == 1) {
      EXPECT_EQ(line_count(r.output), 1u) << r.output;
      EXPECT_NE(r.output.find("DWG"), std::string::npos) << r.output;
      expect_only(tmp.path(), {"in.dwg"}, c.what);
      continue;
    }
    ASSERT_TRUE(fs::is_regular_file(out)) << r.output;
    expect_only(tmp.path(), {"in.dwg", "out.dxf"}, c.what);
    if (py.empty()) continue;
    std::string said;
    const long entities = ezdxf_entity_count(py, out, said);
    ASSERT_GE(entities, 0) << "ezdxf: " << said;
    auto known = std::find_if(intact.begin(), intact.end(), [&](const auto& p) { return p.first == c.whole; });
    if (known == intact.end()) {
      write_file(in, *c.whole);
      const fs::path whole_out = tmp.path() / "whole.dxf";
      ASSERT_EQ(run_cli("convert '" + in.string() + "' '" + whole_out.string() + "'").exit_code, 0);
      intact.emplace_back(c.whole, ezdxf_entity_count(py, whole_out, said));
      fs::remove(whole_out, ec);
      known = std::prev(intact.end());
    }
    // Fewer entities than the intact drawing gives, an empty drawing above all, must come with
    // the note on the records that couldn't be read.
    if (entities < known->second) {
      EXPECT_NE(r.output.find("couldn't be read and"), std::string::npos)
          << entities << " entities against " << known->second << " of the intact drawing\n"
          << r.output;
    }
  }
}

}  // namespace unreadable_dwg_tests
