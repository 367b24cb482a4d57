// `wenmoor reg` run as a program, as a person runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Wraps s in single quotes for the shell that popen starts, turning each embedded quote into '\''
// (close, escaped quote, reopen), so key names with spaces or backslashes reach the program as one
// argument; it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class CmdRegTest : public ::testing::Test {
 protected:
  // Every test is skipped when the binary is absent; otherwise each gets its own fresh directory
  // for the prefix and the err file. mkdtemp fills in the X's in place, so the template must be a
  // writable array.
  void SetUp() override {
    tool_ = fs::path(WENMOOR_BIN_DIR) / "wenmoor";
    if (!fs::exists(tool_)) GTEST_SKIP() << "the wenmoor program is not built";
    char tmpl[] = "/tmp/wenmoor-cmdreg-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // dir_ stays empty when SetUp skipped before mkdtemp, so nothing is removed then.
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Builds one shell line that sets WINEARCH and WINEPREFIX for this run only, runs the tool's reg
  // command with each argument quoted, and redirects stderr to a file, because popen reads stdout
  // only.
  Result Reg(const std::vector<std::string>& args, const std::string& input = "") {
    std::string cmd = "WINEARCH=" + arch_ + " WINEPREFIX=" + Quote((dir_ / "prefix").string()) + " " +
                      Quote(tool_.string()) + " reg";
    for (const std::string& a : args) cmd += " " + Quote(a);
    cmd += " 2>" + Quote((dir_ / "err").string());
    // Prepending after the redirect is added keeps 2> on the tool, so only the tool's stderr is
    // captured; the piped text answers prompts such as the overwrite question.
    if (!input.empty()) cmd = "printf " + Quote(input) + " | " + cmd;
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // pclose waits for the shell and returns its wait status; a run ended by a signal fails
    // WIFEXITED and is recorded as -1.
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The err file is read only after pclose, when the program has finished writing it.
    std::ifstream err(dir_ / "err");
    std::stringstream s;
    s << err.rdbuf();
    r.err = s.str();
    return r;
  }

  fs::path tool_;
  fs::path dir_;
  // The prefix is created by the first command only, so a test that changes this must remove the
  // prefix first, as RegThirtyTwoAndSixtyFourChooseTheView does.
  std::string arch_ = "win32";  // of the prefix the first command makes
};

