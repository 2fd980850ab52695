#include "sys/file_access.hpp"

#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include "sys/posix.hpp"
#include "sys/sys_test_util.hpp"

namespace ovik::sys {
namespace {

namespace fs = std::filesystem;
using sys_test::TempDir;
using sys_test::write_text;

std::string refusal(const base::Result<void>& r) { return r ? std::string("(allowed)") : r.error().message; }

using sys_test::policy_of;

TEST(FileAccessPolicy, BuildingOpensTheRoots) {
  TempDir tmp;
  fs::create_directories(tmp / "r");
  write_text(tmp / "file", "x");
  fs::create_directory_symlink(tmp / "r", tmp / "link");

  auto none = new_file_access_policy(std::nullopt, std::nullopt);
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, nullptr);

  auto through_link = new_file_access_policy(tmp.str("link"), std::nullopt);
  ASSERT_TRUE(through_link);
  EXPECT_EQ((*through_link)->read_root, tmp / "r");  // canonical: the link is resolved
  EXPECT_EQ((*through_link)->write_root, std::nullopt);

  const std::string missing = tmp.str("missing");
  auto bad = new_file_access_policy(missing, tmp.str("r"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message,
            "cannot open the automation read root `" + missing + "`: No such file or directory");
  auto not_dir = new_file_access_policy(std::nullopt, tmp.str("file"));
  ASSERT_FALSE(not_dir);
  EXPECT_EQ(not_dir.error().message, "cannot open the automation write root `" + tmp.str("file") + "`: not a directory");
  // The read root is opened first.
  auto both_bad = new_file_access_policy(tmp.str("file"), missing);
  ASSERT_FALSE(both_bad);
  EXPECT_TRUE(both_bad.error().message.starts_with("cannot open the automation read root")) << both_bad.error().message;
}

TEST(FileAccessPolicy, NoPolicyAllowsEverything) {
  ASSERT_EQ(current_file_access_policy(), nullptr);
  for (const char* p : {"CON", "/dev/null", "", "../../etc/passwd"}) {
    EXPECT_TRUE(check_read_access(p)) << p;
    EXPECT_TRUE(check_write_access(p)) << p;
  }
}

TEST(FileAccessPolicy, ReadRootOnly) {
  TempDir tmp;
  fs::create_directories(tmp / "R/sub");
  fs::create_directories(tmp / "other");
  const auto policy = policy_of(tmp / "R", std::nullopt);
  const std::string outside = tmp.str("other/x.dxf");
  const std::string inside = tmp.str("R/sub/file.dxf");

  EXPECT_TRUE(authorize_path(*policy, inside, AccessKind::Read));  // need not exist
  write_text(inside, "x");
  EXPECT_TRUE(authorize_path(*policy, inside, AccessKind::Read));
  EXPECT_TRUE(authorize_path(*policy, tmp / "R", AccessKind::Read));
  EXPECT_EQ(refusal(authorize_path(*policy, inside, AccessKind::Write)),
            "automation filesystem access is not granted: write authority is absent: " + inside);
  EXPECT_EQ(refusal(authorize_path(*policy, outside, AccessKind::Read)),
            "automation path rejected: outside the read root (or the write root): " + outside);
  EXPECT_EQ(refusal(authorize_path(*policy, tmp / "Rx", AccessKind::Read)),
            "automation path rejected: outside the read root (or the write root): " + tmp.str("Rx"));
}

TEST(FileAccessPolicy, WriteRootOnly) {
  TempDir tmp;
  fs::create_directories(tmp / "W");
  const auto policy = policy_of(std::nullopt, tmp / "W");
  const std::string w = tmp.str("W");

  EXPECT_TRUE(authorize_path(*policy, w + "/a.dxf", AccessKind::Read));  // reads are allowed under the write root
  const auto deep = resolve_policy_path(w + "/new/deep/file.dxf", *policy);
  ASSERT_TRUE(deep) << deep.error().message;
  EXPECT_EQ(*deep, fs::path(w + "/new/deep/file.dxf"));
  EXPECT_TRUE(authorize_path(*policy, w + "/new/deep/file.dxf", AccessKind::Write));
  EXPECT_TRUE(authorize_path(*policy, w + "//new/./file.dxf/", AccessKind::Write));
  EXPECT_EQ(refusal(authorize_path(*policy, w, AccessKind::Write)),
            "automation path rejected: the write root itself cannot be written: " + w);
  EXPECT_EQ(refusal(authorize_path(*policy, w + "/", AccessKind::Write)),
            "automation path rejected: the write root itself cannot be written: " + w + "/");
  const std::string up = w + "/../x.dxf";
  EXPECT_EQ(refusal(authorize_path(*policy, up, AccessKind::Write)),
            "automation path rejected: outside the write root " + w + ": " + up);
  EXPECT_EQ(refusal(authorize_path(*policy, up, AccessKind::Read)),
            "automation path rejected: outside the read root (or the write root): " + up);
  const std::string empty_refusal = "automation path rejected: path is empty";
  EXPECT_EQ(refusal(authorize_path(*policy, "", AccessKind::Read)), empty_refusal);
  EXPECT_EQ(refusal(authorize_path(*policy, "", AccessKind::Write)), empty_refusal);
}

TEST(FileAccessPolicy, ParentTraversalIsResolvedByTheFileSystem) {
  TempDir tmp;
  fs::create_directories(tmp / "W/sub");
  const auto policy = policy_of(std::nullopt, tmp / "W");
  const std::string w = tmp.str("W");
  // Through an existing folder ".." is resolved as the kernel would.
  EXPECT_EQ(resolve_policy_path(w + "/sub/../new/f.dxf", *policy), fs::path(w + "/new/f.dxf"));
  EXPECT_TRUE(authorize_path(*policy, w + "/sub/../f.dxf", AccessKind::Write));
  // Below a folder that does not exist there is nothing to resolve it against.
  const std::string below_missing = w + "/missing/../f.dxf";
  EXPECT_EQ(refusal(authorize_path(*policy, below_missing, AccessKind::Write)),
            "automation path rejected: parent traversal below a folder that doesn't exist: " + below_missing);
  // ".." after a link leaves through the link's target, as opening the path would: folding it
  // away as text would wrongly place this path inside the root.
  fs::create_directories(tmp / "outside/inner");
  fs::create_directory_symlink(tmp / "outside/inner", tmp / "W/deep");
  const std::string via_link = w + "/deep/../x.txt";
  EXPECT_EQ(resolve_policy_path(via_link, *policy), tmp / "outside/x.txt");
  EXPECT_EQ(refusal(authorize_path(*policy, via_link, AccessKind::Write)),
            "automation path rejected: outside the write root " + w + ": " + via_link);
  EXPECT_FALSE(authorize_path(*policy, via_link, AccessKind::Read));
}

TEST(FileAccessPolicy, LinksAreFollowedToWhereTheyLead) {
  TempDir tmp;
  fs::create_directories(tmp / "W/real");
  fs::create_directories(tmp / "outside");
  write_text(tmp / "outside/secret.txt", "s");
  fs::create_directory_symlink(tmp / "outside", tmp / "W/out");
  fs::create_directory_symlink("real", tmp / "W/in");
  fs::create_symlink(tmp / "outside/secret.txt", tmp / "W/secret.txt");
  fs::create_symlink(tmp / "nowhere/at/all", tmp / "W/dangling");
  const auto policy = policy_of(std::nullopt, tmp / "W");
  const std::string w = tmp.str("W");

  EXPECT_EQ(refusal(authorize_path(*policy, w + "/out/secret.txt", AccessKind::Read)),
            "automation path rejected: outside the read root (or the write root): " + w + "/out/secret.txt");
  EXPECT_FALSE(authorize_path(*policy, w + "/out/new.txt", AccessKind::Write));
  EXPECT_FALSE(authorize_path(*policy, w + "/secret.txt", AccessKind::Read));
  EXPECT_FALSE(authorize_path(*policy, w + "/secret.txt", AccessKind::Write));
  // A relative link that stays inside is fine.
  EXPECT_EQ(resolve_policy_path(w + "/in/a.dxf", *policy), fs::path(w + "/real/a.dxf"));
  EXPECT_TRUE(authorize_path(*policy, w + "/in/a.dxf", AccessKind::Write));
  // A link whose target does not exist, as the last existing component.
  EXPECT_EQ(refusal(authorize_path(*policy, w + "/dangling", AccessKind::Write)),
            "automation path rejected: a link that leads nowhere: " + w + "/dangling");
  EXPECT_EQ(refusal(authorize_path(*policy, w + "/dangling/x", AccessKind::Read)),
            "automation path rejected: a link that leads nowhere: " + w + "/dangling/x");
}

TEST(FileAccessPolicy, LinkChainsAreFollowedFortyDeep) {
  TempDir tmp;
  fs::create_directories(tmp / "W/target");
  const auto policy = policy_of(std::nullopt, tmp / "W");
  // l1 -> l2 -> ... -> lN -> target
  auto chain = [&](int n, const std::string& prefix) {
    for (int i = 1; i <= n; ++i) {
      const std::string next = i == n ? "target" : prefix + std::to_string(i + 1);
      fs::create_directory_symlink(next, tmp / ("W/" + prefix + std::to_string(i)));
    }
    return tmp.str("W/" + prefix + "1/f.dxf");
  };
  const std::string forty = chain(40, "a");
  const std::string forty_one = chain(41, "b");
  EXPECT_TRUE(check_link_chain(forty, *policy, kMaxPolicyLinks));
  const auto too_many = check_link_chain(forty_one, *policy, kMaxPolicyLinks);
  ASSERT_FALSE(too_many);
  EXPECT_EQ(too_many.error().message, "too many links");
  EXPECT_EQ(refusal(authorize_path(*policy, forty_one, AccessKind::Read)),
            "automation path rejected: too many links: " + forty_one);
}

TEST(FileAccessPolicy, ReservedDeviceNames) {
  TempDir tmp;
  const auto policy = policy_of(std::nullopt, tmp.path());
  for (const char* name : {"con.txt", "aux ", "lpt1.log", "NUL", "Com3:stream", "COM\xC2\xB9", "clock$", "conout$.x"}) {
    const std::string p = tmp.str(std::string("sub/") + name);
    EXPECT_EQ(refusal(authorize_path(*policy, p, AccessKind::Write)),
              "automation path rejected: reserved device names are not allowed: " + p)
        << name;
  }
  for (const char* name : {"console", "COM10", "nul1", "lpt", "co", "xcon"}) {
    EXPECT_TRUE(authorize_path(*policy, tmp.str(name), AccessKind::Write)) << name;
  }
  // A reserved name in a folder component counts too.
  EXPECT_FALSE(authorize_path(*policy, tmp.str("prn/x.dxf"), AccessKind::Read));
}

TEST(FileAccessPolicy, RelativePathsResolveAgainstTheCurrentFolder) {
  TempDir tmp;
  fs::create_directories(tmp / "W");
  const auto policy = policy_of(std::nullopt, tmp / "W");
  const fs::path before = fs::current_path();
  fs::current_path(tmp / "W");
  const auto inside = authorize_path(*policy, "x.dxf", AccessKind::Write);
  const auto up = authorize_path(*policy, "../x.dxf", AccessKind::Write);
  fs::current_path(before);
  EXPECT_TRUE(inside) << refusal(inside);
  EXPECT_EQ(refusal(up), "automation path rejected: outside the write root " + tmp.str("W") + ": ../x.dxf");
}

TEST(FileAccessPolicy, PrefixRuleHasNothingToRefuseOnPosix) {
  TempDir tmp;
  const auto policy = policy_of(tmp.path(), std::nullopt);
  for (const char* p : {"//server/share/x", "/dev/ttyS0", "relative/x", "/"}) EXPECT_TRUE(check_path_prefix(p, *policy)) << p;
  // Containment still decides: "//x" is "/x".
  EXPECT_FALSE(authorize_path(*policy, "//etc/passwd", AccessKind::Read));
}

TEST(FileAccessPolicy, InstalledPerThreadAndRestored) {
  TempDir tmp;
  const auto a = policy_of(tmp.path(), std::nullopt);
  const auto b = policy_of(std::nullopt, tmp.path());
  EXPECT_EQ(current_file_access_policy(), nullptr);
  const int seen = with_automation_policy(a, [&] {
    EXPECT_EQ(current_file_access_policy(), a);
    with_automation_policy(b, [&] { EXPECT_EQ(current_file_access_policy(), b); });
    EXPECT_EQ(current_file_access_policy(), a);
    FileAccessPolicyPtr other_thread = a;
    std::thread([&] { other_thread = current_file_access_policy(); }).join();
    EXPECT_EQ(other_thread, nullptr);
    return 7;
  });
  EXPECT_EQ(seen, 7);
  EXPECT_EQ(current_file_access_policy(), nullptr);
  // Restored when the call fails.
  EXPECT_THROW(with_automation_policy(a, []() -> int { throw std::runtime_error("boom"); }), std::runtime_error);
  EXPECT_EQ(current_file_access_policy(), nullptr);
  // The checks hold their own reference.
  const auto prev = install_file_access_policy(a);
  EXPECT_EQ(prev, nullptr);
  EXPECT_FALSE(check_write_access(tmp.str("x")));
  EXPECT_TRUE(check_read_access(tmp.str("x")));
  restore_file_access_policy(prev);
  EXPECT_TRUE(check_write_access(tmp.str("x")));
}

TEST(FileAccessPolicy, ReadFilterAndKey) {
  TempDir tmp;
  fs::create_directories(tmp / "R");
  const auto filter = policy_read_filter(policy_of(tmp / "R", std::nullopt));
  EXPECT_EQ(filter.key, tmp.str("R") + "|none");
  EXPECT_TRUE(filter(tmp / "R/font.shx"));
  EXPECT_FALSE(filter(tmp / "font.shx"));
  EXPECT_TRUE(policy_read_filter(nullptr)(tmp / "font.shx"));
}

// What a check allowed is what gets opened: a folder or file swapped for a link in between is
// refused instead of being followed out of the root.
TEST(FileAccessPolicy, OpensWhatItCheckedWithoutFollowingSwappedLinks) {
  TempDir tmp;
  fs::create_directories(tmp / "W/sub");
  fs::create_directories(tmp / "outside");
  write_text(tmp / "W/sub/file.txt", "inside");
  write_text(tmp / "W/plain.txt", "plain");
  write_text(tmp / "outside/file.txt", "secret");
  const auto policy = policy_of(std::nullopt, tmp / "W");

  // Untouched: the file itself is opened.
  {
    auto auth = authorize_resolved(*policy, tmp / "W/sub/file.txt", AccessKind::Read);
    ASSERT_TRUE(auth);
    auto fd = open_authorized_read(*auth);
    ASSERT_TRUE(fd) << fd.error().message;
    char buf[16] = {};
    EXPECT_EQ(::read(fd->get(), buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "inside");
  }
  // A folder swapped for a link after the check.
  auto folder_auth = authorize_resolved(*policy, tmp / "W/sub/file.txt", AccessKind::Read);
  auto write_auth = authorize_resolved(*policy, tmp / "W/sub/new.txt", AccessKind::Write);
  ASSERT_TRUE(folder_auth && write_auth);
  fs::rename(tmp / "W/sub", tmp / "W/sub.old");
  fs::create_directory_symlink(tmp / "outside", tmp / "W/sub");
  const auto swapped = open_authorized_read(*folder_auth);
  ASSERT_FALSE(swapped);
  EXPECT_EQ(swapped.error().code, 0);
  EXPECT_EQ(swapped.error().message,
            "automation path rejected: the path changed while it was checked: " + tmp.str("W/sub/file.txt"));
  EXPECT_FALSE(open_authorized_write(*write_auth, false));
  EXPECT_FALSE(open_authorized_write(*write_auth, true));
  EXPECT_FALSE(fs::exists(tmp / "outside/new.txt"));

  // The file itself swapped for a link.
  auto file_auth = authorize_resolved(*policy, tmp / "W/plain.txt", AccessKind::Read);
  ASSERT_TRUE(file_auth);
  fs::remove(tmp / "W/plain.txt");
  fs::create_symlink(tmp / "outside/file.txt", tmp / "W/plain.txt");
  const auto swapped_file = open_authorized_read(*file_auth);
  ASSERT_FALSE(swapped_file);
  EXPECT_EQ(swapped_file.error().code, 0);
}

TEST(FileAccessPolicy, OpenedWriteTargetAndMissingFolders) {
  TempDir tmp;
  fs::create_directories(tmp / "W");
  const auto policy = policy_of(std::nullopt, tmp / "W");
  auto auth = authorize_resolved(*policy, tmp / "W/a/b/out.txt", AccessKind::Write);
  ASSERT_TRUE(auth);
  const auto no_create = open_authorized_write(*auth, false);
  ASSERT_FALSE(no_create);
  EXPECT_EQ(no_create.error().code, ENOENT);
  auto target = open_authorized_write(*auth, true);
  ASSERT_TRUE(target) << target.error().message;
  EXPECT_EQ(target->name, "out.txt");
  EXPECT_TRUE(fs::is_directory(tmp / "W/a/b"));
  EXPECT_EQ(descriptor_path(target->folder.get()), tmp.str("W/a/b"));
  // Reading a missing file: the system's error.
  auto missing = authorize_resolved(*policy, tmp / "W/none.txt", AccessKind::Read);
  ASSERT_TRUE(missing);
  const auto opened = open_authorized_read(*missing);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().code, ENOENT);
}

}  // namespace
}  // namespace ovik::sys
