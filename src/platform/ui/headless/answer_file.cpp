/*
 * Parses answer-file text into sections with their actions and then hands those sections out on
 * request. Parse splits the text into lines, drops a leading UTF-8 byte-order mark and a trailing
 * carriage return on each line, and skips blank and comment lines. Each remaining line goes
 * through a LineReader to ParseHeader or ParseAction, and the first fault throws EAnswerFileError
 * with the file name and line number. Take walks the sections in file order, matching keys with
 * the case-insensitive GlobMatch and marking sections without `every` in used_, which Unused reads
 * back.
 */
#include "platform/ui/headless/answer_file.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/rtl/format.h"

namespace wenmoor {
namespace {

// Lowercases ASCII letters only; every other byte, including UTF-8 bytes, passes unchanged, so
// case is ignored only for A–Z.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only space and tab are blanks; any other whitespace counts as ordinary text.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The cast to unsigned char matters because a negative char, such as a UTF-8 byte, is undefined
// input for the <cctype> functions.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Reads one statement line; `pos` walks along it.
class LineReader {
 public:
  // Holds a view of the line and a reference to the file name, so both must outlive the reader; in
  // Parse they do, since each reader lives for one loop pass.
  LineReader(std::string_view line, const std::string& file, int number)
      : line_(line), file_(file), number_(number) {}

  [[noreturn]] void Fail(const std::string& reason) const { throw EAnswerFileError(file_, number_, reason); }

  void SkipBlanks() {
    while (pos_ < line_.size() && IsBlank(line_[pos_])) ++pos_;
  }
  bool AtEnd() {
    SkipBlanks();
    return pos_ >= line_.size();
  }
  // Returns '\0' at the end of the line; Parse refuses any line containing NUL before reading it,
  // so a '\0' here always means the end.
  char Peek() {
    SkipBlanks();
    return pos_ < line_.size() ? line_[pos_] : '\0';
  }
  // Consumes the character only when it is the next non-blank one; otherwise it throws.
  void Expect(char c, const char* what) {
    if (Peek() != c) Fail(Format("expected %s", what));
    ++pos_;
  }
  // Trailing blanks are allowed, because AtEnd skips them.
  void ExpectEnd(const char* after) {
    if (!AtEnd()) Fail(Format("unexpected text after %s: \"%s\"", after, line_.substr(pos_)));
  }

  // An identifier, or "" when none stands here.
  std::string Ident() {
    // Consumes nothing when the next character cannot start an identifier, so for "set 9x" this
    // returns "" and callers treat that as a missing name.
    SkipBlanks();
    size_t start = pos_;
    if (pos_ < line_.size() && IsIdentStart(line_[pos_])) {
      ++pos_;
      while (pos_ < line_.size() && IsIdentChar(line_[pos_])) ++pos_;
    }
    return std::string(line_.substr(start, pos_ - start));
  }

  // A double-quoted string with its escapes decoded.
  std::string Quoted() {
    SkipBlanks();
    // The opening quote must be the next non-blank character; the decoded text may be empty.
    if (pos_ >= line_.size() || line_[pos_] != '"') Fail("expected a double-quoted text");
    ++pos_;
    std::string out;
    while (true) {
      // Running off the line before the closing quote is an error; for example `"abc` and `"abc\`
      // both fail as not closed.
      if (pos_ >= line_.size()) Fail("the quoted text is not closed");
      char c = line_[pos_++];
      if (c == '"') return out;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (pos_ >= line_.size()) Fail("the quoted text is not closed");
      char e = line_[pos_++];
      switch (e) {
        case '"':
        case '\\':
          out.push_back(e);
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        default:
          // Any other escape is refused, so a Windows path must double its backslashes inside
          // quotes: "C:\\Tools" decodes to C:\Tools.
          Fail(Format("unknown escape \\%s in quoted text (write \\\\ for a backslash)", std::string(1, e)));
      }
    }
  }

  // The value after "=": quoted (and then the end of the line) or the rest.
  std::string Value() {
    // Peek has already skipped leading blanks, so an unquoted value starts at its first non-blank
    // character.
    if (Peek() == '"') {
      std::string v = Quoted();
      ExpectEnd("the quoted value");
      return v;
    }
    // For "set edDestDir =  C:\Tools  " the value is C:\Tools; backslashes stay literal, and "set
    // x =" gives an empty value.
    std::string_view rest = line_.substr(pos_);
    while (!rest.empty() && IsBlank(rest.back())) rest.remove_suffix(1);
    pos_ = line_.size();
    return std::string(rest);
  }

  // Does not advance past the text; callers use it for error messages, and select uses it to read
  // its digits.
  std::string_view Rest() {
    SkipBlanks();
    return line_.substr(pos_);
  }

