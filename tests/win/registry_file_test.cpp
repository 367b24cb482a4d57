// The Wine hive file format: reading, writing, and faithfulness to files
// written by Wine 8.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "platform/win/reg_file_reader.h"
#include "platform/win/reg_file_writer.h"
#include "platform/win/reg_text.h"

namespace wenmoor::platform {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Fixture(const char* name) {
  return Slurp(std::string(WENMOOR_SHARED_FIXTURES) + "/wine8-prefix/" + name);
}

constexpr const char* kHead = "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n";

std::unique_ptr<RegHive> Parse(const std::string& body) { return ReadRegFile(kHead + body, "test.reg"); }

const RegValue& ValueAt(const RegHive& hive, const char* path, const char* name) {
  const RegNode* node = hive.Find(path);
  if (!node) throw std::runtime_error(std::string("no key ") + path);
  const RegNamedValue* v = node->FindValue(name);
  if (!v) throw std::runtime_error(std::string("no value ") + name);
  return v->value;
}

class WineFixtureTest : public ::testing::TestWithParam<const char*> {};

// Reading a file Wine wrote and writing it back gives the same bytes: the
// order of keys and values, times, escapes and line breaks all match Wine's.
TEST_P(WineFixtureTest, WritesBackByteForByte) {
  const std::string text = Fixture(GetParam());
  ASSERT_FALSE(text.empty());
  auto hive = ReadRegFile(text, GetParam());
  // Both ways of writing a key read from a file: copied as read, and
  // formatted anew (the faithfulness of the writer itself).
  EXPECT_EQ(WriteRegFile(*hive), text);
  const std::string written = WriteRegFile(*hive, KeySections::Format);
  if (written != text) {
    size_t i = 0;
    while (i < written.size() && i < text.size() && written[i] == text[i]) ++i;
    FAIL() << "first difference at byte " << i << ":\nexpected: " << text.substr(i > 80 ? i - 80 : 0, 200)
           << "\nwritten:  " << written.substr(i > 80 ? i - 80 : 0, 200);
  }
}

INSTANTIATE_TEST_SUITE_P(Wine8, WineFixtureTest, ::testing::Values("system.reg", "user.reg", "userdef.reg"));

// A key whose text is copied back must be written as the writer writes
// it: anything the writer would write otherwise (a form Wine does not
// write, an order it does not keep, a key given twice) is formatted anew.
TEST(RegFileTest, KeysAreCopiedOnlyWhenWrittenAsTheWriterWrites) {
  constexpr const char* kLine = "[K] 1796986036\n";
  constexpr const char* kTime = "#time=1dd895cfcbb5f0a\n";
  const std::string key = std::string(kLine) + kTime;
  struct Case {
    std::string section;  // after the header and a blank line
    bool copied;
  };
  const Case cases[] = {
      {key + "@=\"x\"\n\"a\"=dword:0000002a\n\"B\"=\"y \\\\ \\\"q\\\" [z]\"\n", true},
      {"[A\\\\B \\[1\\]] 1796986036\n" + std::string(kTime) + "\"v\"=\"x\"\n", true},
      {key, true},
      {"[K] 1796986036\r\n#time=1dd895cfcbb5f0a\r\n\"v\"=\"x\"\r\n", false},
      {"[K] 1796986036 \n" + std::string(kTime), false},
      {"[K]  1796986036\n" + std::string(kTime), false},
      {"[K] 01796986036\n" + std::string(kTime), false},
      {"[K] 1796986037\n" + std::string(kTime), false},
      {std::string(kLine) + "#time=1DD895CFCBB5F0A\n", false},
      {std::string(kLine) + "#time=01dd895cfcbb5f0a\n", false},
      {std::string(kLine) + "\"v\"=\"x\"\n" + kTime, false},
      {std::string(kLine) + "\"v\"=\"x\"\n", false},
      {key + "\n\"v\"=\"x\"\n", false},
      {key + "\"b\"=\"x\"\n\"a\"=\"x\"\n", false},
      {key + "\"a\"=\"x\"\n\"A\"=\"y\"\n", false},
      {key + "\"v\"=\"x\"\n\n" + key + "\"w\"=\"x\"\n", false},
      {key + "\"v\"=dword:2a\n", false},
      {key + "\"v\"=dword:0000002A\n", false},
      {key + "\"v\"=\"\\x41\"\n", false},
      {key + "\"v\"=\"\\[\"\n", false},
      {key + "\"v\"=\"a\tb\"\n", false},
      {key + "\"v\"=\"caf\xc3\xa9\"\n", false},
      {key + "\"\"=\"x\"\n", false},
      {key + "\"v\"=\"x\"", false},
      {key + "\"v\"=str(1):\"x\"\n", false},
      {key + "\"v\"=hex(4):2a,00,00,00\n", false},
      {"[A\\\\\\\\B] 1796986036\n" + std::string(kTime), false},
      {"[\\\\A] 1796986036\n" + std::string(kTime), false},
      {"[A\\\"B] 1796986036\n" + std::string(kTime), false},
      {"[A[B] 1796986036\n" + std::string(kTime), false},
  };
  for (const Case& c : cases) {
    const std::string text = kHead + ("\n" + c.section);
    auto hive = ReadRegFile(text, "t.reg");
    EXPECT_EQ(WriteRegFile(*hive), WriteRegFile(*hive, KeySections::Format)) << c.section;
    const RegNode* k = hive->Find("K") ? hive->Find("K") : hive->Find("A\\B [1]");
    if (c.copied) {
      ASSERT_NE(k, nullptr) << c.section;
      EXPECT_EQ(k->section, c.section) << "kept as read";
    }
  }
}

// Whatever changes a key (its values, its time, a subkey made or deleted)
// makes the writer format it anew; the keys around it stay copied.
TEST(RegFileTest, AChangedKeyIsWrittenAnew) {
  const std::string text = Fixture("system.reg");
  const uint64_t t = 116444736000000000ULL + 1234567890123ULL;
  const std::string chm = "Software\\Classes\\.chm";
  const std::string clsid = "Software\\Classes\\CLSID\\{05EC7C2B-F1E6-4961-AD46-E1CC810A87D2}";
  const std::vector<std::pair<const char*, std::function<void(RegHive&)>>> changes = {
      {"value set", [&](RegHive& h) { h.SetValue(chm, "", RegValue::String("other"), t); }},
      {"value added", [&](RegHive& h) { h.SetValue(chm, "New", RegValue::DWord(7), t); }},
      {"value deleted", [&](RegHive& h) { EXPECT_TRUE(h.DeleteValue(chm, "", t)); }},
      {"subkey deleted", [&](RegHive& h) { EXPECT_TRUE(h.DeleteTree(clsid + "\\ChannelMasks", t)); }},
      {"subkey made", [&](RegHive& h) { h.Create(chm + "\\Sub", t); }},
      {"key made", [&](RegHive& h) { h.SetValue("Software\\Bench", "X", RegValue::String("Y"), t); }},
  };
  for (const auto& [what, change] : changes) {
    auto hive = ReadRegFile(text, "system.reg");
    change(*hive);
    const std::string written = WriteRegFile(*hive);
    EXPECT_EQ(written, WriteRegFile(*hive, KeySections::Format)) << what;
    EXPECT_NE(written, text) << what;
    EXPECT_FALSE(hive->Find("Software\\Classes\\.cpl")->section.empty()) << what << ": a key nearby stays copied";
  }
}

TEST(RegFileTest, FixtureValuesOfEveryKind) {
  auto hive = ReadRegFile(Fixture("system.reg"), "system.reg");
  const std::string clsid = "Software\\Classes\\CLSID\\{05EC7C2B-F1E6-4961-AD46-E1CC810A87D2}";
  EXPECT_EQ(ValueAt(*hive, "Software\\Classes\\.chm", "").AsString(), "chm.file");
  EXPECT_EQ(ValueAt(*hive, clsid.c_str(), "BitLength").AsDWord(), 0x10u);
  EXPECT_EQ(ValueAt(*hive, (clsid + "\\ChannelMasks").c_str(), "0"), RegValue::Binary({0x1f, 0x00}));
  const RegValue& expand = ValueAt(*hive, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesPath");
  EXPECT_EQ(expand.type, REG_EXPAND_SZ);
  EXPECT_EQ(expand.AsString(), "%ProgramFiles%");
  const RegValue& multi =
      ValueAt(*hive, "Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink", "Lucida Sans Unicode");
  ASSERT_EQ(multi.type, REG_MULTI_SZ);
  const auto items = multi.AsMultiString();
  ASSERT_TRUE(items.has_value());
  ASSERT_EQ(items->size(), 9u);
  EXPECT_EQ(items->front(), "MSGOTHIC.TTC,MS UI Gothic");
  EXPECT_EQ(items->back(), "SEGUISYM.TTF,Segoe UI Symbol");
  // A value of a kind number Wine uses for device properties, kept as bytes.
  const RegValue& prop = ValueAt(*hive,
      "System\\CurrentControlSet\\Enum\\DISPLAY\\Default_Monitor\\0000&0000\\Properties\\"
      "{233a9ef3-afc4-4abd-b564-c32f21f1535b}\\0002", "");
  EXPECT_EQ(prop, RegValue::Binary({3, 0, 0, 0}, 0xffff0007u));
  // A symbolic link key, its target spread over continuation lines.
  const RegNode* link = hive->Find("Software\\Classes\\Wow6432Node\\AppId");
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->link);
  const RegNamedValue* target = link->FindValue("SymbolicLinkValue");
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->value.type, REG_LINK);
  EXPECT_EQ(target->value.data.size(), 2u * std::string("\\Registry\\Machine\\Software\\Classes\\AppId").size());
}

