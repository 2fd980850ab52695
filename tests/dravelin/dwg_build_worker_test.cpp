// The worker's DWG to DXF conversion on the corpus drawings: the same reply (notes and DXF
// bytes) on one thread as on eight, and the build's timing lines, in phase order, only when PERF
// is set.

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dravelin/src/conversion/dwg_to_dxf.hpp"
#include "dravelin/src/hex.hpp"
#include "dravelin/src/io/dwg/builder/dwg_build.hpp"
#include "dravelin/src/io/dwg/dwg_read.hpp"
#include "dravelin/src/io/dwg/handle_map.hpp"
#include "dravelin/src/io/dwg/section_extract.hpp"
#include "dwg_r2000_objects.hpp"
#include "test_files.hpp"

using namespace dravelin;

namespace {

namespace fs = std::filesystem;

fs::path worker_corpus_dir() { return ovik_test::corpus_dxf_dir().parent_path() / "dwg"; }

const char* const kWorkerReleases[] = {"r13", "r14", "2000", "2004", "2007", "2010", "2013", "2018"};

constexpr std::uint64_t kWorkerLimit = std::uint64_t{1} << 30;

struct WorkerReply {
  std::string dxf;
  std::vector<std::string> notes;
  std::string error;
};

WorkerReply worker_convert(const std::string& dwg, std::size_t threads) {
  WorkerReply out;
  run_with_thread_limit(threads, [&] {
    auto r = convert_dwg_to_dxf(dwg, kWorkerLimit, kWorkerLimit);
    if (!r) {
      out.error = r.error();
      return;
    }
    out.dxf = std::move(r->dxf);
    out.notes = std::move(r->notes);
  });
  return out;
}

// PERF set (or not) for one scope; the variable's earlier state comes back afterwards.
class PerfSetting {
 public:
  explicit PerfSetting(const char* value) {
    if (const char* old = std::getenv("PERF")) old_ = old;
    if (value != nullptr) {
      ::setenv("PERF", value, 1);
    } else {
      ::unsetenv("PERF");
    }
  }
  ~PerfSetting() {
    if (old_) {
      ::setenv("PERF", old_->c_str(), 1);
    } else {
      ::unsetenv("PERF");
    }
  }
  PerfSetting(const PerfSetting&) = delete;
  PerfSetting& operator=(const PerfSetting&) = delete;

 private:
  std::optional<std::string> old_;
};

// The "[perf] dwg-build" lines of what the conversion printed on standard error.
std::vector<std::string> dwg_build_perf_lines(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("[perf] dwg-build ")) lines.push_back(line);
  return lines;
}

TEST(DwgBuildWorker, SameReplyOnOneThreadAsOnEight) {
  if (!fs::is_directory(worker_corpus_dir())) GTEST_SKIP() << "no corpus";
  for (const char* rel : kWorkerReleases) {
    SCOPED_TRACE(rel);
    const std::string dwg = ovik_test::read_file_bytes(worker_corpus_dir() / (std::string("ldwg_example_") + rel + ".dwg"));
    const WorkerReply one = worker_convert(dwg, 1);
    const WorkerReply eight = worker_convert(dwg, 8);
    ASSERT_EQ(one.error, "");
    EXPECT_EQ(one.notes, eight.notes);
    EXPECT_EQ(one.error, eight.error);
    EXPECT_GT(one.dxf.size(), 10000u);
    EXPECT_TRUE(one.dxf == eight.dxf) << "the DXF bytes differ (" << one.dxf.size() << " and " << eight.dxf.size()
                                      << " bytes)";
  }
}

