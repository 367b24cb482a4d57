// The registry editor's .reg files: parsing, export, and the round trip.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win/regedit_file.h"

namespace wenmoor::platform {
namespace {

namespace fs = std::filesystem;
using Kind = RegeditEntry::Kind;

// Widens 7-bit text to UTF-16LE behind the FF FE byte-order mark: each character is followed by a
// zero byte, so "AB" becomes FF FE 41 00 42 00.
std::string Utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// Root names are matched in either short or long form and in any case. A leading or trailing
// backslash is dropped, and a bare root gives an empty path.
TEST(RegeditFileTest, SplitsRootNames) {
  const struct {
    const char* text;
    RootKey root;
    const char* path;
  } cases[] = {
      {"HKLM\\Software\\X", RootKey::LocalMachine, "Software\\X"},
      {"hkey_local_machine\\Software\\X\\", RootKey::LocalMachine, "Software\\X"},
      {"HKCU", RootKey::CurrentUser, ""},
      {"HKCR\\.txt", RootKey::ClassesRoot, ".txt"},
      {"HKU\\.Default", RootKey::Users, ".Default"},
      {"HKEY_CURRENT_CONFIG\\Software", RootKey::CurrentConfig, "Software"},
      {"\\HKEY_DYN_DATA\\x", RootKey::DynData, "x"},
  };
  for (const auto& c : cases) {
    auto split = SplitRegistryPath(c.text);
    ASSERT_TRUE(split.has_value()) << c.text;
    EXPECT_EQ(split->first, c.root) << c.text;
    EXPECT_EQ(split->second, c.path) << c.text;
  }
  // An unknown root, or a path that does not start with a root, gives no value at all.
  EXPECT_FALSE(SplitRegistryPath("HKXX\\Software"));
  EXPECT_FALSE(SplitRegistryPath("Software\\X"));
}

TEST(RegeditFileTest, ParsesBothVersionsAndEveryLineKind) {
  // The blank and comment lines yield no entries. The hex value carries on to the next line after
  // its trailing backslash.
  const std::string body =
      "\r\n; comment\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Qry]\r\n"
      "@=\"default\"\r\n"
      "\"Path\"=\"C:\\\\Program Files\\\\Qry \\\"x\\\"\"\r\n"
      "\"Count\"=dword:0000002a\r\n"
      "\"Bin\"=hex:01,02,\\\r\n  03\r\n"
      "\"Old\"=-\r\n"
      "[-HKEY_CURRENT_USER\\Software\\Gone]\r\n";
  // The same body is parsed under three headers: UTF-16LE version 5, ANSI REGEDIT4, and UTF-8 with
  // a BOM and LF line ends.
  for (const std::string& text :
       {Utf16("Windows Registry Editor Version 5.00\r\n" + body), "REGEDIT4\r\n" + body,
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n" + body}) {
    const auto entries = ParseRegeditFile(text, "t.reg");
    // There are seven entries: the key, five value lines (default, Path, Count, Bin and Old), and
    // the deleted key.
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[0].kind, Kind::CreateKey);
    EXPECT_EQ(entries[0].path, "Software\\Qry");
    EXPECT_EQ(entries[1].name, "");
    EXPECT_EQ(entries[1].value, RegValue::String("default"));
    EXPECT_EQ(entries[2].value, RegValue::String("C:\\Program Files\\Qry \"x\""));
    EXPECT_EQ(entries[3].value, RegValue::DWord(42));
    EXPECT_EQ(entries[4].value, RegValue::Binary({1, 2, 3}));
    EXPECT_EQ(entries[5].kind, Kind::DeleteValue);
    EXPECT_EQ(entries[5].name, "Old");
    EXPECT_EQ(entries[6].kind, Kind::DeleteKey);
    EXPECT_EQ(entries[6].root, RootKey::CurrentUser);
    // The line count includes the continuation: header 1, blank 2, comment 3, key 4, values 5 to
    // 8, continuation 9, Old 10, and the deleted key 11.
    EXPECT_EQ(entries[6].line, 11);
  }
}

TEST(RegeditFileTest, Regedit4StringBytesAreWidened) {
  // In a REGEDIT4 file the hex(2) data holds one byte per character. Four bytes, the last being
  // the terminator, become a three-character REG_EXPAND_SZ.
  const auto entries = ParseRegeditFile("REGEDIT4\n[HKLM\\X]\n\"E\"=hex(2):25,54,25,00\n", "t.reg");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].value, RegValue::String("%T%", platform::REG_EXPAND_SZ));
}

// "\\k\\k..." with `depth` names.
std::string Nested(size_t depth) {
  // Each level adds "\k", so the result follows a root name directly; for example, depth 2 gives
  // "\k\k".
  std::string path;
  for (size_t i = 0; i < depth; ++i) path += "\\k";
  return path;
}

