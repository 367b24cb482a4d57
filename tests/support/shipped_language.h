// The language texts shipped with the framework, as the tests of the
// translator and of the pages read them.
#pragma once

#include <string>
#include <vector>

namespace wenmoor::test {

// The lines of src/translation/lang/<file>.
std::vector<std::string> ShippedLines(const std::string& file);

}  // namespace wenmoor::test
