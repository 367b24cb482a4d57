// The distribution builder on an engine of its own: the layouts of
// setup.exe and the refusals, without running a program.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/script_fixture.h"
#include "archive/file_header_rec.h"
#include "engine/cmp_TInstall.h"
#include "engine/self_extract_info.h"
#include "net/cmp_TNetInstallLocation.h"
#include "platform/win/file_stream.h"
#include "platform/win/files.h"
#include "platform/win/paths.h"
#include "script/cmp_TCustomInstallFile.h"
#include "script/cmp_TFileContainer.h"
#include "script/script_exceptions.h"

namespace wenmoor {
namespace {

namespace fs = std::filesystem;

std::string HostContent(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class BuildDistributionTest : public testing::ScriptFixture {
 protected:
  BuildDistributionTest() {
    TApplication::Instance().SetExeName(kProgram);
    TApplication::Instance().SetParams({});
    install_ = Create<TInstall>(form());
    install_->BeginLoading();
    install_->Loaded();
    platform::ForceDirectories("C:\\prog");
    TFileStream(kProgram, fmCreate).Write("program bytes", 13);
  }
  ~BuildDistributionTest() override { TApplication::Instance().SetMainForm(nullptr); }

  std::string Content(const std::string& win_path) {
    return HostContent(*platform::Machine::Current().Paths().ToHost(win_path));
  }
  static SelfExtractInfo BlockOf(const std::string& bytes) {
    std::array<uint8_t, SelfExtractInfo::kSize> block{};
    std::memcpy(block.data(), bytes.data() + bytes.size() - block.size(), block.size());
    return SelfExtractInfo::Decode(block);
  }
  static std::string Loader() { return HostContent(fs::path(WENMOOR_FRAMEWORK_DIR) / "WenmoorLoadProgram.exe"); }

  static constexpr const char* kProgram = "C:\\prog\\setup-program";
  TCustomInstall* install_ = nullptr;
};

TEST_F(BuildDistributionTest, WithoutFilesTheSelfExtractingBlockHasNoFiles1) {
  install_->BuildDistribution(kProgram, "C:\\out", true);
  const std::string exe = Content("C:\\out\\setup.exe");
  const std::string setup1 = Content("C:\\out\\setup.1");
  const SelfExtractInfo info = BlockOf(exe);
  EXPECT_EQ(info.marker, "SELFEXTRACTING");
  EXPECT_EQ(info.setup1_start, static_cast<int32_t>(Loader().size()));
  EXPECT_EQ(info.setup1_end, static_cast<int32_t>(Loader().size() + setup1.size() - 1));
  EXPECT_EQ(info.files1_start, 0);
  EXPECT_EQ(info.files1_end, 0);
  EXPECT_FALSE(platform::FileExists("C:\\out\\files.1"));
  EXPECT_FALSE(platform::FileExists("C:\\out\\filelist.lst"));

  // The layout fits the file it came from and nothing shorter, down to a
  // size that is no size at all.
  EXPECT_TRUE(info.LayoutFits(static_cast<int64_t>(exe.size())));
  for (const int64_t size : {info.setup1_end + int64_t{SelfExtractInfo::kSize}, int64_t{SelfExtractInfo::kSize} - 1,
                             int64_t{0}, std::numeric_limits<int64_t>::min()})
    EXPECT_FALSE(info.LayoutFits(size)) << size;
}

TEST_F(BuildDistributionTest, NotSelfExtractingSetupExeIsTheLoaderAndItsBlock) {
  install_->BuildDistribution(kProgram, "C:\\out", false);
  const std::string exe = Content("C:\\out\\setup.exe");
  ASSERT_EQ(exe.size(), Loader().size() + SelfExtractInfo::kSize);
  EXPECT_EQ(exe.substr(0, Loader().size()), Loader());
  std::string block(SelfExtractInfo::kSize, '\0');
  block[0] = 14;
  block.replace(1, 14, "NOTSELFEXTRACT");
  EXPECT_EQ(exe.substr(Loader().size()), block);
  EXPECT_TRUE(platform::FileExists("C:\\out\\setup.1"));
}

// What a user starts must start: the loading program placed as setup.exe,
// or the install program itself when there is no loading program, even when
// the file it was taken from could not be run (here the install program,
// written as a plain file).
TEST_F(BuildDistributionTest, TheProgramsWrittenCanBeStarted) {
  struct Case {
    const char* name;
    bool use_loader;
    bool self_extracting;
    const char* program;
  };
  const Case cases[] = {
      {"self-extracting", true, true, "C:\\out\\setup.exe"},
      {"separate files", true, false, "C:\\out\\setup.exe"},
      {"without a loading program", false, false, "C:\\out\\setup-program"},
  };
  for (const Case& c : cases) {
    install_->SetUseLoadingProgram(c.use_loader);
    install_->BuildDistribution(kProgram, "C:\\out", c.self_extracting);
    const fs::perms perms = fs::status(*platform::Machine::Current().Paths().ToHost(c.program)).permissions();
    EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none) << c.name;
  }
}

// A build replaces the whole of the previous one or nothing of it: net
// archives, the list of files, archives relocated into the build directory
// and the three main files alike. A build that fails half-way (here when
// its second file has been compressed) leaves every file of the previous
// build as it was, and nothing of its own.
TEST_F(BuildDistributionTest, AFailedBuildLeavesThePreviousOneWhole) {
  auto* location = Create<TNetInstallLocation>(form());
  location->SetName("Net1");
  location->LoginInformation()->SetHostname("example.org");
  location->LoginInformation()->SetDirectory("pub\\setup");
  install_->SetNetLocation(location);
  // One directory in the engine's archive (or on the net), one with an
  // archive of its own, relocated into the build directory.
  auto add_dir = [&](const char* name, const char* own_archive) {
    auto* dir = Create<TInstallDirectory>(form());
    dir->SetName(name);
    dir->SetContainer(install_);
    dir->SetDestDirType(nullptr);
    dir->SetDestDir(std::string("C:\\Program Files\\Demo\\") + name);
    if (own_archive) {
      dir->SetArchiveFileType(nullptr);
      dir->SetArchiveFile(own_archive);
    }
    return dir;
  };
  TInstallDirectory* main_dir = add_dir("MainDir", nullptr);
  TInstallDirectory* own_dir = add_dir("OwnDir", "C:\\arch\\own.1");
  platform::ForceDirectories("C:\\src");
  auto source = [&](const char* name, const std::string& text) {
    TFileStream out(std::string("C:\\src\\") + name, fmCreate);
    out.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  };
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) source(name, std::string("first ") + name);
  std::vector<TCustomInstallFile*> files{TCustomInstallFile::CreateInContainer(form(), main_dir, "C:\\src\\a.txt"),
                                         TCustomInstallFile::CreateInContainer(form(), main_dir, "C:\\src\\b.txt"),
                                         TCustomInstallFile::CreateInContainer(form(), own_dir, "C:\\src\\c.txt")};

