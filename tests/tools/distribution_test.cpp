// Building a distribution with -b and installing it through its setup.exe,
// with the real programs on a fresh machine.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstring>

#include "distribution_fixture.h"
#include "engine/self_extract_info.h"
#include "platform/ui/headless/transcript.h"

namespace wenmoor::test {
namespace {

// Decodes the last SelfExtractInfo::kSize bytes of a file's contents; when the contents are
// shorter than that, the zero-filled array is decoded instead, so no read starts before the first
// byte.
SelfExtractInfo BlockAtEnd(const std::string& bytes) {
  std::array<uint8_t, SelfExtractInfo::kSize> block{};
  if (bytes.size() >= block.size()) std::memcpy(block.data(), bytes.data() + bytes.size() - block.size(), block.size());
  return SelfExtractInfo::Decode(block);
}

// An empty subclass, so that these tests are reported under their own suite name while sharing the
// fixture's prefix, program, script and sources.
class DistributionTest : public DistributionFixture {};

// Checks the layout loader, setup.1, files.1, block, with inclusive end offsets: with a 1000-byte
// loader and a 200-byte setup.1, setup1_start is 1000, setup1_end 1199 and files1_start 1200.
TEST_F(DistributionTest, SelfExtractingSetupExeHoldsLoaderSetup1AndFiles1) {
  Outcome built = Build();
  ASSERT_EQ(built.status, 0) << built.output;
  const std::string exe = ReadHostFile(build_dir() / "setup.exe");
  const std::string loader = ReadHostFile(FrameworkDir() / "WenmoorLoadProgram.exe");
  const std::string setup1 = ReadHostFile(build_dir() / "setup.1");
  const std::string files1 = ReadHostFile(build_dir() / "files.1");
  ASSERT_FALSE(setup1.empty());
  ASSERT_FALSE(files1.empty());

  const SelfExtractInfo info = BlockAtEnd(exe);
  // The marker length is the 14 characters of "SELFEXTRACTING".
  EXPECT_EQ(info.marker_length, 14);
  EXPECT_EQ(info.marker, "SELFEXTRACTING");
  EXPECT_EQ(info.setup1_start, static_cast<int32_t>(loader.size()));
  EXPECT_EQ(info.setup1_end, static_cast<int32_t>(loader.size() + setup1.size() - 1));
  EXPECT_EQ(info.files1_start, info.setup1_end + 1);
  EXPECT_EQ(info.files1_end, static_cast<int32_t>(loader.size() + setup1.size() + files1.size() - 1));
  EXPECT_EQ(exe.size(), loader.size() + setup1.size() + files1.size() + SelfExtractInfo::kSize);
  EXPECT_EQ(exe.compare(0, loader.size(), loader), 0);
  EXPECT_EQ(exe.compare(loader.size(), setup1.size(), setup1), 0);
  EXPECT_EQ(exe.compare(loader.size() + setup1.size(), files1.size(), files1), 0);
  // The block's last 24 bytes are expected to be zero.
  const std::string tail = exe.substr(exe.size() - 24);
  EXPECT_EQ(tail, std::string(24, '\0'));
  // Nothing of the build's temporary outputs is left.
  for (const auto& entry : fs::directory_iterator(build_dir()))
    EXPECT_NE(entry.path().filename().string()[0], '~') << entry.path();
}

TEST_F(DistributionTest, SetupExeAloneInstallsFilesDatesAndRegistry) {
  // Dates survive at the 2-second resolution of the archive: an even second.
  const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  // The cast truncates to whole seconds, and the next line subtracts the odd second, so 1701 s
  // becomes 1700 s and the archive can keep the time exactly.
  const auto even = std::chrono::time_point_cast<std::chrono::seconds>(when);
  const fs::file_time_type stamp(even - std::chrono::seconds(even.time_since_epoch().count() % 2));
  fs::last_write_time(src_dir() / "a.txt", stamp);
  // The build runs only after the date is set, so the archive records the even stamp.
  ASSERT_EQ(Build().status, 0);

  // The user has only setup.exe, somewhere else.
  const fs::path media = prog_dir().parent_path() / "media";
  fs::create_directories(media);
  // Only setup.exe is copied to a separate directory, so the installation cannot lean on the
  // setup.1 and files.1 lying in the build directory.
  fs::copy_file(build_dir() / "setup.exe", media / "setup.exe");
  Outcome run = Run(media / "setup.exe", "");
  ASSERT_EQ(run.status, 0) << run.output;

  EXPECT_EQ(ReadHostFile(product_dir() / "Data" / "a.txt"), ReadHostFile(src_dir() / "a.txt"));
  EXPECT_EQ(ReadHostFile(product_dir() / "Data" / "b.bin"), ReadHostFile(src_dir() / "b.bin"));
  // Exact equality holds only because the stamp was made even before the build.
  EXPECT_EQ(fs::last_write_time(product_dir() / "Data" / "a.txt"), stamp);
  EXPECT_TRUE(fs::exists(product_dir() / "Uninstall" / "uninstall.exe"));

  EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, "\\Software\\Example Company\\Smoke", "Ver"), "1.0");
  EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, "\\Software\\Example Company\\Smoke", "Count"), "7");
  const std::string entry = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Smoke Product";
  EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, entry, "DisplayName"), "Smoke Product");
  // The uninstall string names the uninstaller followed by the product name as its argument.
  EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, entry, "UninstallString"),
            "C:\\Program Files\\Smoke\\Uninstall\\uninstall.exe Smoke Product");

  // The loading program's temporary copy of the install program is gone.
  for (const auto& entry_path : fs::recursive_directory_iterator(drive_c() / "windows" / "temp"))
    EXPECT_NE(entry_path.path().filename(), "wenmoor-setup") << entry_path.path();
}

