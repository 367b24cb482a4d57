// The output of one build of a distribution, written aside and put in place
// whole.
//
// A build writes many files into its build directory: setup.exe, setup.1
// and files.1, the net directory with its archives and filelist.lst,
// archives relocated below the build directory. They belong together: the
// list names the archives' contents, setup.1 carries the script that finds
// them. A build therefore writes all of them below a staging directory
// ("~build" in the build directory), laid out as the build directory
// itself, and Publish moves them into place only when the build is
// complete. A build that fails, or is never published, leaves the previous
// build's files as they were and removes what it wrote.
//
// Publishing first moves every file that is about to be replaced aside
// ("~previous"), then the new files into place; a failure in between puts
// the earlier files back. Both directories live in the build directory, so
// every step is a rename on one file system.
#pragma once

#include <string>
#include <vector>

namespace wenmoor {

class BuildOutput {
 public:
  // Clears what a build that was killed may have left in `build_dir` (an
  // empty string: the current directory) and makes the staging directory.
  // IEInstall "Cannot create the build directory %s" when it cannot be made.
  explicit BuildOutput(std::string build_dir);
  // Removes the staging directory with whatever is still in it.
  ~BuildOutput();
  BuildOutput(const BuildOutput&) = delete;
  BuildOutput& operator=(const BuildOutput&) = delete;

  // The staging directory, without trailing backslash: what a build writes
  // to "<build dir>\x" it writes to "<staging dir>\x".
  const std::string& StagingDir() const { return staging_; }
  // "<staging dir>\<relative>".
  std::string Staged(const std::string& relative) const;

  // Moves every staged file to the same place below the build directory,
  // replacing the file there, and removes the files named in `retired`
  // (paths relative to the build directory) that this build did not
  // stage: outputs of an earlier build that must not survive it. IEInstall
  // "Cannot replace %s with the new build" when a file cannot be moved; the
  // build directory is then as it was before.
  void Publish(const std::vector<std::string>& retired);

 private:
  std::string Final(const std::string& relative) const;

  std::string build_dir_;
  std::string staging_;
  std::string previous_;
};

}  // namespace wenmoor