  const fs::path out = *platform::Machine::Current().Paths().ToHost("C:\\out");
  auto snapshot = [&] {
    std::map<std::string, std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(out))
      if (e.is_regular_file()) tree[fs::relative(e.path(), out).string()] = HostContent(e.path());
    return tree;
  };
  for (const TDistributeType type : {dtTraditional, dtWeb, dtTraditionalNet}) {
    SCOPED_TRACE(static_cast<int>(type));
    fs::remove_all(out);
    install_->SetDesigning(true);  // the type is the developer's choice
    install_->SetDistributeType(type);
    install_->SetDesigning(false);
    for (TCustomInstallFile* f : files) f->OnAfterCompress.Clear();
    install_->BuildDistribution(kProgram, "C:\\out", true);
    const std::map<std::string, std::string> before = snapshot();
    ASSERT_GT(before.size(), 3u);

    for (const char* name : {"a.txt", "b.txt", "c.txt"}) source(name, std::string("second ") + name);
    int compressed = 0;
    for (TCustomInstallFile* f : files)
      f->OnAfterCompress.Assign([&](TCustomInstallFile*) {
        if (++compressed == 2) throw IEInstall("the build fails half-way");
      });
    EXPECT_THROW(install_->BuildDistribution(kProgram, "C:\\out", true), IEInstall);
    EXPECT_EQ(compressed, 2);
    const std::map<std::string, std::string> after = snapshot();
    for (const auto& [name, content] : before) {
      const auto it = after.find(name);
      EXPECT_TRUE(it != after.end() && it->second == content) << name << " is not the previous build's";
    }
    for (const auto& entry : after) EXPECT_TRUE(before.count(entry.first)) << entry.first << " is left behind";
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) source(name, std::string("first ") + name);
  }
}

TEST_F(BuildDistributionTest, RefusesWhatCannotBeBuilt) {
  struct Case {
    const char* name;
    std::string program;
    bool use_loader;
    const char* message;
  };
  const Case cases[] = {
      {"no loading program", kProgram, false,
       "Cannot build a stand alone executable if the UseLoadingProgram property of the TInstall is set to False"},
      {"blank program", " ", true, "Cannot create setup file. Executable is blank"},
      {"missing program", "C:\\prog\\none", true, "TInstall: Cannot find the executable file C:\\prog\\none"},
  };
  for (const Case& c : cases) {
    install_->SetUseLoadingProgram(c.use_loader);
    try {
      install_->BuildDistribution(c.program, "C:\\out", true);
      ADD_FAILURE() << c.name;
    } catch (const IEInstall& e) {
      EXPECT_EQ(e.Message(), c.message) << c.name;
    }
    EXPECT_FALSE(platform::FileExists("C:\\out\\setup.exe")) << c.name;
    EXPECT_FALSE(platform::DirectoryExists("C:\\out\\~build")) << c.name << ": nothing of the build is left";
  }
}

}  // namespace
}  // namespace wenmoor