TEST_F(DistributionTest, BuildInfProblemsGiveTheirMessagesAndWriteNothing) {
  struct Case {
    const char* name;
    std::optional<std::string> build_inf;  // nullopt: no file
    std::string message;                   // the text, then the file looked at
  };
  // As the transcript quotes it.
  std::string inf = Transcript::Quote(WinOf(prog_dir()) + "\\BUILD.INF");
  // Drops the first and last character of the quoted form, keeping the path as it appears inside a
  // longer quoted message.
  inf = inf.substr(1, inf.size() - 2);
  const Case cases[] = {
      {"missing", std::nullopt,
       "Need to have a BUILD.INF file in this directory with the first line specifying the build directory: " + inf +
           " does not exist"},
      {"empty", std::string(),
       "Must be 1 line in BUILD.INF. This line should specify the build directory: " + inf + " is empty"},
  };
  // BUILD.INF is removed on each pass so the previous case's file never carries over; nullopt
  // leaves no file, and an empty string writes an empty one.
  for (const Case& c : cases) {
    fs::remove(prog_dir() / "BUILD.INF");
    if (c.build_inf) WriteHostFile(prog_dir() / "BUILD.INF", *c.build_inf);
    Outcome o = Build();
    EXPECT_EQ(o.status, 1) << c.name;
    EXPECT_NE(o.output.find(c.message), std::string::npos) << c.name << ": " << o.output;
    // The build directory is still empty from the constructor, because no build has succeeded in
    // this test.
    EXPECT_TRUE(fs::is_empty(build_dir())) << c.name;
  }
}

// The generic program finds its script beside it after the loading
// program only when the script is a presetup file: without it, the build
// would make a setup.exe that cannot run. It is refused and writes nothing.
TEST_F(DistributionTest, ABuildWhoseScriptIsNoPresetupFileIsRefused) {
  std::string script = kSmokeScript;
  // Replacing the entry rather than deleting it keeps PresetupFiles non-empty while the script
  // itself is no longer in it.
  script.replace(script.find("'PROG\\wenmoor-setup.dfm'"), std::string("'PROG\\wenmoor-setup.dfm'").size(),
                 "'PROG\\BUILD.INF'");
  SetScript(script);
  const Outcome o = Build();
  EXPECT_EQ(o.status, 1) << o.output;
  // As the transcript quotes it.
  const std::string quoted = Transcript::Quote("The install script " + WinOf(program()) +
                                               ".dfm is not in the PresetupFiles of Install1: setup.exe would start "
                                               "the program without it.");
  EXPECT_NE(o.output.find(quoted.substr(1, quoted.size() - 2)), std::string::npos) << o.output;
  EXPECT_TRUE(fs::is_empty(build_dir()));
}

// The first build must succeed; removing b.bin then makes the second fail, and the earlier
// setup.exe must survive byte for byte.
TEST_F(DistributionTest, FailedBuildKeepsThePreviousDistribution) {
  ASSERT_EQ(Build().status, 0);
  const std::string before = ReadHostFile(build_dir() / "setup.exe");
  fs::remove(src_dir() / "b.bin");
  Outcome o = Build();
  EXPECT_EQ(o.status, 1) << o.output;
  EXPECT_NE(o.output.find("b.bin"), std::string::npos) << o.output;
  EXPECT_EQ(ReadHostFile(build_dir() / "setup.exe"), before);
  for (const auto& entry : fs::directory_iterator(build_dir()))
    EXPECT_NE(entry.path().filename().string()[0], '~') << entry.path();
}