TEST(RegeditFileTest, BadFilesNameTheLine) {
  const struct {
    std::string text;
    int line;
    std::string reason;
  } cases[] = {
      {"WINE REGISTRY Version 2\n", 1, "not a registry editor file"},
      {"REGEDIT4\n\"v\"=\"x\"\n", 2, "value outside of a key"},
      {"REGEDIT4\n[HKEY_NOWHERE\\X]\n", 2, "unknown root key"},
      {"REGEDIT4\n[HKLM\\X\n", 2, "key line without closing ']'"},
      {"REGEDIT4\n[HKLM\\X]\n\"v\"=dword:123456789\n", 3, "invalid dword value"},
      {"REGEDIT4\n[HKLM\\X]\n\"v\"=hex:1\n", 3, "invalid hex data"},
      {"REGEDIT4\n[HKLM\\X]\n\"v\"=hex:01,\\\n", 3, "continuation line missing"},
      {"REGEDIT4\n[HKLM\\X]\n\"v\"=\"open\n", 3, "string without closing quote"},
      {"REGEDIT4\n[HKLM\\X]\n\"v\"=quad:1\n", 3, "unknown value type"},
      {"REGEDIT4\n[-HKLM\\X]\n\"v\"=\"x\"\n", 3, "value outside of a key"},
      {"REGEDIT4\n[HKLM\\X]\nnonsense\n", 3, "unrecognised line"},
      {"REGEDIT4\n[HKLM\\X]\n[HKLM" + Nested(513) + "]\n", 3, "key nested deeper than 512 levels"},
      {"REGEDIT4\n[HKCU" + Nested(40000) + "]\n\"v\"=\"x\"\n", 2, "key nested deeper than 512 levels"},
  };
  for (const auto& c : cases) {
    try {
      ParseRegeditFile(c.text, "in.reg");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const platform::RegistryFormatError& e) {
      EXPECT_EQ(e.File(), "in.reg");
      EXPECT_EQ(e.Line(), c.line) << c.text;
      // rfind at position 0 tests that the reason starts with the expected text, which allows the
      // reason to carry detail after it.
      EXPECT_EQ(e.Reason().rfind(c.reason, 0), 0u) << e.Reason();
    }
  }
}

// Each test gets a fresh directory under /tmp as its prefix, and TearDown removes it even after a
// failed assertion.
class RegeditStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/wenmoor-regedit-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    prefix_ = tmpl;
  }
  void TearDown() override { fs::remove_all(prefix_); }
  fs::path prefix_;
};

TEST_F(RegeditStoreTest, ExportAndImportRoundTrip) {
  // The values cover quotes and backslashes in names and data, a CRLF inside a string, the expand,
  // multi and none kinds, a dword near the maximum, 100 bytes long enough to wrap, and non-ASCII
  // UTF-8.
  const std::vector<std::pair<std::string, RegValue>> values = {
      {"", RegValue::String("default")},
      {"quote\"back\\slash", RegValue::String("a \"b\" \\c")},
      {"newline", RegValue::String("line1\r\nline2")},
      {"expand", RegValue::String("%TEMP%", platform::REG_EXPAND_SZ)},
      {"multi", RegValue::MultiString({"x", "y"})},
      {"dword", RegValue::DWord(0xfffffffe)},
      {"binary", RegValue::Binary(std::vector<uint8_t>(100, 0x5a))},
      {"none", RegValue::Binary({}, platform::REG_NONE)},
      {"unicode", RegValue::String("caf\xc3\xa9 \xe2\x82\xac")},
  };
  std::string exported;
  {
    platform::RegistryStore store(prefix_);
    for (const auto& [name, v] : values) store.SetValue(RootKey::CurrentUser, "Software\\Exp\\Sub", name, v);
    store.CreateKey(RootKey::CurrentUser, "Software\\Exp\\Empty");
    // Exporting a key that does not exist gives no text, not an empty file.
    EXPECT_FALSE(ExportRegeditFile(store, RootKey::CurrentUser, "Software\\Missing"));
    auto text = ExportRegeditFile(store, RootKey::CurrentUser, "Software\\Exp");
    ASSERT_TRUE(text.has_value());
    exported = *text;
    // The key tree is deleted and the parsed export is applied again. Every value, and the empty
    // subkey too, must come back.
    store.DeleteTree(RootKey::CurrentUser, "Software\\Exp");
    ApplyRegeditEntries(store, ParseRegeditFile(exported, "exp.reg"));
    for (const auto& [name, v] : values) {
      EXPECT_EQ(store.QueryValue(RootKey::CurrentUser, "Software\\Exp\\Sub", name), v) << name;
    }
    EXPECT_TRUE(store.KeyExists(RootKey::CurrentUser, "Software\\Exp\\Empty"));
    // Exporting again gives the same text byte for byte, so the order and formatting do not depend
    // on how the keys were made.
    EXPECT_EQ(ExportRegeditFile(store, RootKey::CurrentUser, "Software\\Exp"), exported);
  }
  // The export is UTF-16LE: FF FE is followed by 'W' and a zero byte.
  EXPECT_EQ(exported.substr(0, 4), std::string("\xFF\xFEW\0", 4)) << "UTF-16LE with its BOM";
}

}  // namespace
}  // namespace wenmoor::platform
