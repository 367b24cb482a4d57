// Writer of Wine's hive files: the text Wine itself writes for the same tree
// (see reg_file_reader.h for the format), so that a file read and written
// back unchanged is the same file, byte for byte.
//
// As Wine does, a key gets its own section only when it has values, has no
// subkeys, or carries a class or link flag; the other keys are implied by
// the paths of their subkeys. A key unchanged since it was read from a
// file in this form (RegNode::section) is copied from that file's text.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/win/reg_hive.h"

namespace wenmoor::platform {

// Whether keys unchanged since they were read are copied from the file's
// text (the same bytes either way; Format is how that is checked).
enum class KeySections { Copy, Format };

std::string WriteRegFile(const RegHive& hive, KeySections sections = KeySections::Copy);
// The same text handed to `write` in pieces of about a megabyte, so that
// writing a hive costs little memory beyond the tree, however large its values.
void WriteRegFile(const RegHive& hive, const std::function<void(std::string_view)>& write);

}  // namespace wenmoor::platform
