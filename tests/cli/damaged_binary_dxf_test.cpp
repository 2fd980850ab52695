// Damaged binary DXF files of other programs: a few bytes changed anywhere give a clear error, or
// a DXF that an independent reader (ezdxf) reads; never a success with an unreadable output.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_test_util.hpp"
#include "test_files.hpp"

namespace damaged_binary_dxf_tests {

namespace fs = std::filesystem;

void put(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Damage {
  std::string file;
  std::size_t at;
  std::string bytes;  // written over the file from `at`
};

// A fixed pseudo-random table: the same damage on every run.
std::vector<Damage> damage_table(const std::string& file, std::size_t size, std::uint64_t seed, int count) {
  std::vector<Damage> out;
  std::uint64_t x = seed;
  const auto next = [&] {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return x >> 33;
  };
  for (int i = 0; i < count; ++i) {
    Damage d{file, 22 + next() % (size - 26), {}};
    const std::size_t n = 1 + next() % 3;
    for (std::size_t k = 0; k < n; ++k) d.bytes.push_back(char(next() & 0xFF));
    out.push_back(std::move(d));
  }
  return out;
}

TEST(DamagedBinaryDxf, ClearErrorOrAFileEzdxfReads) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  const fs::path corpus = ovik_test::corpus_dxf_dir();
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  ovik_test::TempFolder dir;

  std::vector<Damage> table;
  // Named damage first: a code out of range, the groups put out of step by a changed class, a
  // handle that is no handle, and a solid's ACIS data changed (which ezdxf cannot decode).
  const std::string r2000 = ovik_test::read_file_bytes(corpus / "ezdxf_bin_dxf_r2000.dxf");
  const std::string acis = ovik_test::read_file_bytes(corpus / "ldwg_example_2000_binary.dxf");
  ASSERT_GT(r2000.size(), 1000u);
  ASSERT_GT(acis.size(), 50000u);
  const std::size_t layer = r2000.find(std::string("\x08\x00", 2) + "0" + std::string(1, '\0'), 2000);
  ASSERT_NE(layer, std::string::npos);
  table.push_back({"ezdxf_bin_dxf_r2000.dxf", layer, "\x16\x3F"});   // code 8 becomes 16150
  table.push_back({"ezdxf_bin_dxf_r2000.dxf", layer, "\x0A"});       // a layer name read as a real
  const std::size_t handle = r2000.find(std::string("\x05\x00", 2), 2000);
  ASSERT_NE(handle, std::string::npos);
  table.push_back({"ezdxf_bin_dxf_r2000.dxf", handle + 2, "\x01\x7F"});
  table.push_back({"ldwg_example_2000_binary.dxf", 48867, "D\x94\xD6"});
  // Then damage anywhere in three files.
  for (const char* name : {"ezdxf_bin_dxf_r2000.dxf", "ldwg_example_2018_binary.dxf", "ldwg_example_2000_binary.dxf"}) {
    const auto more = damage_table(name, ovik_test::read_file_bytes(corpus / name).size(), 62 + table.size(), 15);
    table.insert(table.end(), more.begin(), more.end());
  }

  std::vector<std::string> written;
  int refused = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Damage& d = table[i];
    std::string bytes = ovik_test::read_file_bytes(corpus / d.file);
    bytes.replace(d.at, d.bytes.size(), d.bytes);
    const fs::path in = dir.path() / ("in" + std::to_string(i) + ".dxf");
    const fs::path out = dir.path() / ("out" + std::to_string(i) + ".dxf");
    put(in, bytes);
    const auto r = cli_test::run_exe({"convert", in.string(), out.string()}, {{"OVIK_LOCALE", "en"}});
    SCOPED_TRACE(d.file + " at " + std::to_string(d.at) + ": " + r.err);
    if (r.code == 0) {
      written.push_back(out.string());
      continue;
    }
    ++refused;
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.starts_with("error: ")) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(out));
    if (i < 4) EXPECT_NE(r.err.find("binary DXF: the file is damaged at byte "), std::string::npos) << r.err;
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(written.size(), 0u);

  // Every file written reads in ezdxf.
  const fs::path check = dir.path() / "check.py";
  std::ofstream(check) << R"(import sys, ezdxf
for name in sys.argv[1:]:
    try:
        ezdxf.readfile(name)
    except Exception as e:
        print('unreadable', name, type(e).__name__, str(e)[:120])
)";
  std::string command = py + " '" + check.string() + "'";
  for (const std::string& f : written) command += " '" + f + "'";
  const std::string unreadable = ovik_test::run_shell(command).output;
  EXPECT_EQ(unreadable, "");
}

}  // namespace damaged_binary_dxf_tests
