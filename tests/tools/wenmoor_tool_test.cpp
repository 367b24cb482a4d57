// The `wenmoor` tool as a person meets it: help on standard output with
// status 0 for every command, errors on standard error that name the
// program, the command and the reason, and the version.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/run_command.h"

namespace wenmoor {
namespace {

namespace fs = std::filesystem;

// status stays -1 unless a run sets it. Standard output and standard error are kept apart.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

class WenmoorToolTest : public ::testing::Test {
 protected:
  // Skips when the tool is absent. mkdtemp replaces the XXXXXX in place, so dir_ gets the
  // directory's real, unique name.
  void SetUp() override {
    tool_ = fs::path(WENMOOR_BIN_DIR) / "wenmoor";
    if (!fs::exists(tool_)) GTEST_SKIP() << "the wenmoor program is not built";
    std::string pattern = (fs::temp_directory_path() / "wenmoor-tool-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  // dir_ is empty when SetUp skipped before mkdtemp. The error_code overload keeps a failed
  // removal from throwing.
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  // `args` is shell text; the prefix is the test's own.
  Outcome Tool(const std::string& args) const {
    // The command runs inside dir_, so relative names such as a.txt and x.1 resolve there.
    // Standard error goes to this file and standard input is /dev/null, so nothing can wait for an
    // answer. r.output therefore holds standard output alone.
    const fs::path err = dir_ / "stderr";
    const testing::CommandResult r = testing::RunCommand("cd '" + dir_.string() + "' && WINEPREFIX='" +
                                                         (dir_ / "prefix").string() + "' '" + tool_.string() +
                                                         "' " + args + " 2>'" + err.string() + "' </dev/null");
    // Reads back everything the run wrote to standard error.
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    return {r.status, r.output, text.str()};
  }

  fs::path tool_;
  fs::path dir_;
};

TEST_F(WenmoorToolTest, HelpGoesToStandardOutputWithStatusZeroForEveryCommand) {
  // Four commands times four ways of asking gives 16 runs, each needing status 0, the command's
  // usage first and silence on standard error.
  for (const std::string command : {"archive", "prefix", "reg", "restart"}) {
    for (const std::string& help : {command + " --help", command + " -h", command + " /?", "help " + command}) {
      const Outcome r = Tool(help);
      EXPECT_EQ(r.status, 0) << help << ": " << r.err;
      EXPECT_EQ(r.out.rfind("usage: wenmoor " + command, 0), 0u) << help << ": " << r.out;
      EXPECT_EQ(r.err, "") << help;
    }
  }
  // Top-level help lists the commands, each indented by two spaces.
  for (const std::string help : {"--help", "-h", "help"}) {
    const Outcome r = Tool(help);
    EXPECT_EQ(r.status, 0) << help;
    EXPECT_NE(r.out.find("  archive "), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(WenmoorToolTest, VersionNamesTheProgram) {
  for (const std::string v : {"--version", "-V"}) {
    const Outcome r = Tool(v);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("wenmoor ") + WENMOOR_VERSION + "\n");
  }
}

TEST_F(WenmoorToolTest, EveryErrorNamesTheProgramAndTheReason) {
  // Gives the --level case a file that exists, so the level is the only thing wrong with it.
  std::ofstream(dir_ / "a.txt") << "some text";
  const struct {
    std::string args;
    std::string first_line;  // the first line on standard error
  } cases[] = {
      {"", "wenmoor: no command given"},
      {"frobnicate", "wenmoor: 'frobnicate' is not a command"},
      {"help frobnicate", "wenmoor: 'frobnicate' is not a command"},
      {"archive", "wenmoor archive: no action given (list, test, extract, create or split)"},
      {"archive shuffle x.1", "wenmoor archive: 'shuffle' is no action of archive (list, test, extract, create or split)"},
      {"archive list", "wenmoor archive: no archive named"},
      {"archive list x.1 --bogus", "wenmoor archive: 'list' has no option --bogus"},
      {"archive list x.1 --offset", "wenmoor archive: the option --offset needs a value"},
      {"archive list x.1 --offset ten", "wenmoor archive: 'ten' is not a number"},
      {"archive create x.1", "wenmoor archive: no files to put into the archive"},
      {"archive create x.1 --level 11 a.txt", "wenmoor archive: '11' is no compression level (0, 1, default or max)"},
      {"archive extract x.1 -o sometimes",
       "wenmoor archive: 'sometimes' is no overwrite rule (always, never, version, date or versiondate)"},
      {"archive split x.1", "wenmoor archive: the size of a disk (--size) is missing"},
      {"archive split x.1 --size 4q", "wenmoor archive: '4q' is not a size (bytes, or with k or M)"},
      {"prefix", "wenmoor prefix: no action given (create, path or winpath)"},
      {"prefix path", "wenmoor prefix: path needs a path"},
      {"prefix create a b", "wenmoor prefix: too many arguments for create: 'b'"},
      {"prefix grow", "wenmoor prefix: 'grow' is no action of prefix (create, path or winpath)"},
      {"restart now", "wenmoor restart: restart takes no arguments: 'now'"},
      {"reg", "wenmoor reg: ERROR: Invalid syntax. Type \"wenmoor reg /?\" for usage."},
  };
  // Each case must fail with 1, print nothing on standard output, and give the expected first line
  // of standard error; any further lines are not compared.
  for (const auto& c : cases) {
    const Outcome r = Tool(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line) << c.args;
  }
  // A failure of the work itself, not of the command line, names the
  // program and the operating system's reason.
  const Outcome missing = Tool("archive list missing.1");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err.rfind("wenmoor archive: ", 0), 0u) << missing.err;
  EXPECT_NE(missing.err.find("missing.1"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace wenmoor
