// The memory an installation takes as its number of files grows: what the
// run keeps per file (the parsed script, the undo journal's bookkeeping,
// the uninstall records) must not pile up. Measured as the peak resident
// size of the install program (run as setup.exe runs it), at two sizes of
// the same product; the difference, divided by the files added, is what
// one more file costs.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tools/distribution_fixture.h"

namespace wenmoor::test {
namespace {

// A product of `count` files of 200 bytes in 10 directories.
std::string ScriptOfFiles(int count) {
  std::string text = R"(object MainForm: TForm
  object Install1: TInstall
    DestDir = '\Many'
    DestDirType = psProgramFiles
    Information.ProductName = 'Many Files'
    PresetupFiles.Strings = (
      'PROG\wenmoor-setup.dfm')
  end
)";
  for (int d = 0; d < 10; ++d)
    text += "  object Dir" + std::to_string(d) + ": TInstallDirectory\n    Container = Install1\n" +
            "    DestDirType = psContainerDestDir\n    DestDir = '\\d" + std::to_string(d) + "'\n" +
            "    ArchiveFileType = psContainerArchiveFile\n  end\n";
  for (int i = 0; i < count; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    text += "  object IF" + std::to_string(i) + ": TInstallFile\n    Container = Dir" + std::to_string(i % 10) +
            "\n    FileName = '" + name + "'\n    DestName = '" + name +
            "'\n    IncludeFromDir = 'SRC\\d" + std::to_string(i % 10) +
            "'\n    ArchiveFileType = psContainerArchiveFile\n    DestDirType = psContainerDestDir\n" +
            "    UniqueID = " + std::to_string(10 + i) + "\n  end\n";
  }
  return text + "end\n";
}

class InstallMemoryTest : public DistributionFixture {
 protected:
  // The peak resident size in KiB of the install program installing a
  // fresh build of `count` files into a fresh machine.
  long PeakOfInstall(int count) {
    std::error_code ignored;
    fs::remove_all(prefix(), ignored);
    fs::remove_all(src_dir(), ignored);
    for (int i = 0; i < count; ++i)
      WriteHostFile(src_dir() / ("d" + std::to_string(i % 10)) / ("f" + std::to_string(i) + ".txt"),
                    std::string(200, static_cast<char>('a' + i % 26)));
    std::string script = ScriptOfFiles(count);
    for (size_t at = 0; (at = script.find("'SRC\\", at)) != std::string::npos;)
      script.replace(at + 1, 3, WinOf(src_dir()));
    SetScript(script);
    const Outcome build = Build();
    EXPECT_EQ(build.status, 0) << build.output;

    // Run in a child of its own, so that its peak is its own.
    const pid_t child = ::fork();
    if (child == 0) {
      const std::string source = "-s" + WinOf(build_dir());
      ::setenv("WINEPREFIX", prefix().c_str(), 1);
      ::setenv("WENMOOR_UI", "headless", 1);
      ::freopen("/dev/null", "w", stdout);
      ::freopen("/dev/null", "w", stderr);
      ::execl(program().c_str(), program().c_str(), source.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    EXPECT_EQ(::wait4(child, &status, 0, &usage), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << " with " << count;
    EXPECT_TRUE(fs::exists(drive_c() / "Program Files" / "Many" / "d0" / "f0.txt"));
    return usage.ru_maxrss;
  }
};

// A file costs about 3 KiB of resident memory, half of it the install
// file's object of the script, which lives as long as the script. The
// parsed text of the whole script, held until the end of loading, cost
// another 1.4 KiB per file; the undo journal's copy of every path made
// 0.1 KiB more.
TEST_F(InstallMemoryTest, ParsedScriptAndJournalPathsDoNotPileUp) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own memory hides the program's";
#endif
  constexpr int kFew = 300, kMany = 3300;
  const long few = PeakOfInstall(kFew);
  const long many = PeakOfInstall(kMany);
  const double per_file = static_cast<double>(many - few) / (kMany - kFew);
  EXPECT_LT(per_file, 3.5) << "KiB per file: " << few << " KiB with " << kFew << " files, " << many << " KiB with "
                           << kMany;
}

}  // namespace
}  // namespace wenmoor::test
