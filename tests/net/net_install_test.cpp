// The installing side of a net distribution against a real HTTP server on
// loopback: a script object fetching its archive (DownloadArchive), and the
// remote list of files that a build writes and an installation reads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <set>

#include "archive/cmp_TWnmrCompress.h"
#include "engine/cmp_TInstall.h"
#include "engine/install_net.h"
#include "net/download_fixture.h"
#include "net/download_digests.h"
#include "net/net_exceptions.h"
#include "net/servers.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/forms.h"
#include "platform/win/files.h"
#include "registry/routines_Registry.h"
#include "script/cmp_TCustomInstallFile.h"
#include "script/downloaded_archive.h"
#include "script/script_exceptions.h"
#include "support/sha256.h"

namespace wenmoor::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Registry key under which each script object's downloaded archive is recorded; SetUp makes it the
// current record key so that RecordedLocalFile reads the same place the code under test writes to.
constexpr const char* kRecordKey = "SOFTWARE\\OAK\\Install\\Install1";

// Each test starts from an empty login directory "pub\setup" on one loopback server shared by the
// whole suite, and checks its effects as differences: the request lines and temp files that
// appeared since SetUp.
class NetInstallTest : public DownloadFixture {
 protected:
  // The server and the directory it serves are created once for all tests; each test writes the
  // files it needs into www_ and may overwrite those left by earlier tests.
  static void SetUpTestSuite() {
    www_ = new TempDir;
    server_ = new HttpTestServer(www_->Path());
  }
  static void TearDownTestSuite() {
    delete server_;
    delete www_;
    server_ = nullptr;
    www_ = nullptr;
  }

  void SetUp() override {
    DownloadFixture::SetUp();
    // If SetUpTestSuite could not start the server, every test stops here instead of dereferencing
    // a null server_.
    ASSERT_NE(server_, nullptr) << "the test server did not start";
    Login().SetHostname(server_->HostPort());
    Login().SetDirectory("pub\\setup");
    // The form owns every directory and install object the tests create, so resetting it in
    // TearDown frees them all.
    form_ = CreateUnowned<TForm>();
    form_->SetName("MainForm");
    CurrentRecordKey() = kRecordKey;
    // The server's request log keeps growing across tests, so its current length marks where this
    // test's requests begin.
    seen_ = server_->Requests().size();
    // Snapshot of the temp directory; NewTempFiles compares against it to prove that failures
    // leave no files behind.
    temp_before_ = TempFiles();
  }
  void TearDown() override {
    form_.reset();  // the script goes before its location
    CurrentRecordKey().clear();
    DownloadFixture::TearDown();
  }

  // The request lines the server received during this test.
  std::vector<std::string> NewRequestLines() const {
    std::vector<std::string> lines;
    const auto all = server_->Requests();
    // Starts at seen_, so requests from earlier tests are skipped; with seen_ equal to the log
    // length the result is empty.
    for (size_t i = seen_; i < all.size(); ++i) lines.push_back(all[i].line);
    return lines;
  }
  // The names in the machine's temporary directory.
  std::set<std::string> TempFiles() const {
    std::set<std::string> names;
    // The temp path is a path inside the emulated machine, so it is mapped to the host file system
    // before listing; a missing directory yields an empty set.
    const fs::path dir = prefix_->Host(platform::GetTempPath());
    if (fs::exists(dir))
      for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
  }
  std::set<std::string> NewTempFiles() const {
    std::set<std::string> added;
    for (const std::string& name : TempFiles())
      if (!temp_before_.count(name)) added.insert(name);
    return added;
  }
  static std::string RecordedLocalFile(const std::string& object) {
    std::string value;
    ReadRegistryString(hkLocalMachine, std::string(kRecordKey) + "\\" + object, "LocalFile", value, "<none>");
    return value;
  }

