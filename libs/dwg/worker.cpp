#include "dwg/worker.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include "dravelin/src/conversion/dwg_to_dxf.hpp"
#include "dravelin/src/conversion/release_names.hpp"
#include "dwg/messages.hpp"

namespace ovik::dwg {
namespace {

constexpr std::string_view kDwgOutputUnavailable = "DWG output is not available in this build";

bool write_fully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size() > (1u << 30) ? (1u << 30) : bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

WorkerAnswer error_answer(std::string_view text) { return {encode_error(text), {}}; }

}  // namespace

WorkerAnswer answer_request(std::string_view bytes) {
  const auto request = parse_request(bytes);
  if (!request) return error_answer(kBadRequestText);
  if (request->operation == kOpDwgToDxf) {
    auto converted = dravelin::convert_dwg_to_dxf(request->payload, request->input_limit, request->output_limit);
    if (!converted) return error_answer(converted.error());
    WorkerAnswer answer;
    answer.head = encode_success_head(converted->notes, converted->dxf.size());
    answer.payload = std::move(converted->dxf);
    return answer;
  }
  // DXF to DWG: the release is checked first, so a wrong name is named as such; the DWG writer
  // itself is not part of this build.
  if (auto version = dravelin::parse_dwg_version(request->version_text); !version)
    return error_answer(version.error());
  return error_answer(kDwgOutputUnavailable);
}

int serve_worker_request(int in_fd, int out_fd) {
  std::string request;
  std::string read_error;
  char buf[1 << 16];
  while (request.size() < kRequestReadLimit) {
    const std::size_t want = std::min<std::uint64_t>(sizeof buf, kRequestReadLimit - request.size());
    const ssize_t n = ::read(in_fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      read_error = std::strerror(errno);
      break;
    }
    if (n == 0) break;
    request.append(buf, static_cast<std::size_t>(n));
  }
  WorkerAnswer answer = read_error.empty()
                            ? answer_request(request)
                            : error_answer("the DWG worker could not read its request: " + read_error);
  request = {};
  if (!write_fully(out_fd, answer.head)) return 1;
  if (!write_fully(out_fd, answer.payload)) return 1;
  // Written straight to the descriptor: nothing is held back in user space to flush.
  return 0;
}

std::optional<int> run_dwg_worker(std::span<char* const> args) {
  if (args.size() < 2 || args[1] == nullptr || std::string_view(args[1]) != kWorkerFlag) return std::nullopt;
  // A parent that stops reading makes the write fail with EPIPE, which ends the worker with
  // exit code 1, not with a signal.
  std::signal(SIGPIPE, SIG_IGN);
  return serve_worker_request(0, 1);
}

}  // namespace ovik::dwg
