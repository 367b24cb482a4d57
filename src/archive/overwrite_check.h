// The archive's door to file versions and the overwrite rules.
//
// The archive needs three services of the version-resource support
// (support/cmp_TVersion.h, whose shared reader answers them): the
// facts a header records of a source file and the two decisions of an
// overwrite rule (for a member known by its stored version and date, and
// for a plain file about to be copied). They are reached through these
// functions only, so that the archive depends on one narrow interface.
//
// The decisions, by rule: owAlways replaces (fcNewer); owNever keeps an
// existing, non-blank destination (fcOlder, else fcNewer); owVersion
// compares versions (equal fcSame, candidate newer fcNewer, destination
// newer fcOlder); owDate compares last-write dates the same way, both at
// DOS resolution, fcError when a file cannot be read; owVersionDate decides
// by version and, when the versions are equal, by date; owAsk answers fcAsk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/file_time.h"
#include "support/file_compare_types.h"

namespace wenmoor {

// What a member's header records of its source, all read through one open
// of it: its size, its last-write date at the 2-second resolution of DOS
// file times, and the FileVersion of its version resource ("5.0.0.12";
// empty for none).
struct SourceFacts {
  int64_t size = 0;
  TDateTime date = 0;
  std::string file_version;
};
// Raises the open's exception (EFOpenError) when the file cannot be opened
// for reading with sharing allowed.
SourceFacts ReadSourceFacts(const std::string& win_path);

// A file's last-write date and time at the 2-second resolution of DOS file
// times (any date, also outside the years a packed DOS date holds), as
// TDateTime; nullopt when the file cannot be opened for reading.
std::optional<TDateTime> FileDosDate(std::string_view win_path);

// A candidate known by its version string and date (a member header)
// against the existing file `dest`.
TFileCompareResult DecideOverwrite(std::string_view source_version, TDateTime source_date, std::string_view dest,
                                   TOverwriteType overwrite);

// The file `source`, about to be copied, against the existing file `dest`.
TFileCompareResult DecideOverwriteByName(std::string_view source, std::string_view dest, TOverwriteType overwrite);

}  // namespace wenmoor