  // The bytes of an archive holding one file of `size` bytes that do not
  // compress (so that the archive is a little larger than `size`); `seed`
  // makes archives that differ.
  std::string ArchiveOf(size_t size, unsigned seed = 1) const {
    // Bytes from a fixed-seed Mersenne Twister are incompressible and repeatable, so the same seed
    // always gives the same archive and a different seed gives a different one of equal size.
    std::string noise(size, '\0');
    std::mt19937 random(seed);
    for (char& c : noise) c = static_cast<char>(random());
    prefix_->WriteFile("C:\\src\\member.bin", noise);
    // Compresses the noise file into C:\src\made.1 inside the emulated machine; the archive must
    // be closed before its bytes are read back.
    ComponentPtr<TWnmrCompress> archive = CreateUnowned<TWnmrCompress>();
    archive->SetCompressedFile("C:\\src\\made.1");
    TStringList files;
    files.Add("C:\\src\\member.bin");
    archive->SetFilesToProcess(files);
    archive->Compress(lzcOverwrite, 10);
    archive->CloseArchive();
    return prefix_->ReadFile("C:\\src\\made.1");
  }
  // The key under which a digest list names `remote` of this server.
  std::string Key(const std::string& remote) const {
    std::string host = server_->HostPort();
    host.erase(host.find(':'), 1);
    return host + "/pubsetup/" + remote;
  }

  TInstallDirectory* Directory(const std::string& name) {
    // Each directory fetches through the fixture's location loc_, so it uses the login filled in
    // by SetUp.
    auto* dir = Create<TInstallDirectory>(form_.get());
    dir->SetName(name);
    dir->SetNetLocation(loc_.get());
    return dir;
  }

  static TempDir* www_;
  static HttpTestServer* server_;
  ComponentPtr<TForm> form_;
  size_t seen_ = 0;
  std::set<std::string> temp_before_;
};

TempDir* NetInstallTest::www_ = nullptr;
HttpTestServer* NetInstallTest::server_ = nullptr;

// ---- DownloadArchive ---------------------------------------------------------

TEST_F(NetInstallTest, ArchiveIsFetchedByTheObjectsNameAndRemembered) {
  const std::string archive = ArchiveOf(20000);
  // Both bounds keep the archive within 16385 to 24576 bytes, so it arrives in exactly three
  // 8192-byte blocks: totals 8192, 16384, then the full size.
  ASSERT_GT(archive.size(), 16384u);
  ASSERT_LE(archive.size(), 24576u) << "three blocks";
  const int size = static_cast<int>(archive.size());
  www_->Write("pub/setup/Data.1", archive);
  TInstallDirectory* dir = Directory("Data");
  std::vector<int> totals;
  // The handler sees the running total after each block and the whole file size, which the server
  // announced in advance.
  dir->OnDataReceived.Assign([&](TObject*, const std::string& name, int, int total, int file_size, const char*) {
    EXPECT_EQ(name, "Data.1");
    EXPECT_EQ(file_size, size);
    totals.push_back(total);
  });

  dir->DownloadArchive();

  const std::string local = dir->LocalArchive();
  EXPECT_THAT(local, StartsWith(platform::GetTempPath()));
  EXPECT_EQ(ExtractFileExt(local), ".1");
  EXPECT_TRUE(prefix_->ReadFile(local) == archive);
  EXPECT_THAT(totals, ElementsAre(8192, 16384, size));
  EXPECT_EQ(RecordedLocalFile("Data"), local);
  EXPECT_TRUE(dir->IsArchiveDownloaded());
  EXPECT_THAT(NewRequestLines(), ElementsAre("GET /pub/setup/Data.1 HTTP/1.1"));
  EXPECT_FALSE(loc_->OnDataReceived) << "the handler is removed again";

  // Recorded and present: a later download asks the server nothing.
  dir->SetLocalArchive("");
  dir->DownloadArchive();
  EXPECT_EQ(dir->LocalArchive(), local);
  EXPECT_EQ(NewRequestLines().size(), 1u);
}

