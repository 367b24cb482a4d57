/*
 * Gives each test its own Wine prefix and runs shell commands in it. Template builds one Wine-made
 * prefix per build tree under a file lock. SetUp overlays it on the test's prefix, or copies it
 * when the mount fails. Most helpers go through InPrefix, which sets the Wine environment and
 * collects the exit status and combined output. TearDown kills the prefix's wineserver before
 * unmounting and deleting the test directory.
 */
#include "wine/wine_fixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "tools/distribution_fixture.h"

namespace wenmoor::test {

namespace {

namespace fs = std::filesystem;

// The trailing space lets callers append further assignments and then the command itself.
const char kEnv[] = "env -u DISPLAY -u WAYLAND_DISPLAY WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' ";

bool HaveWine() { return testing::RunCommand("command -v wineboot >/dev/null && command -v wine >/dev/null").status == 0; }

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// The Wine-made prefix every test copies, made on first use.
fs::path Template() {
  const fs::path build = fs::path(WENMOOR_BIN_DIR).parent_path();
  const fs::path done = build / "wine-template";
  // The exclusive lock makes parallel test processes wait for one builder; if the lock file cannot
  // be opened, the code goes on unlocked.
  const int lock = ::open((build / "wine-template.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock >= 0) ::flock(lock, LOCK_EX);
  if (!fs::exists(done / "system.reg")) {
    const fs::path making = build / "wine-template.new";
    std::error_code ec;
    fs::remove_all(making, ec);
    // `wineserver -w` waits until the server has written the registry files; the shell's status
    // comes back through `echo $?` because all other output is discarded.
    const auto made = testing::RunCommand(std::string(kEnv) + "WINEPREFIX=" + Quote(making) +
                                          " sh -c 'wineboot --init && wineserver -w' >/dev/null 2>&1; echo $?");
    if (std::atoi(made.output.c_str()) == 0 && fs::exists(making / "system.reg")) fs::rename(making, done, ec);
  }
  if (lock >= 0) ::close(lock);  // releases the lock
  return done;
}

}  // namespace

void WineTest::SetUp() {
  if (!HaveWine()) GTEST_SKIP() << "Wine is not installed";
  const fs::path source = Template();
  ASSERT_TRUE(fs::exists(source / "system.reg")) << "wineboot --init did not make a prefix";
  dir_ = wenmoor::testing::MakeTempDir();
  prefix_ = dir_ / "wine";
  // upper and work are the overlay's own directories; out and prog are used by BuildQuarry.
  for (const char* sub : {"wine", "upper", "work", "out", "prog"}) fs::create_directories(dir_ / sub);
  const std::string options =
      "lowerdir=" + source.string() + ",upperdir=" + (dir_ / "upper").string() + ",workdir=" + (dir_ / "work").string();
  // When mounting is not allowed, `cp -a source/.` copies the template's contents, hidden files
  // included, into the empty prefix.
  mounted_ = ::mount("overlay", prefix_.c_str(), "overlay", 0, options.c_str()) == 0;
  if (!mounted_) {
    ASSERT_EQ(testing::RunCommand("cp -a " + Quote(source) + "/. " + Quote(prefix_)).status, 0);
  }
}

void WineTest::TearDown() {
  // dir_ is still empty when SetUp skipped before making the directory.
  if (dir_.empty()) return;
  // The server must end before the unmount and removal, since it keeps prefix files open.
  InPrefix("wineserver -k; wineserver -w");
  if (mounted_) ::umount2(prefix_.c_str(), MNT_DETACH);
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

testing::CommandResult WineTest::InPrefix(const std::string& command) const {
  // The output goes through a file, not a pipe: Wine's service processes
  // inherit it and outlive the command as long as the server runs.
  std::string escaped;
  // Each single quote becomes '\'' so the command survives inside sh -c '...'; for example it's
  // becomes it'\''s.
  for (char c : command) escaped += c == '\'' ? std::string("'\\''") : std::string(1, c);
  const fs::path output = dir_ / "output.txt";
  const auto r = testing::RunCommand("cd " + Quote(dir_) + " && " + kEnv + "WINEPREFIX=" + Quote(prefix_) +
                                     " WENMOOR_UI=headless TZ=UTC sh -c '" + escaped + "' >" + Quote(output) +
                                     " 2>&1 </dev/null; echo $?");
  testing::CommandResult result;
  // The output pipe carries only the status echoed after the command.
  result.status = std::atoi(r.output.c_str());
  result.output = ReadHostFile(output);
  return result;
}

testing::CommandResult WineTest::Ours(const std::string& program, const std::string& args) const {
  return InPrefix(Quote(fs::path(WENMOOR_BIN_DIR) / program) + " " + args);
}

void WineTest::HoldServer() const {
  // The server leaves the foreground at once; its output must not keep our pipe open.
  ASSERT_EQ(InPrefix("wineserver -p >/dev/null 2>&1 </dev/null").status, 0);
}

void WineTest::EndServer() const { InPrefix("wineserver -k; wineserver -w"); }

std::string WineTest::WineValue(const std::string& key, const std::string& name, const std::string& view) const {
  const auto r = Wine("reg query '" + key + "' /v '" + name + "' " + view);
  if (r.status != 0) return "<missing>";
  std::istringstream lines(r.output);
  // Matching lines look like "    Kept    REG_SZ    three"; the data is what follows the second
  // four-space gap, here "three".
  const std::string head = "    " + name + "    ";
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(head, 0) != 0) continue;
    const size_t data = line.find("    ", head.size());  // after the type
    // A value shown with a type but no data yields an empty string.
    return data == std::string::npos ? "" : line.substr(data + 4);
  }
  return "<missing>";
}

bool WineTest::WineKeyExists(const std::string& key, const std::string& view) const {
  return Wine("reg query '" + key + "' " + view).status == 0;
}

void WineTest::BuildQuarry() const {
  const fs::path program = dir_ / "prog" / "quarry-setup";
  fs::copy_file(fs::path(WENMOOR_BIN_DIR) / "quarry-setup", program, fs::copy_options::overwrite_existing);
  WriteHostFile(dir_ / "prog" / "BUILD.INF", WinOf(Out()) + "\r\n");
  // The builder runs in its own prefix, not the test's, so building leaves the test's registry
  // untouched.
  const auto built = testing::RunCommand("cd " + Quote(dir_) + " && env WINEPREFIX=" + Quote(dir_ / "builder") +
                                         " WENMOOR_UI=headless " + Quote(program) + " -b 2>&1");
  ASSERT_EQ(built.status, 0) << built.output;
  ASSERT_TRUE(fs::exists(Out() / "setup.exe"));
}

}  // namespace wenmoor::test
