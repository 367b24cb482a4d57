/*
 * Reads and writes registry editor (.reg) files. ParseRegeditFile decodes the bytes with
 * DecodeText, then a one-pass Parser turns the lines into a flat list of RegeditEntry in file
 * order, throwing RegistryFormatError at the first line it cannot read. ApplyRegeditEntries
 * replays that list on a RegistryStore. Export runs the other way: ExportKey walks a key tree of
 * the store and WriteRegeditFile walks an entry list, both formatting values with AppendValue, and
 * Version5File adds the header to either body and encodes it as UTF-16LE with a BOM. kRoots is the
 * one table used for root names in both directions.
 */
#include "platform/win/regedit_file.h"

#include <cstdio>

#include "platform/win/reg_hive.h"
#include "platform/win/reg_text.h"

namespace wenmoor::platform {


namespace {

constexpr std::string_view kVersion5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kVersion4 = "REGEDIT4";

struct RootName {
  RootKey root;
  const char* full;
  const char* brief;
};
// RootKeyName returns the first column, and SplitRegistryPath accepts either column after FoldName
// on both sides.
constexpr RootName kRoots[] = {
    {RootKey::LocalMachine, "HKEY_LOCAL_MACHINE", "HKLM"}, {RootKey::CurrentUser, "HKEY_CURRENT_USER", "HKCU"},
    {RootKey::ClassesRoot, "HKEY_CLASSES_ROOT", "HKCR"},   {RootKey::Users, "HKEY_USERS", "HKU"},
    {RootKey::CurrentConfig, "HKEY_CURRENT_CONFIG", "HKCC"}, {RootKey::DynData, "HKEY_DYN_DATA", "HKDD"},
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpaceOrTab(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpaceOrTab(s.back())) s.remove_suffix(1);
  return s;
}

// The text of the file as UTF-8: UTF-16LE with its BOM is converted, a
// UTF-8 BOM is dropped, anything else is taken as it is.
std::string DecodeText(std::string&& bytes) {
  // UTF-16LE: units are read in pairs after the BOM and an odd final byte is ignored. Any other
  // input, with its UTF-8 BOM removed, is moved out unconverted.
  if (bytes.starts_with("\xFF\xFE")) {
    std::u16string wide;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      wide += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
    }
    return Utf16ToUtf8(wide);
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  return std::move(bytes);
}

// Unlike AppendUtf16Le, adds no terminator; used to widen REGEDIT4 bytes, whose NULs are already
// part of the text.
std::vector<uint8_t> Utf16Bytes(const std::u16string& text) {
  std::vector<uint8_t> out;
  out.reserve(2 * text.size());
  for (char16_t c : text) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}

class Parser {
 public:
  Parser(std::string text, const std::string& file) : text_(std::move(text)), file_(file) {}

  std::vector<RegeditEntry> Run() {
    std::string_view line;
    bool version4 = false;
    while (NextLine(line) && Trim(line).empty()) {
    }
    if (Trim(line) == kVersion5) {
      version4 = false;
    } else if (Trim(line) == kVersion4) {
      version4 = true;
    } else {
      Fail("not a registry editor file (REGEDIT4 or \"Windows Registry Editor Version 5.00\" expected)");
    }
    version4_ = version4;
    bool in_key = false;
    // The last key line; each value line takes its root and path. After a deleting key line in_key
    // is false, so value lines are rejected until the next creating key line.
    RegeditEntry key;
    while (NextLine(line)) {
      std::string_view t = Trim(line);
      // Only whole lines starting with ';' are comments; text after a value is not stripped.
      if (t.empty() || t.front() == ';') continue;
      if (t.front() == '[') {
        if (t.back() != ']') Fail("key line without closing ']'");
        // t has at least two characters here: a lone "[" fails the closing-bracket check, and "[]"
        // gives an empty inner part.
        std::string_view inner = t.substr(1, t.size() - 2);
        const bool remove = !inner.empty() && inner.front() == '-';
        if (remove) inner.remove_prefix(1);
        auto split = SplitRegistryPath(inner);
        if (!split) Fail("unknown root key in \"" + std::string(inner) + "\"");
        // Depth is limited only for keys being created; a deleting line may name any depth.
        if (!remove && KeyDepth(split->second) > kMaxKeyDepth) {
          Fail("key nested deeper than " + std::to_string(kMaxKeyDepth) + " levels");
        }
        // Every key line yields its own entry, even when the same key appears twice.
        key = RegeditEntry{remove ? RegeditEntry::Kind::DeleteKey : RegeditEntry::Kind::CreateKey, split->first,
                           split->second, {}, {}, line_no_};
        out_.push_back(key);
        in_key = !remove;
      } else if (t.front() == '"' || t.front() == '@') {
        if (!in_key) Fail("value outside of a key");
        ReadValue(key, t);
      } else {
        Fail("unrecognised line");
      }
    }
    return std::move(out_);
  }

