// `wenmoor archive`: list, test, extract, create and split the installer's
// archives, in the manner of unzip and 7z.
//
//   wenmoor archive list    FILE [--offset N]
//   wenmoor archive test    FILE [--offset N]
//   wenmoor archive extract FILE [-d DIR] [-o always|never|version|date|versiondate] [--offset N] [MEMBER...]
//   wenmoor archive create  FILE [--id N] [--level 0|1|default|max] [--append] FILE-OR-DIR...
//   wenmoor archive split   FILE --size BYTES[k|M] [-d DIR] [--offset N]
//
// FILE, DIR and the files to add are host paths; they are seen through the
// emulated machine (a path outside its drives as Z:\...). Members are named
// as `list` shows them (their stored source paths), by their file names, or
// by wildcard masks ("*.dll"); without members, extract takes them all.
// Progress is drawn on standard error when it is a terminal. The exit
// status is 0 when everything succeeded and 1 after any failure, each
// failure reported on standard error.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_extractor.h"
#include "archive/cmp_TWnmrCompress.h"
#include "platform/rtl/sysutils.h"
#include "platform/win/file_stream.h"
#include "platform/win/file_time.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/progress_line.h"
#include "tools/wenmoor/command.h"

namespace wenmoor::tool {

namespace {

constexpr const char* kUsage =
    "usage: wenmoor archive list FILE [--offset N]\n"
    "       wenmoor archive test FILE [--offset N]\n"
    "       wenmoor archive extract FILE [-d DIR] [-o always|never|version|date|versiondate]\n"
    "                               [--offset N] [MEMBER...]\n"
    "       wenmoor archive create FILE [--id N] [--level 0|1|default|max] [--append] FILE-OR-DIR...\n"
    "       wenmoor archive split FILE --size BYTES[k|M] [-d DIR] [--offset N]\n";

// The command line after the verb: positional arguments and options with
// their values.
struct Args {
  // Arguments that are neither a known option nor an option's value, in command-line order; each
  // action reads the archive path from the first.
  std::vector<std::string> positional;
  // Maps option name to value; a flag maps to the empty string, and an option given twice keeps
  // its last value.
  std::map<std::string, std::string> options;

