// What the engine's operations have done so far, for a program that shows
// it without windows (a line on the terminal, see platform/win/progress_line.h).
//
// The top container of the script (the engine) reports each step of the
// operation it runs (a build compresses, an installation installs or
// copies) with the share of the whole that is done; the builder and the
// installation run report once more when they have finished, with where
// the result is. Nobody listens unless the program sets an observer, and
// the observer only watches: it cannot change or stop the run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "script/script_types.h"

namespace wenmoor {

struct RunProgress {
  TInstallFileState operation = ifsNone;  // ifsCompress, ifsInstall, ifsCopying
  std::string file;                       // the file being worked on
  int percent = 0;                        // of the whole operation
  bool file_done = false;                 // `file` is complete
  int64_t file_size = 0;                  // its size, when done
  bool finished = false;                  // the build or installation is complete
  std::string where;                      // then: the build or destination directory
};

using RunProgressObserver = std::function<void(const RunProgress&)>;

// Sets the observer of this process; returns the one before.
RunProgressObserver SetRunProgressObserver(RunProgressObserver observer);
// Tells the observer, if there is one.
void ReportRunProgress(const RunProgress& progress);
// The end of a build (ifsCompress) or an installation (ifsInstall) whose
// result is in `where`.
void ReportRunFinished(TInstallFileState operation, const std::string& where);

}  // namespace wenmoor
