// `wenmoor prefix`: the command-line tool, run as a user runs it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/win/machine.h"

namespace fs = std::filesystem;

namespace wenmoor {
namespace {

// status holds the tool's exit code, or -1 when the pipe could not be opened or the shell did not
// exit normally; output holds stdout and stderr together.
struct Result {
  int status;
  std::string output;
};

// Runs the command through the shell with stderr joined to stdout, so a test can compare the exact
// error line the tool prints. fgets reads at most 255 characters at a time, so the output is built
// from the chunks that follow one another.
Result RunTool(const std::string& command) {
  Result r{-1, ""};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  std::array<char, 256> buf{};
  while (fgets(buf.data(), buf.size(), pipe)) r.output += buf.data();
  // pclose gives a wait status rather than an exit code. A run killed by a signal maps to -1, so
  // it can never match an expected 0 or 1.
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(PrefixToolTest, CreatesAPrefixAndMapsPaths) {
  const fs::path tool = fs::path(WENMOOR_BIN_DIR) / "wenmoor";
  // A missing binary skips the test rather than failing it.
  if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not built";
  // mkdtemp replaces the six X's in place, so the pattern has to be a writable buffer. It returns
  // null on failure, and the ASSERT then stops the test before any path is used.
  std::string pattern = (fs::temp_directory_path() / "wenmoor-tool.XXXXXX").string();
  ASSERT_TRUE(mkdtemp(pattern.data()));
  const fs::path dir = pattern;
  const fs::path prefix = dir / "machine";

  // Each path is wrapped in single quotes so that spaces in the temporary directory reach the tool
  // as one argument.
  Result created = RunTool("'" + tool.string() + "' prefix create '" + prefix.string() + "'");
  EXPECT_EQ(created.status, 0) << created.output;
  EXPECT_EQ(created.output, "created " + prefix.string() + "\n");
  EXPECT_TRUE(fs::is_directory(prefix / "drive_c" / "Program Files" / "Common Files"));
  // Creating a prefix that already exists still exits 0, and it says the prefix was left
  // unchanged.
  Result again = RunTool("'" + tool.string() + "' prefix create '" + prefix.string() + "'");
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.output, prefix.string() + " exists; left as it is\n");

  // WINEPREFIX is set as a shell assignment, so the commands that follow take the prefix from the
  // environment and not from an argument.
  const std::string env = "WINEPREFIX='" + prefix.string() + "' '" + tool.string() + "' prefix ";
  // The lower-case "c:\program files" must map to the "Program Files" directory made on disk,
  // while the name "Qry", which is not on disk, keeps its own spelling.
  Result path = RunTool(env + "path 'c:\\program files\\Qry'");
  EXPECT_EQ(path.status, 0) << path.output;
  EXPECT_EQ(path.output, (prefix / "drive_c" / "Program Files" / "Qry").string() + "\n");
  Result back = RunTool(env + "winpath '" + (prefix / "drive_c" / "windows").string() + "'");
  EXPECT_EQ(back.output, "C:\\windows\n");
  // No directory is mapped to drive Q, so the tool exits 1 and prints one line with the system's
  // message.
  Result bad = RunTool(env + "path 'Q:\\x'");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.output, "wenmoor prefix: Q:\\x: The system cannot find the path specified.\n");
  EXPECT_EQ(RunTool(env + "frobnicate").status, 1);

  // The error_code overload lets the cleanup fail quietly instead of throwing at the end of the
  // test.
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

// The machine's architecture comes from WINEARCH, as for Wine: a 64-bit
// machine (the default) has its 32-bit side, where the tool (a 64-bit
// program, like reg.exe) sees the system directory as it is; a bad value is
// refused with one line.
TEST(PrefixToolTest, WinearchChoosesTheMachine) {
  const fs::path tool = fs::path(WENMOOR_BIN_DIR) / "wenmoor";
  if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not built";
  std::string pattern = (fs::temp_directory_path() / "wenmoor-tool.XXXXXX").string();
  ASSERT_TRUE(mkdtemp(pattern.data()));
  const fs::path dir = pattern;
  const struct {
    const char* winearch;
    const char* arch_line;
  } cases[] = {{"", "#arch=win64"}, {"win64", "#arch=win64"}, {"win32", "#arch=win32"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.winearch);
    // The prefixes "m", "mwin64" and "mwin32" keep the three cases apart inside one temporary
    // directory.
    const fs::path prefix = dir / (std::string("m") + c.winearch);
    const std::string env = "WINEARCH='" + std::string(c.winearch) + "' WINEPREFIX='" + prefix.string() + "' '" +
                            tool.string() + "' prefix ";
    const Result created = RunTool(env + "create");
    ASSERT_EQ(created.status, 0) << created.output;
    // grep -c counts the lines that are exactly the arch line, so "1\n" means system.reg holds it
    // once.
    const Result head = RunTool("grep -c '^" + std::string(c.arch_line) + "$' '" + (prefix / "system.reg").string() + "'");
    EXPECT_EQ(head.output, "1\n");
    // Only the 64-bit machine gets the x86 program directory and syswow64, and system32 maps to
    // itself for both architectures.
    const bool wow64 = std::string(c.arch_line) == "#arch=win64";
    EXPECT_EQ(fs::is_directory(prefix / "drive_c" / "Program Files (x86)"), wow64);
    EXPECT_EQ(fs::is_directory(prefix / "drive_c" / "windows" / "syswow64"), wow64);
    EXPECT_EQ(RunTool(env + "path 'C:\\windows\\system32'").output,
              (prefix / "drive_c" / "windows" / "system32").string() + "\n");
  }
  // An unknown WINEARCH is refused with exit 1, and no prefix directory is left behind.
  const Result bad = RunTool("WINEARCH=win16 '" + tool.string() + "' prefix create '" + (dir / "bad").string() + "'");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.output, "wenmoor prefix: WINEARCH is 'win16'; a prefix is made for win32 or win64\n");
  EXPECT_FALSE(fs::exists(dir / "bad"));

  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
}  // namespace wenmoor