TEST(RegFileTest, StringEscapesRoundTrip) {
  struct Case {
    std::u16string text;
    std::string escaped;  // as Wine writes it between the quotes
  };
  const Case cases[] = {
      {u"plain", "plain"},
      {u"C:\\dir\\", "C:\\\\dir\\\\"},
      {u"say \"hi\"", "say \\\"hi\\\""},
      {u"a\nb\rc\td", "a\\nb\\rc\\td"},
      {u"bell\a", "bell\\a"},
      {u"nul\0x" + std::u16string(), "nul"},  // (the literal stops at the NUL)
      {std::u16string(u"a\0b", 3), "a\\0b"},
      {std::u16string(u"a\x01" u"7", 3), "a\\0017"},  // octal padded before a digit
      {u"caf\u00e9", "caf\\xe9"},
      {u"\u00e9a", "\\x00e9a"},                       // padded before a hex digit
      {u"\u00e9z", "\\xe9z"},
      {u"\u20ac", "\\x20ac"},
      {u"esc\x1b", "esc\\e"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendEscaped(out, c.text, "\"");
    EXPECT_EQ(out, c.escaped) << Utf16ToUtf8(c.text);
    std::u16string back;
    size_t pos = 0;
    const std::string quoted = out + "\"";
    ASSERT_TRUE(ReadEscaped(quoted, pos, '"', back)) << out;
    EXPECT_EQ(back, c.text) << out;
    EXPECT_EQ(pos, quoted.size());
  }
}

TEST(RegFileTest, ReadsUtf8AndEscapesAlike) {
  auto hive = Parse("\n[K] 0\n\"a\"=\"caf\xc3\xa9\"\n\"b\"=\"caf\\xe9\"\n\"c\"=\"\\x20ac\\x1f600\"\n");
  EXPECT_EQ(ValueAt(*hive, "K", "a").AsString(), "caf\xc3\xa9");
  EXPECT_EQ(ValueAt(*hive, "K", "a"), ValueAt(*hive, "K", "b"));
  // \x takes at most four digits: "\x1f600" is U+1F60 followed by "0".
  EXPECT_EQ(ValueAt(*hive, "K", "c").AsString(), "\xe2\x82\xac\xe1\xbd\xa0" "0");
}

TEST(RegFileTest, KeyPathsWithEscapedCharacters) {
  auto hive = Parse("\n[A\\\\B\\[x\\]] 0\n@=\"1\"\n");
  const RegNode* node = hive->Find("a\\b[X]");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->name, "B[x]");
  const std::string written = WriteRegFile(*hive);
  EXPECT_NE(written.find("[A\\\\B\\[x\\]] 0\n"), std::string::npos) << written;
}

