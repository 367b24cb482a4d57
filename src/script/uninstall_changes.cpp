/*
 * Records the product's edits of registry values and text files owned by others as numbered Change
 * keys under the uninstall key, and takes them back on uninstall. Each Record function writes a
 * new key and raises the count only afterwards, so a failed write leaves the count as it was.
 * Taking back walks the keys from the highest number down. It undoes an edit only where what is
 * there now still matches the record.
 */
#include "script/uninstall_changes.h"

#include <algorithm>

#include "engine/cmp_TInstall.h"
#include "platform/rtl/sysutils.h"
#include "platform/win/file_stream.h"
#include "platform/win/files.h"
#include "registry/cmp_TWnmrRegistry.h"
#include "script/uninstall_file_records.h"

namespace wenmoor {
namespace {

constexpr char kChanges[] = "\\Changes";

std::string JoinList(const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) joined += (joined.empty() ? "" : ";") + item;
  return joined;
}

// The segments of a ";"-separated list as they stand (blanks and empty
// segments kept, so that what is not removed stays as it was).
std::vector<std::string> Segments(const std::string& text) {
  // Splits at every ';': "x;;y" gives "x", "" and "y", and an empty text gives one empty segment.
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = text.find(';', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  out.push_back(text.substr(start));
  return out;
}

// Drops each segment whose trimmed text matches a trimmed entry by CompareText, and keeps the rest
// with their spacing. A blank segment never counts as an entry. E.g. list "a; b;;c" with entries
// {"b"} keeps "a", "" and "c", giving "a;;c".
std::string WithoutEntries(const std::string& list, const std::vector<std::string>& entries) {
  std::vector<std::string> kept;
  for (const std::string& segment : Segments(list)) {
    const std::string item = Trim(segment);
    const bool ours = !item.empty() && std::any_of(entries.begin(), entries.end(), [&](const std::string& e) {
      return CompareText(Trim(e), item) == 0;
    });
    if (!ours) kept.push_back(segment);
  }
  std::string joined;
  for (size_t i = 0; i < kept.size(); ++i) joined += (i ? ";" : "") + kept[i];
  return joined;
}

// The next "Change<n>" key, and the new count.
std::string NextChangeKey(const std::string& uninstall_key, int& n) {
  // With Entries at "2" this gives n = 3 and the key Change3. A count that is no number raises
  // from UninstallListEntries, so no record overwrites an earlier one.
  n = UninstallListEntries(uninstall_key + kChanges) + 1;
  return uninstall_key + kChanges + "\\Change" + IntToStr(n);
}

void Count(const std::string& uninstall_key, int n) {
  // Called only after the record's values are written, so a failed write leaves the count at the
  // earlier records.
  WriteRegistryString(hkLocalMachine, uninstall_key + kChanges, "Entries", IntToStr(n));
}

// Removes the last line of the file equal to `line` (line ends kept as
// the file has them); false when there is none.
bool RemoveLastLine(const std::string& path, const std::string& line) {
  // A missing file, or one with no such line, is left untouched.
  if (!platform::FileExists(path)) return false;
  const std::string text = ReadWholeFile(path);
  // Each line with its end, first to last.
  std::vector<std::pair<size_t, size_t>> spans;
  // Each span ends after its '\n', or at the end of the text for a last line without one:
  // "a\r\nb\na" gives [0,3), [3,5) and [5,6).
  for (size_t start = 0; start < text.size();) {
    const size_t nl = text.find('\n', start);
    const size_t end = nl == std::string::npos ? text.size() : nl + 1;
    spans.emplace_back(start, end);
    start = end;
  }
  for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
    std::string current = text.substr(it->first, it->second - it->first);
    while (!current.empty() && (current.back() == '\n' || current.back() == '\r')) current.pop_back();
    if (current != line) continue;
    WriteWholeFile(path, text.substr(0, it->first) + text.substr(it->second));
    return true;
  }
  return false;
}

void DeleteValue(TRootKeys root, const std::string& key, const std::string& name) {
  TwnmrRegistry registry;
  registry.SetRootKey(RootKeyHandleOf(root));
  if (registry.OpenKey(key, false)) registry.DeleteValue(name);
}

}  // namespace

std::string CurrentUninstallKey() {
  const TCustomInstall* install = CurrentInstall();
  if (!install || install->NoUninstall()) return {};
  try {
    return install->UninstallKey();
  } catch (const Exception&) {
    return {};  // no product name: nothing is recorded anywhere
  }
}

