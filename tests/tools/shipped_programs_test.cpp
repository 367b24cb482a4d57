// The programs a distribution carries (the setup program in setup.1, the
// loading program that is setup.exe, the uninstaller) have no debugging
// information in them: a vendor who copies them as the README says ships
// a few MB, not the tens of MB of a build with debugging information. The
// setup program carries its windows with it, and loads them (and Qt) only
// when it shows one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "distribution_fixture.h"

namespace wenmoor::test {
namespace {

// The names of the sections of an ELF64 file; empty for anything else.
std::vector<std::string> SectionNames(const fs::path& file) {
  const std::string bytes = ReadHostFile(file);
  auto read = [&](size_t at, size_t size) -> uint64_t {
    uint64_t v = 0;
    if (at + size > bytes.size()) return 0;
    for (size_t i = 0; i < size; ++i) v |= uint64_t(uint8_t(bytes[at + i])) << (8 * i);
    return v;
  };
  if (bytes.size() < 64 || bytes.compare(0, 4, "\x7f" "ELF") != 0 || bytes[4] != 2) return {};
  const uint64_t table = read(0x28, 8), entry = read(0x3A, 2), count = read(0x3C, 2), names = read(0x3E, 2);
  const uint64_t names_at = read(table + names * entry + 0x18, 8);
  std::vector<std::string> result;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t name = names_at + read(table + i * entry, 4);
    if (name >= bytes.size()) continue;
    result.emplace_back(bytes.c_str() + name);
  }
  return result;
}

std::vector<std::string> DebugSections(const fs::path& file) {
  std::vector<std::string> debug;
  for (const std::string& name : SectionNames(file))
    if (name.rfind(".debug", 0) == 0 || name.rfind(".zdebug", 0) == 0) debug.push_back(name);
  return debug;
}

class ShippedProgramsTest : public DistributionFixture {};

TEST_F(ShippedProgramsTest, CarryNoDebuggingInformation) {
  if (!WENMOOR_STRIP_SHIPPED) GTEST_SKIP() << "this build keeps debugging information in its programs";
  const fs::path bin(WENMOOR_BIN_DIR);
  for (const fs::path& program : {bin / "wenmoor-setup", FrameworkDir() / "WenmoorLoadProgram.exe",
                                  FrameworkDir() / "uninstall.exe"}) {
    ASSERT_FALSE(SectionNames(program).empty()) << program << " is no ELF file";
    EXPECT_EQ(DebugSections(program), std::vector<std::string>{}) << program;
  }
  // A vendor's copy of the program, unchanged, builds a distribution whose
  // setup.1 holds the program without it too.
  fs::copy_file(bin / "wenmoor-setup", program(), fs::copy_options::overwrite_existing);
  const Outcome built = Build();
  ASSERT_EQ(built.status, 0) << built.output;
  const fs::path unpacked = prog_dir().parent_path() / "unpacked";
  const Outcome extracted =
      Wenmoor("archive extract '" + (build_dir() / "setup.1").string() + "' -d '" + unpacked.string() + "'");
  ASSERT_EQ(extracted.status, 0) << extracted.output;
  ASSERT_TRUE(fs::exists(unpacked / "wenmoor-setup")) << extracted.output;
  EXPECT_EQ(DebugSections(unpacked / "wenmoor-setup"), std::vector<std::string>{});
  EXPECT_LT(fs::file_size(build_dir() / "setup.exe"), 10u << 20);
}

// Whether any of the dynamic loader's reports in `dir` (LD_DEBUG=files,
// one file per process) tells of `library` being loaded.
bool AnyProcessLoaded(const fs::path& dir, const std::string& library) {
  for (const auto& entry : fs::directory_iterator(dir))
    if (ReadHostFile(entry.path()).find("file=" + library) != std::string::npos) return true;
  return false;
}

// setup.exe as a user starts it, once silent and once with a display (off
// screen, every window answered with its default button and photographed):
// only the second maps Qt, and it does show its windows, from the copy of
// the program that the loading program unpacked into a temporary directory.
TEST_F(ShippedProgramsTest, SetupExeLoadsQtOnlyToShowWindows) {
  const fs::path bin(WENMOOR_BIN_DIR);
  fs::copy_file(bin / "wenmoor-setup", program(), fs::copy_options::overwrite_existing);
  const Outcome built = Build();
  ASSERT_EQ(built.status, 0) << built.output;
  struct Case {
    const char* name;
    const char* args;
    const char* env;
    bool windows;
  };
  for (const Case& c : {Case{"silent", "/S", "", false},
                        Case{"windows", "", "QT_QPA_PLATFORM=offscreen WENMOOR_UI=qt WENMOOR_AUTOPRESS=1", true}}) {
    SCOPED_TRACE(c.name);
    const fs::path run = prog_dir().parent_path() / c.name;
    const fs::path reports = run / "ld", shots = run / "shots";
    fs::create_directories(reports);
    const Outcome r = RunAsUser(build_dir() / "setup.exe", c.args,
                                std::string(c.env) + " LD_DEBUG=files LD_DEBUG_OUTPUT='" + (reports / "ld").string() +
                                    "' WENMOOR_SCREENSHOTS='" + shots.string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(product_dir() / "Data" / "a.txt"));
    EXPECT_EQ(AnyProcessLoaded(reports, "libQt6Widgets.so"), c.windows);
    EXPECT_EQ(fs::exists(shots) && !fs::is_empty(shots), c.windows);
  }
}

}  // namespace
}  // namespace wenmoor::test