TEST(DwgBuildWorker, TimingLinesInPhaseOrderOnlyWithPerf) {
  if (!fs::is_directory(worker_corpus_dir())) GTEST_SKIP() << "no corpus";
  const char* const phases[] = {"catalog=", "pass1=", "pass2=", "post=", "ownership=",
                                "annotative=", "eed=", "acis-order=", "repair=", "tail="};
  for (const char* rel : kWorkerReleases) {
    SCOPED_TRACE(rel);
    const std::string dwg = ovik_test::read_file_bytes(worker_corpus_dir() / (std::string("ldwg_example_") + rel + ".dwg"));
    for (const std::size_t threads : {std::size_t{1}, std::size_t{8}}) {
      SCOPED_TRACE(threads);
      std::string err;
      {
        // An empty value counts: only whether the variable exists matters.
        PerfSetting perf("");
        testing::internal::CaptureStderr();
        const WorkerReply r = worker_convert(dwg, threads);
        err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(r.error, "");
      }
      const std::vector<std::string> lines = dwg_build_perf_lines(err);
      ASSERT_EQ(lines.size(), std::size(phases)) << err;
      for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].starts_with(std::string("[perf] dwg-build ") + phases[i])) << lines[i];
      EXPECT_TRUE(lines[2].ends_with(" threads=" + std::to_string(threads))) << lines[2];
      EXPECT_NE(lines[9].find("ms total="), std::string::npos) << lines[9];
    }
    PerfSetting none(nullptr);
    testing::internal::CaptureStderr();
    const WorkerReply r = worker_convert(dwg, 1);
    EXPECT_EQ(dwg_build_perf_lines(testing::internal::GetCapturedStderr()), std::vector<std::string>{});
    EXPECT_EQ(r.error, "");
  }
}

// The handles (group 5) of a text DXF's records, header left out.
std::set<std::string> worker_dxf_handles(const std::string& dxf) {
  std::set<std::string> out;
  std::istringstream in(dxf);
  std::string code, value;
  auto trim = [](std::string& t) {
    while (!t.empty() && (t.back() == '\r' || t.back() == ' ')) t.pop_back();
    t.erase(0, t.find_first_not_of(' '));
  };
  bool header = false;
  while (std::getline(in, code) && std::getline(in, value)) {
    trim(code);
    trim(value);
    if (code == "2" && value == "HEADER") header = true;
    if (code == "0" && value == "ENDSEC") header = false;
    if (code == "5" && !header) out.insert(value);
  }
  return out;
}

// One LINE record of the release-2000 drawing scrambled: the reply says so and lacks only that
// line.
TEST(DwgBuildWorker, ScrambledRecordIsNotedAndLeftOutAlone) {
  if (!fs::is_directory(worker_corpus_dir())) GTEST_SKIP() << "no corpus";
  const std::string whole = ovik_test::read_file_bytes(worker_corpus_dir() / "ldwg_example_2000.dwg");
  // Where a LINE record starts in the file: the objects section's offset plus the record's
  // offset in it.
  const auto objects = dravelin_test::open_r2000_objects(std::vector<std::uint8_t>(whole.begin(), whole.end()));
  ASSERT_TRUE(objects.has_value());
  std::optional<std::pair<Handle, std::uint64_t>> line;
  for (const auto& [h, offset] : std::map<std::uint64_t, std::uint64_t>(objects->map.begin(), objects->map.end())) {
    auto opened = open_object_record_at(objects->context, offset);
    if (opened && opened->first == 19) {
      line = {h, offset};
      break;
    }
  }
  ASSERT_TRUE(line.has_value());
  std::string damaged = whole;
  // Keep the size and type, scramble the handle and what follows.
  for (std::size_t i = 4; i < 12; ++i) damaged[objects->object_data_offset + line->second + i] ^= 0x5A;

  const WorkerReply good = worker_convert(whole, 1);
  const WorkerReply bad = worker_convert(damaged, 1);
  ASSERT_EQ(bad.error, "");
  std::vector<std::string> unreadable;
  for (const std::string& n : bad.notes)
    if (n.starts_with("DWG: 1 of ")) unreadable.push_back(n);
  ASSERT_EQ(unreadable.size(), 1u) << testing::PrintToString(bad.notes);
  EXPECT_NE(unreadable[0].find(" object records couldn't be read and was left out ("), std::string::npos)
      << unreadable[0];
  const std::set<std::string> all = worker_dxf_handles(good.dxf);
  const std::set<std::string> kept = worker_dxf_handles(bad.dxf);
  std::vector<std::string> lost, added;
  std::ranges::set_difference(all, kept, std::back_inserter(lost));
  std::ranges::set_difference(kept, all, std::back_inserter(added));
  EXPECT_EQ(lost, std::vector<std::string>{hex_digits(line->first)});
  EXPECT_EQ(added, std::vector<std::string>{});
}

}  // namespace
