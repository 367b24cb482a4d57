// Tests against Debian's real Wine: a prefix made by `wineboot --init`, used
// by our programs and by Wine's own (reg, wineboot, uninstaller, cmd). Wine
// makes a 64-bit machine, on which our setup programs and uninstaller are
// 32-bit programs: what they install is in the 32-bit view (Wow6432Node,
// "Program Files (x86)", syswow64).
//
// The Wine-made prefix is made once per build tree ("wine-template" beside
// bin/, under a lock, so that parallel test processes make it once) and
// each test works on its own copy: an overlay of the template where the
// system allows mounting one (it is 700 MB), else a full copy. Without
// Wine installed, the tests skip themselves.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/run_command.h"

namespace wenmoor::test {

class WineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A shell command run with WINEPREFIX naming the test's prefix, Wine's
  // debugging output off and no display; output with standard error.
  testing::CommandResult InPrefix(const std::string& command) const;
  // `wine <args>` in the test's prefix.
  testing::CommandResult Wine(const std::string& args) const { return InPrefix("wine " + args); }
  // A program of the build (bin/<name>) in the test's prefix.
  testing::CommandResult Ours(const std::string& program, const std::string& args) const;

  // Starts a server that stays until EndServer: Wine's registry then lives
  // in its memory.
  void HoldServer() const;
  // Ends the prefix's server, which writes its registry back to the files.
  void EndServer() const;

  // `wine reg query <key> /v <name> [view]`: the data Wine reports, or
  // "<missing>". `view` is empty (Wine's 64-bit reg.exe: the 64-bit view)
  // or "/reg:32", the view of 32-bit programs, ours among them.
  std::string WineValue(const std::string& key, const std::string& name, const std::string& view = "") const;
  // Whether `wine reg query <key> [view]` finds the key.
  bool WineKeyExists(const std::string& key, const std::string& view = "") const;

  // Builds the Quarry distribution (setup.exe in Out()) from the built-in script.
  void BuildQuarry() const;
  std::filesystem::path Out() const { return dir_ / "out"; }

  std::filesystem::path dir_;
  std::filesystem::path prefix_;

 private:
  bool mounted_ = false;
};

}  // namespace wenmoor::test