  // Returns nullopt only for an absent option, so a present flag such as --append yields an
  // engaged empty string that still tests true.
  std::optional<std::string> Get(const std::string& name) const {
    auto it = options.find(name);
    if (it == options.end()) return std::nullopt;
    return it->second;
  }
};

// Walks argv from index 1 because argv[0] is the verb, used only in error messages. An option in
// with_value takes the next argument even if it starts with a dash, so "--offset -5" reaches
// ParseNumber and is rejected there. Any other argument starting with '-' is an error, except a
// lone "-", which stays positional. "--" is dropped but does not end option parsing.
Args Parse(const std::vector<std::string>& argv, const std::vector<std::string>& with_value,
           const std::vector<std::string>& flags) {
  Args args;
  for (size_t i = 1; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (std::find(with_value.begin(), with_value.end(), a) != with_value.end()) {
      // A value-taking option given as the last argument has nothing to take.
      if (i + 1 == argv.size()) throw UsageError("the option " + a + " needs a value");
      args.options[a] = argv[++i];
    } else if (std::find(flags.begin(), flags.end(), a) != flags.end()) {
      args.options[a] = "";
    } else if (a.size() > 1 && a[0] == '-' && a != "--") {
      throw UsageError("'" + argv[0] + "' has no option " + a);
    } else if (a != "--") {
      args.positional.push_back(a);
    }
  }
  return args;
}

// Accepts a whole decimal number. With allow_suffix, a trailing k or K multiplies by 1024 and m or
// M by 1048576, so "3k" gives 3072 and "2M" gives 2097152.
int64_t ParseNumber(const std::string& text, bool allow_suffix) {
  size_t used = 0;
  int64_t value = 0;
  try {
    // stoll reports in used how many characters it parsed; text without leading digits, or out of
    // range, throws and becomes a usage error.
    value = std::stoll(text, &used);
  } catch (const std::exception&) {
    throw UsageError("'" + text + "' is not a number");
  }
  std::string rest = text.substr(used);
  if (allow_suffix && (rest == "k" || rest == "K")) value *= 1024, rest.clear();
  if (allow_suffix && (rest == "m" || rest == "M")) value *= 1024 * 1024, rest.clear();
  // Any characters left after the number and suffix, or a negative value, are rejected; "12kb"
  // leaves "kb" and fails.
  if (!rest.empty() || value < 0)
    throw UsageError("'" + text + "' is not a " + (allow_suffix ? "size (bytes, or with k or M)" : "number of bytes"));
  return value;
}

// Every file or directory path the archive component is given passes through here first, mapped by
// the current emulated machine.
std::string WinPath(const std::string& host) { return platform::Machine::Current().Paths().ToWindows(host); }

// One line of progress on a terminal, redrawn when the percentage moves;
// nothing elsewhere (the listing is the output).
class Progress : public platform::ProgressLine {
 public:
  Progress() : platform::ProgressLine(stderr, std::nullopt, Plain::Nothing) {}
};

// Reads the headers before returning, so callers can use Headers() and FileCount() at once;
// file_arg picks which positional argument names the archive.
ComponentPtr<TWnmrCompress> OpenArchive(const Args& args, size_t file_arg = 0) {
  if (args.positional.size() <= file_arg) throw UsageError("no archive named");
  auto c = CreateUnowned<TWnmrCompress>();
  c->SetCompressedFile(WinPath(args.positional[file_arg]));
  if (auto offset = args.Get("--offset")) c->SetOffset(static_cast<int>(ParseNumber(*offset, false)));
  c->ReadHeaders();
  return c;
}

std::string FormatDate(double date) {
  // A date of zero prints as a dash rather than being decoded.
  if (date == 0) return "-";
  const platform::DateTimeParts p = platform::DecodeDateTime(date);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", p.year, p.month, p.day, p.hour, p.minute);
  return buf;
}

std::string DiskSpan(const TFileHeaderRec& r, bool spanned) {
  if (!spanned) return "-";
  // A FirstDisk of 0 is shown as disk 1; FirstDisk 2 with LastDisk 4 prints "2-4", and 3 with 3
  // prints "3".
  const int first = r.FirstDisk == 0 ? 1 : r.FirstDisk;
  return first == r.LastDisk ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(r.LastDisk);
}

// Prints the heading, then List() drives OnListing once per member, which prints a row and adds to
// the totals; the footer is printed after List() returns, when the totals are complete.
int RunList(const Args& args) {
  auto c = OpenArchive(args);
  const TFileHeaders& headers = c->Headers();
  std::printf("Archive: %s (%d member%s, %s)\n", c->CompressedFile().c_str(), headers.Count(),
              headers.Count() == 1 ? "" : "s", headers.Spanned ? "spanned over disks" : "one file");
  std::printf("%6s %10s %10s %5s  %-16s  %-20s %-7s %s\n", "ID", "Size", "Packed", "Ratio", "Date", "Version",
              "Disks", "Name");
  int64_t total_size = 0, total_packed = 0;
  // The callback captures the totals by reference and is only called while List() runs below,
  // while they are alive.
  c->OnListing.Assign([&](TWnmrCompress*, const TlzhFileStats& s) {
    const TFileHeaderRec& r = s.Header;
    total_size += r.FileSize;
    total_packed += r.CompressedSize;
    std::printf("%6d %10d %10d %4d%%  %-16s  %-20s %-7s %s\n", r.FileID, r.FileSize, r.CompressedSize, s.FileRatio,
                FormatDate(r.FileDate).c_str(), r.FileVersion.c_str(), DiskSpan(r, headers.Spanned).c_str(),
                r.FileName.c_str());
  });
  c->List();
  std::printf("%6s %10" PRId64 " %10" PRId64 " %4d%%  %d file%s\n", "", total_size, total_packed,
              Percent(total_packed, total_size), headers.Count(), headers.Count() == 1 ? "" : "s");
  return 0;
}

int RunTest(const Args& args) {
  auto c = OpenArchive(args);
  const std::string archive = c->CompressedFile();  // extracting moves it on over the disks
  Progress progress;
  c->OnStatus.Assign([&](TWnmrCompress*, const TlzhFileStats& s) { progress.Show(s.FileName, s.FilePercent); });
  int damaged = 0;
  // Members are tested one at a time by index, so a damaged member is counted and reported and
  // testing goes on with the next.
  for (int i = 0; i < c->FileCount(); ++i) {
    const std::string name = c->Headers().GetFileHeaders(i).Rec.FileName;
    try {
      c->TestMember(i);
      // The progress line is cleared before each result line so the two do not mix on the
      // terminal.
      progress.Clear();
      std::printf("    testing: %-60s OK\n", name.c_str());
    } catch (const Exception& e) {
      progress.Clear();
      ++damaged;
      std::printf("    testing: %-60s DAMAGED\n", name.c_str());
      std::fprintf(stderr, "wenmoor archive: %s: %s\n", name.c_str(), e.what());
    }
  }
  if (damaged == 0) {
    std::printf("No errors detected in %s (%d members).\n", archive.c_str(), c->FileCount());
    return 0;
  }
  std::printf("%d of %d members damaged in %s.\n", damaged, c->FileCount(), archive.c_str());
  // Any damaged member makes the exit status 1.
  return 1;
}

// The rule is lowercased before lookup, so "Never" selects owNever.
TOverwriteType ParseOverwrite(const std::string& rule) {
  static const std::map<std::string, TOverwriteType> rules = {{"always", owAlways},   {"never", owNever},
                                                              {"version", owVersion}, {"date", owDate},
                                                              {"versiondate", owVersionDate}};
  auto it = rules.find(LowerCase(rule));
  if (it == rules.end())
    throw UsageError("'" + rule + "' is no overwrite rule (always, never, version, date or versiondate)");
  return it->second;
}

// The members that `selectors` name: a stored name, a file name or a mask
// of either. Selectors that match nothing are reported and counted.
std::vector<int> SelectMembers(const TFileHeaders& headers, const std::vector<std::string>& selectors,
                               int& unmatched) {
  // Without selectors, every member index is chosen in archive order. Otherwise each selector is
  // tried against every member as a case-insensitive exact name, a mask on the stored name, and a
  // mask on its FileNamePart. The order follows the selectors, then the index, and a member
  // matched by several selectors appears once: if "*.dll" and "a.dll" both match member 3, the
  // result is [3].
  std::vector<int> chosen;
  if (selectors.empty()) {
    for (int i = 0; i < headers.Count(); ++i) chosen.push_back(i);
    return chosen;
  }
  for (const std::string& sel : selectors) {
    bool found = false;
    for (int i = 0; i < headers.Count(); ++i) {
      const std::string& stored = headers.GetFileHeaders(i).Rec.FileName;
      if (SameText(stored, sel) || platform::MatchesMask(stored, sel) ||
          platform::MatchesMask(ArchiveExtractor::FileNamePart(stored), sel)) {
        if (std::find(chosen.begin(), chosen.end(), i) == chosen.end()) chosen.push_back(i);
        found = true;
      }
    }
    if (!found) {
      // Increments the caller's counter, which RunExtract starts at zero and uses as its failure
      // count, so an unmatched selector alone makes the exit status 1.
      ++unmatched;
      std::fprintf(stderr, "wenmoor archive: no member matches %s\n", sel.c_str());
    }
  }
  return chosen;
}

int RunExtract(const Args& args) {
  // The command line is checked whole before the archive is opened.
  const TOverwriteType overwrite = ParseOverwrite(args.Get("-o").value_or("always"));
  auto c = OpenArchive(args);
  const std::string dir = WinPath(args.Get("-d").value_or("."));
  c->SetOverwrite(overwrite);
  int failures = 0;
  const std::vector<int> chosen =
      SelectMembers(c->Headers(), {args.positional.begin() + 1, args.positional.end()}, failures);
  std::vector<std::string> names;
  // Stored names are gathered first, because each Extract call below is given its member by name
  // through SetFilesToProcess.
  for (int i : chosen) names.push_back(c->Headers().GetFileHeaders(i).Rec.FileName);

  Progress progress;
  bool replaced = false;
  c->OnStatus.Assign([&](TWnmrCompress*, const TlzhFileStats& s) { progress.Show(s.FileName, s.FilePercent); });
  // OnReplace sets the flag, and the loop resets it before each member. A target that existed
  // beforehand and was not reported as replaced is then printed as kept.
  c->OnReplace.Assign([&](TWnmrCompress*, const TlzhFileStats&) { replaced = true; });
  // One member at a time, so that a damaged member does not keep the others
  // from being extracted.
  for (const std::string& name : names) {
    // The target is built from the extract directory and ArchiveExtractor::FileNamePart of the
    // stored name; it serves the existence check and the printed line.
    const std::string target = dir + "\\" + ArchiveExtractor::FileNamePart(name);
    const bool existed = platform::FileExists(target);
    replaced = false;
    TStringList list{name};
    // Both settings are applied again for each member, with a list of just that one name, so each
    // Extract call handles a single member.
    c->SetExtractDirectory(dir);
    c->SetFilesToProcess(list);
    try {
      c->Extract();
      progress.Clear();
      std::printf("%s: %s\n", existed && !replaced ? "  kept" : " extracted", target.c_str());
    } catch (const Exception& e) {
      progress.Clear();
      ++failures;
      std::fprintf(stderr, "wenmoor archive: %s: %s\n", name.c_str(), e.what());
    }
  }
  // Unmatched selectors and failed members both count as failures.
  return failures == 0 ? 0 : 1;
}

// Adds `win_path`, or every file below it when it is a directory, in name order.
void CollectFiles(const std::string& win_path, std::vector<std::string>& out) {
  // A path that exists as a file is added as it is. Otherwise it must be a directory, which is
  // walked recursively, entering subdirectories where they are met. Anything else throws
  // EWnmrCompress.
  if (platform::FileExists(win_path)) {
    out.push_back(win_path);
    return;
  }
  if (!platform::DirectoryExists(win_path)) throw EWnmrCompress("Cannot open the file %s", win_path);
  for (const platform::FindData& f : platform::FindFiles(IncludeTrailingBackslash(win_path) + "*")) {
    const std::string child = IncludeTrailingBackslash(win_path) + f.name;
    if (f.attributes & platform::FILE_ATTRIBUTE_DIRECTORY) CollectFiles(child, out);
    else out.push_back(child);
  }
}

// "9" is also accepted as max; the lookup is case-insensitive.
TCompressionLevel ParseLevel(const std::string& level) {
  static const std::map<std::string, TCompressionLevel> levels = {
      {"0", colNone}, {"1", colFastest}, {"default", colDefault}, {"max", colMax}, {"9", colMax}};
  auto it = levels.find(LowerCase(level));
  if (it == levels.end()) throw UsageError("'" + level + "' is no compression level (0, 1, default or max)");
  return it->second;
}

int RunCreate(const Args& args) {
  if (args.positional.empty()) throw UsageError("no archive named");
  if (args.positional.size() < 2) throw UsageError("no files to put into the archive");
  auto c = CreateUnowned<TWnmrCompress>();
  c->SetCompressedFile(WinPath(args.positional[0]));
  // The level defaults to max when --level is absent, and --id defaults to 0.
  c->SetCompressionLevel(ParseLevel(args.Get("--level").value_or("max")));
  const int id = static_cast<int>(ParseNumber(args.Get("--id").value_or("0"), false));
  std::vector<std::string> files;
  // All inputs are collected before Compress is called, so a missing input stops the command
  // before compression starts.
  for (size_t i = 1; i < args.positional.size(); ++i) CollectFiles(WinPath(args.positional[i]), files);
  TStringList list;
  for (const auto& f : files) list.Add(f);
  c->SetFilesToProcess(list);

  Progress progress;
  c->OnStatus.Assign([&](TWnmrCompress*, const TlzhFileStats& s) { progress.Show(s.FileName, s.FilePercent); });
  c->OnAfterAdding.Assign([&](TWnmrCompress*, const TlzhFileStats& s) {
    progress.Clear();
    std::printf("  adding: %s (%d%%)\n", s.FileName.c_str(), s.FileRatio);
  });
  // --append is a flag, so its presence alone chooses lzcOnlyAdd; otherwise lzcOverwrite is used.
  c->Compress(args.Get("--append") ? lzcOnlyAdd : lzcOverwrite, id);
  return 0;
}

// Output files of a split that hold at most `capacity` bytes each: the
// disks that the split fills one after the other.
class DiskSizedCompress : public TWnmrCompress {
 public:
  explicit DiskSizedCompress(TComponent* owner) : TWnmrCompress(owner) {}
  // Byte limit for each output file made through CreateOutput; it must be set before SplitToDisks
  // runs.
  int64_t capacity = 0;

