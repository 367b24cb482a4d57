// TVersionResource and TVersionInfo: reading real PE files of the emulated
// machine into the script's string properties.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/rtl/persistent.h"
#include "support/cmp_TVersion.h"
#include "support/pe_version_prefix.h"

namespace wenmoor {
namespace {

using Fields = std::map<std::string, std::string>;

// Every published property of the component's VersionInfo, by name, read
// through the class registry as the script and the translator see them.
Fields FieldsOf(const TVersionResource& resource) {
  // The map is keyed by property name, so a property that is added to or renamed in the class
  // shows up as a difference against kEmpty and against every expectation built from it.
  Fields fields;
  // This is dereferenced without a check, so VersionInfo() must return an object for every name
  // the tests set, including missing and empty paths.
  const TVersionInfo& info = *resource.VersionInfo();
  // get_string gives each property as text, including the numeric OS, type and subtype fields,
  // which appear as descriptive names such as "32 bit Windows".
  for (const TPropInfo* prop : info.ClassType().Properties()) fields[prop->name] = prop->get_string(info);
  return fields;
}

// This holds all fifteen published properties with empty values. It is the expected state for a
// file without usable version data, and the base that With() edits for the other cases.
const Fields kEmpty = {
    {"Comment", ""},        {"CompanyName", ""},      {"FileDescription", ""}, {"FileVersion", ""},
    {"InternalName", ""},   {"LegalCopyright", ""},   {"LegalTradeMarks", ""}, {"OriginalFileName", ""},
    {"PrivateBuild", ""},   {"ProductName", ""},      {"ProductVersion", ""},  {"SpecialBuild", ""},
    {"FileOS", ""},         {"FileType", ""},         {"FileSubType", ""},
};

// base is taken by value, so kEmpty stays unchanged. at() throws std::out_of_range for a name not
// already present, so a misspelt field in an expectation fails loudly instead of adding a new key.
Fields With(Fields base, const Fields& changes) {
  for (const auto& [name, value] : changes) base.at(name) = value;
  return base;
}

// Each test gets a fresh prefix from the base class and a new resource whose Language and
// CharacterSet start at lnUSEnglish and csMultilingual.
class VersionResourceTest : public test::PeVersionPrefixTest {
 protected:
  ComponentPtr<TVersionResource> resource_ = CreateUnowned<TVersionResource>();
};

TEST_F(VersionResourceTest, ReadsEveryFieldOfTheDefaultTable) {
  // With the default language and character set the lookup key is 040904E4, which this fixture
  // carries, so every string field is filled.
  resource_->SetFileName(Install("en1252_x86.dll", "qrycore.dll"));
  // FileSubType stays empty because subtype text exists only for drivers (type 3) and fonts (type
  // 4).
  EXPECT_EQ(FieldsOf(*resource_), (Fields{
                                      {"Comment", "Quarry engine core"},
                                      {"CompanyName", "Fennick Software"},
                                      {"FileDescription", "Quarry Database Engine"},
                                      {"FileVersion", "5.0.0.12"},
                                      {"InternalName", "qrycore"},
                                      {"LegalCopyright", "Copyright 1999-2003 Fennick Software"},
                                      {"LegalTradeMarks", "Quarry is a trade mark of Fennick Software"},
                                      {"OriginalFileName", "QRYCORE.DLL"},
                                      {"PrivateBuild", "built by the night job"},
                                      {"ProductName", "Quarry"},
                                      // The string replaces the fixed product version 5.0.0.0.
                                      {"ProductVersion", "5.0 Beta"},
                                      {"SpecialBuild", "for the test suite"},
                                      {"FileOS", "32 bit Windows"},
                                      {"FileType", "Dynamic-Link Library"},
                                      {"FileSubType", ""},
                                  }));
}

TEST_F(VersionResourceTest, LanguageAndCharacterSetChooseTheTable) {
  resource_->SetFileName(Install("en1200_x64.exe", "setup.exe"));
  // The default table 040904E4 is not there: only the fixed values.
  const Fields fixed_only = With(kEmpty, {{"FileVersion", "10.2.300.65535"},
                                          {"ProductVersion", "10.2.0.0"},
                                          {"FileOS", "Windows NT with 32 bit Windows"},
                                          {"FileType", "Application"}});
  // The last part of FileVersion, at its largest 16-bit value, prints as 65535 rather than
  // wrapping or turning negative.
  EXPECT_EQ(FieldsOf(*resource_), fixed_only);

  // Setting the character set reloads the current file without a new SetFileName. The fixed fields
  // are unchanged, and only the four strings of the 040904B0 table (1033 = 0x0409, 1200 = 0x04B0)
  // are added.
  resource_->SetCharacterSet(csUnicode);  // reads again: 040904B0
  EXPECT_EQ(FieldsOf(*resource_), With(fixed_only, {{"CompanyName", "Fennick Software"},
                                                    {"FileDescription", "Quarry Setup"},
                                                    {"OriginalFileName", "setup.exe"},
                                                    {"ProductName", "Quarry"}}));

  // A new file keeps the csUnicode setting from above, so the key is still 040904B0.
  resource_->SetFileName(Install("two_tables_x86.exe", "symbols.fon"));
  EXPECT_EQ(resource_->VersionInfo()->FileDescription(), "") << "no 040904B0 table here";
  // Going back to the default key 040904E4 finds this file's other table, where ProductVersion is
  // its own "3.0" string.
  resource_->SetCharacterSet(csMultilingual);
  EXPECT_EQ(resource_->VersionInfo()->FileDescription(), "Quarry symbols");
  EXPECT_EQ(resource_->VersionInfo()->ProductVersion(), "3.0");
  // After this call alone the key is 040704E4. Only after the next call is the German Unicode
  // table 040704B0 chosen. FileType and FileSubType come from the single fixed part whatever table
  // is chosen; font subtype 3 reads "TrueType".
  resource_->SetLanguage(lnGerman);
  resource_->SetCharacterSet(csUnicode);
  EXPECT_EQ(resource_->VersionInfo()->FileDescription(), "Quarry-Symbole");
  EXPECT_EQ(resource_->VersionInfo()->ProductVersion(), "3.0 (deutsch)");
  EXPECT_EQ(resource_->VersionInfo()->FileType(), "Font");
  EXPECT_EQ(resource_->VersionInfo()->FileSubType(), "TrueType");
}

TEST_F(VersionResourceTest, GermanDriver) {
  // Both are set before the file, so the first read already uses key 040704B0, from 1031 = 0x0407
  // and 1200 = 0x04B0.
  resource_->SetLanguage(lnGerman);
  resource_->SetCharacterSet(csUnicode);
  resource_->SetFileName(Install("german_x64.dll", "klang.drv"));
  // Properties compare as UTF-8 byte strings, so non-ASCII text in the table must arrive converted
  // to UTF-8. Driver subtype 9 gives "Sound".
  EXPECT_EQ(FieldsOf(*resource_), With(kEmpty, {{"CompanyName", "M\xC3\xBCller & S\xC3\xB6hne GmbH"},
                                                {"FileDescription", "Klangtreiber f\xC3\xBCr \xC3\x9C"
                                                                    "bungen"},
                                                {"LegalCopyright", "\xC2\xA9 2002 M\xC3\xBCller \xF0\x9F\x8E\xB5"},
                                                {"FileVersion", "2.1.0.7"},
                                                {"ProductVersion", "2.1.0.0"},
                                                {"FileOS", "Windows NT with 32 bit Windows"},
                                                {"FileType", "Device Driver"},
                                                {"FileSubType", "Sound"}}));
}

TEST_F(VersionResourceTest, FilesWithoutUsableVersionInformationLeaveEveryFieldEmpty) {
  // The good file is loaded before each bad one, so the test shows that a failed read clears
  // fields left by a successful one, not merely that they were never set.
  const std::string good = Install("en1252_x86.dll", "good.dll");
  for (const auto& [fixture, name] : std::map<std::string, std::string>{{"plain.txt", "readme.txt"},
                                                                        {"no_version_x86.dll", "nover.dll"},
                                                                        {"no_resources_x64.exe", "bare.exe"},
                                                                        // Strings but no fixed part: the
                                                                        // platform's reader stops at "\".
                                                                        {"no_fixed_x86.dll", "nofixed.dll"}}) {
    SCOPED_TRACE(fixture);
    resource_->SetFileName(good);
    // ASSERT ends the test if the good file did not load, since an empty result afterwards would
    // then prove nothing.
    ASSERT_EQ(resource_->VersionInfo()->FileVersion(), "5.0.0.12");
    resource_->SetFileName(Install(fixture, name));  // every field is cleared first
    EXPECT_EQ(FieldsOf(*resource_), kEmpty);
  }
  // Missing files, empty and blank names, an unmapped drive letter and a directory must all be
  // handled without exceptions and leave every field empty.
  for (const char* path : {"C:\\missing.dll", "", "   ", "Q:\\unmapped\\drive.dll", "C:\\windows"}) {
    SCOPED_TRACE(path);
    resource_->SetFileName(good);
    EXPECT_NO_THROW(resource_->SetFileName(path));
    EXPECT_EQ(FieldsOf(*resource_), kEmpty);
  }
}

// Reading the version of a file once held the whole file in memory, and a
// build of a gigabyte file took a gigabyte. Files of half a gigabyte (a
// program with a large overlay, and data that is no program; both sparse on
// disk) are read in a child process whose peak memory is measured.
TEST_F(VersionResourceTest, AHugeFileIsNotHeldInMemoryToReadItsVersion) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own memory hides the program's";
#endif
  // 512 << 20 = 536,870,912 bytes.
  constexpr uintmax_t kSize = uintmax_t{512} << 20;
  const std::string program = Install("en1252_x86.dll", "huge.exe");
  // resize_file extends the file with zeros after the copied image, so the headers and resources
  // stay at the start and the rest is trailing data.
  std::filesystem::resize_file(HostPath("huge.exe"), kSize);
  const std::string data = Install("plain.txt", "huge.dat");
  std::filesystem::resize_file(HostPath("huge.dat"), kSize);
  // The data file's expected version is empty, which the parent turns into "-", the child's mark
  // for no fixed part.
  for (const auto& [path, version] : {std::pair<std::string, std::string>{program, "5.0.0.12"}, {data, ""}}) {
    SCOPED_TRACE(path);
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    // ru_maxrss is a peak for the whole process that never goes down, so only a fresh child
    // separates the read's growth from what the test process already used.
    const pid_t child = ::fork();
    if (child == 0) {
      struct rusage before {}, after {};
      ::getrusage(RUSAGE_SELF, &before);
      // The reader is called directly rather than through the component, so only its own memory is
      // counted.
      const std::optional<PeVersionInfo> info = ReadVersionInfo(path);
      ::getrusage(RUSAGE_SELF, &after);
      const std::string report = std::to_string((after.ru_maxrss - before.ru_maxrss) / 1024) + " " +
                                 (info && info->fixed ? FixedFileInfo::Dotted(info->fixed->FileVersion()) : std::string("-"));
      // _exit skips atexit handlers and static destructors in the child, which would otherwise run
      // the parent's cleanup a second time, such as removing the shared template prefix.
      if (::write(pipe_fds[1], report.data(), report.size())) {
      }
      ::_exit(0);
    }
    ::close(pipe_fds[1]);
    // The buffer is zeroed and at most 127 bytes are read, so the text is always terminated for
    // sscanf.
    char buffer[128] = {};
    // The write end is already closed here, so read returns 0 instead of blocking if the child
    // dies without writing.
    const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer - 1);
    ::close(pipe_fds[0]);
    ::waitpid(child, nullptr, 0);
    // An n of 0 or -1 means the child wrote nothing, for example because it crashed.
    ASSERT_GT(n, 0);
    long grown_mib = -1;
    char found[64] = {};
    // %63s fits found[64] with its terminator. Both conversions must succeed, so a truncated
    // report fails here and prints the buffer.
    ASSERT_EQ(std::sscanf(buffer, "%ld %63s", &grown_mib, found), 2) << buffer;
    EXPECT_EQ(std::string(found), version.empty() ? "-" : version);
    // The limit leaves room for the reader's working memory but fails by a wide margin if the 512
    // MiB are buffered.
    EXPECT_LT(grown_mib, 16) << "MiB more at the peak";
  }
}

