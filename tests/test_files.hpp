#pragma once
// Files and programs the tests share: the folder of real drawings, whole-file reads, and running
// an outside checker through the shell.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_paths.hpp"

namespace ovik_test {

// The shared corpus's DXF drawings: $OVIK_CORPUS_DIR/dxf when set, else the corpus beside the
// source tree.
inline std::filesystem::path corpus_dxf_dir() {
  if (const char* env = std::getenv("OVIK_CORPUS_DIR"); env && *env) return std::filesystem::path(env) / "dxf";
  return std::filesystem::path(source_dir()) / ".." / "shared" / "corpus" / "dxf";
}

// The shared corpus's DWG drawings: $OVIK_CORPUS_DIR/dwg when set, else the corpus beside the
// source tree.
inline std::filesystem::path corpus_dwg_dir() {
  if (const char* env = std::getenv("OVIK_CORPUS_DIR"); env && *env) return std::filesystem::path(env) / "dwg";
  return std::filesystem::path(source_dir()) / ".." / "shared" / "corpus" / "dwg";
}

// The corpus's DXF drawings in name order; empty when the folder is missing.
inline std::vector<std::filesystem::path> corpus_dxf_files() {
  std::vector<std::filesystem::path> out;
  const std::filesystem::path dir = corpus_dxf_dir();
  if (!std::filesystem::is_directory(dir)) return out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".dxf") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// A file's bytes; empty when it cannot be read.
inline std::string read_file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ShellOutput {
  int status = -1;  // as pclose gives it; 0 when the command exited 0
  std::string output;
};

// Runs a shell command and collects what it prints on standard output.
inline ShellOutput run_shell(const std::string& command) {
  ShellOutput r;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe)) r.output += buf;
  r.status = ::pclose(pipe);
  return r;
}

// The Python interpreter that can import ezdxf, the independent DXF reader the tests check our
// output with; empty when none can (the checks are then skipped).
inline std::string python_with_ezdxf() {
  for (const char* py : {"/usr/bin/python3", "python3"}) {
    if (run_shell(std::string(py) + " -c \"import ezdxf\" >/dev/null 2>&1").status == 0) return py;
  }
  return {};
}

// A fresh folder under the system's temporary folder, removed with everything in it afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ovik-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    path_ = std::filesystem::canonical(tmpl);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace ovik_test
