// INI files: a list of lines with the sections and entries recognised.
#include "platform/win/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "platform/rtl/typeinfo.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/undo_journal.h"
#include "platform/win/win_error.h"

namespace wenmoor::platform {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return std::string(v.substr(1, v.size() - 2));
  return std::string(v);
}

}  // namespace

IniFile IniFile::Parse(std::string_view text) {
  IniFile ini;
  // The line ending becomes "\n" only when the text has a bare LF and no CRLF anywhere; a file
  // with any CRLF, or with no line break at all, keeps the default ending.
  if (text.find("\r\n") == std::string_view::npos && text.find('\n') != std::string_view::npos) ini.eol_ = "\n";
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = text.substr(start, end - start);
    Line line;
    line.text = std::string(raw);
    const std::string_view t = Trim(raw);
    // A header's name is the trimmed text between '[' and the first ']', or everything after '['
    // when there is no ']'; "[ Boot ]x" gives "Boot".
    if (!t.empty() && t.front() == '[') {
      line.kind = Kind::Section;
      const size_t close = t.find(']');
      line.name = std::string(Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
    } else if (!t.empty() && t.front() != ';') {
      line.kind = Kind::Entry;
      const size_t eq = t.find('=');
      // A line without '=' becomes an entry named by the whole trimmed line with an empty value;
      // "a = b" gives name "a", value "b".
      line.name = std::string(Trim(t.substr(0, eq)));
      line.value = eq == std::string_view::npos ? std::string() : std::string(Trim(t.substr(eq + 1)));
    }
    ini.lines_.push_back(std::move(line));
    // CRLF counts as one break, but a lone CR or LF each ends a line, so "a\r\rb" yields an empty
    // line between. A final break adds no empty line, since the loop stops at the end.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return ini;
}

std::string IniFile::Text() const {
  std::string out;
  // Every line, the last included, gets eol_, so a file without a final break gains one.
  for (const Line& l : lines_) out += l.text + eol_;
  return out;
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> names;
  for (const Line& l : lines_)
    if (l.kind == Kind::Section) names.push_back(l.name);
  return names;
}

// Takes the first header that matches without regard to case. end is one past the section's last
// entry, so comments and blanks after it fall outside. For example, with [A], x=1, blank, ;c, [B],
// this gives header 0 and end 2.
bool IniFile::FindSection(std::string_view section, size_t& header, size_t& end) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind != Kind::Section || !SameText(lines_[i].name, section)) continue;
    header = i;
    end = i + 1;
    // The section runs to the next header; trailing blank lines stay
    // with it only when an entry follows them.
    for (size_t j = i + 1; j < lines_.size() && lines_[j].kind != Kind::Section; ++j)
      if (lines_[j].kind == Kind::Entry) end = j + 1;
    return true;
  }
  return false;
}

std::vector<std::pair<std::string, std::string>> IniFile::Entries(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> entries;
  size_t header = 0, end = 0;
  if (!FindSection(section, header, end)) return entries;
  // Duplicate keys are all returned, in file order, with one pair of quotes removed from each
  // value.
  for (size_t i = header + 1; i < end; ++i)
    if (lines_[i].kind == Kind::Entry) entries.emplace_back(lines_[i].name, Unquote(lines_[i].value));
  return entries;
}

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) const {
  for (const auto& [name, value] : Entries(section))
    if (SameText(name, key)) return value;
  return std::nullopt;
}

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value, IniWrite mode) {
  Line entry;
  entry.kind = Kind::Entry;
  entry.name = std::string(Trim(key));
  entry.value = std::string(Trim(value));
  // The stored value is trimmed, but the line's text keeps the value as given.
  entry.text = entry.name + "=" + std::string(value);
  size_t header = 0, end = 0;
  if (!FindSection(section, header, end)) {
    // A new section goes at the end of the file, after an added blank line unless the last line is
    // already blank.
    if (!lines_.empty() && !Trim(lines_.back().text).empty()) lines_.push_back(Line{});
    Line head;
    head.kind = Kind::Section;
    head.name = std::string(Trim(section));
    head.text = "[" + head.name + "]";
    lines_.push_back(std::move(head));
    lines_.push_back(std::move(entry));
    return;
  }
  for (size_t i = header + 1; i < end; ++i) {
    Line& l = lines_[i];
    if (l.kind != Kind::Entry || !SameText(l.name, entry.name)) continue;
    // Replace overwrites only the first matching key. Append adds the entry unless one with the
    // same key and value already exists.
    if (mode == IniWrite::Replace) {
      l = std::move(entry);
      return;
    }
    if (l.value == entry.value) return;  // appending the same operation twice would run it twice
  }
  // Inserting at end puts the entry right after the section's last entry, ahead of any trailing
  // comments or blank lines.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(end), std::move(entry));
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
  size_t header = 0, end = 0;
  if (!FindSection(section, header, end)) return false;
  bool removed = false;
  // Walking backwards lets erase shift only lines already visited. Every duplicate of the key is
  // removed.
  for (size_t i = end; i-- > header + 1;) {
    if (lines_[i].kind == Kind::Entry && SameText(lines_[i].name, key)) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
      removed = true;
    }
  }
  return removed;
}