TEST(VersionInfoTextTest, OperatingSystems) {
  const std::map<uint32_t, std::string> expected = {
      {0x00000001, "Windows 3.0 or later"},
      {0x00000002, "16 bit OS/2 Presentation Manager"},
      {0x00000003, "32 bit OS/2 Presentation Manager"},
      {0x00000004, "32 bit Windows"},
      {0x00010000, "MS-Dos"},
      {0x00010001, "Windows 3.0 or later with MS-Dos"},
      {0x00010004, "32 bit Windows with MS-Dos"},
      {0x00020000, "16 bit OS/2"},
      {0x00020002, "16 bit OS/2 with Presentation Manager"},
      {0x00030000, "32 bit OS/2"},
      {0x00030003, "32 bit OS/2 with Presentation Manager"},
      {0x00040000, "Windows NT"},
      {0x00040004, "Windows NT with 32 bit Windows"},
      {0x00000000, "Unknown"},
      {0x00040001, "Unknown"},
      {0x00050004, "Unknown"},
  };
  // The values mix an OS in the high 16 bits with a windowing system in the low 16: 0x00040004
  // joins "Windows NT" (0x00040000) and "32 bit Windows" (0x00000004). Pairs not in the table,
  // such as 0x00040001, give "Unknown", not a joined text.
  for (const auto& [value, text] : expected) EXPECT_EQ(TVersionInfo::FileOSText(value), text) << std::hex << value;
}