TEST_F(NetInstallTest, CancelledArchiveDownloadLeavesNothingBehind) {
  const std::string archive = ArchiveOf(40000);
  www_->Write("pub/setup/SlowData.1", archive);  // sent at 8 KiB every 0.2 s
  TInstallDirectory* dir = Directory("SlowData");
  // Cancelling on the first block makes the download abort while the 40000-byte archive is still
  // arriving slowly, and the partial temp file must be removed.
  dir->OnDataReceived.Assign([](TObject*, const std::string&, int, int, int, const char*) {
    SetDownloadAborted(true);  // what the copy dialog's Cancel does
  });
  try {
    dir->DownloadArchive();
    ADD_FAILURE() << "no exception";
  } catch (const EAIUserAbort& e) {
    EXPECT_EQ(std::string(e.what()), "Installation aborted by the user");
  }
  EXPECT_EQ(dir->LocalArchive(), "");
  EXPECT_FALSE(dir->IsArchiveDownloaded());
  EXPECT_EQ(RecordedLocalFile("SlowData"), "<none>");
  EXPECT_THAT(NewTempFiles(), IsEmpty());
  EXPECT_THAT(NewRequestLines(), ElementsAre("GET /pub/setup/SlowData.1 HTTP/1.1"));

  // Asked again, the object fetches its archive.
  SetDownloadAborted(false);
  dir->OnDataReceived.Clear();
  dir->DownloadArchive();
  EXPECT_TRUE(prefix_->ReadFile(dir->LocalArchive()) == archive);
  EXPECT_EQ(RecordedLocalFile("SlowData"), dir->LocalArchive());
}

TEST_F(NetInstallTest, FailedArchiveDownloadIsNotTakenForADownloadedOne) {
  TInstallDirectory* dir = Directory("Later");
  EXPECT_THROW(dir->DownloadArchive(), ENIL_FileNotFound);
  EXPECT_EQ(dir->LocalArchive(), "");
  // A failed fetch leaves neither a local name nor a registry value, so a later DownloadArchive
  // asks the server again, as the second request line shows.
  EXPECT_FALSE(dir->IsArchiveDownloaded()) << "the next file of the directory must not read a missing archive";
  EXPECT_EQ(RecordedLocalFile("Later"), "<none>");
  EXPECT_THAT(NewTempFiles(), IsEmpty());

  // Once the archive is on the server, the same object fetches it.
  const std::string archive = ArchiveOf(100);
  www_->Write("pub/setup/Later.1", archive);
  dir->DownloadArchive();
  EXPECT_TRUE(prefix_->ReadFile(dir->LocalArchive()) == archive);
  EXPECT_THAT(NewRequestLines(), ElementsAre("GET /pub/setup/Later.1 HTTP/1.1", "GET /pub/setup/Later.1 HTTP/1.1"));
}

// What arrives is checked before it is recorded or used: an archive that a
// bad server or connection spoiled is neither kept nor remembered, and once
// the server is healthy the same object fetches the archive. (No digest
// list here, as for a distribution built by an earlier version: the
// archive's own structure and checksums catch these faults.)
TEST_F(NetInstallTest, DamagedDownloadIsNeitherRecordedNorUsed) {
  const std::string archive = ArchiveOf(30000);
  www_->Write("pub/setup/Data.1", archive);
  TInstallDirectory* dir = Directory("Data");
  struct Case {
    const char* fault;   // the server's rule for Data.1
    const char* reason;  // what the archive's check found
  };
  const Case cases[] = {
      {"short", "The decompressed file's size does not match"},  // no length, closed half-way
      {"long", "The decompressed file's size does not match"},   // a length shorter than the file
      {"html", "Could not read the file headers"},               // a proxy's page with status 200
      {"flip", "error: the compressed data of C:\\src\\member.bin"},  // one byte inverted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // The server reads ".faults" for a per-file rule; rewriting it on each iteration replaces the
    // previous fault, and writing it empty after the loop serves the file intact again.
    www_->Write(".faults", std::string("Data.1 ") + c.fault + "\n");
    const size_t before = NewRequestLines().size();
    // MessageOf runs the call and returns the text of the expected exception type; each case makes
    // exactly one request, so the damage is found without a retry.
    const std::string message = MessageOf<EDownloadedArchive>([&] { dir->DownloadArchive(); });
    EXPECT_THAT(message, StartsWith("The archive Data.1 from the server is damaged ("));
    EXPECT_THAT(message, HasSubstr(c.reason));
    EXPECT_THAT(message, EndsWith("). Nothing from it was installed."));
    EXPECT_EQ(NewRequestLines().size(), before + 1);
    EXPECT_EQ(dir->LocalArchive(), "");
    EXPECT_FALSE(dir->IsArchiveDownloaded());
    EXPECT_EQ(RecordedLocalFile("Data"), "<none>");
    EXPECT_THAT(NewTempFiles(), IsEmpty());
  }
  www_->Write(".faults", "");
  dir->DownloadArchive();
  EXPECT_TRUE(prefix_->ReadFile(dir->LocalArchive()) == archive);
  EXPECT_EQ(RecordedLocalFile("Data"), dir->LocalArchive());
}

