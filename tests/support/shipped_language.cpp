/*
 * Reads a shipped language file from the source tree as raw bytes and splits it into lines through
 * TStringList, so line breaks are handled the way the framework's own string lists handle them.
 */
#include "support/shipped_language.h"

#include <fstream>
#include <sstream>

#include "platform/rtl/strings.h"

namespace wenmoor::test {

std::vector<std::string> ShippedLines(const std::string& file) {
  std::ifstream in(std::string(WENMOOR_SOURCE_DIR) + "/src/translation/lang/" + file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  TStringList lines;
  lines.SetText(s.str());
  return lines.Lines();
}

}  // namespace wenmoor::test
