#include "dwg/bridge.hpp"

#include <atomic>
#include <limits>
#include <mutex>
#include <utility>

#include "base/log.hpp"
#include "dravelin/src/conversion/dwg_to_dxf.hpp"
#include "dravelin/src/conversion/release_names.hpp"
#include "dwg/child_process.hpp"
#include "dwg/messages.hpp"
#include "dwg/worker.hpp"

namespace ovik::dwg {
namespace {

struct WorkerConfig {
  std::string program;
  std::vector<std::string> args;
};

std::mutex g_config_mutex;
std::optional<WorkerConfig> g_config;
std::atomic<bool> g_in_process{false};

std::string stopped_while(std::string_view activity) {
  return "the DWG worker stopped while " + std::string(activity) + "; nothing else is affected";
}

// The answer of an in-process conversion, decoded as the parent decodes a worker's reply.
DwgWorkerOutcome in_process(std::string_view head, std::string_view payload) {
  std::string request(head);
  request += payload;
  WorkerAnswer answer = answer_request(request);
  answer.head += answer.payload;
  return std::visit(
      [](auto&& reply) -> DwgWorkerOutcome {
        using R = std::decay_t<decltype(reply)>;
        if constexpr (std::is_same_v<R, ReplyConverted>) return outcome::Converted{std::move(reply.payload), std::move(reply.notes)};
        else if constexpr (std::is_same_v<R, ReplyError>) return outcome::WorkerError{std::move(reply.text)};
        else return outcome::WorkerFailed{"the DWG conversion gave no answer; nothing else is affected"};
      },
      parse_reply(std::move(answer.head)));
}

}  // namespace

void use_worker(std::string program, std::vector<std::string> args) {
  std::lock_guard lock(g_config_mutex);
  g_config = WorkerConfig{std::move(program), std::move(args)};
}

void use_own_worker() {
  auto path = own_executable_path();
  if (!path) {
    log::warn(kWorkerLogTarget, "DWG worker: can't find this program: {}", path.error());
    return;
  }
  use_worker(std::move(*path), {std::string(kWorkerFlag)});
}

void allow_in_process() { g_in_process.store(true); }

DwgWorkerOutcome run_worker_request(std::string_view request_head, std::string_view payload,
                                    std::uint64_t reply_limit, std::string_view activity,
                                    std::chrono::milliseconds wait) {
  std::optional<WorkerConfig> config;
  {
    std::lock_guard lock(g_config_mutex);
    config = g_config;
  }
  if (!config) return outcome::NotConfigured{};
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto run = run_child(config->program, config->args, request_head, payload, reply_limit, deadline);
  if (!run) {
    log::warn(kWorkerLogTarget, "DWG worker: can't start it: {}", run.error().system_text);
    return outcome::WorkerFailed{"the DWG worker could not start (" + run.error().system_text +
                                 "); nothing else is affected"};
  }
  if (run->timed_out)
    return outcome::WorkerFailed{std::string(activity) +
                                 " took too long, so the DWG worker was stopped; nothing else is affected"};
  if (run->read_failed || !run->exited_zero) return outcome::WorkerFailed{stopped_while(activity)};
  return std::visit(
      [&](auto&& reply) -> DwgWorkerOutcome {
        using R = std::decay_t<decltype(reply)>;
        if constexpr (std::is_same_v<R, ReplyConverted>) return outcome::Converted{std::move(reply.payload), std::move(reply.notes)};
        else if constexpr (std::is_same_v<R, ReplyError>) return outcome::WorkerError{std::move(reply.text)};
        else return outcome::WorkerFailed{stopped_while(activity)};
      },
      parse_reply(std::move(run->output)));
}

std::expected<DwgToDxf, std::string> read_dwg(std::string_view dwg, std::uint64_t input_limit,
                                              std::uint64_t output_limit, std::chrono::milliseconds wait) {
  // Refused here, before a worker is started: the conversion's own size error.
  if (dwg.size() > input_limit) return std::unexpected(dravelin::dwg_size_error_text(dwg.size(), input_limit));
  const std::string head = build_request_head(kOpDwgToDxf, input_limit, output_limit, {});
  const std::uint64_t reply_limit = output_limit > std::numeric_limits<std::uint64_t>::max() - kReplyHeadroom
                                        ? std::numeric_limits<std::uint64_t>::max()
                                        : output_limit + kReplyHeadroom;
  DwgWorkerOutcome result = run_worker_request(head, dwg, reply_limit, "reading this file", wait);
  if (std::holds_alternative<outcome::NotConfigured>(result)) {
    if (!g_in_process.load()) return std::unexpected(std::string(kNoWorkerText));
    result = in_process(head, dwg);
  }
  if (auto* f = std::get_if<outcome::WorkerFailed>(&result)) return std::unexpected(std::move(f->text));
  if (auto* e = std::get_if<outcome::WorkerError>(&result)) return std::unexpected(std::move(e->text));
  auto& c = std::get<outcome::Converted>(result);
  return DwgToDxf{std::move(c.payload), std::move(c.notes)};
}

std::expected<DxfToDwg, std::string> write_dwg(std::string_view dxf, std::string_view version,
                                               std::optional<std::string_view> text_release,
                                               std::chrono::milliseconds wait) {
  if (version.size() >= 256) return std::unexpected(dravelin::dwg_version_error_text(version));
  if (text_release && text_release->size() >= 256) text_release.reset();
  std::string head = build_request_head(kOpDxfToDwg, kWriteInputLimit, kWriteOutputLimit, version);
  const std::string_view release = text_release.value_or(std::string_view());
  head.push_back(static_cast<char>(release.size()));
  head += release;
  DwgWorkerOutcome result = run_worker_request(head, dxf, kDwgReplyLimit, "writing this file", wait);
  if (std::holds_alternative<outcome::NotConfigured>(result)) {
    if (!g_in_process.load()) return std::unexpected(std::string(kNoWorkerText));
    result = in_process(head, dxf);
  }
  if (auto* f = std::get_if<outcome::WorkerFailed>(&result)) return std::unexpected(std::move(f->text));
  if (auto* e = std::get_if<outcome::WorkerError>(&result)) return std::unexpected(std::move(e->text));
  auto& c = std::get<outcome::Converted>(result);
  return DxfToDwg{std::move(c.payload), decode_count_notes(c.notes)};
}

}  // namespace ovik::dwg