// The path of the key that holds a value of this name, folded; empty when none does.
std::string FoldedPathOfValue(const RegNode& node, const std::string& name) {
  if (node.FindValue(name)) return FoldName(node.Path());
  for (const auto& [fold, child] : node.subkeys) {
    std::string path = FoldedPathOfValue(*child, name);
    if (!path.empty()) return path;
  }
  return {};
}

// A key line names the same key after any other key line as it does alone,
// however much of the line before it shares: whole names, part of a name,
// part of an escape, the same names in other case or another form.
TEST(RegFileTest, KeyLinesNameTheSameKeysWhateverCameBefore) {
  const std::vector<std::string> paths = {
      "A\\\\B",           "A\\\\B\\\\C",        "A\\\\Bx",          "A\\\\B\\\\C\\\\D",  "A\\\\B\\[1\\]\\\\D",
      "A\\\\B\\[1\\]x",   "A\\\\B\\[1\\]",      "A\\\\B\\\\\\[C",   "A\\\\\\x42\\\\C",   "A\\\\B\\\\C\\\\E",
      "A\\\\\\\\B\\\\C",  "A\\\\B\\\\C\\\\",    "\\\\A\\\\B\\\\F",  "a\\\\b\\\\c\\\\G",   "A\\\\B\\\\\\\\C\\\\H",
      "A\\\\B\\\\C\\\\H", "A\\\\B\\\\C \\\\H",  "A\\\\B\\\\C\\]",   "A\\\\B\\\\C\\]\\\\I", "A\\\\B\\\\C",
      "Z",                "A\\\\B\\\\C\\\\I",   "A\\\\caf\xc3\xa9\\\\J", "A\\\\caf\xc3\xa9\\\\K", "A\\\\caf\\xe9\\\\L",
  };
  std::string all;
  for (size_t i = 0; i < paths.size(); ++i) {
    all += "\n[" + paths[i] + "] 0\n\"v" + std::to_string(i) + "\"=\"x\"\n";
  }
  const auto together = Parse(all);
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string value = "v" + std::to_string(i);
    const auto alone = Parse("\n[" + paths[i] + "] 0\n\"" + value + "\"=\"x\"\n");
    const std::string expected = FoldedPathOfValue(alone->Root(), value);
    ASSERT_FALSE(expected.empty()) << paths[i];
    EXPECT_EQ(FoldedPathOfValue(together->Root(), value), expected) << paths[i];
  }
}

