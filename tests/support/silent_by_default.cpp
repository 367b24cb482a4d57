// The test programs answer every form and box silently: a setup program no
// longer does that by itself without a display, so the tests ask for it,
// as a user asks with /S. A test that wants another user interface sets
// WENMOOR_UI itself (or unsets it for a program it starts).
#include <stdlib.h>

namespace {

[[maybe_unused]] const bool kSilent = [] {
  ::setenv("WENMOOR_UI", "headless", /*overwrite=*/0);
  return true;
}();

}  // namespace