TEST(VersionInfoTextTest, TypesAndSubtypes) {
  const std::map<uint32_t, std::string> types = {{0, "Unknown"},
                                                 {1, "Application"},
                                                 {2, "Dynamic-Link Library"},
                                                 {3, "Device Driver"},
                                                 {4, "Font"},
                                                 {5, "Virtual Device Driver"},
                                                 {6, "Unknown"},
                                                 {7, "Static-Link Library"},
                                                 {8, "Unknown"}};
  // The known types have gaps, so 6 reads "Unknown" as well as values above 7.
  for (const auto& [value, text] : types) EXPECT_EQ(TVersionInfo::FileTypeText(value), text) << value;

  const char* drivers[] = {"Unknown", "Printer", "Keyboard", "Language", "Display",        "Mouse",
                           "Network", "System",  "Installable", "Sound",  "Communications", "Unknown"};
  // Each array ends one past the known subtypes (11 for drivers, 4 for fonts) to check the
  // fallback to "Unknown"; std::size keeps the loop in step with the array.
  for (uint32_t sub = 0; sub < std::size(drivers); ++sub) {
    EXPECT_EQ(TVersionInfo::FileSubTypeText(3, sub), drivers[sub]) << sub;
  }
  const char* fonts[] = {"Unknown", "Raster", "Vector", "TrueType", "Unknown"};
  for (uint32_t sub = 0; sub < std::size(fonts); ++sub) EXPECT_EQ(TVersionInfo::FileSubTypeText(4, sub), fonts[sub]);
  // Other types have no subtype text, whatever the value.
  for (uint32_t type : {0u, 1u, 2u, 5u, 7u}) EXPECT_EQ(TVersionInfo::FileSubTypeText(type, 3), "") << type;
}

