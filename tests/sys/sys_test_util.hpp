#pragma once
// A fresh folder for one test, removed with everything in it afterwards. Its path is canonical
// (no links), so resolved paths compare with it directly.

#include <cstdlib>
#include <memory>
#include <optional>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "sys/file_access.hpp"

namespace sys_test {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ovik-sys-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    path_ = std::filesystem::canonical(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    // Make every folder writable again so that removal works after permission tests.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
      }
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view rel) const { return path_ / rel; }
  std::string str(std::string_view rel = {}) const { return rel.empty() ? path_.string() : (path_ / rel).string(); }

 private:
  std::filesystem::path path_;
};

inline void write_text(const std::filesystem::path& p, std::string_view text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

inline std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline ovik::sys::FileAccessPolicyPtr policy_of(std::optional<std::filesystem::path> read,
                                                   std::optional<std::filesystem::path> write) {
  return std::make_shared<const ovik::sys::FileAccessPolicy>(
      ovik::sys::FileAccessPolicy{std::move(read), std::move(write)});
}

}  // namespace sys_test
