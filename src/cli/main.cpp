// The process entry of ovik-cli: the only code that touches the real process.

#include <csignal>
#include <string>
#include <vector>

#if defined(OVIK_MIMALLOC)
#include <mimalloc.h>
#endif

#include "cli/app.hpp"
#include "dwg/bridge.hpp"
#include "dwg/worker.hpp"

int main(int argc, char** argv) {
#if defined(OVIK_MIMALLOC)
  // Large blocks in 2 MiB pages: a big drawing's lists otherwise cost more in page faults than
  // in filling them.
  mi_option_enable(mi_option_large_os_pages);
#endif
  // A copy started as the DWG worker does one conversion and nothing else: before any argument
  // parsing, language choice or settings.
  if (const auto code = ovik::dwg::run_dwg_worker({argv, static_cast<std::size_t>(argc > 0 ? argc : 0)}))
    return *code;
  ovik::dwg::use_own_worker();
  // A closed pipe on standard output is reported by the write itself (EPIPE), never by a
  // signal that ends the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  ovik::cli::FdWriter out(1);
  ovik::cli::FdWriter err(2);
  return ovik::cli::run_cli(args, out, err);
}