TEST(RegFileTest, ContinuationLinesAndEveryValueKind) {
  auto hive = Parse(
      "\n[K] 1700000000\n#time=1d9\n"
      "@=\"default\"\n"
      "\"bin\"=hex:01,02,\\\n  03,ff\n"
      "\"dw\"=dword:deadbeef\n"
      "\"empty\"=hex:\n"
      "\"exp\"=str(2):\"%TEMP%\"\n"
      "\"multi\"=str(7):\"a\\0b\\0\"\n"
      "\"none\"=hex(0):\n"
      "\"q\"=hex(b):01,00,00,00,00,00,00,00\n");
  EXPECT_EQ(ValueAt(*hive, "K", "bin"), RegValue::Binary({1, 2, 3, 0xff}));
  EXPECT_EQ(ValueAt(*hive, "K", "dw").AsDWord(), 0xdeadbeefu);
  EXPECT_EQ(ValueAt(*hive, "K", "empty"), RegValue::Binary({}));
  EXPECT_EQ(ValueAt(*hive, "K", "exp"), RegValue::String("%TEMP%", REG_EXPAND_SZ));
  EXPECT_EQ(ValueAt(*hive, "K", "multi"), RegValue::MultiString({"a", "b"}));
  EXPECT_EQ(ValueAt(*hive, "K", "none"), RegValue::Binary({}, REG_NONE));
  EXPECT_EQ(ValueAt(*hive, "K", "q").type, REG_QWORD);
  EXPECT_EQ(hive->Find("K")->modified, 0x1d9u);
  // Written back in Wine's form (the continuation line is Wine's, too).
  auto again = ReadRegFile(WriteRegFile(*hive), "again.reg");
  EXPECT_EQ(WriteRegFile(*again), WriteRegFile(*hive));
  EXPECT_EQ(ValueAt(*again, "K", "bin"), RegValue::Binary({1, 2, 3, 0xff}));
}

