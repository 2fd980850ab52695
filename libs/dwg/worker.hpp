#pragma once
// The program as its own DWG conversion worker: started with `--dwg-worker` as its first
// argument, it reads one request on standard input, converts, writes one reply on standard output
// and exits. Nothing else is ever written to standard output.

#include <optional>
#include <span>
#include <string>

namespace ovik::dwg {

inline constexpr std::string_view kWorkerFlag = "--dwg-worker";

// No value when this process is not a worker (standard input and output untouched); else the
// exit code: 0 when the whole reply was written, 1 when writing it failed. `args` are main's.
std::optional<int> run_dwg_worker(std::span<char* const> args);

// One worker run on the given descriptors: the request read from `in_fd`, the reply written to
// `out_fd`. The exit code as above.
int serve_worker_request(int in_fd, int out_fd);

// The reply (both forms) for a whole request: what the worker writes.
struct WorkerAnswer {
  std::string head;     // the reply's bytes before the payload (the whole reply for an error)
  std::string payload;  // empty for an error
};
WorkerAnswer answer_request(std::string_view request);

}  // namespace ovik::dwg