 protected:
  // Wraps the base class's output stream so that writes beyond capacity are cut short; reads,
  // seeks and sizes pass straight through.
  std::unique_ptr<TStream> CreateOutput(const std::string& path) override {
    class Capped : public TStream {
     public:
      Capped(std::unique_ptr<TStream> inner, int64_t capacity) : inner_(std::move(inner)), capacity_(capacity) {}
      int64_t Read(void* b, int64_t n) override { return inner_->Read(b, n); }
      int64_t Write(const void* b, int64_t n) override {
        // Shortens a write to the room left before capacity, measured from the inner stream's
        // position. With capacity 1000 and position 900, a 300-byte write passes 100 bytes and
        // returns what the inner stream reports. Past capacity the room is clamped to 0.
        return inner_->Write(b, std::min(n, std::max<int64_t>(0, capacity_ - inner_->Position())));
      }
      int64_t Seek(int64_t o, TSeekOrigin origin) override { return inner_->Seek(o, origin); }
      int64_t Size() override { return inner_->Size(); }
      void SetSize(int64_t s) override { inner_->SetSize(s); }

     private:
      std::unique_ptr<TStream> inner_;
      int64_t capacity_;
    };
    return std::make_unique<Capped>(TWnmrCompress::CreateOutput(path), capacity);
  }
};

int RunSplit(const Args& args) {
  if (args.positional.empty()) throw UsageError("no archive named");
  // Only one archive is split per call.
  if (args.positional.size() > 1) throw UsageError("one archive at a time: '" + args.positional[1] + "' is too many");
  if (!args.Get("--size")) throw UsageError("the size of a disk (--size) is missing");
  auto c = CreateUnowned<DiskSizedCompress>();
  c->capacity = ParseNumber(*args.Get("--size"), true);
  c->SetCompressedFile(WinPath(args.positional[0]));
  if (auto offset = args.Get("--offset")) c->SetOffset(static_cast<int>(ParseNumber(*offset, false)));
  const std::string dir = WinPath(args.Get("-d").value_or("."));
  // Disk 1 is the archive's file name with its extension replaced by ".1", e.g. setup.dat gives
  // setup.1 in DIR.
  const std::string disk1 = ChangeFileExt(ExtractFileName(c->CompressedFile()), ".1");
  // Refused when disk 1's full path equals the archive's, compared case-insensitively, e.g. when
  // data.1 is split into its own directory.
  if (SameText(IncludeTrailingBackslash(dir) + disk1, c->CompressedFile()))
    throw EWnmrCompress("The first disk file would overwrite %s; choose another directory with -d",
                        c->CompressedFile());
  Progress progress;
  // Split progress shows TotalPercent, covering the whole archive, rather than FilePercent.
  c->OnStatus.Assign([&](TWnmrCompress*, const TlzhFileStats& s) { progress.Show(s.FileName, s.TotalPercent); });
  std::printf("  disk 1: %s\n", (IncludeTrailingBackslash(dir) + disk1).c_str());
  // Called for each later disk with its number and a directory path. The printed name is disk 1's
  // name with the disk number as extension, e.g. setup.3 for disk 3.
  c->OnNewDisk.Assign([&](TWnmrCompress*, int disk, std::string& path) {
    progress.Clear();
    std::printf("  disk %d: %s\n", disk,
                (IncludeTrailingBackslash(path) + ChangeFileExt(disk1, "." + std::to_string(disk))).c_str());
  });
  c->SplitToDisks(dir, disk1);
  return 0;
}

// Each verb is parsed with its own options only, so an option of another verb, such as --size on
// extract, is a usage error.
int RunArchive(const std::vector<std::string>& argv) {
  if (argv.empty()) throw UsageError("no action given (list, test, extract, create or split)");
  const std::string& verb = argv[0];
  if (verb == "list") return RunList(Parse(argv, {"--offset"}, {}));
  if (verb == "test") return RunTest(Parse(argv, {"--offset"}, {}));
  if (verb == "extract") return RunExtract(Parse(argv, {"-d", "-o", "--offset"}, {}));
  if (verb == "create") return RunCreate(Parse(argv, {"--id", "--level"}, {"--append"}));
  if (verb == "split") return RunSplit(Parse(argv, {"--size", "-d", "--offset"}, {}));
  throw UsageError("'" + verb + "' is no action of archive (list, test, extract, create or split)");
}

}  // namespace

WENMOOR_COMMAND("archive", "List, test, extract, create and split archives", kUsage, RunArchive)

}  // namespace wenmoor::tool