TEST(VersionResourceClassTest, PublishedAsTheScriptNamesIt) {
  // Lookup uses the name the script uses, so a class registered under another name fails here.
  const TClassInfo* cls = TClassInfo::Find("TVersionResource");
  ASSERT_NE(cls, nullptr);
  for (const char* name : {"FileName", "Language", "CharacterSet", "VersionInfo"}) {
    EXPECT_NE(cls->FindProperty(name), nullptr) << name;
  }
  const TPropInfo* language = cls->FindProperty("Language");
  ASSERT_NE(language->enum_info, nullptr);
  EXPECT_EQ(language->enum_info->ValueOf("lnUSEnglish"), lnUSEnglish);
  // These defaults produce the 040904E4 key checked at the end of LanguageAndCodePageNumbers.
  EXPECT_EQ(language->default_ordinal, lnUSEnglish);
  EXPECT_EQ(cls->FindProperty("CharacterSet")->default_ordinal, csMultilingual);
  EXPECT_EQ(cls->FindProperty("CharacterSet")->enum_info->ValueOf("csMultilingual"), csMultilingual);
}

TEST(VersionResourceClassTest, LanguageAndCodePageNumbers) {
  const std::map<TLanguage, uint16_t> languages = {
      {lnArabic, 1025},           {lnGerman, 1031},     {lnUSEnglish, 1033},       {lnBahasa, 1057},
      {lnSimplifiedChinese, 2052}, {lnSwissGerman, 2055}, {lnUKEnglish, 2057},      {lnSerboCroatian, 2074},
      {lnCanadianFrench, 3084},   {lnSwissFrench, 4108},
  };
  for (const auto& [language, id] : languages) EXPECT_EQ(LanguageId(language), id) << int{language};
  // The identifiers ascend through the table, one per enumerator.
  for (int i = 1; i <= lnSwissFrench; ++i) {
    EXPECT_LT(LanguageId(static_cast<TLanguage>(i - 1)), LanguageId(static_cast<TLanguage>(i))) << i;
  }
  const uint16_t pages[] = {0, 932, 949, 950, 1200, 1250, 1251, 1252, 1253, 1254, 1255, 1256};
  // pages[i] belongs to enumerator i. csArabic must be index 11, the last element, or the loop
  // reads past the array.
  for (int i = 0; i <= csArabic; ++i) EXPECT_EQ(CodePage(static_cast<TCharacterSet>(i)), pages[i]) << i;
  // 1033 is 0x0409 and 1252 is 0x04E4, giving "040904E4": four uppercase hex digits each for
  // language and code page.
  EXPECT_EQ(PeVersionInfo::TableKey(LanguageId(lnUSEnglish), CodePage(csMultilingual)), "040904E4");
}

}  // namespace
}  // namespace wenmoor