TEST_F(CmdRegTest, AddQueryDelete) {
  const std::string key = "HKLM\\Software\\Fennick Software\\Qry";
  EXPECT_EQ(Reg({"add", key, "/v", "Ver", "/t", "REG_SZ", "/d", "5.20", "/f"}).out,
            "The operation completed successfully.\n");
  {
    // The program has ended: the hive file itself, which Wine reads, holds
    // the value, and no journal waits to be replayed.
    std::ifstream hive(dir_ / "prefix" / "system.reg");
    std::stringstream text;
    text << hive.rdbuf();
    EXPECT_NE(text.str().find("\"Ver\"=\"5.20\""), std::string::npos);
    // With an error code, a missing journal makes file_size return a non-zero error value instead
    // of throwing, and the reason is printed beside the mismatch.
    std::error_code ec;
    EXPECT_EQ(fs::file_size(dir_ / "prefix" / "system.reg.journal", ec), 0u) << ec.message();
  }
  // The DWORD is given in hex; query prints it back as 0x2a.
  EXPECT_EQ(Reg({"add", key, "/v", "Count", "/t", "REG_DWORD", "/d", "0x2a", "/f"}).status, 0);
  // /ve writes the unnamed value of the new Sub key; under /s it is listed as (Default).
  EXPECT_EQ(Reg({"add", key + "\\Sub", "/ve", "/d", "x"}).status, 0);

  Result q = Reg({"query", key});
  EXPECT_EQ(q.status, 0);
  // Count is listed before Ver although it was added later. Without /s, Sub appears only as a
  // header line with no values.
  EXPECT_EQ(q.out,
            "\nHKEY_LOCAL_MACHINE\\Software\\Fennick Software\\Qry\n"
            "    Count    REG_DWORD    0x2a\n"
            "    Ver    REG_SZ    5.20\n"
            "\n"
            "HKEY_LOCAL_MACHINE\\Software\\Fennick Software\\Qry\\Sub\n");
  EXPECT_EQ(Reg({"query", key, "/v", "Ver"}).out,
            "\nHKEY_LOCAL_MACHINE\\Software\\Fennick Software\\Qry\n    Ver    REG_SZ    5.20\n\n");
  EXPECT_NE(Reg({"query", key, "/s"}).out.find("Qry\\Sub\n    (Default)    REG_SZ    x\n"), std::string::npos);

  // Overwriting asks; "n" keeps the value.
  Result asked = Reg({"add", key, "/v", "Ver", "/d", "6"}, "n\n");
  // A declined overwrite exits with 1, and the prompt text arrives on stdout.
  EXPECT_EQ(asked.status, 1);
  EXPECT_NE(asked.out.find("Value Ver exists, overwrite (Yes/No)?"), std::string::npos);
  EXPECT_NE(Reg({"query", key, "/v", "Ver"}).out.find("5.20"), std::string::npos);

  // Deleting the value leaves the key; the later key delete with /f also takes Sub, so the final
  // query fails.
  EXPECT_EQ(Reg({"delete", key, "/v", "Ver", "/f"}).status, 0);
  Result gone = Reg({"query", key, "/v", "Ver"});
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.err, "wenmoor reg: ERROR: The system was unable to find the specified registry key or value.\n");
  EXPECT_EQ(Reg({"delete", key, "/f"}).status, 0);
  EXPECT_EQ(Reg({"query", key}).status, 1);
}