// Only the first section with that name is erased.
bool IniFile::EraseSection(std::string_view section) {
  size_t header = 0, end = 0;
  if (!FindSection(section, header, end)) return false;
  // Up to the next header: blank lines and comments of the section go too.
  size_t stop = header + 1;
  while (stop < lines_.size() && lines_[stop].kind != Kind::Section) ++stop;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header), lines_.begin() + static_cast<std::ptrdiff_t>(stop));
  return true;
}

namespace {

std::string ProfilePath(std::string_view file) {
  // A name with neither slash nor backslash lives in the Windows directory; "win.ini" becomes
  // "<windows directory>\win.ini".
  if (file.find_first_of("\\/") == std::string_view::npos) return GetWindowsDirectory() + "\\" + std::string(file);
  return std::string(file);
}

std::optional<std::string> ReadAll(const std::filesystem::path& host) {
  std::ifstream in(host, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view default_value,
                                    std::string_view file) {
  std::optional<std::filesystem::path> host = Machine::Current().Paths().ToHost(ProfilePath(file));
  std::optional<std::string> text = host ? ReadAll(*host) : std::nullopt;
  // A missing or unreadable file gives the default. A key present with an empty value gives "",
  // not the default.
  if (!text) return std::string(default_value);
  return IniFile::Parse(*text).Read(section, key).value_or(std::string(default_value));
}

bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, std::string_view file) {
  const std::string path = ProfilePath(file);
  std::optional<std::filesystem::path> host = Machine::Current().Paths().ToHost(path);
  if (!host) return false;
  // A missing file parses as empty, so writing creates it. A null key erases the section, and a
  // null value deletes the key.
  IniFile ini = IniFile::Parse(ReadAll(*host).value_or(""));
  if (!key) {
    ini.EraseSection(section);
  } else if (!value) {
    ini.DeleteKey(section, *key);
  } else {
    // In WININIT.INI's [Rename] section, each repeated key is a separate operation, so entries are
    // appended rather than replaced.
    const bool append = SameText(host->filename().string(), "WININIT.INI") && SameText(section, "Rename");
    ini.Write(section, *key, *value, append ? IniWrite::Append : IniWrite::Replace);
  }
  // Written beside the file and renamed over it, so a crash leaves the old
  // file or the new one, never half of one.
  const std::string text = ini.Text();
  // The temporary file sits in the same directory, so the rename stays on one file system.
  std::string temp = host->string() + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? Fail(ERROR_PATH_NOT_FOUND) : FailFromErrno();
  bool ok = true;
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = FailFromErrno();
    else done += static_cast<size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = FailFromErrno();
  if (::close(fd) != 0 && ok) ok = FailFromErrno();
  // The new file gets mode 0644 rather than the old file's mode.
  if (ok) ::chmod(temp.c_str(), 0644);
  // The journal is told only once the complete new text is on disk and just before the rename, and
  // a journal failure leaves the old file in place.
  if (UndoJournal* undo = UndoJournal::Active(); ok && undo && !undo->BeforeWrite(*host)) ok = FailFromErrno();
  if (ok && ::rename(temp.c_str(), host->c_str()) != 0) ok = FailFromErrno();
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace wenmoor::platform