TEST(RegFileTest, LongBinaryWrapsLikeWine) {
  RegHive hive;
  hive.HeaderLines() = {";; All keys relative to REGISTRY\\\\Machine", "#arch=win64"};
  hive.SetValue("K", "Data", RegValue::Binary(std::vector<uint8_t>(40, 0xab)), 116444736000000000ULL);
  const std::string text = WriteRegFile(hive);
  // "Data"=hex: is 11 characters; Wine breaks once a line passes 76.
  const std::string first = "\"Data\"=hex:" + [] {
    std::string s;
    for (int i = 0; i < 22; ++i) s += "ab,";
    return s;
  }() + "\\\n";
  EXPECT_NE(text.find(first), std::string::npos) << text;
  auto back = ReadRegFile(text, "t.reg");
  EXPECT_EQ(ValueAt(*back, "K", "Data").data.size(), 40u);
}

TEST(RegFileTest, UnknownOptionLinesAreKeptVerbatim) {
  auto hive = Parse("\n[K] 0\n#time=0\n#future=1\n; a comment\n\"v\"=\"x\"\n");
  const std::string text = WriteRegFile(*hive);
  EXPECT_NE(text.find("#future=1\n; a comment\n\"v\"=\"x\"\n"), std::string::npos) << text;
}

// Lines kept verbatim (the header's and a key's) lose every carriage
// return at their end, not only the last: what is written reads again as
// itself.
TEST(RegFileTest, CarriageReturnsEndingVerbatimLinesAreDropped) {
  for (const char* ending : {"\r\n", "\r\r\n", "\r\r"}) {
    const std::string text =
        std::string("WINE REGISTRY Version 2\n;; comment") + ending + "\n[K] 0\n#future=1\r\r\n; in the key" + ending;
    auto hive = ReadRegFile(text, "t.reg");
    EXPECT_EQ(hive->HeaderLines(), std::vector<std::string>{";; comment"}) << ending;
    EXPECT_EQ(hive->Find("K")->extra_lines, (std::vector<std::string>{"#future=1", "; in the key"})) << ending;
    const std::string written = WriteRegFile(*hive);
    EXPECT_EQ(WriteRegFile(*ReadRegFile(written, "again.reg")), written) << ending;
  }
}

