// Text files from Lisp: buffered writes saved at CLOSE (atomically for "w", appended for "a",
// never through a link), whole-file reads at OPEN, the automation write policy, and the
// program run end to end with the saved drawing read back by ezdxf.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/cli_test_util.hpp"
#include "lisp_test_util.hpp"
#include "sys/file_access.hpp"
#include "test_files.hpp"

namespace lisp_file_tests {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A Lisp string literal for a path.
std::string lit(const fs::path& p) { return "\"" + p.string() + "\""; }

TEST(LispFiles, WriteCloseThenReadLines) {
  cli_test::TempFolder dir;
  const fs::path out = dir.path() / "out.txt";
  lisp_test::Evaluator e;
  EXPECT_EQ(e("(setq f (open " + lit(out) + " \"w\"))"), "#<FILE 1>");
  EXPECT_EQ(e("(write-line \"x\" f)"), "\"x\"");
  EXPECT_FALSE(fs::exists(out));  // nothing reaches the disk before CLOSE
  EXPECT_EQ(e("(close f)"), "nil");
  EXPECT_EQ(slurp(out), "x\n");
  EXPECT_EQ(e("(close f)"), "error: bad argument type: streamp: #<FILE 1>");
  EXPECT_EQ(e("(read-line f)"), "nil");
  EXPECT_EQ(e("(setq g (open " + lit(out) + " \"R\")) (list (read-line g) (read-line g))"), "(\"x\" nil)");
  EXPECT_EQ(e("(write-line \"y\" g)"), "error: bad argument type: streamp: #<FILE 2>");
  EXPECT_EQ(e("(princ 1 5)"), "error: bad argument type: streamp: 5");
  EXPECT_EQ(e("(terpri 5)"), "error: bad argument type: streamp: 5");

  // "a" keeps what is there; "w" replaces it and leaves no temporary file behind.
  EXPECT_EQ(e("(setq f (open " + lit(out) + " \"a\")) (write-line \"y\" f) (close f)"), "nil");
  EXPECT_EQ(slurp(out), "x\ny\n");
  EXPECT_EQ(e("(setq f (open " + lit(out) + " \"w\")) (princ \"z\" f) (close f)"), "nil");
  EXPECT_EQ(slurp(out), "z");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  // Lines: CR LF ends a line, no empty last line, invalid bytes read as U+FFFD.
  const fs::path in = dir.path() / "in.txt";
  std::ofstream(in, std::ios::binary) << "a\r\nb\xff\n";
  EXPECT_EQ(e("(setq h (open " + lit(in) + " \"r\")) (list (read-line h) (read-line h) (read-line h))"),
            "(\"a\" \"b\xef\xbf\xbd\" nil)");
}

TEST(LispFiles, RefusalsAnswerNil) {
  cli_test::TempFolder dir;
  lisp_test::Evaluator e;
  EXPECT_EQ(e("(open \"/no/dir/x\" \"w\")"), "nil");
  EXPECT_EQ(e("(open " + lit(dir.path() / "missing.txt") + " \"r\")"), "nil");
  EXPECT_EQ(e("(open " + lit(dir.path()) + " \"r\")"), "nil");
  EXPECT_EQ(e("(open \"x\" \"rb\")"), "error: bad argument value: file mode rb");
  EXPECT_EQ(e("(open 1 \"r\")"), "error: bad argument type: stringp: 1");
  EXPECT_EQ(e("(list (read-line) (read-line \"x\"))"), "(nil nil)");
  EXPECT_EQ(e("(findfile " + lit(dir.path()) + ")"), lit(dir.path()));
  EXPECT_EQ(e("(findfile " + lit(dir.path() / "nothing") + ")"), "nil");
}

TEST(LispFiles, ClosingNeverWritesThroughALink) {
  cli_test::TempFolder dir;
  const fs::path target = dir.path() / "target.txt";
  std::ofstream(target) << "keep\n";
  const fs::path link = dir.path() / "link.txt";
  fs::create_symlink(target, link);
  lisp_test::Evaluator e;
  for (const char* mode : {"w", "a"}) {
    EXPECT_EQ(e("(setq f (open " + lit(link) + " \"" + mode + "\")) (write-line \"new\" f) (close f)"), "nil") << mode;
    EXPECT_EQ(slurp(target), "keep\n") << mode;
    EXPECT_TRUE(fs::is_symlink(link));
  }
}

TEST(LispFiles, AutomationWritePolicyRefusesPathsOutsideTheRoot) {
  cli_test::TempFolder root;
  cli_test::TempFolder outside;
  auto policy = ovik::sys::new_file_access_policy(std::nullopt, root.path().string());
  ASSERT_TRUE(policy);
  ovik::sys::ScopedFileAccessPolicy scope(*policy);
  lisp_test::Evaluator e;
  EXPECT_EQ(e("(open " + lit(outside.path() / "x.txt") + " \"w\")"), "nil");
  EXPECT_EQ(e("(setq f (open " + lit(root.path() / "x.txt") + " \"w\")) (write-line \"in\" f) (close f)"), "nil");
  EXPECT_EQ(slurp(root.path() / "x.txt"), "in\n");
  EXPECT_TRUE(fs::is_empty(outside.path()));
}

// --- the program, end to end

TEST(LispProgram, ScriptedExpressionsAndErrorsGoToStandardError) {
  const cli_test::Run r = cli_test::run({"run", "--script", "(setq a 5) (setq b 6)", "--script", "!a", "--script",
                                         "(list 1e6 0.1 (/ 1 3.0) PI 2147483648 \"a\\tb\" (quote (quote x)))",
                                         "--script", "(car 1)", "--script", "(+ 2147483647 1)"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err,
            "5\n6\n5\n(1.0e+006 0.1 0.333333 3.14159 2.14748e+009 \"a\\tb\" 'X)\n"
            "\t; error: bad argument type: consp: 1\n-2147483648\n");
}

TEST(LispProgram, LispAtThePointPromptDrawsTheLine) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  cli_test::TempFolder dir;
  const fs::path out = dir.path() / "lisp.dxf";
  const cli_test::Run r = cli_test::run(
      {"run", "--script", "line (list 0 0) (polar (list 0 0) 0 10)", "--script", "", "--save", out.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string cmd = py + " -c \"import ezdxf\nd=ezdxf.readfile('" + out.string() +
                          "')\nfor e in d.modelspace(): print(e.dxftype(), tuple(e.dxf.start), tuple(e.dxf.end))\"";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string text;
  char buf[512];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) text.append(buf, n);
  pclose(p);
  EXPECT_EQ(text, "LINE (0.0, 0.0, 0.0) (10.0, 0.0, 0.0)\n");
}

}  // namespace lisp_file_tests
