// A build and a silent installation where no window shows how they are
// getting on: progress on standard error (redrawn in place on a terminal,
// a line per tenth in a pipe) and a last line that says what was made,
// where, and how big.
#include <gtest/gtest.h>

#include "common/run_command.h"
#include "distribution_fixture.h"
#include "platform/win/progress_line.h"

namespace wenmoor::test {
namespace {

using platform::FormatByteSize;

class RunReportTest : public DistributionFixture {
 protected:
  // Runs `command` as a person at a terminal, or with its output into a pipe.
  testing::CommandResult Run(bool terminal, const std::string& command) const {
    const std::string env = "WINEPREFIX=" + testing::ShellQuote(prefix().string()) + " TZ=UTC";
    if (terminal) return testing::RunAtTerminal(command, "", env);
    return testing::RunCommand(
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u WENMOOR_UI -u WENMOOR_ANSWERS -u WENMOOR_TRANSCRIPT " +
        env + " " + command + " </dev/null 2>&1");
  }
  static std::string Size(const fs::path& file) { return FormatByteSize(fs::file_size(file)); }
};

TEST_F(RunReportTest, ProgressAndALastLineThatSaysWhatWasMade) {
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "at a terminal" : "into a pipe");
    fs::remove_all(build_dir());
    fs::remove_all(prefix());

    const testing::CommandResult built = Run(terminal, testing::ShellQuote(program().string()) + " -b");
    ASSERT_EQ(built.status, 0) << built.output;
    EXPECT_NE(built.output.find("Built the distribution of Smoke Product in " + WinOf(build_dir()) + ": setup.exe " +
                                Size(build_dir() / "setup.exe") + ", setup.1 " + Size(build_dir() / "setup.1") +
                                ", files.1 " + Size(build_dir() / "files.1")),
              std::string::npos)
        << built.output;

    const testing::CommandResult installed =
        Run(terminal, testing::ShellQuote((build_dir() / "setup.exe").string()) + " /S /LOG=" +
                          testing::ShellQuote((prog_dir().parent_path() / "log.txt").string()));
    ASSERT_EQ(installed.status, 0) << installed.output;
    const uint64_t bytes = fs::file_size(product_dir() / "Data" / "a.txt") +
                           fs::file_size(product_dir() / "Data" / "b.bin") +
                           fs::file_size(product_dir() / "Uninstall" / "uninstall.exe");
    EXPECT_NE(installed.output.find("Installed Smoke Product into C:\\Program Files\\Smoke: 3 files, " +
                                    FormatByteSize(bytes)),
              std::string::npos)
        << installed.output;

    for (const auto& [output, step] : {std::pair{built.output, "Compressing "}, std::pair{installed.output, "Installing "}}) {
      if (terminal) {
        EXPECT_NE(output.find(std::string("\r100% [####################] ") + step), std::string::npos) << output;
      } else {
        EXPECT_NE(output.find(std::string("100% ") + step), std::string::npos) << output;
        EXPECT_EQ(output.find('\r'), std::string::npos) << output;
        EXPECT_EQ(output.find("\x1b["), std::string::npos) << output;
      }
    }
  }
}

}  // namespace
}  // namespace wenmoor::test
