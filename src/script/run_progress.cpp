/*
 * Holds one observer per process in a function-local static and passes every report to it; with no
 * observer set, reports are dropped.
 */
#include "script/run_progress.h"

#include <utility>

namespace wenmoor {
namespace {

RunProgressObserver& Observer() {
  static RunProgressObserver observer;
  return observer;
}

}  // namespace

RunProgressObserver SetRunProgressObserver(RunProgressObserver observer) {
  // Returns the previous observer, so a caller can put it back afterwards.
  return std::exchange(Observer(), std::move(observer));
}

void ReportRunProgress(const RunProgress& progress) {
  if (Observer()) Observer()(progress);
}

void ReportRunFinished(TInstallFileState operation, const std::string& where) {
  RunProgress progress;
  progress.operation = operation;
  progress.percent = 100;
  progress.finished = true;
  progress.where = where;
  ReportRunProgress(progress);
}

}  // namespace wenmoor