 private:
  [[noreturn]] void Fail(const std::string& reason) const { throw RegistryFormatError(file_, line_no_, reason); }

  // Splits on LF and strips one trailing CR, so CRLF and LF files both work. line_no_ becomes 1
  // for the first line. A final LF leaves pos_ at the end, so no extra empty line follows.
  bool NextLine(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string::npos) end = text_.size();
    line = std::string_view(text_).substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = end + 1;
    ++line_no_;
    return true;
  }

  // A quoted string from s[pos] (after the opening quote) to its closing quote.
  std::string ReadQuoted(std::string_view s, size_t& pos) {
    std::string out;
    while (pos < s.size()) {
      const char c = s[pos++];
      if (c == '"') return out;
      if (c == '\\' && pos < s.size()) {
        const char e = s[pos++];
        out += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e == '0' ? '\0' : e;
      } else {
        out += c;
      }
    }
    Fail("string without closing quote");
  }

  // pos starts at 1 to skip the opening quote or the '@'; '@' keeps the name empty, the default
  // value. The entry's line is the value line, even when hex data continues on later lines.
  void ReadValue(const RegeditEntry& key, std::string_view t) {
    RegeditEntry e{RegeditEntry::Kind::SetValue, key.root, key.path, {}, {}, line_no_};
    size_t pos = 1;
    if (t.front() == '"') e.name = ReadQuoted(t, pos);
    while (pos < t.size() && IsSpaceOrTab(t[pos])) ++pos;
    if (pos >= t.size() || t[pos] != '=') Fail("'=' expected after the value name");
    std::string_view data = Trim(t.substr(pos + 1));
    // "-" deletes the value.
    if (data == "-") {
      e.kind = RegeditEntry::Kind::DeleteValue;
    } else if (!data.empty() && data.front() == '"') {
      size_t p = 1;
      std::string text = ReadQuoted(data, p);
      if (!Trim(data.substr(p)).empty()) Fail("unexpected text after string value");
      e.value = RegValue::String(text);
    } else if (data.substr(0, 6) == "dword:") {
      std::string_view digits = data.substr(6);
      uint32_t v = 0;
      // One to eight hex digits keep the number within 32 bits: "dword:2a" gives 42, and nine
      // digits are rejected before any overflow.
      if (digits.empty() || digits.size() > 8) Fail("invalid dword value");
      for (char c : digits) {
        if (HexDigitValue(c) < 0) Fail("invalid dword value");
        v = v * 16 + static_cast<uint32_t>(HexDigitValue(c));
      }
      e.value = RegValue::DWord(v);
    } else if (data.substr(0, 3) == "hex") {
      e.value = ReadHex(data);
    } else {
      Fail("unknown value type");
    }
    out_.push_back(std::move(e));
  }

  // "hex:" is REG_BINARY and "hex(N):" sets type N, so "hex(7):41,00,00,00" is type 7 with four
  // bytes. A trailing backslash continues on the next line, read through NextLine, so a later
  // error reports the continuation line's number.
  RegValue ReadHex(std::string_view data) {
    RegValue v;
    size_t pos = 3;
    if (data.substr(pos, 1) == "(") {
      ++pos;
      uint64_t type = 0;
      size_t digits = 0;
      // At most eight digits: a ninth is left at pos and fails the ')' check.
      while (pos < data.size() && HexDigitValue(data[pos]) >= 0 && digits < 8) {
        type = type * 16 + static_cast<uint64_t>(HexDigitValue(data[pos++]));
        ++digits;
      }
      if (!digits || data.substr(pos, 1) != ")") Fail("invalid hex() value");
      ++pos;
      v.type = static_cast<uint32_t>(type);
    } else {
      v.type = REG_BINARY;
    }
    if (data.substr(pos, 1) != ":") Fail("':' expected after hex");
    std::string_view rest = data.substr(pos + 1);
    for (;;) {
      rest = Trim(rest);
      if (rest.empty()) break;
      if (rest == "\\") {
        std::string_view next;
        if (!NextLine(next)) Fail("continuation line missing at end of file");
        rest = next;
        continue;
      }
      // Each byte is exactly two hex digits, so a lone "1" is rejected.
      if (rest.size() < 2 || HexDigitValue(rest[0]) < 0 || HexDigitValue(rest[1]) < 0) Fail("invalid hex data");
      v.data.push_back(static_cast<uint8_t>(HexDigitValue(rest[0]) * 16 + HexDigitValue(rest[1])));
      rest = Trim(rest.substr(2));
      // After a byte comes a comma, the end of the line or a lone backslash. "01," is accepted,
      // because the trimmed rest after the comma is empty.
      if (!rest.empty() && rest.front() == ',') {
        rest.remove_prefix(1);
      } else if (!rest.empty() && rest != "\\") {
        Fail("invalid hex data");
      }
    }
    // The bytes are read as UTF-8 text and re-encoded as UTF-16LE units with no terminator added:
    // 41,00 becomes 41 00 00 00.
    if (version4_ && (v.type == REG_EXPAND_SZ || v.type == REG_MULTI_SZ)) {
      // REGEDIT4 keeps these as ANSI bytes; the registry holds UTF-16.
      const std::string narrow(v.data.begin(), v.data.end());
      v.data = Utf16Bytes(Utf8ToUtf16(narrow));
    }
    return v;
  }

