// Install files and file containers at work: defaults that follow from
// names and types, the progress arithmetic of the reports, and a directory
// compressed into an archive and installed from it into the machine.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "archive/cmp_TWnmrCompress.h"
#include "common/script_fixture.h"
#include "engine/cmp_TInstall.h"
#include "paths/specifiers_windows.h"
#include "platform/rtl/stream.h"
#include "platform/win/file_time.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "script/cmp_TCustomInstallFile.h"
#include "script/event_parameters.h"
#include "script/script_exceptions.h"
#include "script/shared_archive.h"

namespace wenmoor {

// A directory whose operation a test can start by hand.
class TTestDirectory : public TInstallDirectory {
  WENMOOR_CLASS(TTestDirectory, TInstallDirectory)
 public:
  explicit TTestDirectory(TComponent* owner) : TInstallDirectory(owner) {}
  // Begin forwards to BeginOperation so a test can set the operation kind and the byte total that
  // later reports are measured against, as the progress tests do with totals of 10000, 4000, 400
  // and 0.
  void Begin(TInstallFileState kind, int64_t size) { BeginOperation(kind, size); }
};
WENMOOR_REGISTER_CLASS(TTestDirectory) {}

namespace {

namespace fs = std::filesystem;

// The fixture supplies form() and Create<>, which own the components each test makes, and maps the
// Windows paths the tests use onto host files.
class FileOpsTest : public testing::ScriptFixture {
 protected:
  // Turns a Windows path such as C:\src\a.txt into its place on the host file system through the
  // current machine's path table, so that ordinary std streams can write and read it.
  fs::path Host(const std::string& windows_path) { return *platform::Machine::Current().Paths().ToHost(windows_path); }
  void WriteFile(const std::string& windows_path, const std::string& content) {
    fs::path host = Host(windows_path);
    // The parents are made first so that a path in a directory nobody created yet, such as
    // C:\Program Files\Demo\config.ini, can still be written.
    fs::create_directories(host.parent_path());
    // Binary mode keeps "\r\n" byte for byte, because the installed copies are later compared with
    // the source text exactly.
    std::ofstream(host, std::ios::binary) << content;
  }
  std::string ReadFile(const std::string& windows_path) {
    std::ifstream in(Host(windows_path), std::ios::binary);
    // Reads the whole file; a file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A file of `size` bytes at C:\src\<name>, as an install file in `container`.
  TCustomInstallFile* SourceFile(TInstallContainer* container, const std::string& name, size_t size) {
    WriteFile("C:\\src\\" + name, std::string(size, 'x'));
    TCustomInstallFile* f = TCustomInstallFile::CreateInContainer(form(), container, "C:\\src\\" + name);
    // ReadSourceInfo takes the size from the file just written; the progress test depends on it,
    // since a kept file adds its size to the done count (1000 for earlier.bin).
    f->ReadSourceInfo();
    return f;
  }
};

TEST_F(FileOpsTest, DefaultsFollowFromNameAndType) {
  auto* dir = Create<TInstallDirectory>(form());
  WriteFile("C:\\src\\readme.txt", "read me");
  TCustomInstallFile* readme = TCustomInstallFile::CreateInContainer(form(), dir, "C:\\src\\readme.txt");
  // Without a DestName of its own, a file is installed under its source's file name.
  EXPECT_EQ(readme->DestName(), "readme.txt");
  EXPECT_EQ(readme->InstallAttributes(), TWnmrFileAttributesSet{});

  WriteFile("C:\\src\\locked.txt", "x");
  // The read-only attribute of the source carries over into the install attributes, while the
  // plain readme above gets none.
  platform::SetFileAttributes("C:\\src\\locked.txt", platform::FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(TCustomInstallFile::CreateFromPath(form(), "C:\\src\\locked.txt")->InstallAttributes(),
            TWnmrFileAttributesSet{wfaReadOnly});

  // Both help extensions are matched without regard to case, ".hlp" in lower and ".CNT" in upper
  // case.
  for (const char* name : {"x.hlp", "X.CNT"}) {
    auto* help = Create<TInstallFile>(form());
    help->SetFileName(name);
    EXPECT_TRUE(help->RegisterAsHelp()) << name;
  }

  // Naming a file ".ocx" alone makes it an ActiveX, system-wide DLL that updates the DLL counter,
  // is overwritten by version and date, and goes to the system path with no subdirectory.
  auto* ocx = Create<TInstallFile>(form());
  ocx->SetFileName("x.ocx");
  EXPECT_TRUE(ocx->ActiveX());
  EXPECT_EQ(ocx->FileType(), iftSystemWideDLL);
  EXPECT_TRUE(ocx->UpdateDLLCounter());
  EXPECT_EQ(ocx->OverwriteMode(), owVersionDate);
  EXPECT_EQ(ocx->DestDir(), "");
  EXPECT_TRUE(dynamic_cast<TpsSystem*>(ocx->DestDirType()));

  auto* vendor = Create<TInstallFile>(form());
  vendor->SetFileName("v.dll");
  // For a vendor-shared DLL, the directory becomes \System below the common files path.
  vendor->SetFileType(iftVendorSharedDLL);
  EXPECT_EQ(vendor->DestDir(), "\\System");
  EXPECT_TRUE(dynamic_cast<TpsCommonFiles*>(vendor->DestDirType()));
  EXPECT_TRUE(vendor->UpdateDLLCounter());
  EXPECT_EQ(vendor->OverwriteMode(), owVersionDate);

  struct WindowsDirCase {
    const char* name;
    TOverwriteType want;
  };
  // In the Windows directory, ".dll" and ".exe" are overwritten by version and date and anything
  // else always; "a.dl" shows that the whole extension has to match, not a prefix of it.
  for (const auto& c : {WindowsDirCase{"a.dll", owVersionDate}, WindowsDirCase{"a.exe", owVersionDate},
                        WindowsDirCase{"a.dat", owAlways}, WindowsDirCase{"a.dl", owAlways}}) {
    auto* f = Create<TInstallFile>(form());
    f->SetFileName(c.name);
    f->SetDestDirType(StandardPathSpecifiers().FindSpecifier(TpsWindow::StaticClass()));
    EXPECT_EQ(f->OverwriteMode(), c.want) << c.name;
  }
}

// A source's date, as the build reads it and writes it into the list of
// files of a net distribution, has the resolution at which installations
// compare dates, and is the source's real date outside the DOS years too.
TEST_F(FileOpsTest, SourceDatesAreTakenAtTheResolutionTheyAreComparedAt) {
  auto* dir = Create<TInstallDirectory>(form());
  TCustomInstallFile* file = SourceFile(dir, "a.txt", 10);
  // First case: 05:06:07.890 is taken as 05:06:06, since the fraction and the odd second are both
  // dropped. Second case: 00:00:01 on 1970-01-01 becomes 00:00:00 and stays in 1970 rather than
  // being moved into the DOS years.
  const struct {
    TDateTime source, taken;
  } cases[] = {
      {platform::EncodeDateTime(2021, 3, 4, 5, 6, 7, 890), platform::EncodeDateTime(2021, 3, 4, 5, 6, 6)},
      {platform::EncodeDateTime(1970, 1, 1, 0, 0, 1), platform::EncodeDateTime(1970, 1, 1, 0, 0, 0)},
  };
  for (const auto& c : cases) {
    // The date is set on the source and read again on each pass, so each case starts from its own
    // source date.
    ASSERT_TRUE(platform::SetFileDate("C:\\src\\a.txt", c.source));
    file->ReadSourceInfo();
    EXPECT_EQ(file->FileDate(), c.taken);
    TMemoryStream record;
    file->WriteCatalogueRecord(record);
    double listed = 0;
    // The catalogue record holds the date as a double at byte offset 8; it must equal the date
    // kept in memory.
    std::memcpy(&listed, record.Bytes().data() + 8, sizeof listed);
    EXPECT_EQ(listed, c.taken);
  }
}

TEST_F(FileOpsTest, OneSourcePathPerContainer) {
  auto* dir = Create<TInstallDirectory>(form());
  TCustomInstallFile::CreateInContainer(form(), dir, "C:\\src\\a.txt");
  try {
    // The same path in other case counts as the same source, so this second file is refused.
    TCustomInstallFile::CreateInContainer(form(), dir, "C:\\SRC\\A.TXT");
    FAIL();
  } catch (const IEfcDuplicateFile& e) {
    EXPECT_EQ(e.Message(), "There is already a file with the name :C:\\SRC\\A.TXT");
  }
  // The same file name from another directory is a different source, which is why the container
  // ends with two files.
  TCustomInstallFile::CreateInContainer(form(), dir, "C:\\other\\a.txt");
  EXPECT_EQ(dir->FileCount(), 2);
  // A file can only hang below a file container.
  auto* not_a_container = Create<TInstallFile>(form());
  // A plain install file is no container, so hanging a file below it throws.
  EXPECT_THROW(Create<TInstallFile>(form())->SetContainer(not_a_container), IECustomInstallFile);
}

TEST_F(FileOpsTest, ProgressIsComputedPerLevelWithHalvesToEven) {
  auto* outer = Create<TTestDirectory>(form());
  auto* d = Create<TTestDirectory>(form());
  d->SetContainer(outer);
  TCustomInstallFile* earlier = SourceFile(d, "earlier.bin", 1000);
  TCustomInstallFile* elsewhere = SourceFile(outer, "elsewhere.bin", 2000);
  TCustomInstallFile* file = SourceFile(d, "file.bin", 1000);
  // The outer directory is measured against 10000 bytes and the inner one against 4000; a report
  // from d counts on both levels.
  outer->Begin(ifsInstall, 10000);
  d->Begin(ifsInstall, 4000);
  // Files kept by the overwrite rule still count as done.
  d->DoInformationEventControl(earlier, kReportFileKept, earlier);
  outer->DoInformationEventControl(elsewhere, kReportFileKept, elsewhere);
  ASSERT_EQ(d->OperationDone(), 1000);
  ASSERT_EQ(outer->OperationDone(), 3000);

  std::vector<int> d_percent, outer_percent;
  d->OnStatus.Assign([&](TCustomInstallFile*, int, int total) { d_percent.push_back(total); });
  outer->OnStatus.Assign([&](TCustomInstallFile*, int, int total) { outer_percent.push_back(total); });
  TFileStatusParameter parameter;
  parameter.BytesDone = 500;
  parameter.FilePercentDone = 50;
  TList list{file, &parameter};
  // Half of file.bin is in flight: d shows (1000 + 500) / 4000 and outer shows (3000 + 500) /
  // 10000.
  d->DoInformationEventControl(file, kReportInstallProgress, &list);
  EXPECT_EQ(d_percent.back(), 38);      // 1500 / 4000 = 37.5 -> 38
  EXPECT_EQ(outer_percent.back(), 35);  // 3500 / 10000

  parameter.BytesDone = 1000;
  parameter.FileStats.FileDone = true;
  parameter.FileStats.FileSize = 1000;
  // The finished file adds its whole size once, 1000, so d reaches 2000 and outer 4000; the 500
  // reported in flight before were not kept.
  d->DoInformationEventControl(file, kReportInstallProgress, &list);
  EXPECT_EQ(d->OperationDone(), 2000);
  EXPECT_EQ(outer->OperationDone(), 4000);

  // 146 of 400 is 36.5: the even neighbour, 36.
  auto* small = Create<TTestDirectory>(form());
  // Kept part.bin brings small to 146 of 400 = 36.5 %, which is reported as 36 rather than 37.
  TCustomInstallFile* part = SourceFile(small, "part.bin", 146);
  small->Begin(ifsInstall, 400);
  small->OnStatus.Assign([&](TCustomInstallFile*, int, int total) { d_percent.push_back(total); });
  small->DoInformationEventControl(part, kReportFileKept, part);
  EXPECT_EQ(d_percent.back(), 36);

  // No total: 0 %. No operation: the report goes no further.
  auto* empty = Create<TTestDirectory>(form());
  empty->SetContainer(outer);
  TCustomInstallFile* zero = SourceFile(empty, "zero.bin", 0);
  // A total of zero reports 0 % instead of dividing by it.
  empty->Begin(ifsInstall, 0);
  empty->OnStatus.Assign([&](TCustomInstallFile*, int, int total) { d_percent.push_back(total); });
  empty->DoInformationEventControl(zero, kReportFileKept, zero);
  EXPECT_EQ(d_percent.back(), 0);
  auto* idle = Create<TTestDirectory>(form());
  idle->SetContainer(outer);
  TCustomInstallFile* unseen = SourceFile(idle, "unseen.bin", 10);
  const int64_t before = outer->OperationDone();
  // idle never began an operation, so its report stops there and adds nothing to outer.
  idle->DoInformationEventControl(unseen, kReportFileKept, unseen);
  EXPECT_EQ(outer->OperationDone(), before);
}

TEST_F(FileOpsTest, BadReportsAreCallerErrors) {
  auto* d = Create<TTestDirectory>(form());
  // The name "D" appears in the message about a nil PO.
  d->SetName("D");
  TCustomInstallFile* file = SourceFile(d, "f.bin", 10);
  d->Begin(ifsInstall, 10);
  TFileStatusParameter status;
  TDiskParameter disk;
  // Each list is wrong in one way: too short, a wrong type first, or a wrong type second for the
  // code it is sent with.
  TList short_list{file};
  TList wrong_first{&status, &status};
  TList wrong_second{file, &disk};
  TList disk_wrong{file, &status};
  struct Case {
    int code;
    TObject* po;
    const char* message;
  };
  const Case cases[] = {
      {kReportInstallProgress, nullptr, "D got a nil PO parameter"},
      {kReportInstallProgress, file, "DoInformationEventControl--PO is not a TList object"},
      {kReportInstallProgress, &short_list, "DoInformationEventControl--Not engouh parameters for status event"},
      {kReportInstallProgress, &wrong_first, "DoInformationEventControl says bad first parameter"},
      {kReportInstallProgress, &wrong_second, "DoInformationEventControl says bad second parameter"},
      {kReportReplacing, &status, "DoInformationEventControl parameter is not TInstallFile"},
      {kReportNewDisk, &disk_wrong, "DoInformationEventControl says bad 2 parameter"},
      {kReportDownloadProgress, &status, "The PO object passed to D is not a TDownloadStatusParameter object"},
      {kReportFileKept, &status, "DoInformationEventControl says bad first parameter"},
  };
  // Each report must throw IEFileContainer with its exact message; returning normally counts as a
  // failure.
  for (const auto& c : cases) {
    try {
      d->DoInformationEventControl(file, c.code, c.po);
      ADD_FAILURE() << c.message;
    } catch (const IEFileContainer& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

class ArchiveRoundTrip : public FileOpsTest {
 protected:
  ArchiveRoundTrip() {
    // The archive is made next to this program name, which is why the build's output is checked at
    // C:\build\files.1.
    TApplication::Instance().SetExeName("C:\\build\\setup.exe");
    TApplication::Instance().SetParams({});
    install_ = Create<TInstall>(form());
    // BeginLoading and Loaded bracket the settings as if they had been read from a script.
    install_->BeginLoading();
    install_->SetUseLoadingProgram(false);  // started directly, without -s
    install_->Information()->SetProductName("Demo");
    install_->Loaded();
    dir_ = Create<TInstallDirectory>(form());
    dir_->SetName("AppDir");
    dir_->SetContainer(install_);
    // With no destination specifier, the full path that follows is the destination itself.
    dir_->SetDestDirType(nullptr);
    dir_->SetDestDir("C:\\Program Files\\Demo");
    dir_->SetArchiveFileType(StandardPathSpecifiers().FindSpecifier(TpsContainerArchiveFile::StaticClass()));
  }
  // Empties the parameters again so a later test does not see any this one set.
  ~ArchiveRoundTrip() override { TApplication::Instance().SetParams({}); }
  TCustomInstall* install_;
  TInstallDirectory* dir_;
};

TEST_F(ArchiveRoundTrip, CompressThenInstallPutsEveryFileInPlace) {
  WriteFile("C:\\src\\readme.txt", "Read me first.\r\n");
  WriteFile("C:\\src\\app.exe", std::string(70000, 'A') + "end");
  TCustomInstallFile* readme = TCustomInstallFile::CreateInContainer(form(), dir_, "C:\\src\\readme.txt");
  TCustomInstallFile* app = TCustomInstallFile::CreateInContainer(form(), dir_, "C:\\src\\app.exe");
  app->SetDestName("demo.exe");

  std::vector<std::string> events;
  readme->OnBeforeCompress.Assign([&](TCustomInstallFile*) { events.push_back("compress readme"); });
  app->OnAfterCompress.Assign([&](TCustomInstallFile*) { events.push_back("compressed app"); });
  // Compressing may change the archive settings of each file; the checks after it show they are
  // back to the container archive file and lzcOverwrite.
  install_->Compress({coRelocateArchives, coForceNetFilesLocal, coIncludeAll});
  EXPECT_TRUE(platform::FileExists("C:\\build\\files.1"));
  EXPECT_EQ(readme->CompressState(), 2);
  EXPECT_EQ(readme->CompressedArchive(), "C:\\build\\files.1");
  // The archive settings the build arranged are back as they were.
  EXPECT_TRUE(dynamic_cast<TpsContainerArchiveFile*>(readme->ArchiveFileType()));
  EXPECT_EQ(readme->AddToArchive(), lzcOverwrite);

  std::vector<int> totals;
  install_->OnStatus.Assign([&](TCustomInstallFile*, int, int total) { totals.push_back(total); });
  readme->OnAfterInstall.Assign([&](TCustomInstallFile*) { events.push_back("installed readme"); });
  // Activating the form runs the installation from the archive that was just built.
  form()->Activate();
  EXPECT_EQ(install_->Result(), RunResult::Completed);
  EXPECT_EQ(ReadFile("C:\\Program Files\\Demo\\readme.txt"), "Read me first.\r\n");
  EXPECT_EQ(ReadFile("C:\\Program Files\\Demo\\demo.exe"), std::string(70000, 'A') + "end");
  ASSERT_FALSE(totals.empty());
  // The last total reported by the install is 100 %.
  EXPECT_EQ(totals.back(), 100);
  // Children of one rank run newest first: the later app before the readme.
  EXPECT_EQ(events, (std::vector<std::string>{"compressed app", "compress readme", "installed readme"}));
}

// The files of a build are deflated ahead on the other cores while they
// are added one by one; the archive is the one a single thread makes, with
// files in a nested container too, and with a source that a handler
// rewrites after it may have been read ahead.
TEST_F(ArchiveRoundTrip, CompressingAheadGivesTheArchiveOfOneThread) {
  TInstallDirectory* sub = Create<TInstallDirectory>(form());
  sub->SetName("SubDir");
  sub->SetContainer(dir_);
  sub->SetDestDirType(nullptr);
  sub->SetDestDir("C:\\Program Files\\Demo\\sub");
  sub->SetArchiveFileType(StandardPathSpecifiers().FindSpecifier(TpsContainerArchiveFile::StaticClass()));
  std::vector<TCustomInstallFile*> files;
  for (int i = 0; i < 12; ++i) {
    const std::string path = "C:\\src\\f" + std::to_string(i) + ".dat";
    // Files with i % 3 == 2 (2, 5, 8 and 11) go into the nested SubDir, so f11 is installed below
    // sub.
    files.push_back(TCustomInstallFile::CreateInContainer(form(), i % 3 == 2 ? sub : dir_, path));
  }
  // The first file compressed rewrites the last one's source.
  int rewrites = 0;
  for (TCustomInstallFile* f : files)
    f->OnBeforeCompress.Assign([&](TCustomInstallFile*) {
      // Only the first handler call rewrites f11, with 50009 bytes, whichever file is compressed
      // first.
      if (rewrites++ == 0) WriteFile("C:\\src\\f11.dat", std::string(50000, 'z') + "rewritten");
    });
  auto build = [&](int threads) {
    // The sources are written afresh before each build: f0 is 20004 bytes and f11 97004, so f11's
    // older contents are back before it can be rewritten again.
    for (int i = 0; i < 12; ++i) WriteFile("C:\\src\\f" + std::to_string(i) + ".dat", std::string(20000 + 7000 * i, static_cast<char>('a' + i)) + "tail");
    rewrites = 0;
    // The thread count is put back to 0 after each build so later compressions are not affected.
    SharedArchive().SetCompressThreads(threads);
    install_->Compress({coRelocateArchives, coForceNetFilesLocal, coIncludeAll});
    SharedArchive().SetCompressThreads(0);
    return ReadFile("C:\\build\\files.1");
  };
  const std::string one = build(1);
  // The archives built with two and three threads must equal the one-thread archive byte for byte.
  EXPECT_EQ(build(2), one);
  EXPECT_EQ(build(3), one);
  form()->Activate();
  EXPECT_EQ(install_->Result(), RunResult::Completed);
  // The installed f11 carries the rewritten text, so any earlier read of the old source was not
  // used.
  EXPECT_EQ(ReadFile("C:\\Program Files\\Demo\\sub\\f11.dat"), std::string(50000, 'z') + "rewritten");
}

TEST_F(ArchiveRoundTrip, NeverOverwriteKeepsTheFileAndStillCountsIt) {
  WriteFile("C:\\src\\config.ini", "[new]\r\n");
  TCustomInstallFile* config = TCustomInstallFile::CreateInContainer(form(), dir_, "C:\\src\\config.ini");
  // Without coRelocateArchives, unlike the builds above.
  install_->Compress({coForceNetFilesLocal, coIncludeAll});
  // The user's copy already exists at the destination before the run.
  WriteFile("C:\\Program Files\\Demo\\config.ini", "[mine]\r\n");
  // The overwrite mode is set after the build, so only the installation sees it.
  config->SetOverwriteMode(owNever);
  bool after_install = false;
  config->OnAfterInstall.Assign([&](TCustomInstallFile*) { after_install = true; });
  std::vector<int> totals;
  // Each entry packs the file percentage times 1000 plus the total percentage.
  dir_->OnStatus.Assign([&](TCustomInstallFile*, int file, int total) { totals.push_back(file * 1000 + total); });
  form()->Activate();
  EXPECT_EQ(ReadFile("C:\\Program Files\\Demo\\config.ini"), "[mine]\r\n");
  EXPECT_TRUE(after_install);
  EXPECT_FALSE(config->WillCopy());
  // Exactly one report, 100 for the file and 100 in total: the kept file still counts as done.
  EXPECT_EQ(totals, std::vector<int>{100 * 1000 + 100});
}

TEST_F(ArchiveRoundTrip, AFileTheArchiveLacksFailsTheRunWithoutMakingItsDirectory) {
  WriteFile("C:\\src\\a.txt", "a");
  TCustomInstallFile::CreateInContainer(form(), dir_, "C:\\src\\a.txt");
  install_->Compress({coForceNetFilesLocal, coIncludeAll});
  // Added after the build: the archive has no member for it.
  TInstallDirectory* extra = Create<TInstallDirectory>(form());
  extra->SetContainer(install_);
  extra->SetDestDirType(nullptr);
  extra->SetDestDir("C:\\Program Files\\Demo\\Extra");
  extra->SetArchiveFileType(StandardPathSpecifiers().FindSpecifier(TpsContainerArchiveFile::StaticClass()));
  WriteFile("C:\\src\\late.txt", "late");
  TCustomInstallFile* late = TCustomInstallFile::CreateInContainer(form(), extra, "C:\\src\\late.txt");
  // No member carries its identifier: it learns nothing from the archive
  // (and in particular not the size, date and version of another member).
  late->ReadInfoFromArchive();
  EXPECT_EQ(late->Size(), 0);
  EXPECT_EQ(late->FileDate(), 0.0);
  EXPECT_EQ(late->FileVersion(), "");
  form()->Activate();
  EXPECT_EQ(install_->Result(), RunResult::Failed);
  // The run fails before the destination directory of the missing file is made.
  EXPECT_FALSE(platform::DirectoryExists("C:\\Program Files\\Demo\\Extra"));
}

// A destination that is no full path would put the files wherever the
// current directory is (the setup program's temporary directory, which the
// clean-up removes): the run fails instead of reporting a success.
TEST_F(ArchiveRoundTrip, ADestinationThatIsNotAFullPathFailsTheRun) {
  WriteFile("C:\\src\\a.txt", "a");
  TCustomInstallFile* file = TCustomInstallFile::CreateInContainer(form(), dir_, "C:\\src\\a.txt");
  install_->Compress({coForceNetFilesLocal, coIncludeAll});
  // "Demo" has no drive or root, "\Demo" has no drive, and "C:Demo" has a drive but no root; none
  // of them is a full path.
  for (const char* destination : {"Demo", "\\Demo", "C:Demo"}) {
    dir_->SetDestDir(destination);
    try {
      // Process is called directly for each destination and must throw the message below.
      file->Process();
      ADD_FAILURE() << destination;
    } catch (const IECustomInstallFile& e) {
      EXPECT_EQ(e.Message(), std::string("Cannot install the following file because its destination directory ") +
                                 destination + " is not a full path. File is :" + file->Name());
    }
    // Nothing was written where the relative destination points.
    EXPECT_FALSE(platform::FileExists(std::string(destination) + "\\a.txt")) << destination;
  }
}

TEST_F(ArchiveRoundTrip, SilentAbortBeforeInstallSkipsOnlyThatFile) {
  WriteFile("C:\\src\\a.txt", "a");
  WriteFile("C:\\src\\b.txt", "b");
  TCustomInstallFile* a = TCustomInstallFile::CreateInContainer(form(), dir_, "C:\\src\\a.txt");
  TCustomInstallFile::CreateInContainer(form(), dir_, "C:\\src\\b.txt");
  install_->Compress({coForceNetFilesLocal});
  // EAbort from the handler is silent: a.txt is skipped, and b.txt is still installed and the run
  // completes.
  a->OnBeforeInstall.Assign([](TCustomInstallFile*) { throw EAbort(); });
  form()->Activate();
  EXPECT_EQ(install_->Result(), RunResult::Completed);
  EXPECT_FALSE(platform::FileExists("C:\\Program Files\\Demo\\a.txt"));
  EXPECT_TRUE(platform::FileExists("C:\\Program Files\\Demo\\b.txt"));
}

TEST_F(ArchiveRoundTrip, CompressPutsArchiveSettingsBackWhenAFileFails) {
  WriteFile("C:\\src\\ok.txt", "ok");
  TCustomInstallFile* ok = TCustomInstallFile::CreateInContainer(form(), dir_, "C:\\src\\ok.txt");
  TCustomInstallFile* missing = TCustomInstallFile::CreateInContainer(form(), dir_, "C:\\src\\missing.txt");
  // coIncludeAll below takes the excluded file in anyway, and its source is missing, so the build
  // throws.
  missing->SetInclude(false);
  EXPECT_THROW(install_->Compress({coIncludeAll, coForceNetFilesLocal}), IECustomInstallFile);
  // Even when the build fails, each file's archive settings are put back.
  for (TCustomInstallFile* f : {ok, missing}) {
    EXPECT_TRUE(dynamic_cast<TpsContainerArchiveFile*>(f->ArchiveFileType())) << f->Name();
    EXPECT_EQ(f->AddToArchive(), lzcOverwrite) << f->Name();
  }
  // The forced inclusion does not stay in the file's Include setting.
  EXPECT_FALSE(missing->Include());
  // The directory is left with no operation going on.
  EXPECT_EQ(dir_->Operation(), ifsNone);
}

TEST_F(FileOpsTest, LoadedIdentifiersAreKeptAndNewFilesTakeTheLowestFreeOne) {
  std::vector<TCustomInstallFile*> loaded;
  // Identifiers 10 to 104 are set while loading, and each file is finished only after all of them
  // are set.
  for (int id = 10; id <= 104; ++id) {
    auto* f = Create<TInstallFile>(form());
    f->BeginLoading();
    f->SetUniqueID(id);
    loaded.push_back(f);
  }
  for (TCustomInstallFile* f : loaded) f->Loaded();
  // New files take the lowest free identifiers, 0 and then 1, below the loaded ones.
  EXPECT_EQ(Create<TInstallFile>(form())->UniqueID(), 0);
  EXPECT_EQ(Create<TInstallFile>(form())->UniqueID(), 1);
}

}  // namespace
}  // namespace wenmoor
