#pragma once
// The shared corpus's DWG drawings for the benchmarks: $OVIK_CORPUS_DIR/dwg when set, else the
// corpus beside the source tree (the benchmark runs from build/bench/bin).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace ovik_bench {

inline std::filesystem::path corpus_dwg_dir() {
  if (const char* env = std::getenv("OVIK_CORPUS_DIR"); env && *env) return std::filesystem::path(env) / "dwg";
  return std::filesystem::canonical("/proc/self/exe").parent_path() / ".." / ".." / ".." / ".." / "shared" /
         "corpus" / "dwg";
}

// The bytes of the corpus example of a release ("2000", "r13", …); empty when it is missing.
inline std::string corpus_dwg_example(const char* release) {
  std::ifstream in(corpus_dwg_dir() / (std::string("ldwg_example_") + release + ".dwg"), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace ovik_bench
