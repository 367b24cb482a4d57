// The uninstaller's list of the product's edits of things that were there
// before it: a value of another program's key it changed, added or deleted
// (an IDE's search path, palette page, known packages), or a line it
// appended to another program's text file (an IDE's help contents). Taking
// them back is not deleting them: the value goes back to what it was, the
// line goes, and what others added since stays.
//
// Recorded under "<uninstall key>\Changes": "Entries" counts them, each is
// a key "Change<n>" (n from 1) with
//   "Root" (integer, TRootKeys), "Key", "Name"   the value, for a value edit
//   "Before", "After"     its data before and after the edit (strings; a
//                         missing one: the value did not exist then)
//   "Added"               entries the edit put into a ";"-separated list
//   "File", "Line"        for a line appended to a text file
//   "Saved"               with "File": a copy of the file as it was (its
//                         dates and attributes too), kept in the product's
//                         directory; without "Line", the file itself was
//                         moved there (an index that the edit made stale)
//
// Taking back, last edit first:
// - a value that still holds "After" gets "Before" back (or goes, when it
//   had none);
// - a list value that was edited since loses the entries of "Added" only;
// - a file loses its last line equal to "Line"; when that gives back
//   exactly the saved copy, the copy takes its place (and so its dates);
// - a file moved aside comes back unless a new one took its place;
// - the saved copies go in every case.
// Each step looks first, so taking back twice does nothing more.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "registry/routines_Registry.h"

namespace wenmoor {

struct RecordedValueChange {
  TRootKeys root = hkCurrentUser;
  std::string key;
  std::string name;
  std::optional<std::string> before;
  std::optional<std::string> after;
  std::vector<std::string> added;  // list entries the edit added
};

// Appends the edit to the records of `uninstall_key` (nothing when the key
// is empty: the product records nothing). EIRCannotWriteValue on failure.
void RecordValueChange(const std::string& uninstall_key, const RecordedValueChange& change);
void RecordAppendedLine(const std::string& uninstall_key, const std::string& file, const std::string& line,
                        const std::string& saved = "");
void RecordMovedAside(const std::string& uninstall_key, const std::string& file, const std::string& saved);

// Takes back the recorded edits of `uninstall_key` (see above). Returns a
// line for each edit taken back, for the uninstaller's report.
std::vector<std::string> TakeBackRecordedChanges(const std::string& uninstall_key);

// The uninstall key that the running installation records under; "" when
// there is none (no engine, or a product that records nothing).
std::string CurrentUninstallKey();

}  // namespace wenmoor