// Every case must give status 1 and exactly one stderr line with the "wenmoor reg: ERROR:" prefix;
// on a status mismatch r.err is printed to show why.
TEST_F(CmdRegTest, FailuresGiveOneLineAndStatusOne) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"add", "HKXX\\Software"}, "wenmoor reg: ERROR: Invalid key name.\n"},
      {{"add", "HKLM\\Software\\X", "/v", "D", "/t", "REG_DWORD", "/d", "12z"},
       "wenmoor reg: ERROR: Invalid data for REG_DWORD: \"12z\".\n"},
      {{"add", "HKLM\\Software\\X", "/v", "B", "/t", "REG_BINARY", "/d", "abc"},
       "wenmoor reg: ERROR: Invalid data for REG_BINARY: an odd number of hex digits.\n"},
      {{"add", "HKLM\\Software\\X", "/v", "T", "/t", "REG_FOO"},
       "wenmoor reg: ERROR: Invalid type \"REG_FOO\"; use REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD or REG_BINARY.\n"},
      {{"query"}, "wenmoor reg: ERROR: Invalid syntax. Type \"wenmoor reg /?\" for usage.\n"},
      {{"query", "HKLM\\Software", "/v", "a", "/ve"}, "wenmoor reg: ERROR: Invalid syntax. Type \"wenmoor reg /?\" for usage.\n"},
      {{"frobnicate"}, "wenmoor reg: ERROR: Invalid syntax. Unknown operation \"frobnicate\".\n"},
      {{}, "wenmoor reg: ERROR: Invalid syntax. Type \"wenmoor reg /?\" for usage.\n"},
      {{"import", "/nonexistent/file.reg"}, "wenmoor reg: ERROR: Error opening the file /nonexistent/file.reg.\n"},
  };
  for (const auto& c : cases) {
    Result r = Reg(c.args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(CmdRegTest, ExportThenImport) {
  // The C++ literal a\\0b reaches the program as a\0b, the separator between the strings of a
  // REG_MULTI_SZ; query prints it the same way, and the binary data comes back as upper-case hex.
  Reg({"add", "HKCU\\Software\\Exp", "/v", "M", "/t", "REG_MULTI_SZ", "/d", "a\\0b", "/f"});
  Reg({"add", "HKCU\\Software\\Exp\\Sub", "/v", "B", "/t", "REG_BINARY", "/d", "00ff", "/f"});
  const std::string file = (dir_ / "exp.reg").string();
  ASSERT_EQ(Reg({"export", "HKCU\\Software\\Exp", file}).status, 0);
  ASSERT_EQ(Reg({"delete", "HKCU\\Software\\Exp", "/f"}).status, 0);
  ASSERT_EQ(Reg({"import", file}).status, 0);
  EXPECT_EQ(Reg({"query", "HKCU\\Software\\Exp", "/s"}).out,
            "\nHKEY_CURRENT_USER\\Software\\Exp\n    M    REG_MULTI_SZ    a\\0b\n\n"
            "HKEY_CURRENT_USER\\Software\\Exp\\Sub\n    B    REG_BINARY    00FF\n\n");
  // A bad file changes nothing and names its line.
  std::ofstream(dir_ / "bad.reg") << "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\New]\n\"v\"=bogus\n";
  Result bad = Reg({"import", (dir_ / "bad.reg").string()});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "wenmoor reg: ERROR: " + (dir_ / "bad.reg").string() + ":3: unknown value type\n");
  EXPECT_EQ(Reg({"query", "HKCU\\Software\\New"}).status, 1);
}

// On a 64-bit machine /reg:32 works on the 32-bit view, where 32-bit
// programs keep their keys (Wow6432Node), as reg.exe does; without it, the
// tool sees the 64-bit view. On a 32-bit machine both are the same.
TEST_F(CmdRegTest, RegThirtyTwoAndSixtyFourChooseTheView) {
  // Each pass removes the prefix so that WINEARCH takes effect on a newly created one; win64 has
  // two views and win32 only one.
  for (const char* arch : {"win64", "win32"}) {
    SCOPED_TRACE(arch);
    fs::remove_all(dir_ / "prefix");
    arch_ = arch;
    const bool two_views = arch_ == "win64";
    const std::string key = "HKLM\\Software\\Fennick Software\\Quarry";
    ASSERT_EQ(Reg({"add", key, "/v", "InstallPath", "/d", "C:\\Program Files (x86)\\Quarry", "/reg:32", "/f"}).status, 0);
    EXPECT_EQ(Reg({"query", key, "/v", "InstallPath", "/reg:32"}).status, 0);
    // With two views, the 32-bit write is not visible from /reg:64 or from the default view but is
    // found under Wow6432Node. With one view, the opposite holds.
    EXPECT_EQ(Reg({"query", key, "/v", "InstallPath", "/reg:64"}).status, two_views ? 1 : 0);
    EXPECT_EQ(Reg({"query", key, "/v", "InstallPath"}).status, two_views ? 1 : 0);
    EXPECT_EQ(Reg({"query", "HKLM\\Software\\Wow6432Node\\Fennick Software\\Quarry"}).status, two_views ? 0 : 1);
    // A subtree is listed under the name it was asked for.
    EXPECT_EQ(Reg({"query", "HKLM\\Software\\Fennick Software", "/s", "/reg:32"}).out,
              "\nHKEY_LOCAL_MACHINE\\Software\\Fennick Software\n\n"
              "HKEY_LOCAL_MACHINE\\Software\\Fennick Software\\Quarry\n"
              "    InstallPath    REG_SZ    C:\\Program Files (x86)\\Quarry\n\n");
    // Giving both view switches is refused with status 1.
    EXPECT_EQ(Reg({"query", key, "/reg:32", "/reg:64"}).status, 1);
    // Deleting the parent in the 32-bit view also empties Wow6432Node on win64, as the last query
    // checks.
    EXPECT_EQ(Reg({"delete", "HKLM\\Software\\Fennick Software", "/reg:32", "/f"}).status, 0);
    EXPECT_EQ(Reg({"query", key, "/reg:32"}).status, 1);
    EXPECT_EQ(Reg({"query", "HKLM\\Software\\Wow6432Node\\Fennick Software"}).status, 1);
  }
}

}  // namespace
