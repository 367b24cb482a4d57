// The check of a net archive that an object downloaded, or found recorded
// as downloaded, before anything of it is recorded or used.
#pragma once

#include <string>

#include "platform/rtl/exceptions.h"

namespace wenmoor {

class TFileRelated;

// A downloaded archive that does not read as one.
WENMOOR_EXCEPTION(EDownloadedArchive, Exception);

// Checks the archive `path` that `object` fetched as "<Name>.1":
// 1. against the distribution's digest list (net/download_digests.h), when
//    there is one: EDownloadDigest;
// 2. as an archive: its headers read, it holds at least one member, and
//    every member inflates, with its checksum, to its stored size:
//    EDownloadedArchive "The archive %s from the server is damaged (%s).
//    Nothing from it was installed." with the remote name and the
//    archive's own message.
// An archive that passed is remembered (path, size and date) for the rest
// of the process and not checked again.
void VerifyDownloadedArchive(TFileRelated& object, const std::string& path);

}  // namespace wenmoor
