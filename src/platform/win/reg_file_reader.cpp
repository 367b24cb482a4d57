#include "platform/win/reg_file_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/win/reg_text.h"

namespace wenmoor::platform {

namespace {

constexpr std::string_view kVersionLine = "WINE REGISTRY Version 2";
constexpr uint64_t kTicks1601To1970 = 116444736000000000ULL;
constexpr uint64_t kTicksPerSecond = 10000000ULL;

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsSpaceOrTab(s.front())) s.remove_prefix(1);
  return s;
}

bool OnlyBlanks(std::string_view s) { return TrimLeft(s).empty(); }

// Reads up to `max_digits` hex digits at s[pos]; false when there is none.
bool ReadHex(std::string_view s, size_t& pos, size_t max_digits, uint64_t& value) {
  value = 0;
  size_t digits = 0;
  while (pos < s.size() && digits < max_digits && HexDigitValue(s[pos]) >= 0) {
    value = value * 16 + static_cast<uint64_t>(HexDigitValue(s[pos++]));
    ++digits;
  }
  return digits > 0;
}

// Hex digits as the writer writes them: in lower case.
bool LowerHex(std::string_view digits) {
  return std::none_of(digits.begin(), digits.end(), [](char c) { return c >= 'A' && c <= 'F'; });
}

// The digits of "#time=" as the writer writes them ("%x%08x" of the time).
bool TimeAsWritten(std::string_view digits, uint64_t time) {
  size_t high_digits = 1;
  for (uint64_t high = time >> 36; high; high >>= 4) ++high_digits;
  return digits.size() == high_digits + 8 && LowerHex(digits);
}

class Reader {
 public:
  Reader(RegHive& hive, std::string_view text, const std::string& file) : hive_(hive), text_(text), file_(file) {}

  void Run() {
    hive_.Root().modified = FileTimeNow();
    std::string_view line;
    if (!NextLine(line) || line != kVersionLine) {
      Fail(line.rfind("WINE REGISTRY Version ", 0) == 0 ? "unsupported registry file version"
                                                        : "not a Wine registry file");
    }
    while (NextLine(line)) {
      if (OnlyBlanks(line)) {
        blank_in_section_ = true;
        continue;
      }
      if (line.front() == '[') {
        EndSection();
        section_start_ = static_cast<size_t>(line.data() - text_.data());
        key_ = &ReadKeyLine(line);
      } else {
        if (blank_in_section_ || line.size() != raw_line_size_) as_written_ = false;
        switch (line.front()) {
          case '#':
          case ';':
            if (!key_) {
              hive_.HeaderLines().emplace_back(line);
            } else {
              ReadOptionLine(*key_, line);
            }
            break;
          case '"':
          case '@':
            if (!key_) Fail("value outside of a key");
            ReadValueLine(*key_, line);
            break;
          default:
            Fail("unrecognised line");
        }
      }
      section_end_ = pos_;
      after_key_line_ = line.front() == '[';
    }
    EndSection();
  }

 private:
  [[noreturn]] void Fail(const std::string& reason) const {
    throw RegistryFormatError(file_, line_no_, reason);
  }

