// The checkout's and the build's folders as the build named them. Only this source carries them:
// a folder in a compile's definitions keeps the compiler cache from serving that source to a clone
// in another folder, so every other test source stays the same text in every clone.
#include <string>

#include "tests/support/TestEnvironment.h"

namespace testenv {
std::string sourcePath(const std::string& relative) { return std::string(YV_SOURCE_DIR) + "/" + relative; }
std::string buildPath(const std::string& relative) { return std::string(YV_BINARY_DIR) + "/" + relative; }
}  // namespace testenv