  std::string text_;
  // A reference: the caller's file name must outlive the Parser; in ParseRegeditFile it lives for
  // the whole Run.
  const std::string& file_;
  size_t pos_ = 0;
  int line_no_ = 0;
  bool version4_ = false;
  std::vector<RegeditEntry> out_;
};

// Only backslash and quote are escaped; other characters, including control characters, are
// written raw.
void AppendQuoted(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

void AppendValue(std::string& out, const std::string& name, const RegValue& v) {
  const size_t line_start = out.size();
  if (name.empty()) {
    out += '@';
  } else {
    AppendQuoted(out, name);
  }
  out += '=';
  char buf[32];
  if (v.type == REG_SZ) {
    // Text without control characters and with its NUL is written as text;
    // anything else as bytes, which every reader takes back unchanged.
    auto text = v.AsString();
    // Text form is used only when re-encoding the decoded text gives a value equal to v, so data
    // with an embedded NUL, no terminator or an odd length is written as hex(N) instead.
    bool plain = text && RegValue::String(*text) == v;
    // Characters below 0x20 would be written raw by AppendQuoted, so they also force the hex form.
    for (char c : text.value_or("")) plain &= static_cast<uint8_t>(c) >= 0x20;
    if (plain) {
      AppendQuoted(out, *text);
      out += "\r\n";
      return;
    }
  }
  // A four-byte DWORD is written as eight hex digits: 42 gives dword:0000002a. Other sizes go to
  // hex(N).
  if (v.type == REG_DWORD && v.data.size() == 4) {
    snprintf(buf, sizeof buf, "dword:%08x\r\n", static_cast<unsigned>(*v.AsDWord()));
    out += buf;
    return;
  }
  if (v.type == REG_BINARY) {
    out += "hex:";
  } else {
    snprintf(buf, sizeof buf, "hex(%x):", static_cast<unsigned>(v.type));
    out += buf;
  }
  // The column counts from the start of the line, including the name. With "@=hex:" it starts at 6
  // and each byte plus its comma adds 3, so after 24 bytes it reaches 78 > 76. The line then
  // breaks with a backslash and continues indented two spaces.
  size_t column = out.size() - line_start;
  for (size_t i = 0; i < v.data.size(); ++i) {
    snprintf(buf, sizeof buf, "%02x", v.data[i]);
    out += buf;
    column += 2;
    if (i + 1 < v.data.size()) {
      out += ',';
      if (++column > 76) {
        out += "\\\r\n  ";
        column = 2;
      }
    }
  }
  out += "\r\n";
}

// The text of a version 5 file as reg.exe writes it: UTF-16LE with a BOM.
std::string Version5File(const std::string& body) {
  // The BOM FF FE comes first, then the header, CR LF, the body and a final CR LF, each UTF-16
  // unit written low byte first. Each body line from KeyLine starts with CR LF, so a blank line
  // follows the header.
  std::string bytes = "\xFF\xFE";
  for (char16_t c : Utf8ToUtf16(std::string(kVersion5) + "\r\n" + body + "\r\n")) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// An empty path gives the bare root, e.g. "[HKEY_CURRENT_USER]"; remove adds the '-' before it.
std::string KeyLine(RootKey root, const std::string& path, bool remove) {
  return std::string("\r\n[") + (remove ? "-" : "") + RootKeyName(root) + (path.empty() ? "" : "\\" + path) + "]\r\n";
}

// The key and every key below it, each followed by its values, in
// pre-order; an explicit stack rather than recursion.
void ExportKey(std::string& out, RegistryStore& store, RootKey root, const std::string& path) {
  // Subkeys are pushed in reverse so they pop in SubKeyNames order. Child paths are joined with a
  // backslash, or are the bare name below the root when key is empty.
  std::vector<std::string> stack{path};
  while (!stack.empty()) {
    const std::string key = std::move(stack.back());
    stack.pop_back();
    out += KeyLine(root, key, false);
    for (const std::string& name : store.ValueNames(root, key)) {
      // A value that vanishes between ValueNames and QueryValue is skipped.
      if (auto v = store.QueryValue(root, key, name)) AppendValue(out, name, *v);
    }
    const std::vector<std::string> subs = store.SubKeyNames(root, key);
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) stack.push_back(key.empty() ? *it : key + "\\" + *it);
  }
}

}  // namespace

// "\HKLM\Software\X\" gives (LocalMachine, "Software\X"), and "HKCU" alone gives (CurrentUser,
// ""). Only leading and trailing backslashes are removed; inner ones stay.
std::optional<std::pair<RootKey, std::string>> SplitRegistryPath(std::string_view full) {
  while (!full.empty() && full.front() == '\\') full.remove_prefix(1);
  const size_t slash = full.find('\\');
  const std::string head = FoldName(full.substr(0, slash));
  std::string rest = slash == std::string_view::npos ? "" : std::string(full.substr(slash + 1));
  while (!rest.empty() && rest.back() == '\\') rest.pop_back();
  for (const RootName& r : kRoots) {
    if (head == FoldName(r.full) || head == FoldName(r.brief)) {
      return std::make_pair(r.root, rest);
    }
  }
  return std::nullopt;
}

// An empty string for a root not in kRoots.
std::string RootKeyName(RootKey root) {
  for (const RootName& r : kRoots) {
    if (r.root == root) return r.full;
  }
  return {};
}

// DecodeText moves the bytes on unless they are UTF-16, which it converts.
std::vector<RegeditEntry> ParseRegeditFile(std::string bytes, const std::string& file) {
  return Parser(DecodeText(std::move(bytes)), file).Run();
}

// nullopt only when the key is missing; otherwise the whole tree below it.
std::optional<std::string> ExportRegeditFile(RegistryStore& store, RootKey root, const std::string& path) {
  if (!store.KeyExists(root, path)) return std::nullopt;
  std::string text;
  ExportKey(text, store, root, path);
  return Version5File(text);
}

std::string WriteRegeditFile(const std::vector<RegeditEntry>& entries) {
  std::string text;
  const RegeditEntry* key = nullptr;  // the key the lines below the last [...] line belong to
  for (const RegeditEntry& e : entries) {
    // Consecutive entries for one key share one key line: CreateKey and two SetValue entries for
    // the same path write one "[...]" and two value lines. A DeleteKey clears key, so the next
    // entry writes a key line even for the same path.
    const bool same_key = key && key->root == e.root && key->path == e.path;
    switch (e.kind) {
      case RegeditEntry::Kind::DeleteKey:
        text += KeyLine(e.root, e.path, true);
        key = nullptr;
        continue;
      case RegeditEntry::Kind::CreateKey:
        if (!same_key) text += KeyLine(e.root, e.path, false);
        break;
      case RegeditEntry::Kind::SetValue:
        if (!same_key) text += KeyLine(e.root, e.path, false);
        AppendValue(text, e.name, e.value);
        break;
      case RegeditEntry::Kind::DeleteValue:
        if (!same_key) text += KeyLine(e.root, e.path, false);
        // An empty name is the default value, written "@".
        if (e.name.empty()) {
          text += "@=-\r\n";
        } else {
          AppendQuoted(text, e.name);
          text += "=-\r\n";
        }
        break;
    }
    key = &e;
  }
  return Version5File(text);
}

// Entries apply in order, and those before a failing one stay applied. Only CreateKey and SetValue
// failures throw RegistryIoError with the entry's source line; the results of DeleteTree and
// DeleteValue are ignored, so deleting something absent is not an error.
void ApplyRegeditEntries(RegistryStore& store, const std::vector<RegeditEntry>& entries) {
  for (const RegeditEntry& e : entries) {
    bool ok = true;
    switch (e.kind) {
      case RegeditEntry::Kind::CreateKey: ok = store.CreateKey(e.root, e.path); break;
      case RegeditEntry::Kind::DeleteKey: store.DeleteTree(e.root, e.path); break;
      case RegeditEntry::Kind::SetValue: ok = store.SetValue(e.root, e.path, e.name, e.value); break;
      case RegeditEntry::Kind::DeleteValue: store.DeleteValue(e.root, e.path, e.name); break;
    }
    if (!ok) {
      throw RegistryIoError("Cannot write " + RootKeyName(e.root) + "\\" + e.path + " (line " +
                                      std::to_string(e.line) + ")");
    }
  }
}

}  // namespace wenmoor::platform