TEST(RegFileTest, StringsThatAreNotTerminatedAreWrittenAsHex) {
  RegHive hive;
  hive.SetValue("K", "odd", RegValue::Binary({0x41, 0x00, 0x42}, REG_SZ), 116444736000000000ULL);
  const std::string text = WriteRegFile(hive);
  EXPECT_NE(text.find("\"odd\"=hex(1):41,00,42\n"), std::string::npos) << text;
  EXPECT_EQ(ValueAt(*ReadRegFile(text, "t"), "K", "odd"), RegValue::Binary({0x41, 0x00, 0x42}, REG_SZ));
}

// "k\\\\k\\\\..." (as a key line escapes it) with `depth` names.
std::string Nested(size_t depth) {
  std::string path = "k";
  for (size_t i = 1; i < depth; ++i) path += "\\\\k";
  return path;
}

// As deep as the registry allows: written and read back without recursing
// once per level (a tree that deep made the writer recurse 512 times per key).
TEST(RegFileTest, KeysAsDeepAsAllowedRoundTrip) {
  const auto hive = Parse("\n[" + Nested(512) + "] 0\n\"v\"=\"deep\"\n");
  std::string path = "k";
  for (int i = 1; i < 512; ++i) path += "\\k";
  const RegNode* node = hive->Find(path);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->Path(), path);
  const std::string text = WriteRegFile(*hive);
  EXPECT_NE(text.find("[" + Nested(512) + "] 0\n"), std::string::npos);
  EXPECT_EQ(WriteRegFile(*ReadRegFile(text, "again")), text);
}

TEST(RegFileTest, BadInputIsReportedWithFileAndLine) {
  struct Case {
    std::string text;
    int line;
    std::string reason;
  };
  const std::string head = kHead;  // 4 lines
  const Case cases[] = {
      {"", 0, "not a Wine registry file"},
      {"REGEDIT4\n", 1, "not a Wine registry file"},
      {"WINE REGISTRY Version 1\n", 1, "unsupported registry file version"},
      {head + "\"v\"=\"x\"\n", 5, "value outside of a key"},
      {head + "\n[K 0\n", 6, "key line without closing ']'"},
      {head + "\n[K] 12x\n", 6, "unexpected text after key path"},
      {head + "\n[K] 0\n#time=zz\n", 7, "invalid #time line"},
      {head + "\n[K] 0\n\"v\"=\"x\n", 7, "string value without closing quote"},
      {head + "\n[K] 0\n\"v\"=\"x\" y\n", 7, "unexpected text after string value"},
      {head + "\n[K] 0\n\"v\"=dword:\n", 7, "invalid dword value"},
      {head + "\n[K] 0\n\"v\"=dword:123456789\n", 7, "invalid dword value"},
      {head + "\n[K] 0\n\"v\"=hex:0g\n", 7, "invalid hex data"},
      {head + "\n[K] 0\n\"v\"=hex:01,\\\n", 7, "continuation line missing at end of file"},
      {head + "\n[K] 0\n\"v\"=hex:01,\\\n  02,\\\n zz\n", 9, "invalid hex data"},
      {head + "\n[K] 0\n\"v\"=quad:1\n", 7, "unknown value type"},
      {head + "\n[K] 0\n\"v\" \"x\"\n", 7, "'=' expected after the value name"},
      {head + "\n[K] 0\njunk\n", 7, "unrecognised line"},
      {head + "\n[K] 0\n\n[" + Nested(513) + "] 0\n", 8, "key nested deeper than 512 levels"},
      {head + "\n[" + Nested(40000) + "] 0\n\"v\"=\"x\"\n", 6, "key nested deeper than 512 levels"},
  };
  for (const Case& c : cases) {
    try {
      ReadRegFile(c.text, "/p/system.reg");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const RegistryFormatError& e) {
      EXPECT_EQ(e.File(), "/p/system.reg");
      EXPECT_EQ(e.Line(), c.line) << c.text;
      EXPECT_EQ(e.Reason(), c.reason) << c.text;
      EXPECT_NE(std::string(e.what()).find("/p/system.reg:" + std::to_string(c.line)), std::string::npos);
    }
  }
}