// A recorded copy that no longer verifies (cut short on disk here, or
// recorded by a version that did not check) is deleted and fetched again.
TEST_F(NetInstallTest, RecordedCopyThatDoesNotVerifyIsFetchedAgain) {
  const std::string archive = ArchiveOf(30000);
  www_->Write("pub/setup/Data.1", archive);
  TInstallDirectory* dir = Directory("Data");
  dir->DownloadArchive();
  const std::string first = dir->LocalArchive();
  ASSERT_EQ(RecordedLocalFile("Data"), first);
  // Truncating the recorded copy to 20000 of its bytes keeps the file present while making it fail
  // verification.
  prefix_->WriteFile(first, archive.substr(0, 20000));

  dir->SetLocalArchive("");
  EXPECT_FALSE(dir->IsArchiveDownloaded()) << "the damaged copy is not taken for the archive";
  EXPECT_FALSE(platform::FileExists(first)) << "and is deleted";
  EXPECT_EQ(RecordedLocalFile("Data"), "");
  dir->DownloadArchive();
  EXPECT_TRUE(prefix_->ReadFile(dir->LocalArchive()) == archive);
  EXPECT_EQ(RecordedLocalFile("Data"), dir->LocalArchive());
  EXPECT_THAT(NewRequestLines(), ElementsAre("GET /pub/setup/Data.1 HTTP/1.1", "GET /pub/setup/Data.1 HTTP/1.1"));
  // One name comes from the first download that was later truncated and deleted, plus the new
  // archive and its reserved name; the expected count of two shows nothing remains of the damaged
  // copy.
  EXPECT_EQ(NewTempFiles().size(), 2u) << "the archive and its reserved name, nothing of the damaged copy";
}

