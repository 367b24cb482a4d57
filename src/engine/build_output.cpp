/*
 * Stages a build's files in a directory inside the build directory and moves them into place
 * together. The constructor clears what a killed build left and creates the staging directory.
 * Callers write through Staged. Publish sets aside the files to be replaced, moves the staged
 * files in, and reverses both steps on failure. The destructor removes whatever is left in the
 * staging and set-aside directories.
 */
#include "engine/build_output.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/sysutils.h"
#include "platform/win/files.h"
#include "script/script_exceptions.h"

namespace wenmoor {
namespace {

constexpr const char* kStagingName = "~build";
constexpr const char* kPreviousName = "~previous";

std::string Join(const std::string& dir, const std::string& relative) {
  // An empty directory gives the relative path alone, so an empty build directory works relative
  // to the current directory. For example, Join("", "setup.1") is "setup.1".
  return dir.empty() ? relative : IncludeTrailingBackslash(dir) + relative;
}

// The files below `dir`, as paths relative to it.
void CollectFiles(const std::string& dir, const std::string& relative, std::vector<std::string>& out) {
  for (const platform::FindData& f : platform::FindFiles(Join(dir, relative) + "\\*")) {
    // Each path stays relative to the top directory across the recursion. For example, a file
    // filelist.lst in the subdirectory net is collected as "net\filelist.lst".
    const std::string path = relative.empty() ? f.name : relative + "\\" + f.name;
    if (f.attributes & platform::FILE_ATTRIBUTE_DIRECTORY) CollectFiles(dir, path, out);
    else out.push_back(path);
  }
}

// Deletes `dir` with everything in it, as far as it can.
void RemoveTree(const std::string& dir) {
  for (const platform::FindData& f : platform::FindFiles(dir + "\\*")) {
    const std::string path = dir + "\\" + f.name;
    if (f.attributes & platform::FILE_ATTRIBUTE_DIRECTORY) {
      RemoveTree(path);
      continue;
    }
    // The read-only attribute is cleared first because Windows refuses to delete a read-only file.
    if (f.attributes & platform::FILE_ATTRIBUTE_READONLY)
      platform::SetFileAttributes(path, f.attributes & ~platform::FILE_ATTRIBUTE_READONLY);
    platform::DeleteFile(path);
  }
  platform::RemoveDirectory(dir);
}

// Moves the file `from` to `to`, making the directories `to` needs.
bool MoveInto(const std::string& from, const std::string& to) {
  const std::string dir = ExtractFileDir(to);
  if (!dir.empty() && !platform::ForceDirectories(dir)) return false;
  return platform::MoveFile(from, to);
}

}  // namespace

BuildOutput::BuildOutput(std::string build_dir)
    : build_dir_(std::move(build_dir)),
      staging_(Join(build_dir_, kStagingName)),
      previous_(Join(build_dir_, kPreviousName)) {
  RemoveTree(staging_);
  RemoveTree(previous_);
  if (!platform::ForceDirectories(staging_)) throw IEInstall("Cannot create the build directory %s", build_dir_);
}

BuildOutput::~BuildOutput() {
  try {
    RemoveTree(staging_);
    RemoveTree(previous_);
  } catch (...) {
    // What cannot be removed now is removed by the next build.
  }
}

std::string BuildOutput::Staged(const std::string& relative) const { return Join(staging_, relative); }

std::string BuildOutput::Final(const std::string& relative) const { return Join(build_dir_, relative); }

void BuildOutput::Publish(const std::vector<std::string>& retired) {
  std::vector<std::string> staged;
  CollectFiles(staging_, "", staged);
  std::vector<std::string> replaced = staged;
  for (const std::string& name : retired) {
    // Names are compared case-insensitively. As a result, a retired name that this build staged is
    // not added a second time, and each unstaged retired name joins the set-aside list.
    const bool made = std::any_of(staged.begin(), staged.end(),
                                  [&](const std::string& s) { return CompareText(s, name) == 0; });
    if (!made) replaced.push_back(name);
  }

  std::vector<std::string> set_aside, placed;
  try {
    for (const std::string& name : replaced) {
      // A target that does not exist yet has nothing to set aside, so on a first build every new
      // file moves straight in.
      if (!platform::FileExists(Final(name))) continue;
      if (!MoveInto(Final(name), Join(previous_, name)))
        throw IEInstall("Cannot replace %s with the new build", Final(name));
      set_aside.push_back(name);
    }
    // New files move in only after every old file is aside. A failure part-way through therefore
    // leaves a state that the catch block can reverse exactly.
    for (const std::string& name : staged) {
      if (!MoveInto(Staged(name), Final(name))) throw IEInstall("Cannot replace %s with the new build", Final(name));
      placed.push_back(name);
    }
  } catch (...) {
    // Back as it was: the new files out, the earlier ones in.
    for (const std::string& name : placed) platform::MoveFile(Final(name), Staged(name));
    // Only moves that succeeded were recorded, so only those are reversed. The results of these
    // reverse moves are not checked.
    for (const std::string& name : set_aside) platform::MoveFile(Join(previous_, name), Final(name));
    throw;
  }
  // Deleting the set-aside files only after success is what removes the replaced files and the
  // retired files for good.
  RemoveTree(previous_);
}

}  // namespace wenmoor