 private:
  std::string_view line_;
  const std::string& file_;
  int number_;
  size_t pos_ = 0;
};

// Only `word` is folded, so the table names must be lowercase; "Form" and "FORM" both give
// AnswerKind::Form.
bool ParseKind(std::string_view word, AnswerKind& kind) {
  static constexpr std::pair<std::string_view, AnswerKind> kKinds[] = {
      {"form", AnswerKind::Form}, {"message", AnswerKind::Message}, {"input", AnswerKind::Input}, {"folder", AnswerKind::Folder}};
  for (const auto& [name, k] : kKinds) {
    if (word.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < word.size(); ++i) same = same && Fold(word[i]) == name[i];
    if (same) {
      kind = k;
      return true;
    }
  }
  return false;
}

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// Reads `[kind "pattern"]` or `[kind "pattern" every]`, where `every` may be in any case; the
// header must be alone on its line.
AnswerSection ParseHeader(LineReader& r, int line) {
  r.Expect('[', "[");
  AnswerSection s;
  s.line = line;
  // An empty kind means the text after '[' does not start with a letter or underscore.
  std::string kind = r.Ident();
  if (kind.empty()) r.Fail("a section header starts with form, message, input or folder");
  if (!ParseKind(kind, s.kind)) r.Fail(Format("unknown section kind \"%s\" (form, message, input or folder)", kind));
  s.pattern = r.Quoted();
  if (s.pattern.empty()) r.Fail("the pattern of a section must not be empty (\"*\" matches everything)");
  // Anything but ']' after the pattern must be the word every; `[form "X" all]` fails here, and a
  // second `every` fails at the ']' check.
  if (r.Peek() != ']') {
    std::string flag = r.Ident();
    if (!SameWord(flag, "every")) r.Fail(Format("expected \"every\" or ] after the pattern, found \"%s\"", r.Rest()));
    s.every = true;
  }
  r.Expect(']', "] at the end of the section header");
  r.ExpectEnd("the section header");
  return s;
}

// Reads one action and checks it against the kind of the section it belongs to; each branch
// returns or throws.
AnswerAction ParseAction(LineReader& r, const AnswerSection& s, int line) {
  AnswerAction a;
  a.line = line;
  std::string verb = r.Ident();
  if (verb.empty()) r.Fail(Format("expected an action (set, check, select or press), found \"%s\"", r.Rest()));
  const char* kind = AnswerKindName(s.kind);
  if (SameWord(verb, "press")) {
    a.verb = AnswerAction::Verb::Press;
    // A quoted target is a caption pattern; a bare word is a button name, and the word default (in
    // any case) asks for the default button.
    if (r.Peek() == '"') {
      a.target = r.Quoted();
      a.target_is_pattern = true;
    } else {
      a.target = r.Ident();
      if (a.target.empty()) r.Fail("press needs a button: a name, a quoted caption or default");
      a.press_default = SameWord(a.target, "default");
    }
    r.ExpectEnd("the button");
    // Input sections take only OK, Cancel or default, in any case, and refuse a quoted caption;
    // message and form sections accept any button name here.
    if (s.kind == AnswerKind::Input && !a.press_default &&
        (a.target_is_pattern || (!SameWord(a.target, "OK") && !SameWord(a.target, "Cancel"))))
      r.Fail(Format("a %s box has only the buttons OK and Cancel", kind));
    if (s.kind == AnswerKind::Folder && !a.press_default &&
        (a.target_is_pattern ||
         (!SameWord(a.target, "OK") && !SameWord(a.target, "Cancel") && !SameWord(a.target, "Create"))))
      r.Fail("a folder browser has only the buttons OK, Cancel and Create");
    return a;
  }
  if (SameWord(verb, "set")) {
    a.verb = AnswerAction::Verb::Set;
    a.target = r.Ident();
    if (a.target.empty()) r.Fail("set needs a name: set Name = text");
    // The name is read before the kind check, so in a message section "set" without a name reports
    // the missing name first.
    if (s.kind == AnswerKind::Message) r.Fail("a message section only presses a button");
    if (s.kind == AnswerKind::Input && !SameWord(a.target, "text"))
      r.Fail(Format("an input section sets only \"text\", not \"%s\"", a.target));
    if (s.kind == AnswerKind::Folder && !SameWord(a.target, "path"))
      r.Fail(Format("a folder section sets only \"path\", not \"%s\"", a.target));
    r.Expect('=', "= after the name");
    a.value = r.Value();
    return a;
  }
  if (SameWord(verb, "check") || SameWord(verb, "select")) {
    const bool check = SameWord(verb, "check");
    a.verb = check ? AnswerAction::Verb::Check : AnswerAction::Verb::Select;
    // Both check and select are refused outside form sections before their name is read.
    if (s.kind != AnswerKind::Form) r.Fail(Format("%s is an action of form sections only", verb));
    a.target = r.Ident();
    if (a.target.empty()) r.Fail(Format("%s needs the name of a control", verb));
    r.Expect('=', "= after the name");
    if (check) {
      std::string v = r.Ident();
      // true and false are matched without regard to case; when the value does not start as an
      // identifier, the error shows the rest of the line instead.
      if (SameWord(v, "true")) a.checked = true;
      else if (SameWord(v, "false")) a.checked = false;
      else r.Fail(Format("check takes true or false, not \"%s\"", v.empty() ? std::string(r.Rest()) : v));
      r.ExpectEnd("the value");
      return a;
    }
    // A quoted item leaves index at -1 and puts the item pattern in value.
    if (r.Peek() == '"') {
      a.value = r.Quoted();
      r.ExpectEnd("the item");
      return a;
    }
    // The rest must be 1 to 6 digits and nothing else, which keeps the index at most 999999 and
    // within int range.
    std::string_view digits = r.Rest();
    if (digits.empty() || digits.size() > 6 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
      r.Fail(Format("select takes an item number (0 is the first) or a quoted item text, not \"%s\"", digits));
    a.index = 0;
    // Decimal accumulation: "12" gives 0*10+1 = 1, then 1*10+2 = 12.
    for (char c : digits) a.index = a.index * 10 + (c - '0');
    return a;
  }
  // Fail never returns, so this function needs no return after it.
  r.Fail(Format("unknown action \"%s\" (set, check, select or press)", verb));
}

}  // namespace

// A line of 0 or less leaves the number out: "a.txt:3: reason" against "a.txt: reason"; Load uses
// 0 when the file cannot be opened or read.
EAnswerFileError::EAnswerFileError(const std::string& file, int line, const std::string& reason)
    : EUiBackendError(line > 0 ? Format("%s:%d: %s", file, line, reason) : Format("%s: %s", file, reason)),
      file_(file),
      line_(line),
      reason_(reason) {}

const char* AnswerKindName(AnswerKind kind) {
  switch (kind) {
    case AnswerKind::Form:
      return "form";
    case AnswerKind::Message:
      return "message";
    case AnswerKind::Input:
      return "input";
    case AnswerKind::Folder:
      return "folder";
  }
  // Reached only for a value outside the four enumerators.
  return "?";
}

const AnswerAction* AnswerSection::Press() const {
  // Parse refuses any action after a press, so a press can only be the last action.
  return !actions.empty() && actions.back().verb == AnswerAction::Verb::Press ? &actions.back() : nullptr;
}

AnswerFile AnswerFile::Parse(std::string_view text, const std::string& file_name, int first_line) {
  AnswerFile file;
  file.file_name_ = file_name;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Starts one below first_line because the loop increments before use, so the first line gets
  // first_line.
  int number = first_line - 1;
  size_t at = 0;
  // `<=` reads a final line with no newline; text ending in '\n' yields one extra empty line, and
  // empty text one empty line, both skipped as blank.
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // After the last line `at` passes text.size(), which ends the loop.
    at = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    LineReader r(line, file.file_name_, number);
    // Checked before Peek, whose '\0' result must mean only the end of the line.
    if (line.find('\0') != std::string_view::npos) r.Fail("the line holds a NUL character");
    char first = r.Peek();
    if (first == '\0' || first == '#' || first == ';') continue;
    if (first == '[') {
      file.sections_.push_back(ParseHeader(r, number));
      continue;
    }
    if (file.sections_.empty()) r.Fail("an action before the first section header ([form \"...\"])");
    AnswerSection& s = file.sections_.back();
    // The error cites the line of the earlier press, which must remain the section's last action.
    if (s.Press()) r.Fail(Format("nothing may follow the press of a section (line %d)", s.actions.back().line));
    s.actions.push_back(ParseAction(r, s, number));
  }
  // Sized only once the sections are final, so there is one flag per section, all false.
  file.used_.assign(file.sections_.size(), false);
  return file;
}

AnswerFile AnswerFile::Load(const std::string& path) {
  // Binary mode keeps any carriage returns, which Parse strips line by line.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EAnswerFileError(path, 0, "cannot open the answer file");
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) throw EAnswerFileError(path, 0, "cannot read the answer file");
  return Parse(content.str(), path);
}