  bool NextLine(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    const char* start = text_.data() + pos_;
    const void* nl = std::memchr(start, '\n', text_.size() - pos_);
    const size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - text_.data()) : text_.size();
    line = text_.substr(pos_, end - pos_);
    raw_line_size_ = line.size();
    // Every carriage return before the newline belongs to the line's end:
    // a line kept verbatim must not end in one, or it would lose it when
    // read again.
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = end + 1;
    ++line_no_;
    return true;
  }

  // The key's section ends before the next key line: it is kept when it is
  // as the writer would write it again.
  void EndSection() {
    if (!key_) return;
    const bool ends_line = section_end_ <= text_.size() && text_[section_end_ - 1] == '\n';
    const size_t size = as_written_ && time_as_written_ && ends_line ? section_end_ - section_start_ : 0;
    // A key's section, even an empty one, tells a later section of the same
    // key (merged into it) that the key was read before.
    key_->section = text_.substr(section_start_, size);
    key_ = nullptr;
  }

  RegNode& ReadKeyLine(std::string_view line) {
    size_t pos = 1;
    const EscapedText form = ReadKeyPath(line, pos);
    if (form == EscapedText::Missing) Fail("key line without closing ']'");
    std::string_view rest = TrimLeft(line.substr(pos));
    uint64_t seconds = 0;
    size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
      seconds = seconds * 10 + static_cast<uint64_t>(rest[digits] - '0');
      if (++digits > 19) Fail("key time out of range");
    }
    if (!OnlyBlanks(rest.substr(digits))) Fail("unexpected text after key path");
    const uint64_t time = kTicks1601To1970 + seconds * kTicksPerSecond;
    RegNode& node = Walk(time);
    node.modified = time;
    blank_in_section_ = false;
    time_as_written_ = false;
    key_seconds_ = seconds;
    // The writer's key line: the names escaped and joined, one blank, the
    // seconds without leading zeros.
    as_written_ = form == EscapedText::AsWritten && line.size() == raw_line_size_ && pos < line.size() &&
                  line[pos] == ' ' && line.size() == pos + 1 + digits && digits > 0 &&
                  (rest[0] != '0' || digits == 1) &&
                  !path_.empty() && path_.front() != '\\' && path_.back() != '\\' &&
                  path_.find("\\\\") == std::string::npos && node.section.data() == nullptr;
    return node;
  }

  // Reads the escaped path of a key line into path_. A file lists a key's
  // subkeys after it, so most key lines start as the one before: the names
  // up to the last separator both lines share (byte for byte, in the
  // writer's form) are taken from the path read before, and only the rest
  // is read.
  EscapedText ReadKeyPath(std::string_view line, size_t& pos) {
    size_t start = 1, shared = 0;
    if (!separators_.empty()) {
      const size_t common = static_cast<size_t>(
          std::mismatch(line.begin(), line.end(), last_key_line_.begin(), last_key_line_.end()).first - line.begin());
      shared = separators_.size();
      while (shared > 0 && separators_[shared - 1].first > common) --shared;
    }
    if (shared > 0) {
      start = separators_[shared - 1].first;
      path_.resize(separators_[shared - 1].second);
      separators_.resize(shared);
    } else {
      path_.clear();
      separators_.clear();
    }
    pos = start;
    EscapedText form = ReadEscapedUtf8(line, pos, ']', "[]", path_);
    if (form != EscapedText::AsWritten && shared > 0) {
      // Not in the writer's form: read as a whole, as any other line.
      pos = start = 1;
      path_.clear();
      separators_.clear();
      form = ReadEscapedUtf8(line, pos, ']', "[]", path_);
    }
    if (form != EscapedText::AsWritten) {
      separators_.clear();
      return form;
    }
    // Where the separators ("\\\\", a backslash in the path) of the rest
    // end, in the line and in path_: every backslash escapes the next character.
    last_key_line_ = line;
    size_t read = start == 1 ? 0 : separators_.back().second;
    for (size_t i = start; i + 1 < pos; ++i, ++read) {
      if (line[i] == '\\' && line[++i] == '\\') separators_.emplace_back(i + 1, read + 1);
    }
    return form;
  }

  // Finds or creates the key path_ names (RegHive::Create with the parents'
  // times kept). A file lists a key's subkeys after it, so the names it
  // shares with the key before are not looked up again.
  RegNode& Walk(uint64_t time) {
    size_t depth = 0;
    RegNode* node = &hive_.Root();
    for (std::string_view rest = path_, part; NextKeyPart(rest, part); ++depth) {
      if (depth == kMaxKeyDepth) Fail("key nested deeper than " + std::to_string(kMaxKeyDepth) + " levels");
      if (depth < walked_.size() && walked_[depth].first == part) {
        node = walked_[depth].second;
        continue;
      }
      walked_.resize(depth);
      node = &RegHive::Child(*node, part, time);
      walked_.emplace_back(node->name, node);
    }
    walked_.resize(depth);
    return *node;
  }

  void ReadOptionLine(RegNode& key, std::string_view line) {
    if (line.rfind("#time=", 0) == 0) {
      size_t pos = 6;
      uint64_t time = 0;
      if (!ReadHex(line, pos, 16, time) || !OnlyBlanks(line.substr(pos))) Fail("invalid #time line");
      key.modified = time;
      // The writer puts #time right after the key line, with the seconds of
      // the key line worked out from it.
      time_as_written_ = after_key_line_ && pos == line.size() && TimeAsWritten(line.substr(6), time) &&
                         key_seconds_ == static_cast<uint32_t>((time - kTicks1601To1970) / kTicksPerSecond);
      return;
    }
    as_written_ = false;  // the writer's order of option lines is not checked: such keys are written anew
    if (line.rfind("#class=\"", 0) == 0) {
      size_t pos = 8;
      std::u16string klass;
      if (!ReadEscaped(line, pos, '"', klass) || !OnlyBlanks(line.substr(pos))) {
        Fail("invalid #class line");
      }
      key.klass = std::move(klass);
    } else if (line == "#link") {
      key.link = true;
    } else {
      key.extra_lines.emplace_back(line);
    }
  }

  void ReadValueLine(RegNode& key, std::string_view line) {
    size_t pos = 1;
    name_.clear();
    bool plain = true;
    if (line[0] == '"') {
      const EscapedText form = ReadEscapedUtf8(line, pos, '"', "\"", name_);
      if (form == EscapedText::Missing) Fail("value name without closing quote");
      plain = form == EscapedText::AsWritten && !name_.empty();  // the writer writes "" as @
    }
    if (pos >= line.size() || line[pos] != '=') Fail("'=' expected after the value name");
    ++pos;
    RegValue value = ReadData(line, pos, plain);
    if (!RegHive::PutValue(key, name_, std::move(value))) plain = false;  // out of order, or given twice
    if (!plain || !time_as_written_) as_written_ = false;
  }

  // `plain` stays true when the data are as the writer writes them (a
  // string of printable ASCII, or a dword); other forms are not checked.
  RegValue ReadData(std::string_view line, size_t pos, bool& plain) {
    std::string_view rest = line.substr(pos);
    RegValue value;
    if (rest.rfind("\"", 0) == 0) {
      const bool as_written = ReadStringData(line, pos + 1, REG_SZ, value);
      plain = plain && as_written;
      return value;
    }
    if (rest.rfind("dword:", 0) == 0) {
      pos += 6;
      const size_t start = pos;
      uint64_t v = 0;
      if (!ReadHex(line, pos, 8, v) || !OnlyBlanks(line.substr(pos))) Fail("invalid dword value");
      plain = plain && pos == line.size() && pos - start == 8 && LowerHex(line.substr(start));
      return RegValue::DWord(static_cast<uint32_t>(v));
    }
    plain = false;
    if (rest.rfind("str(", 0) == 0) {
      pos += 4;
      uint64_t type = 0;
      if (!ReadHex(line, pos, 8, type) || line.substr(pos, 3) != "):\"") Fail("invalid str() value");
      ReadStringData(line, pos + 3, static_cast<uint32_t>(type), value);
      return value;
    }
    if (rest.rfind("hex:", 0) == 0) {
      value.type = REG_BINARY;
      pos += 4;
    } else if (rest.rfind("hex(", 0) == 0) {
      pos += 4;
      uint64_t type = 0;
      if (!ReadHex(line, pos, 8, type) || line.substr(pos, 2) != "):") Fail("invalid hex() value");
      value.type = static_cast<uint32_t>(type);
      pos += 2;
    } else {
      Fail("unknown value type");
    }
    ReadHexBytes(line, pos, value.data);
    return value;
  }

  // True when the string is as the writer writes it.
  bool ReadStringData(std::string_view line, size_t pos, uint32_t type, RegValue& value) {
    value.type = type;
    // Room for the text up to the line's end and the NUL: exactly what a
    // string of plain characters needs, in one allocation.
    value.data.reserve(2 * (line.size() - std::min(pos, line.size())) + 2);
    const EscapedText form = ReadEscapedUtf16Le(line, pos, '"', "\"", value.data);
    if (form == EscapedText::Missing) Fail("string value without closing quote");
    if (!OnlyBlanks(line.substr(pos))) Fail("unexpected text after string value");
    value.data.push_back(0);
    value.data.push_back(0);
    return form == EscapedText::AsWritten && pos == line.size();
  }

  // Bytes "01,ab,..." possibly continued over lines that end in a backslash.
  void ReadHexBytes(std::string_view line, size_t pos, std::vector<uint8_t>& out) {
    for (;;) {  // each line
      // A byte takes at least two characters and most take three; the
      // capacity grows by at least half so that long values do not move often.
      const size_t room = out.size() + (line.size() - std::min(pos, line.size())) / 3 + 1;
      if (room > out.capacity()) out.reserve(std::max(room, out.capacity() + out.capacity() / 2));
      for (;;) {  // each byte of the line
        // Bytes as the writer writes them ("ab,"), without the detours below.
        while (pos + 2 < line.size() && line[pos + 2] == ',') {
          const int high = HexDigitValue(line[pos]), low = HexDigitValue(line[pos + 1]);
          if ((high | low) < 0) break;
          out.push_back(static_cast<uint8_t>(high * 16 + low));
          pos += 3;
        }
        while (pos < line.size() && IsSpaceOrTab(line[pos])) ++pos;
        if (pos >= line.size()) return;
        if (line[pos] == '\\' && OnlyBlanks(line.substr(pos + 1))) break;
        uint64_t byte = 0;
        if (!ReadHex(line, pos, 2, byte)) Fail("invalid hex data");
        out.push_back(static_cast<uint8_t>(byte));
        while (pos < line.size() && IsSpaceOrTab(line[pos])) ++pos;
        if (pos < line.size() && line[pos] == ',') {
          ++pos;
        } else if (pos < line.size() && line[pos] != '\\') {
          Fail("invalid hex data");
        }
      }
      if (!NextLine(line)) Fail("continuation line missing at end of file");
      pos = 0;
    }
  }

  RegHive& hive_;
  std::string_view text_;
  const std::string& file_;
  size_t pos_ = 0;
  int line_no_ = 0;
  size_t raw_line_size_ = 0;  // of the last line read, with a carriage return

  std::string path_;  // of the current key line
  // The last key line read in the writer's form, and where each separator
  // of its path ends: in the line, and in path_. Empty after any other line.
  std::string_view last_key_line_;
  std::vector<std::pair<size_t, size_t>> separators_;
  std::string name_;  // of the current value line
  // The names of the last key line's path (as its keys spell them) and its keys.
  std::vector<std::pair<std::string_view, RegNode*>> walked_;

  // The section of the key being read, and whether it is as the writer
  // would write it again.
  RegNode* key_ = nullptr;
  size_t section_start_ = 0;
  size_t section_end_ = 0;
  bool as_written_ = false;
  bool time_as_written_ = false;
  bool blank_in_section_ = false;
  bool after_key_line_ = false;
  uint64_t key_seconds_ = 0;
};

}  // namespace

std::unique_ptr<RegHive> ReadRegFile(std::string text, const std::string& file) {
  auto hive = std::make_unique<RegHive>();
  Reader(*hive, hive->KeepSource(std::move(text)), file).Run();
  return hive;
}

}  // namespace wenmoor::platform