// With the digest list that a build puts beside the install program, only
// the archive the distribution was built with is taken: another valid
// archive in its place fails with both digests named.
TEST_F(NetInstallTest, WithADigestListOnlyTheBuiltArchiveIsTaken) {
  const std::string built = ArchiveOf(30000, 1);
  const std::string other = ArchiveOf(30000, 2);
  TApplication& app = TApplication::Instance();
  const std::string saved_exe = app.ExeName();
  // The digest list is looked up beside the program's file, so pointing the exe name at C:\setup
  // makes netfiles.sha256 there the list in force; the original name is restored at the end.
  app.SetExeName("C:\\setup\\setup.exe");
  // One line per file: the hex SHA-256, two spaces, then the key built from host, directory and
  // file name.
  prefix_->WriteFile("C:\\setup\\netfiles.sha256", Sha256Hex(built) + "  " + Key("Data.1") + "\n");
  TInstallDirectory* dir = Directory("Data");
  struct Case {
    const char* name;
    std::string served;
    const char* fault;
  };
  std::string flipped = built;
  // Inverts the middle byte, which is what the server's "flip" rule does in transit, so its digest
  // is the one reported for the flipped case.
  flipped[flipped.size() / 2] = static_cast<char>(~flipped[flipped.size() / 2]);
  const Case cases[] = {
      {"substituted", other, ""},
      {"one byte flipped", built, "Data.1 flip\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    www_->Write("pub/setup/Data.1", c.served);
    www_->Write(".faults", c.fault);
    // An empty fault string means the served bytes arrive unchanged; otherwise the flipped copy of
    // the built archive is what arrives.
    const std::string arrived = *c.fault ? flipped : c.served;
    EXPECT_EQ(MessageOf<EDownloadDigest>([&] { dir->DownloadArchive(); }),
              "The file Data.1 from the server is not the one this installation was built with: its SHA-256 digest "
              "is " + Sha256Hex(arrived) + ", but " + Sha256Hex(built) + " was expected. Nothing from it was installed.");
    EXPECT_EQ(dir->LocalArchive(), "");
    EXPECT_EQ(RecordedLocalFile("Data"), "<none>");
    EXPECT_THAT(NewTempFiles(), IsEmpty());
  }
  // A file the list does not name is refused as well.
  www_->Write(".faults", "");
  www_->Write("pub/setup/Extra.1", built);
  // Extra.1 holds exactly the built bytes, yet it is refused because the list is keyed by name,
  // not by content alone.
  EXPECT_EQ(MessageOf<EDownloadDigest>([&] { Directory("Extra")->DownloadArchive(); }),
            "The file Extra.1 from the server is not one of the files of this installation (its list netfiles.sha256 "
            "does not name it). Nothing from it was installed.");

  www_->Write("pub/setup/Data.1", built);
  dir->DownloadArchive();
  EXPECT_TRUE(prefix_->ReadFile(dir->LocalArchive()) == built);
  app.SetExeName(saved_exe);
}

TEST_F(NetInstallTest, ArchiveDownloadNeedsAFilledInLocation) {
  TInstallDirectory* own = Directory("Own");
  auto* inherited = Create<TInstallDirectory>(form_.get());
  inherited->SetName("Inherited");
  // The inherited directory has no location of its own and falls back to the current one; both
  // cases then see the same blanked hostname.
  SetCurrentNetLocation(loc_.get());
  // A hostname of only spaces counts as not filled in, and each directory reports it through the
  // property it took its location from.
  Login().SetHostname("  ");
  const std::pair<TInstallDirectory*, std::string> cases[] = {
      {own, "Own could not install itself because the TNetLocation component's properties, in the NetLocation "
            "property, have not been filled in"},
      {inherited, "Inherited could not install itself because the LoginInformation property of the TInstall "
                  "component has not been properly filled in"},
  };
  for (const auto& [dir, message] : cases) {
    try {
      dir->DownloadArchive();
      ADD_FAILURE() << "no exception for " << dir->Name();
    } catch (const IEFileRelated& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  // Without a current location the inherited directory has nothing to fall back to, and none of
  // the three failures reaches the server.
  SetCurrentNetLocation(nullptr);
  try {
    inherited->DownloadArchive();
    ADD_FAILURE() << "no exception without a location";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "Could not find a net install location for Inherited");
  }
  EXPECT_THAT(NewRequestLines(), IsEmpty());
}

// ---- the remote list of files ------------------------------------------------

// An install file of the script with the information a build has read from
// its source.
TCustomInstallFile* ListedFile(TComponent* owner, const std::string& name, int compress_state, int64_t size,
                               TDateTime date, const std::string& version) {
  // TakeListedInfo stores size, date and version as a build would have read them from the source
  // file.
  auto* f = Create<TInstallFile>(owner);
  f->SetName(name);
  f->SetCompressState(compress_state);
  f->TakeListedInfo(size, date, version);
  return f;
}

// One 80-byte list record: a 4-byte size at offset 0, an 8-byte date at 8, the name at 16 (up to
// 40 bytes) and the version at 56 (up to 24 bytes), zero-padded; longer strings are cut.
std::string Record(int32_t size, double date, const std::string& name, const std::string& version) {
  std::string r(80, '\0');
  std::memcpy(r.data(), &size, 4);
  std::memcpy(r.data() + 8, &date, 8);
  std::memcpy(r.data() + 16, name.data(), std::min<size_t>(name.size(), 40));
  std::memcpy(r.data() + 56, version.data(), std::min<size_t>(version.size(), 24));
  return r;
}

// The 4-byte record count, in the machine's byte order, that starts the list.
std::string Count(int32_t n) { return std::string(reinterpret_cast<const char*>(&n), 4); }

class FileListTest : public NetInstallTest {
 protected:
  void SetUp() override {
    NetInstallTest::SetUp();
    install_ = Create<TInstall>(form_.get());
    // The install object uses the same location as the directories, so the list is fetched from
    // the same server directory.
    install_->SetNetLocation(loc_.get());
  }
  TCustomInstall* install_ = nullptr;
};

TEST_F(FileListTest, BuildWritesTheCompressedFilesAndAnInstallationReadsThemBack) {
  ListedFile(form_.get(), "Readme", 1, 1234, 36526.5, "1.2.3.4");
  // Compress state 0 keeps NotBuilt out of the list, which is why the count written is 2 and its
  // size stays 0 after reading back.
  ListedFile(form_.get(), "NotBuilt", 0, 99, 1.0, "9");
  ListedFile(form_.get(), "Library", 2, 70000, 40000.25, "5.20.0.0");
  install_->SetArchiveFileType(nullptr);
  install_->SetArchiveFile("C:\\build\\files.1");

  const std::string list = WriteFileList(*install_);

  // The net directory: host and directory without the characters a file
  // name cannot carry.
  std::string host = server_->HostPort();
  host.erase(host.find(':'), 1);
  EXPECT_EQ(list, "C:\\build\\" + host + "\\pubsetup\\filelist.lst");
  EXPECT_EQ(prefix_->ReadFile(list), Count(2) + Record(1234, 36526.5, "Readme", "1.2.3.4") +
                                         Record(70000, 40000.25, "Library", "5.20.0.0"));

  // Uploaded to the server; the installing side starts from nothing.
  www_->Write("pub/setup/filelist.lst", prefix_->ReadFile(list));
  // Zeroing every file's listed information first proves that the values seen afterwards come from
  // the downloaded list.
  for (int i = 0; i < AllInstallFiles().Count(); ++i) AllInstallFiles().Items(i)->TakeListedInfo(0, 0, "");

  ReadRemoteFileList(*install_);

  auto* readme = dynamic_cast<TCustomInstallFile*>(form_->FindComponent("Readme"));
  auto* library = dynamic_cast<TCustomInstallFile*>(form_->FindComponent("Library"));
  auto* not_built = dynamic_cast<TCustomInstallFile*>(form_->FindComponent("NotBuilt"));
  ASSERT_TRUE(readme && library && not_built);
  EXPECT_EQ(readme->Size(), 1234);
  EXPECT_EQ(readme->FileDate(), 36526.5);
  EXPECT_EQ(readme->FileVersion(), "1.2.3.4");
  EXPECT_EQ(library->Size(), 70000);
  EXPECT_EQ(library->FileVersion(), "5.20.0.0");
  EXPECT_EQ(not_built->Size(), 0);
  EXPECT_THAT(NewRequestLines(), ElementsAre("GET /pub/setup/filelist.lst HTTP/1.1"));
  EXPECT_THAT(NewTempFiles(), IsEmpty()) << "the downloaded list is deleted";
}

TEST_F(FileListTest, RecordsMatchNamesWithoutRegardToCaseAndCutTheVersion) {
  TCustomInstallFile* readme = ListedFile(form_.get(), "Readme", 0, 0, 0, "");
  www_->Write("pub/setup/filelist.lst", Count(3) + Record(1, 1.0, "Unknown", "1") +
                                            Record(77, 2.5, "README", "1234567890123456789012") +
                                            Record(88, 3.5, "readme", "second") + "trailing bytes are ignored");
  ReadRemoteFileList(*install_);
  EXPECT_EQ(readme->Size(), 88) << "every record naming the file is applied in turn";
  EXPECT_EQ(readme->FileDate(), 3.5);

  www_->Write("pub/setup/filelist.lst", Count(1) + Record(77, 2.5, "README", "1234567890123456789012"));
  ReadRemoteFileList(*install_);
  EXPECT_EQ(readme->Size(), 77);
  // The 22-character version keeps its first 20 characters.
  EXPECT_EQ(readme->FileVersion(), "12345678901234567890") << "at most 20 characters of the version";
}

TEST_F(FileListTest, ShortOrCorruptListIsRefusedAndDeleted) {
  TCustomInstallFile* readme = ListedFile(form_.get(), "Readme", 0, 5, 0, "");
  // Each of these is refused as a whole, before any record is applied.
  const std::string bad[] = {
      "\x01\x00",                                                    // not even a count
      Count(2) + Record(1, 1.0, "Readme", "1"),                      // fewer records than counted
      Count(1) + Record(1, 1.0, "Readme", "1").substr(0, 79),        // a record cut short
      Count(-1),                                                     // a negative count
      Count(1) + Record(-5, 1.0, "Readme", "1"),                     // a negative size
      Count(1) + Record(5, std::numeric_limits<double>::quiet_NaN(), "Readme", "1"),  // no date
  };
  for (const std::string& list : bad) {
    // The lists hold binary bytes, so each case is traced by its length rather than its content.
    SCOPED_TRACE(::testing::PrintToString(list.size()));
    www_->Write("pub/setup/filelist.lst", list);
    try {
      ReadRemoteFileList(*install_);
      ADD_FAILURE() << "no exception";
    } catch (const IEInstall& e) {
      const std::string message = e.what();
      ASSERT_THAT(message, StartsWith("Cannot read the remote list of files: " + platform::GetTempPath()));
      // The message ends with the path of the downloaded temp copy, taken from after the first ":
      // ", and that file must no longer exist.
      EXPECT_FALSE(platform::FileExists(message.substr(message.find(": ") + 2))) << "the list is deleted";
    }
    EXPECT_THAT(NewTempFiles(), IsEmpty());
  }
  EXPECT_EQ(readme->Size(), 5) << "a list that is not whole changes no file";
}

TEST_F(FileListTest, CancelWhileTheListComesIsTheUsersAbort) {
  TCustomInstallFile* readme = ListedFile(form_.get(), "Readme", 0, 5, 0, "");
  std::string list = Count(200);
  // 200 records make the list long enough to take more than one block, so the abort set on the
  // first block happens mid-transfer.
  for (int i = 0; i < 200; ++i) list += Record(77, 2.5, "Readme", "1");
  www_->Write("pub/setup/filelist.lst", list);
  // on_block_ is called for each block received; setting the abort flag there stands in for the
  // user's Cancel.
  on_block_ = [](const ReceivedBlock&) { SetDownloadAborted(true); };
  EXPECT_THROW(ReadRemoteFileList(*install_), EAIUserAbort);
  EXPECT_EQ(readme->Size(), 5);
  EXPECT_THAT(NewTempFiles(), IsEmpty());
}

TEST_F(FileListTest, ListMissingOnTheServerPassesTheDownloadErrorOn) {
  // The list is fetched from the login directory, so this path on the server holds no
  // filelist.lst.
  Login().SetDirectory("nowhere");
  const std::string message = MessageOf<ENIL_FileNotFound>([&] { ReadRemoteFileList(*install_); });
  EXPECT_THAT(message, StartsWith("Could not find the file filelist.lst on the server. "));
  EXPECT_THAT(NewRequestLines(), ElementsAre("GET /nowhere/filelist.lst HTTP/1.1"));
  EXPECT_THAT(NewTempFiles(), IsEmpty());
}

}  // namespace
}  // namespace wenmoor::test
