// Windows paths on the emulated machine: parsing, case-insensitive
// resolution, drives, host paths seen from Windows, short names.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "platform/win/files.h"
#include "platform/win/name_rules.h"
#include "platform/win/paths.h"
#include "platform/win/win_error.h"
#include "support/temp_prefix.h"

namespace fs = std::filesystem;

namespace wenmoor::platform {
namespace {

class PathsTest : public ::testing::Test {
 protected:
  PathMap& Paths() { return prefix_.Machine().Paths(); }
  fs::path C() const { return prefix_.DriveC(); }
  // Runs `change` in another process, as another program would make it.
  static void InChild(const std::function<void()>& change) {
    const pid_t pid = fork();
    if (pid == 0) {
      change();
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  test::TempPrefix prefix_;
};

TEST_F(PathsTest, ParsesTheWindowsForms) {
  const struct {
    const char* in;
    const char* full;
  } cases[] = {
      {"C:\\Program Files\\Qry", "C:\\Program Files\\Qry"},
      {"c:/program files/qry", "C:\\program files\\qry"},
      {"\\\\?\\C:\\a\\b", "C:\\a\\b"},
      {"\\??\\C:\\a\\b", "C:\\a\\b"},
      {"C:\\a\\\\b\\", "C:\\a\\b"},
      {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"},
      {"C:\\..\\..\\a", "C:\\a"},
      {"C:\\", "C:\\"},
      {"C:", nullptr},  // drive-relative: depends on the current directory
      {"C:\\dir.\\file. ", "C:\\dir\\file"},
      {"C:\\a...\\b", "C:\\a...\\b"},
  };
  for (const auto& c : cases) {
    std::optional<std::string> full = Paths().FullPath(c.in);
    ASSERT_TRUE(full) << c.in;
    if (c.full) {
      EXPECT_EQ(*full, c.full) << c.in;
    }
  }
}

TEST_F(PathsTest, RefusesPathsThatNameNoFile) {
  const struct {
    const char* in;
    uint32_t error;
  } cases[] = {
      {"", ERROR_PATH_NOT_FOUND},
      {"\\\\server\\share\\x", ERROR_PATH_NOT_FOUND},
      {"C:\\a<b", ERROR_INVALID_NAME},
      {"C:\\a|b\\c", ERROR_INVALID_NAME},
      {"C:\\what?", ERROR_INVALID_NAME},
      {"C:\\a\"b", ERROR_INVALID_NAME},
      {"C:\\a\x01", ERROR_INVALID_NAME},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(Paths().ToHost(c.in)) << c.in;
    EXPECT_EQ(GetLastError(), c.error) << c.in;
  }
  SetLastError(0);
  EXPECT_FALSE(Paths().ToHost("Q:\\x"));  // no such drive
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(PathsTest, ExistingComponentsResolveWithoutRegardToCase) {
  fs::create_directories(C() / "Program Files" / "Fennick" / "Qry");
  std::ofstream(C() / "Program Files" / "Fennick" / "Qry" / "ReadMe.TXT") << "x";
  const fs::path expected = C() / "Program Files" / "Fennick" / "Qry" / "ReadMe.TXT";
  for (const char* spelling : {"C:\\Program Files\\Fennick\\Qry\\ReadMe.TXT", "c:\\PROGRAM FILES\\fennick\\QRY\\readme.txt",
                               "C:/program files/FENNICK/qry/README.txt"}) {
    EXPECT_EQ(Paths().ToHost(spelling), expected) << spelling;
  }
}

TEST_F(PathsTest, NewComponentsKeepTheCaseGiven) {
  fs::create_directories(C() / "Program Files");
  // The existing part takes the stored case, the rest the case given.
  EXPECT_EQ(Paths().ToHost("C:\\PROGRAM FILES\\New Dir\\Sub\\File.Txt"),
            C() / "Program Files" / "New Dir" / "Sub" / "File.Txt");
  fs::create_directories(*Paths().ToHost("C:\\program files\\New Dir"));
  EXPECT_TRUE(fs::is_directory(C() / "Program Files" / "New Dir"));
  EXPECT_EQ(Paths().ToHost("C:\\PROGRAM FILES\\NEW DIR"), C() / "Program Files" / "New Dir");
}

TEST_F(PathsTest, ExactNameWinsOverOneDifferingInCase) {
  fs::create_directories(C() / "dup" / "Name");
  fs::create_directories(C() / "dup" / "NAME");
  EXPECT_EQ(Paths().ToHost("C:\\dup\\NAME"), C() / "dup" / "NAME");
  EXPECT_EQ(Paths().ToHost("C:\\dup\\Name"), C() / "dup" / "Name");
  // Neither spelled exactly: the choice does not depend on readdir's order.
  EXPECT_EQ(Paths().ToHost("C:\\dup\\name"), C() / "dup" / "NAME");
}

TEST_F(PathsTest, SeesChangesMadeAfterALookup) {
  fs::create_directories(C() / "cache");
  EXPECT_EQ(Paths().ToHost("C:\\CACHE\\FILE.TXT"), C() / "cache" / "FILE.TXT");  // listing cached, no file
  std::ofstream(C() / "cache" / "file.txt") << "x";  // same clock tick, very likely
  EXPECT_EQ(Paths().ToHost("C:\\CACHE\\FILE.TXT"), C() / "cache" / "file.txt");
  fs::rename(C() / "cache" / "file.txt", C() / "cache" / "File.Txt");
  EXPECT_EQ(Paths().ToHost("C:\\CACHE\\FILE.TXT"), C() / "cache" / "File.Txt");
  fs::remove(C() / "cache" / "File.Txt");
  EXPECT_EQ(Paths().ToHost("C:\\cache\\FILE.TXT"), C() / "cache" / "FILE.TXT");
}

// Listings are kept in step by change notices rather than read again: what
// another process does to a directory whose listing is cached must be seen.
TEST_F(PathsTest, KeepsCachedListingsInStepWithOtherProcesses) {
  ASSERT_TRUE(Paths().WatchesDirectories());
  const fs::path d = C() / "kept";
  fs::create_directories(d);
  std::ofstream(d / "Name") << "x";
  std::ofstream(d / "NAME") << "x";
  std::ofstream(d / "old.txt") << "x";
  // Cache the listing, with a miss and a case twin.
  EXPECT_EQ(Paths().ToHost("C:\\KEPT\\NEW.TXT"), d / "NEW.TXT");
  EXPECT_EQ(Paths().ToHost("C:\\kept\\name"), d / "NAME");

  InChild([&] { std::ofstream(d / "New.Txt") << "x"; });
  EXPECT_EQ(Paths().ToHost("C:\\KEPT\\NEW.TXT"), d / "New.Txt");
  InChild([&] { fs::remove(d / "NAME"); });
  EXPECT_EQ(Paths().ToHost("C:\\kept\\name"), d / "Name");
  InChild([&] { fs::rename(d / "old.txt", d / "Renamed.txt"); });
  EXPECT_EQ(Paths().ToHost("C:\\KEPT\\RENAMED.TXT"), d / "Renamed.txt");
  EXPECT_EQ(Paths().ToHost("C:\\KEPT\\OLD.TXT"), d / "OLD.TXT");

  // The directory moved away and another put in its place.
  InChild([&] {
    fs::rename(d, C() / "kept.old");
    fs::create_directories(d);
    std::ofstream(d / "Other.txt") << "x";
  });
  EXPECT_EQ(Paths().ToHost("C:\\KEPT\\OTHER.TXT"), d / "Other.txt");
  EXPECT_EQ(Paths().ToHost("C:\\KEPT\\NEW.TXT"), d / "NEW.TXT");
}

// A program that stops watching (the loading program, while it waits) must
// still see what others change: its listings are then checked against their
// directory's time, and no path is trusted as known.
TEST_F(PathsTest, AfterStopWatchingChangesAreStillSeen) {
  const fs::path d = C() / "kept";
  fs::create_directories(d);
  std::ofstream(d / "old.txt") << "x";
  ASSERT_TRUE(Paths().IsKnownDirectory("C:\\kept"));
  EXPECT_EQ(Paths().ToHost("C:\\KEPT\\NEW.TXT"), d / "NEW.TXT");

  Paths().StopWatching();
  EXPECT_FALSE(Paths().WatchesDirectories());
  EXPECT_FALSE(Paths().IsKnownDirectory("C:\\kept"));
  EXPECT_EQ(Paths().ToHost("C:\\KEPT\\NEW.TXT"), d / "NEW.TXT");
  InChild([&] { std::ofstream(d / "New.Txt") << "x"; });
  EXPECT_EQ(Paths().ToHost("C:\\KEPT\\NEW.TXT"), d / "New.Txt");
  InChild([&] { fs::rename(d / "old.txt", d / "Renamed.txt"); });
  EXPECT_EQ(Paths().ToHost("C:\\KEPT\\RENAMED.TXT"), d / "Renamed.txt");
  EXPECT_FALSE(FileExists("C:\\kept\\old.txt"));
}

// A directory that lookups have walked is trusted without a stat() of its
// path until a notice says that something on the way changed: each change
// below, made by another process, must be seen at once, whichever directory
// on the way it touches.
TEST_F(PathsTest, KnownDirectoriesFollowChangesAnywhereOnTheirPath) {
  ASSERT_TRUE(Paths().WatchesDirectories());
  const fs::path a = C() / "a", b = a / "b", d = b / "d";
  const struct {
    const char* what;
    std::function<void()> change;
    const char* lookup;  // of "C:\a\b\d\" + this
    fs::path expected;
    bool exists;
  } cases[] = {
      {"the grandparent moved away and another made in its place",
       [&] {
         fs::rename(a, C() / "a.old");
         fs::create_directories(d);
         std::ofstream(d / "x.txt") << "x";
       },
       "X.TXT", d / "x.txt", true},
      {"the parent replaced by a rename over it",
       [&] {
         fs::create_directories(C() / "other" / "d");
         std::ofstream(C() / "other" / "d" / "Y.txt") << "y";
         fs::remove_all(b);
         fs::create_directory(b);  // empty, so that the rename may replace it
         fs::rename(C() / "other", b);
       },
       "y.TXT", d / "Y.txt", true},
      {"the parent replaced by a link to elsewhere",
       [&] {
         fs::create_directories(C() / "elsewhere" / "d");
         std::ofstream(C() / "elsewhere" / "d" / "z.txt") << "z";
         fs::remove_all(b);
         fs::create_directory_symlink(C() / "elsewhere", b);
       },
       "Z.TXT", d / "z.txt", true},
      {"the link's directory given a new file",
       [&] { std::ofstream(C() / "elsewhere" / "d" / "w.txt") << "w"; }, "W.TXT", d / "w.txt", true},
      {"the link replaced by a directory again",
       [&] {
         fs::remove(b);
         fs::create_directories(d);
         std::ofstream(d / "v.txt") << "v";
       },
       "V.TXT", d / "v.txt", true},
      {"the directory itself removed", [&] { fs::remove_all(a); }, "x.txt", d / "x.txt", false},
  };
  fs::create_directories(d);
  for (const auto& c : cases) {
    // Known before the change: looked up, and made sure of.
    ASSERT_TRUE(Paths().LookUp("C:\\a\\b\\d\\known.txt")) << c.what;
    Paths().IsKnownDirectory("C:\\a\\b\\d");
    InChild(c.change);
    const std::optional<PathMap::HostLookup> found = Paths().LookUp(std::string("C:\\a\\b\\d\\") + c.lookup);
    ASSERT_TRUE(found) << c.what;
    EXPECT_EQ(fs::path(found->path), c.expected) << c.what;
    EXPECT_EQ(found->Status().has_value(), c.exists) << c.what;
    // (A path through a link is never known: what lies behind is not watched.)
    EXPECT_EQ(Paths().IsKnownDirectory("C:\\a\\b\\d"), c.exists && !fs::is_symlink(b)) << c.what;
  }
}

// ForceDirectories trusts a known directory: one removed behind its back
// must be made again.
TEST_F(PathsTest, ForceDirectoriesMakesAKnownDirectoryRemovedSince) {
  ASSERT_TRUE(Paths().WatchesDirectories());
  ASSERT_TRUE(ForceDirectories("C:\\made\\deep"));
  ASSERT_TRUE(ForceDirectories("C:\\made\\deep"));  // known now
  InChild([&] { fs::remove_all(C() / "made"); });
  EXPECT_TRUE(ForceDirectories("C:\\made\\deep"));
  EXPECT_TRUE(fs::is_directory(C() / "made" / "deep"));
}

// A child of fork() shares its parent's notice queue: it must keep its
// hands off it, or the parent would miss what the notices told.
TEST_F(PathsTest, AForkedChildLeavesItsParentsNoticesAlone) {
  ASSERT_TRUE(Paths().WatchesDirectories());
  const fs::path d = C() / "shared";
  fs::create_directories(d);
  EXPECT_EQ(Paths().ToHost("C:\\SHARED\\A.TXT"), d / "A.TXT");  // cached: no a.txt
  EXPECT_EQ(Paths().ToHost("C:\\shared\\b.txt"), d / "b.txt");  // the same through a known directory
  std::ofstream(d / "a.txt") << "x";  // notices are queued
  std::ofstream(d / "B.txt") << "x";
  const pid_t pid = fork();
  if (pid == 0) {
    const bool seen =
        Paths().ToHost("C:\\SHARED\\A.TXT") == d / "a.txt" && Paths().ToHost("C:\\shared\\b.txt") == d / "B.txt";
    _exit(seen ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child did not see the new file";
  EXPECT_EQ(Paths().ToHost("C:\\SHARED\\A.TXT"), d / "a.txt");
  EXPECT_EQ(Paths().ToHost("C:\\shared\\b.txt"), d / "B.txt");
}

TEST_F(PathsTest, FoldsLettersBeyondAscii) {
  fs::create_directories(C() / "Übersicht" / "Ελλάδα" / "Москва");
  EXPECT_EQ(Paths().ToHost("C:\\übersicht\\ΕΛΛΆΔΑ\\москва"), C() / "Übersicht" / "Ελλάδα" / "Москва");
}

TEST_F(PathsTest, DrivesMapThroughDosdevices) {
  EXPECT_EQ(Paths().Drives(), "CZ");
  EXPECT_EQ(Paths().ToHost("Z:\\etc\\hostname"), fs::path("/etc/hostname"));
  EXPECT_EQ(Paths().ToHost("z:\\"), fs::path("/"));
  // A drive added while the machine is in use is seen.
  fs::create_directories(prefix_.Dir() / "dvd");
  fs::create_directory_symlink(prefix_.Dir() / "dvd", prefix_.Path() / "dosdevices" / "d:");
  EXPECT_EQ(Paths().ToHost("D:\\setup.exe"), prefix_.Dir() / "dvd" / "setup.exe");
  EXPECT_EQ(Paths().ToWindows(prefix_.Dir() / "dvd" / "x"), "D:\\x");
}

TEST_F(PathsTest, HostPathsAreSeenThroughTheirDrive) {
  EXPECT_EQ(Paths().ToWindows(C() / "windows" / "system32"), "C:\\windows\\system32");
  EXPECT_EQ(Paths().ToWindows(C()), "C:\\");
  // Through the link itself, or through a path that is not normal.
  EXPECT_EQ(Paths().ToWindows(prefix_.Path() / "dosdevices" / "c:" / "windows"), "C:\\windows");
  EXPECT_EQ(Paths().ToWindows(C() / "windows" / ".." / "users"), "C:\\users");
  // Outside every other drive: Z:.
  EXPECT_EQ(Paths().ToWindows("/home/me/build"), "Z:\\home\\me\\build");
  EXPECT_EQ(Paths().ToWindows("/"), "Z:\\");
}

TEST_F(PathsTest, CurrentAndProgramDirectoriesAreWindowsPaths) {
  const fs::path saved = fs::current_path();
  ASSERT_TRUE(Paths().SetCurrentDirectory("C:\\WINDOWS"));
  EXPECT_EQ(fs::current_path(), C() / "windows");
  EXPECT_EQ(Paths().CurrentDirectory(), "C:\\windows");
  EXPECT_EQ(Paths().FullPath("system32\\x.dll"), "C:\\windows\\system32\\x.dll");
  EXPECT_EQ(Paths().FullPath("\\temp"), "C:\\temp");
  EXPECT_EQ(Paths().FullPath("C:temp"), "C:\\windows\\temp");
  EXPECT_EQ(Paths().FullPath("Z:temp"), "Z:\\temp");
  SetLastError(0);
  EXPECT_FALSE(Paths().SetCurrentDirectory("C:\\no such dir"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  fs::current_path(saved);

  char exe[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  EXPECT_EQ(Paths().ProgramDirectory(), Paths().ToWindows(fs::path(exe).parent_path()));
  EXPECT_EQ(Paths().ProgramDirectory().substr(0, 3), "Z:\\");
}

// The short names are Wine's: Wine 8's own programs give these (dir /x)
// for the same names, so a short path written by one of them is read by
// the other.
TEST_F(PathsTest, ShortPathNamesAreWines) {
  fs::create_directories(C() / "Program Files" / "Common Files");
  fs::create_directories(C() / "Program Files (x86)");
  fs::create_directories(C() / "Program Files" / "Fennick Software" / "quarry.dll.bak");
  std::ofstream(C() / "Program Files" / "Fennick Software" / "ReadMe.txt") << "x";
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\Program Files", "C:\\PROG~FBU"},
      {"c:\\program files (x86)", "C:\\PROG~5P2"},
      {"C:\\Program Files\\Common Files\\", "C:\\PROG~FBU\\COMM~CP1\\"},
      {"C:\\Program Files\\Fennick Software\\ReadMe.txt", "C:\\PROG~FBU\\FENN~1BG\\ReadMe.txt"},
      {"C:\\Program Files\\Fennick Software\\quarry.dll.bak", "C:\\PROG~FBU\\FENN~1BG\\QUAR~55G.BAK"},
      {"C:\\windows\\system32", "C:\\windows\\system32"},
  };
  for (const auto& c : cases) EXPECT_EQ(Paths().ShortPathName(c.in), c.out) << c.in;
  // Short names lead back to the file, and the long form comes back.
  EXPECT_EQ(Paths().ToHost("C:\\PROG~FBU\\fenn~1bg\\readme.txt"),
            C() / "Program Files" / "Fennick Software" / "ReadMe.txt");
  EXPECT_EQ(Paths().LongPathName("C:\\prog~fbu\\FENN~1BG\\README.TXT"),
            "C:\\Program Files\\Fennick Software\\ReadMe.txt");
  // Windows' numbered names are no names on this machine, as in Wine.
  EXPECT_FALSE(Paths().LongPathName("C:\\PROGRA~1"));
  SetLastError(0);
  EXPECT_FALSE(Paths().ShortPathName("C:\\Program Files\\missing.txt"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(Paths().ShortPathName("C:\\missing dir\\x.txt"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(NameRulesTest, ShortNameValidity) {
  const struct {
    const char* name;
    bool valid;
  } cases[] = {
      {"README.TXT", true}, {"readme.txt", true}, {"A", true},          {"ABCDEFGH.IJK", true},
      {"ABCDEFGHI", false}, {"A.BCDE", false},    {"A.B.C", false},     {"A B", false},
      {".profile", false},  {"A.", false},        {"~$X!.{}", true},    {"a+b.txt", false},
      {"", false},          {"naïve", false},     {"PROGRA~1", true},   {"PROG~FBU", true},
      {".", true},          {"..", true},         {"a;b", false},       {"[x]", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsShortName(c.name), c.valid) << c.name;
}

// Each name's short name follows from the name alone, exactly as Wine 8
// makes it: every row was read from `dir /x` in a prefix of Wine 8.
TEST(NameRulesTest, ShortNamesAreWinesHashes) {
  const struct {
    const char* name;
    const char* short_name;
  } expected[] = {
      {"Program Files", "PROG~FBU"},
      {"Program Files (x86)", "PROG~5P2"},
      {"ProgramData", "PROG~BDQ"},
      {"PROGRAM FILES", "PROG~FBU"},  // the hash does not depend on case
      {"dclqry14d4.bpl", "DCLQ~250.BPL"},
      {"dclqry14d4.1", "DCLQ~MSG.1"},
      {"abcdefghi", "ABCD~GDH"},
      {"abc.defg", "ABC~~AWO.DEF"},
      {"UPPER CASE.TXT", "UPPE~CKV.TXT"},
      {"x+y.txt", "X_Y~~GTY.TXT"},
      {"ab.c d", "AB~~~Y0Z.C_D"},  // blanks in the extension
      {"a.b.c.d", "A_B_~YUB.D"},   // only the last dot starts the extension
      {"a..b", "A_~~~TDW.B"},
      {"..ab", "_~~~~AEZ.AB"},  // a leading dot is kept out of the extension's search
      {".a", "_A~~~GPU"},
      {".bashrc", "_BAS~0WR"},
      {"x y", "X_Y~~R0B"},
      {"Long Name.HTML", "LONG~M2P.HTM"},
      {"Quarry Database 100", "QUAR~FF2"},
      {"éa.txt", "_A~~~AXV.TXT"},  // beyond ASCII: "_", but hashed folded
      {"Ünïcode file.txt", "_N_C~MPW.TXT"},
      {"straße.doc", "STRA~2WO.DOC"},
      {"日本語.txt", "___~~ALB.TXT"},
      {"😀x.txt", "__X~~YWV.TXT"},  // beyond the 16-bit range: two code units
      {"\xff\xfe" "ab", "__AB~K52"},     // not UTF-8: each byte a character of its own
  };
  std::vector<std::string> names;
  for (const auto& e : expected) {
    EXPECT_EQ(HashedShortName(e.name), e.short_name) << e.name;
    if (std::string_view(e.name) != "PROGRAM FILES") names.push_back(e.name);
  }
  names.push_back("Prog1");
  names.push_back("readme.txt");
  const std::map<std::string, std::string> assigned = AssignShortNames(names);
  for (const auto& e : expected) {
    if (std::string_view(e.name) != "PROGRAM FILES") {
      EXPECT_EQ(assigned.at(e.name), e.short_name) << e.name;
    }
  }
  // An 8.3 name is its own short name; siblings do not change a name's.
  EXPECT_EQ(assigned.at("Prog1"), "Prog1");
  EXPECT_EQ(assigned.at("readme.txt"), "readme.txt");
  EXPECT_EQ(AssignShortNames({"Program Files"}).at("Program Files"), "PROG~FBU");
  // Host names may hold what no Windows name can (":", "\\", control
  // characters): their short names are still short names.
  for (const char* host_name : {"a:b", "back\\slash.txt", "tab\there", "C:\\Program Files\\x.dll"}) {
    EXPECT_TRUE(IsShortName(HashedShortName(host_name))) << host_name << " -> " << HashedShortName(host_name);
  }
}

TEST(NameRulesTest, FoldingComparesLikeWindows) {
  EXPECT_EQ(FoldFileName("Program Files"), FoldFileName("PROGRAM files"));
  EXPECT_EQ(FoldFileName("Äöü"), FoldFileName("äÖÜ"));
  EXPECT_EQ(FoldFileName("Łódź"), FoldFileName("łÓDŹ"));
  EXPECT_NE(FoldFileName("a"), FoldFileName("b"));
  EXPECT_EQ(FoldFileName(std::string("\xff\xfe", 2)), std::string("\xff\xfe", 2));  // not UTF-8: kept
  EXPECT_TRUE(IsValidComponent("Program Files (x86)"));
  EXPECT_FALSE(IsValidComponent("a:b"));
}

}  // namespace
}  // namespace wenmoor::platform