// The loading program refuses a distribution it cannot trust, in words a
// user can act on, and starts nothing.
TEST_F(DistributionTest, LoaderRefusesDamagedOrIncompleteDistributions) {
  ASSERT_EQ(Build().status, 0);
  const std::string good = ReadHostFile(build_dir() / "setup.exe");
  const SelfExtractInfo info = BlockAtEnd(good);
  const std::string loader = ReadHostFile(FrameworkDir() / "WenmoorLoadProgram.exe");

  // Takes the executable by value, so each case changes its own copy, and overwrites its last
  // kSize bytes with the encoded block.
  auto with_block = [&](std::string exe, const SelfExtractInfo& block) {
    const auto bytes = block.Encode();
    exe.replace(exe.size() - SelfExtractInfo::kSize, SelfExtractInfo::kSize,
                std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return exe;
  };
  SelfExtractInfo beyond_end = info;
  // An inclusive end equal to the file's size names a byte past its end.
  beyond_end.files1_end = static_cast<int32_t>(good.size());
  SelfExtractInfo overlapping = info;
  // Starting files.1 where setup.1 starts makes the two parts overlap.
  overlapping.files1_start = info.setup1_start;
  std::string bad_setup1 = good;
  // Overwrites 64 bytes inside setup.1 while the block stays intact, so only the unpacking can
  // detect the damage.
  for (int i = 0; i < 64; ++i) bad_setup1[static_cast<size_t>(info.setup1_start + 8 + i)] = '\x55';

  struct Case {
    const char* name;
    std::string exe;
    bool setup1_beside;
    const char* message;
  };
  // "no block" is the bare loader; "block cut off" drops 20 bytes; the last case is a loader with
  // a NOTSELFEXTRACT block and no setup.1 beside it.
  const Case cases[] = {
      {"no block", loader, false, "is damaged: its self-extract information is missing or invalid"},
      {"block cut off", good.substr(0, good.size() - 20), false, "is damaged"},
      {"offsets beyond the end", with_block(good, beyond_end), false, "is damaged"},
      {"overlapping parts", with_block(good, overlapping), false, "is damaged"},
      {"damaged setup.1", bad_setup1, false, "is damaged and cannot be unpacked"},
      {"separate setup.1 missing", with_block(loader + std::string(SelfExtractInfo::kSize, '\0'),
                                              SelfExtractInfo::WithMarker(kNotSelfExtractMarker)),
       false, "setup.1 is missing"},
  };
  for (const Case& c : cases) {
    const fs::path media = prog_dir().parent_path() / "media";
    // The media directory is made afresh for each case, so no file from an earlier case is found
    // beside setup.exe.
    fs::remove_all(media);
    fs::create_directories(media);
    WriteHostFile(media / "setup.exe", c.exe);
    // WriteHostFile creates the file without execute permission, so the owner gets all permissions
    // before the shell runs it.
    fs::permissions(media / "setup.exe", fs::perms::owner_all);
    Outcome o = Run(media / "setup.exe", "");
    EXPECT_EQ(o.status, 1) << c.name << ": " << o.output;
    EXPECT_NE(o.output.find(c.message), std::string::npos) << c.name << ": " << o.output;
    // A refused distribution must leave no product directory behind.
    EXPECT_FALSE(fs::exists(product_dir())) << c.name;
  }
}

// Without the self-extracting parts, setup.exe is the loading program and
// its block, with setup.1 and files.1 beside it: the layout of a floppy.
TEST_F(DistributionTest, FloppyTransferWritesASeparateDistributionThatInstalls) {
  ASSERT_EQ(Build().status, 0);
  const fs::path floppy = prog_dir().parent_path() / "floppy";
  fs::create_directories(floppy);
  // The machine's drive A: is that directory.
  ASSERT_EQ(Wenmoor("prefix create").status, 0);
  fs::create_symlink(floppy, prefix() / "dosdevices" / "a:");

  // "*TODISK" makes setup.exe write a separate distribution to drive A: instead of installing.
  Outcome transfer = Run(build_dir() / "setup.exe", "*TODISK");
  ASSERT_EQ(transfer.status, 0) << transfer.output;
  const std::string loader = ReadHostFile(FrameworkDir() / "WenmoorLoadProgram.exe");
  const std::string exe = ReadHostFile(floppy / "setup.exe");
  // The floppy setup.exe is only the loader and its block, without the embedded parts.
  EXPECT_EQ(exe.size(), loader.size() + SelfExtractInfo::kSize);
  EXPECT_EQ(BlockAtEnd(exe).marker, "NOTSELFEXTRACT");
  EXPECT_EQ(ReadHostFile(floppy / "setup.1"), ReadHostFile(build_dir() / "setup.1"));
  EXPECT_TRUE(fs::exists(floppy / "files.1"));
  EXPECT_FALSE(fs::exists(product_dir()));

  // The copy on the floppy is made executable, as in the loader test, before it is run.
  fs::permissions(floppy / "setup.exe", fs::perms::owner_all);
  Outcome run = Run(floppy / "setup.exe", "");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadHostFile(product_dir() / "Data" / "b.bin"), ReadHostFile(src_dir() / "b.bin"));
}

TEST_F(DistributionTest, TransferOnlyFromTheSelfExtractingFile) {
  // Started directly with -f instead of through setup.exe "*TODISK", the program refuses the
  // transfer and exits with status 1.
  Outcome o = Run(program(), "-f");
  EXPECT_EQ(o.status, 1) << o.output;
  EXPECT_NE(o.output.find("Sorry... You can only transfer this installation to floppies through the self-extracting "
                          "file. Usage example: setup.exe *TODISK"),
            std::string::npos)
      << o.output;
}

}  // namespace
}  // namespace wenmoor::test
