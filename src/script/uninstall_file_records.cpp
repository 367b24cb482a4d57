#include "script/uninstall_file_records.h"

#include <utility>

#include "platform/rtl/sysutils.h"
#include "registry/routines_Registry.h"

namespace wenmoor {
namespace {

// How many "Files" keys (Files, Files1, ...) the records try before the
// write error passes on: a key refuses values only when the registry does,
// and then every further key refuses them too.
constexpr int kMaxFileListKeys = 10;

// Appends the records of `paths` to the list below `uninstall_key`, with
// their count, as one change: all of them land, or none.
void WriteRecords(const std::string& uninstall_key, const std::vector<std::string>& paths) {
  for (int k = 0;; ++k) {
    const std::string list_key = IncludeTrailingBackslash(uninstall_key) + "Files" + (k == 0 ? "" : IntToStr(k));
    const int n = UninstallListEntries(list_key);
    std::vector<std::pair<std::string, std::string>> values;
    values.reserve(paths.size() + 1);
    for (size_t i = 0; i < paths.size(); ++i)
      values.emplace_back("File" + IntToStr(n + 1 + static_cast<int>(i)), paths[i]);
    values.emplace_back("Entries", IntToStr(n + static_cast<int>(paths.size())));
    try {
      WriteRegistryStrings(hkLocalMachine, list_key, values);
    } catch (const EIRCannotWriteValue&) {
      if (k + 1 >= kMaxFileListKeys) throw;
      continue;
    }
    return;
  }
}

}  // namespace

int UninstallListEntries(const std::string& list_key) {
  std::string text;
  ReadRegistryString(hkLocalMachine, list_key, "Entries", text, "0");
  return static_cast<int>(StrToInt(text));
}

void UninstallFileRecords::Add(const std::string& uninstall_key, const std::string& path) {
  if (!grouping_) return WriteRecords(uninstall_key, {path});
  if (!held_.empty() && key_ != uninstall_key) Flush();
  if (held_.empty()) key_ = uninstall_key;
  held_.push_back(path);
  if (held_.size() >= kGroupSize) Flush();
}

void UninstallFileRecords::Flush() {
  if (held_.empty()) return;
  // Taken out first: a group that fails to be written is not tried again
  // with the next one, which would report its failure a second time.
  const std::vector<std::string> paths = std::exchange(held_, {});
  WriteRecords(key_, paths);
}

UninstallFileRecords::Grouping::Grouping(UninstallFileRecords& records) : records_(&records) {
  records_->grouping_ = true;
}

UninstallFileRecords::Grouping::~Grouping() {
  if (!records_) return;
  records_->grouping_ = false;
  try {
    records_->Flush();
  } catch (...) {
  }
}

void UninstallFileRecords::Grouping::Finish() {
  UninstallFileRecords* records = std::exchange(records_, nullptr);
  if (!records) return;
  records->grouping_ = false;
  records->Flush();
}

}  // namespace wenmoor
