// Rules for the names of files on the emulated machine: comparison without
// regard to case, valid names, and short (8.3) names. Pure functions of
// their arguments, shared by the path map and the file services.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace wenmoor::platform {

// The upper-case form of a UTF-8 name, for comparing names as Windows does.
// Folds ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters;
// other characters (and bytes that are not valid UTF-8) stay as they are.
std::string FoldFileName(std::string_view name);

// Whether a path component may name a file: not empty, no < > : " | ? * or
// control characters.
bool IsValidComponent(std::string_view name);

// Short (8.3) names are the ones Wine gives, so that a short path written by
// this system (WININIT.INI, a batch file, a SharedDLLs value) names the same
// file for Wine's own programs, and a short path written by Wine names it
// for us. Wine does not number names within a directory as Windows does
// ("PROGRA~1"): it derives each short name from the long name alone, with a
// hash ("Program Files" -> "PROG~FBU", "Program Files (x86)" -> "PROG~5P2").
// Two long names may then share a short name; a lookup by that short name
// finds the first of them, as in Wine.

// Whether the name is an 8.3 name as it stands, and so its own short name:
// "." and "..", or 1 to 8 characters, at most one dot followed by 1 to 3
// characters, no leading dot, only ASCII and none of * ? < > | " + = , ; [ ]
// blank : / \ or the byte E5 hex. Lower case is allowed ("windows").
bool IsShortName(std::string_view name);

// The short name Wine gives a name that is not an 8.3 name: its first four
// characters up to the extension's dot (characters that cannot stand in a
// short name, dots and anything beyond ASCII, become "_"), padded with "~"
// to five, three characters of a hash of the whole name (taken without
// regard to case), and "." with the first three characters of the
// extension (after the last dot), all in upper case:
// "dclqry14d4.bpl" -> "DCLQ~250.BPL", "a.b.c.d" -> "A_B_~YUB.D".
std::string HashedShortName(std::string_view name);

// The short names of the entries of one directory: name -> short name
// (the name itself for an 8.3 name, HashedShortName for any other).
std::map<std::string, std::string> AssignShortNames(const std::vector<std::string>& names);

}  // namespace wenmoor::platform
