#include "script/shared_archive.h"

#include "archive/cmp_TWnmrCompress.h"

namespace wenmoor {

// Never freed: at the exit of an installation it holds the headers of every
// member, and the setup program's clean-up has by then started a copy of
// the process, so that every page the freeing wrote would first be copied.
// The kernel takes the memory back, and closes the archive, at once.
TWnmrCompress& SharedArchive() {
  static TWnmrCompress* const shared = CreateUnowned<TWnmrCompress>().release();
  return *shared;
}

}  // namespace wenmoor