void RecordValueChange(const std::string& uninstall_key, const RecordedValueChange& change) {
  // Optionals compare by presence and value: two missing values, or two equal strings, mean no
  // edit, and nothing is recorded.
  if (uninstall_key.empty() || change.before == change.after) return;
  int n = 0;
  const std::string key = NextChangeKey(uninstall_key, n);
  std::vector<std::pair<std::string, std::string>> values = {{"Key", change.key}, {"Name", change.name}};
  if (change.before) values.emplace_back("Before", *change.before);
  if (change.after) values.emplace_back("After", *change.after);
  if (!change.added.empty()) values.emplace_back("Added", JoinList(change.added));
  WriteRegistryStrings(hkLocalMachine, key, values);
  WriteRegistryInteger(hkLocalMachine, key, "Root", change.root);
  Count(uninstall_key, n);
}

void RecordAppendedLine(const std::string& uninstall_key, const std::string& file, const std::string& line,
                        const std::string& saved) {
  if (uninstall_key.empty()) return;
  int n = 0;
  const std::string key = NextChangeKey(uninstall_key, n);
  std::vector<std::pair<std::string, std::string>> values = {{"File", file}, {"Line", line}};
  if (!saved.empty()) values.emplace_back("Saved", saved);
  WriteRegistryStrings(hkLocalMachine, key, values);
  Count(uninstall_key, n);
}

void RecordMovedAside(const std::string& uninstall_key, const std::string& file, const std::string& saved) {
  if (uninstall_key.empty()) return;
  int n = 0;
  const std::string key = NextChangeKey(uninstall_key, n);
  WriteRegistryStrings(hkLocalMachine, key, {{"File", file}, {"Saved", saved}});
  Count(uninstall_key, n);
}

std::vector<std::string> TakeBackRecordedChanges(const std::string& uninstall_key) {
  std::vector<std::string> report;
  int n = 0;
  try {
    n = UninstallListEntries(uninstall_key + kChanges);
  } catch (const Exception&) {
    return report;  // a damaged count: nothing to go by
  }
  // Last record first, so several edits of the same value or file are undone in the reverse of the
  // order they were made.
  for (int i = n; i >= 1; --i) {
    const std::string key = uninstall_key + kChanges + "\\Change" + IntToStr(i);
    try {
      // A File value marks a file record; value records have none.
      if (const std::optional<std::string> file = RegistryStringValue(hkLocalMachine, key, "File")) {
        const std::optional<std::string> line = RegistryStringValue(hkLocalMachine, key, "Line");
        const std::string saved = RegistryStringValue(hkLocalMachine, key, "Saved").value_or("");
        const bool has_saved = !saved.empty() && platform::FileExists(saved);
        if (!line) {
          // A file moved aside comes back only when nothing took its place and the move succeeds;
          // otherwise nothing is reported.
          if (has_saved && !platform::FileExists(*file) && platform::MoveFile(saved, *file))
            report.push_back("put back " + *file);
        } else if (RemoveLastLine(*file, *line)) {
          // The copy as it was, with its dates, where nothing else changed.
          if (has_saved && ReadWholeFile(*file) == ReadWholeFile(saved))
            platform::MoveFileEx(saved, *file, platform::MOVEFILE_REPLACE_EXISTING);
          report.push_back("removed the line \"" + *line + "\" from " + *file);
        }
        if (!saved.empty() && platform::FileExists(saved)) platform::DeleteFile(saved);
        continue;
      }
      const std::optional<std::string> value_key = RegistryStringValue(hkLocalMachine, key, "Key");
      const std::optional<std::string> name = RegistryStringValue(hkLocalMachine, key, "Name");
      const int32_t root = ReadRegistryInteger(hkLocalMachine, key, "Root", -1);
      // Root reads as -1 when missing; a record without Key or Name, or with a root outside
      // hkClassesRoot to hkUsers, is skipped.
      if (!value_key || !name || root < hkClassesRoot || root > hkUsers) continue;
      const auto r = static_cast<TRootKeys>(root);
      const std::optional<std::string> before = RegistryStringValue(hkLocalMachine, key, "Before");
      const std::optional<std::string> after = RegistryStringValue(hkLocalMachine, key, "After");
      const std::optional<std::string> added = RegistryStringValue(hkLocalMachine, key, "Added");
      const std::optional<std::string> now = RegistryStringValue(r, *value_key, *name);
      const std::string shown = *value_key + "\\" + *name;
      // The value still holds what the edit wrote, which includes still being missing after a
      // deletion. Before is written back, or the value is deleted when it had none before.
      if (now == after) {
        if (before) WriteRegistryString(r, *value_key, *name, *before);
        else DeleteValue(r, *value_key, *name);
        report.push_back("restored the registry value " + shown);
      } else if (now && added) {
        const std::string kept = WithoutEntries(*now, Segments(*added));
        if (kept != *now) {
          WriteRegistryString(r, *value_key, *name, kept);
          report.push_back("removed the product's entries from the registry value " + shown);
        }
      }
    } catch (const Exception&) {
      // One edit that cannot be taken back does not keep the others.
    }
  }
  return report;
}

}  // namespace wenmoor
