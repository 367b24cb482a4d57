// One hive in memory: the tree of keys and values of one hive file (or of
// the volatile HKEY_DYN_DATA), with the bookkeeping Wine's file format needs
// (modification times, class names, link flags, lines kept verbatim).
//
// Invariants
// - Subkeys and values of a key are maps by the fold of their names
//   (FoldName), without duplicates: lookups and insertions are logarithmic
//   in any order, and walking the tree in order gives the order Wine writes.
// - Paths are key names separated by backslashes; empty components (a
//   leading, trailing or doubled backslash) are ignored. The empty path is
//   the hive's root.
// - No key lies deeper than kMaxKeyDepth levels below the root: Create
//   refuses a deeper path before it changes anything. Walks of the tree may
//   therefore recurse, and destroying a tree never exhausts the stack.
// - Every change takes the time `now` from the caller, so that two processes
//   replaying the same journal build the same tree, times included.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/registry_store.h"

namespace wenmoor::platform {

// How deep a key may lie below its hive's root: Windows' limit.
inline constexpr size_t kMaxKeyDepth = 512;

// The number of key names in `path` (empty components not counted).
size_t KeyDepth(std::string_view path);
// Raises RegistryKeyTooDeep when `path` lies deeper than kMaxKeyDepth.
void CheckKeyDepth(std::string_view path);

struct RegNamedValue {
  std::string name;  // UTF-8 as stored; empty for the default value
  RegValue value;

  bool operator==(const RegNamedValue&) const = default;
};

// A key's values by the fold of their names. A map rather than a sorted
// vector: an install records one value per file under one key, and with a
// vector the n-th insertion moved about n/2 values, which made 10,000 files
// cost most of the install's registry time. Iteration runs in fold order.
using RegValueMap = std::map<std::string, RegNamedValue, std::less<>>;

struct RegNode;

// A key's subkeys by the fold of their names, for the same reason as its
// values: with a sorted vector each key inserted out of order moved half of
// its siblings, and importing 400,000 sibling keys in no order took minutes.
using RegSubkeyMap = std::map<std::string, std::unique_ptr<RegNode>, std::less<>>;

struct RegNode {
  std::string name;  // UTF-8 as stored; its fold is the key in the parent's map
  RegNode* parent = nullptr;
  uint64_t modified = 0;                 // FILETIME (100 ns since 1601)
  std::optional<std::u16string> klass;   // "#class=" line
  bool link = false;                     // "#link" line (a symbolic link key)
  std::vector<std::string> extra_lines;  // option lines we do not interpret, verbatim
  RegValueMap values;
  RegSubkeyMap subkeys;
  // The key's section as it was read from its file (from its key line to
  // its last line, newline included), while nothing of the key has changed
  // since: the writer copies it instead of formatting the key again, so
  // that writing back a large hive costs little more than copying it. Every
  // change of the key empties it. Points into the hive's Source().
  std::string_view section;

  RegNode* FindSubkey(std::string_view name_fold) const;
  const RegNamedValue* FindValue(std::string_view name) const;
  // The node's path below the hive root (names joined by backslashes).
  std::string Path() const;
};

class RegHive {
 public:
  RegHive();

  RegNode& Root() { return *root_; }
  const RegNode& Root() const { return *root_; }

  // The lines written before the first key besides the version line
  // (";; All keys relative to ...", "#arch=..."), kept as read.
  std::vector<std::string>& HeaderLines() { return header_; }
  const std::vector<std::string>& HeaderLines() const { return header_; }

  // The text of the file the hive was read from, which the keys' sections
  // point into (empty for a hive not read from a file).
  std::string_view Source() const { return source_ ? std::string_view(*source_) : std::string_view(); }
  // Takes the text the hive is about to be read from; the returned view
  // stays valid as long as the hive.
  std::string_view KeepSource(std::string text);

  RegNode* Find(std::string_view path) const;
  // Finds or creates the key and its missing parents (RegistryKeyTooDeep,
  // with nothing changed, for a path deeper than kMaxKeyDepth). New keys get the time
  // `now`; with ParentTime::Touch a parent that gets a new subkey does too
  // (as Windows does), with ParentTime::Keep (loading a file) it keeps its own.
  enum class ParentTime { Touch, Keep };
  RegNode& Create(std::string_view path, uint64_t now, ParentTime parents = ParentTime::Touch);
  // Removes the key with everything below it; false when it is missing or
  // is the root (a hive's root cannot be deleted).
  bool DeleteTree(std::string_view path, uint64_t now);
  // Sets a value, creating the key when missing.
  void SetValue(std::string_view path, std::string_view name, const RegValue& value, uint64_t now);
  bool DeleteValue(std::string_view path, std::string_view name, uint64_t now);

  // Inserts a value into a node keeping the order; replaces a value of the
  // same name. Names arriving in order (as a file lists them) are appended
  // without a search. True when the value went after all others.
  static bool PutValue(RegNode& node, std::string_view name, RegValue value);

  // Finds or creates the subkey `name` of `node` (which keeps its time);
  // new keys get the time `now`. Names arriving in order (as a file lists
  // them) are appended without a search.
  static RegNode& Child(RegNode& node, std::string_view name, uint64_t now);

 private:
  // Before root_: the keys' sections point into it. Held by pointer so
  // that moving the hive does not move the text.
  std::unique_ptr<const std::string> source_;
  std::unique_ptr<RegNode> root_;
  std::vector<std::string> header_;
};

// Takes the next non-empty component off the front of `rest` into `part`;
// false when none is left. For walking a path without making a vector:
//   for (std::string_view rest = path, part; NextKeyPart(rest, part);) ...
bool NextKeyPart(std::string_view& rest, std::string_view& part);

// The current time as a FILETIME.
uint64_t FileTimeNow();

}  // namespace wenmoor::platform
