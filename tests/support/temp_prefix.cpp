/*
 * Each TempPrefix copies a prefix that is built once per architecture into its own temporary
 * directory, and makes that copy the current machine for the object's lifetime through a
 * TestScope. While it lives, Windows paths are mapped to host paths so that tests can write and
 * read files on it. Destruction ends the scope before the directory is deleted.
 */
#include "support/temp_prefix.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/win/os_version.h"
#include "platform/win/paths.h"
#include "platform/win/prefix.h"

namespace fs = std::filesystem;

namespace wenmoor::test {

namespace {

// mkdtemp replaces the XXXXXX in place, so pattern then holds the created directory's name.
fs::path MakeTempDir(const char* stem) {
  std::string pattern = (fs::temp_directory_path() / (std::string(stem) + ".XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
  return pattern;
}

// The layout made once per test program, copied for each TempPrefix.
class Template {
 public:
  explicit Template(platform::Bitness arch) : dir_(MakeTempDir("wenmoor-template")) {
    platform::CreatePrefix(dir_ / "prefix", arch);
  }
  ~Template() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path Prefix() const { return dir_ / "prefix"; }

 private:
  fs::path dir_;
};

// Function-local statics build each template on first use only and destroy it at program exit;
// 64-bit gets its own template, and every other architecture shares the second one.
const Template& TheTemplate(platform::Bitness arch) {
  if (arch == platform::Bitness::k64) {
    static const Template wow64(arch);
    return wow64;
  }
  static const Template t(arch);
  return t;
}

}  // namespace

TempPrefix::TempPrefix(std::string_view windows_version, platform::Bitness arch) : dir_(MakeTempDir("wenmoor-test")) {
  // copy_symlinks copies links as links rather than the files they point to.
  fs::copy(TheTemplate(arch).Prefix(), Path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  scope_ = std::make_unique<platform::Machine::TestScope>(Path());
  // The version is written into this machine's registry, so it must come after the scope opens on
  // the copy.
  if (windows_version != "winxp") platform::SetWindowsVersion(Machine().Registry(), windows_version);
}

TempPrefix::~TempPrefix() {
  // The machine scope ends before its directory is removed.
  scope_.reset();
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

fs::path TempPrefix::Host(std::string_view win_path) const {
  std::optional<fs::path> host = Machine().Paths().ToHost(win_path);
  if (!host) {
    ADD_FAILURE() << "no host path for " << win_path;
    // An unmapped path yields a place inside the test's own directory, so later writes stay there
    // while the failure is recorded.
    return dir_ / "unmapped";
  }
  return *host;
}

void TempPrefix::WriteFile(std::string_view win_path, std::string_view content) const {
  const fs::path host = Host(win_path);
  fs::create_directories(host.parent_path());
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) ADD_FAILURE() << "cannot write " << host;
}

std::string TempPrefix::ReadFile(std::string_view win_path) const {
  std::ifstream in(Host(win_path), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace wenmoor::test
