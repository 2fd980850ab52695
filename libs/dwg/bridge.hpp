#pragma once
// The parent's side of the DWG conversion: which program serves as the worker, and the two
// conversions the rest of the program uses. Each call starts one worker process, sends it one
// request, reads one reply within a size limit and a time limit, and turns every way the child
// can fail into one sentence ending "; nothing else is affected". A crash, hang or runaway of
// the codec never reaches this process.

#include <chrono>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ovik::dwg {

inline constexpr std::chrono::seconds kDefaultWorkerWait{1800};
// What the file opener passes to `read_dwg`.
inline constexpr std::uint64_t kOpenInputLimit = 536'870'912ULL;
inline constexpr std::uint64_t kOpenOutputLimit = 1'073'741'824ULL;

inline constexpr std::string_view kNoWorkerText =
    "DWG: no worker is configured, so this file was not converted; call use_worker or use_own_worker at "
    "startup, or allow_in_process for input that is trusted";
inline constexpr std::string_view kWorkerLogTarget = "vodle_dwg::worker";

// Sets the worker program and its arguments, replacing any earlier choice.
void use_worker(std::string program, std::vector<std::string> args);
// This executable with the single argument `--dwg-worker`; when the system cannot name the
// running executable, a warning is logged and the configuration stays as it was.
void use_own_worker();
// Lets the conversions run in this process when no worker is configured: for trusted input
// only. The command-line program never calls it.
void allow_in_process();

namespace outcome {
struct NotConfigured {};
struct WorkerFailed {
  std::string text;
};
struct WorkerError {
  std::string text;
};
struct Converted {
  std::string payload;
  std::vector<std::string> notes;
};
}  // namespace outcome
using DwgWorkerOutcome =
    std::variant<outcome::NotConfigured, outcome::WorkerFailed, outcome::WorkerError, outcome::Converted>;

// One worker run: starts the configured program, writes the request head and then the payload
// on its input, reads at most `reply_limit` bytes of its output, and waits at most `wait` for
// the reply; a child that takes longer is killed. The child is always reaped.
DwgWorkerOutcome run_worker_request(std::string_view request_head, std::string_view payload,
                                    std::uint64_t reply_limit, std::string_view activity,
                                    std::chrono::milliseconds wait = kDefaultWorkerWait);

struct DwgToDxf {
  std::string dxf;
  std::vector<std::string> notes;
};
// DWG bytes to DXF bytes with the conversion's notes, or one error sentence.
std::expected<DwgToDxf, std::string> read_dwg(std::string_view dwg, std::uint64_t input_limit,
                                              std::uint64_t output_limit,
                                              std::chrono::milliseconds wait = kDefaultWorkerWait);

struct DxfToDwg {
  std::string dwg;
  std::map<std::string, std::uint64_t> counts;
};
// DXF bytes to DWG bytes of the named release, with the counts of what was left out.
std::expected<DxfToDwg, std::string> write_dwg(std::string_view dxf, std::string_view version,
                                               std::optional<std::string_view> text_release,
                                               std::chrono::milliseconds wait = kDefaultWorkerWait);

}  // namespace ovik::dwg
