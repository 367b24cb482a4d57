// The uninstaller's list of the files an installation wrote: values "File1",
// "File2", ... under "<uninstall key>\Files", counted by "Entries" (when a
// key refuses values, the list goes on in "Files1", "Files2", ...).
//
// Outside a run a record is written at once. While a run installs its
// objects (TCustomInstall holds a Grouping for that time), the records are
// held and written in groups of up to kGroupSize files: one registry change
// (one lock, one write to the journal) and one count for the group, where
// every file used to cost a change of its own with its own count. Installing
// thousands of small files spent a sixth of its time on those changes.
//
// What the delay means:
// - The held records are written when a group is full, when another
//   uninstall key is recorded, and when the Grouping ends: when the run's
//   objects are installed, or their installation failed or was aborted. So
//   the records of every file a failed run wrote are there for the
//   uninstaller, as they were.
// - Another program that reads the list while a run is in progress sees it
//   up to one group behind; nothing reads it then but the run itself, and
//   the run does not read its own list.
// - A run killed while records are held leaves those files unrecorded, as a
//   kill between writing a file and recording it always could; running the
//   same setup again installs and records them again.
// - A record that cannot be written raises where the group is written: at a
//   later file, or where the Grouping ends. Its message names the key and the
//   group's first file.
#pragma once

#include <string>
#include <vector>

namespace wenmoor {

// The whole number in an uninstall list's "Entries" value (0 when there is
// none); EConvertError when the value is no number, so that a damaged count
// never makes a record overwrite an earlier one.
int UninstallListEntries(const std::string& list_key);

class UninstallFileRecords {
 public:
  static constexpr size_t kGroupSize = 64;

  UninstallFileRecords() = default;
  UninstallFileRecords(const UninstallFileRecords&) = delete;
  UninstallFileRecords& operator=(const UninstallFileRecords&) = delete;

  // Records the installed file `path` under `uninstall_key`; EIRCannotWriteValue
  // (or EConvertError) when the records written now cannot be.
  void Add(const std::string& uninstall_key, const std::string& path);
  // Writes the held records, if any.
  void Flush();

  // Holds records from its construction; its Finish writes them. A Grouping
  // destroyed without Finish (its scope left by an exception) writes them
  // too, and drops a failure to do so: the exception that ends the scope is
  // the one to report.
  class Grouping {
   public:
    explicit Grouping(UninstallFileRecords& records);
    ~Grouping();
    Grouping(const Grouping&) = delete;
    Grouping& operator=(const Grouping&) = delete;
    void Finish();

   private:
    UninstallFileRecords* records_;
  };

 private:
  bool grouping_ = false;
  std::string key_;                 // the uninstall key of the held records
  std::vector<std::string> held_;   // their paths, in installation order
};

}  // namespace wenmoor