TEST(RegFileTest, CaseInsensitiveOrderIsWines) {
  // Wine sorts siblings by their lower-case names: '_' (5F) before letters,
  // and a name before its longer extensions.
  RegHive hive;
  for (const char* name : {"b", "_x", "A", "ab", "a b"}) hive.Create(name, 116444736000000000ULL);
  std::vector<std::string> names;
  for (const auto& [fold, sub] : hive.Root().subkeys) names.push_back(sub->name);
  EXPECT_EQ(names, (std::vector<std::string>{"_x", "A", "a b", "ab", "b"}));
  EXPECT_EQ(hive.Find("AB"), hive.Find("ab"));
}

TEST(RegFileTest, ValuesKeepWinesOrderHoweverTheyAreAdded) {
  // Values too are listed and written by their lower-case names, whatever
  // the order in which they came; a value set again keeps its first spelling.
  const uint64_t t = 116444736000000000ULL;
  RegHive hive;
  for (const char* name : {"b", "File10", "_x", "A", "file2", "ab", "a b", "", "File1"})
    hive.SetValue("K", name, RegValue::DWord(1), t);
  hive.SetValue("K", "AB", RegValue::DWord(2), t);
  EXPECT_TRUE(hive.DeleteValue("K", "B", t));
  EXPECT_FALSE(hive.DeleteValue("K", "b", t));
  std::vector<std::string> names;
  for (const auto& [fold, v] : hive.Find("K")->values) names.push_back(v.name);
  EXPECT_EQ(names, (std::vector<std::string>{"", "_x", "A", "a b", "ab", "File1", "File10", "file2"}));
  EXPECT_EQ(hive.Find("K")->FindValue("Ab")->value, RegValue::DWord(2));

  const std::string text = WriteRegFile(hive);
  size_t at = 0;
  for (const char* line : {"@=", "\"_x\"=", "\"A\"=", "\"a b\"=", "\"ab\"=dword:00000002", "\"File1\"=",
                           "\"File10\"=", "\"file2\"="}) {
    const size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " after " << at << " in\n" << text;
    at = found + 1;
  }
}

TEST(RegFileTest, SiblingKeysInAnyOrderCostTheSamePerKey) {
  // Keys arriving in no order (an import, a script) must not make each new
  // sibling move the others. The hive's time per key is taken relative to
  // a plain ordered map of the same names built beside it (same cache
  // misses, same busy machine), at 10,000 and at 100,000 keys: for a tree
  // that moves siblings that relative cost grows about tenfold from one to
  // the other, for one that does not it stays. The best of five runs.
  const auto relative_cost = [](int n) {
    std::vector<std::string> names;
    uint32_t x = 2463534242u;
    for (int i = 0; i < n; ++i) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      names.push_back("K" + std::to_string(x));
    }
    // The thread's processor time: other programs running meanwhile do not count.
    const auto seconds = [](auto&& work) {
      const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
      };
      const double start = now();
      work();
      return now() - start;
    };
    double hive_best = 1e9, map_best = 1e9;
    for (int run = 0; run < 5; ++run) {
      RegHive hive;
      hive_best = std::min(hive_best, seconds([&] {
        for (const std::string& name : names) hive.Create("Software\\Imp\\" + name, 116444736000000000ULL);
      }));
      std::map<std::string, std::unique_ptr<std::string>, std::less<>> plain;
      map_best = std::min(map_best, seconds([&] {
        for (const std::string& name : names) plain.emplace(FoldName(name), std::make_unique<std::string>(name));
      }));
    }
    return hive_best / map_best;
  };
  const double few = relative_cost(10000), many = relative_cost(100000);
  EXPECT_LT(many / few, 4) << "relative to a map: " << few << " at 10,000 keys, " << many << " at 100,000";
}

}  // namespace
}  // namespace wenmoor::platform
