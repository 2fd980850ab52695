// Damaged copies of real DWG drawings through the worker program: every run ends with a reply, a
// DXF that ezdxf reads or an error sentence, never with a signal. The copies are made here from
// fixed seeds (bytes changed past the file header, copies cut short); scripts/dwg-damage-run runs
// the same kind of check over many more copies.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include <sys/wait.h>

#include "dwg/bridge.hpp"
#include "dwg/messages.hpp"
#include "test_files.hpp"

namespace ovik::dwg {
namespace {

namespace fs = std::filesystem;

fs::path damage_corpus_dir() { return ovik_test::corpus_dwg_dir(); }

void write_damaged(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The first byte past the file header: R2000 ends it with the sentinel after six section locators,
// 2004 and later have a fixed 0x100-byte header.
std::size_t damage_start(const std::string& dwg) { return dwg.starts_with("AC1015") ? 0x61 : 0x100; }

struct Damage {
  const char* drawing;
  enum { bytes, burst, cut } kind;
  std::uint32_t seed;
};

// A damaged copy; std::mt19937's sequence is fixed by the standard, so the copy is the same
// everywhere (the draws avoid the library's distributions, whose results are not).
std::string damaged_copy(const std::string& dwg, const Damage& d) {
  std::mt19937 rng(d.seed);
  const std::size_t start = damage_start(dwg);
  const std::size_t span = dwg.size() - start;
  std::string out = dwg;
  switch (d.kind) {
    case Damage::bytes:
      for (int i = 0; i < 24; ++i) out[start + rng() % span] = static_cast<char>(rng() & 0xFF);
      break;
    case Damage::burst: {
      const std::size_t at = start + rng() % span;
      for (std::size_t i = at; i < out.size() && i < at + 200; ++i) out[i] = static_cast<char>(rng() & 0xFF);
      break;
    }
    case Damage::cut: out.resize(start + rng() % span); break;
  }
  return out;
}

struct DamagedRun {
  bool exited = false;
  int exit_code = -1;
  int signal = 0;
  std::string reply;
};

// The worker under the address-space limit the damage runs use. Sanitizer builds reserve far more
// address space than that for their shadow memory, so they run without it.
DamagedRun run_damaged_worker(const fs::path& request, const fs::path& reply) {
#if defined(__SANITIZE_ADDRESS__)
  const std::string limit;
#else
  const std::string limit = "ulimit -v 4194304 && ";
#endif
  const auto r = ovik_test::run_shell(limit + "exec '" + std::string(ovik_test::cli_exe()) + "' --dwg-worker < '" +
                                      request.string() + "' > '" + reply.string() + "' 2>/dev/null");
  DamagedRun run;
  run.exited = WIFEXITED(r.status);
  if (run.exited) run.exit_code = WEXITSTATUS(r.status);
  if (WIFSIGNALED(r.status)) run.signal = WTERMSIG(r.status);
  run.reply = ovik_test::read_file_bytes(reply);
  return run;
}

TEST(DwgDamagedInput, EveryWorkerRunEndsWithAReply) {
  const fs::path corpus = damage_corpus_dir();
  if (!fs::exists(corpus / "ldwg_example_2000.dwg") || !fs::exists(corpus / "ldwg_example_2018.dwg"))
    GTEST_SKIP() << "no DWG corpus at " << corpus;
  const std::string python = ovik_test::python_with_ezdxf();
  if (python.empty()) GTEST_SKIP() << "no Python with ezdxf";

  const Damage cases[] = {
      {"ldwg_example_2000.dwg", Damage::bytes, 1}, {"ldwg_example_2000.dwg", Damage::bytes, 2},
      {"ldwg_example_2000.dwg", Damage::burst, 3}, {"ldwg_example_2000.dwg", Damage::cut, 4},
      {"ldwg_example_2018.dwg", Damage::bytes, 5}, {"ldwg_example_2018.dwg", Damage::bytes, 6},
      {"ldwg_example_2018.dwg", Damage::burst, 7}, {"ldwg_example_2018.dwg", Damage::cut, 8},
  };
  ovik_test::TempFolder tmp;
  const std::string head = build_request_head(kOpDwgToDxf, kOpenInputLimit, kOpenOutputLimit, "");
  std::vector<fs::path> dxfs;
  for (const Damage& d : cases) {
    const std::string what = std::string(d.drawing) + " kind " + std::to_string(d.kind) + " seed " + std::to_string(d.seed);
    const std::string copy = damaged_copy(ovik_test::read_file_bytes(corpus / d.drawing), d);
    const fs::path request = tmp.path() / ("request-" + std::to_string(d.seed));
    write_damaged(request, head + copy);
    const DamagedRun run = run_damaged_worker(request, tmp.path() / "reply");
    ASSERT_TRUE(run.exited) << what << ": ended by signal " << run.signal;
    EXPECT_EQ(run.exit_code, 0) << what;
    const WorkerReply reply = parse_reply(run.reply);
    if (const auto* e = std::get_if<ReplyError>(&reply)) {
      // A reader that throws is a fault even though the conversion turns it into a sentence.
      EXPECT_EQ(e->text.find("DWG reader failed"), std::string::npos) << what << ": " << e->text;
      EXPECT_NE(e->text, "the DWG reader failed on this file") << what;
      continue;
    }
    const auto* c = std::get_if<ReplyConverted>(&reply);
    ASSERT_NE(c, nullptr) << what << ": unreadable reply of " << run.reply.size() << " bytes";
    const fs::path dxf = tmp.path() / ("out-" + std::to_string(d.seed) + ".dxf");
    write_damaged(dxf, c->payload);
    dxfs.push_back(dxf);
  }
  // Bytes changed past the header leave most records readable: those runs give a DXF to check.
  ASSERT_FALSE(dxfs.empty());
  std::string command = python + " -c \"import sys, ezdxf\nfor p in sys.argv[1:]:\n"
                                 "    try: ezdxf.readfile(p)\n    except Exception as e: print(p, e)\"";
  for (const fs::path& p : dxfs) command += " '" + p.string() + "'";
  const auto checked = ovik_test::run_shell(command + " 2>&1");
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.output, "") << "ezdxf refused:\n" << checked.output;
}

}  // namespace
}  // namespace ovik::dwg