// Keys are tried in their given order for each section, so section order decides before key order;
// empty keys are skipped so that "*" does not match a missing caption.
const AnswerSection* AnswerFile::Take(AnswerKind kind, const std::vector<std::string>& keys) {
  for (size_t i = 0; i < sections_.size(); ++i) {
    const AnswerSection& s = sections_[i];
    if (s.kind != kind || (!s.every && used_[i])) continue;
    for (const std::string& key : keys) {
      if (key.empty() || !GlobMatch(s.pattern, key)) continue;
      used_[i] = true;
      return &s;
    }
  }
  return nullptr;
}

std::vector<const AnswerSection*> AnswerFile::Unused() const {
  std::vector<const AnswerSection*> out;
  for (size_t i = 0; i < sections_.size(); ++i)
    if (!sections_[i].every && !used_[i]) out.push_back(&sections_[i]);
  return out;
}

bool GlobMatch(std::string_view pattern, std::string_view text) {
  // The classic two-pointer match: on a mismatch, go back to the last '*'
  // and let it swallow one more character.
  size_t p = 0, t = 0;
  // `star` is the position of the last '*' seen in the pattern, and `mark` is the text position
  // that star currently covers up to.
  size_t star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    // '?' matches one byte, so a multi-byte UTF-8 character needs as many '?' as it has bytes.
    if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(text[t]))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace wenmoor
