// A member of an earlier archive taken over as it is, instead of deflating
// its source again: a build makes the same setup archive from the same
// install program over and over, and deflating it at the highest level is
// most of the time such a build takes.
//
// The member is taken over only when it is proven to be the source: its
// header names the same file with the same size and date, its zlib header
// carries the level class of the run (zlib's FLEVEL, which tells "default"
// and "max" apart; the fast levels are not worth it and are not told
// apart), and inflating it gives exactly the source's bytes, ending exactly
// at its last byte. A file changed in any way, even with its size and date
// kept, is deflated again. The copy is a valid member of the same level;
// it equals a new deflate as long as the zlib library is the same one.
#pragma once

#include <functional>
#include <string>

#include "archive/archive_types.h"
#include "archive/member_deflate_pool.h"

namespace wenmoor {

class TStream;
struct TFileHeaderRec;

// Hands the stream of the member of `archive` that holds `source` (whose
// header is `rec`) to `emit` as DeflateSource would have, and returns true;
// false, with `source` back at its start and nothing emitted, when there is
// no such member or it is not exactly `source` at `level`.
bool CopyUnchangedMember(const std::string& archive, const TFileHeaderRec& rec, TCompressionLevel level,
                         TStream& source, const std::function<void(const DeflatedBlock&)>& emit);

}  // namespace wenmoor
