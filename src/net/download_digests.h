// The digests of a net distribution's downloadable files, and the check of
// every download against them.
//
// A web or traditional-net build knows every file that an installation will
// fetch: "filelist.lst" and the net archives. It records their SHA-256
// digests in the digest list, which it adds as a member to setup.1, the
// trusted part of the distribution that the user started. The loading
// program unpacks it beside the install program like every member, and the
// install program checks each file that it downloads against it before the
// file is used: a file that differs, substituted on the server or on the
// way, is refused.
//
// Format decision. The list is a file of its own, not a field of an
// existing record, so that nothing stored changes its layout:
// - filelist.lst is downloaded, so it can vouch for nothing, and its
//   layout is fixed for the readers that exist;
// - every loading program unpacks all members of setup.1, and an install
//   program ignores a file beside it that it does not know: a distribution
//   with the list still installs with earlier programs, unchecked;
// - a distribution without the list (built by an earlier version) installs
//   as before, unchecked.
// The text is what sha256sum writes and reads, so a developer can check an
// upload with "sha256sum -c netfiles.sha256" in the build directory:
//
//   <64 hex digits><two spaces, or a space and "*"><relative path>LF
//
// one line per file; the path is the file's place below the build
// directory with "/" between its parts: "<host>/<directory>/<name>", the
// object's net directory (TFileRelated::GetNetDirectory) followed by the
// name under which it is fetched. Paths are compared without regard to the
// case of ASCII letters and hold no control characters. CR before LF is
// accepted, and so are empty lines; anything else is refused with the
// list's name, the line and what is wrong.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rtl/exceptions.h"

namespace wenmoor {

inline constexpr const char* kDigestListName = "netfiles.sha256";

// A digest list that cannot be read: "<file>, line <n>: <what>".
WENMOOR_EXCEPTION(EDigestList, Exception);
// A downloaded file that is not the one the distribution was built with.
WENMOOR_EXCEPTION(EDownloadDigest, Exception);

struct CaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

// Relative path ("host/dir/name", "/" separators) -> lower-case digest.
using DigestList = std::map<std::string, std::string, CaseInsensitiveLess>;

// The key of a file fetched as `remote_name` by an object whose net
// directory is `net_directory` ("host\dir").
std::string DigestKey(std::string_view net_directory, std::string_view remote_name);

// Parses the text of a list; `file_name` names it in errors (EDigestList).
// A path given twice with different digests is refused too.
DigestList ParseDigestList(std::string_view text, const std::string& file_name);
// The text of a list, one line per entry in key order.
std::string FormatDigestList(const DigestList& list);

// The list beside the running install program (the directory of the
// application's ExeName), read at each call (it is small, and read once
// per download); nullopt when there is none. Raises EDigestList for a list
// that cannot be read or parsed: a damaged trusted part must not pass for
// an old distribution.
std::optional<DigestList> InstalledDigestList();

// Checks the downloaded file `local_path` against the installed list under
// `key`. Without a list nothing is checked. Raises EDownloadDigest when the
// list does not name the file or its digest differs; the message names the
// file as `remote_name` and, for a difference, both digests.
void CheckDownloadDigest(const std::string& key, const std::string& remote_name, const std::string& local_path);

}  // namespace wenmoor
