#pragma once
// Where the running program finds the files it ships: its resources (pictures, data files), the
// pictures the build rendered from them and the modules it loads (the demo service's). An
// installed program (`cmake --install`) finds them relative to its executable, wherever the
// prefix lies:
//   <prefix>/bin/yovena, <prefix>/bin/yv-demo-service
//   <prefix>/share/yovena/resources/   the resources
//   <prefix>/share/yovena/pictures/    the rendered pictures
//   <prefix>/lib/yovena/               the modules and the helper programs (yv-page-helper)
// A program run from the build tree (no share/yovena/resources beside its executable's folder)
// finds the checkout's resources and the build's pictures (BuildFolders.h), its modules beside
// its executable and the helper programs in the build's helpers folder. YV_RESOURCES still names
// other resources (Bundle.h).
#include <string>

namespace yv {

struct ProgramFolders {
    std::string resources;         // empty: none known
    std::string renderedPictures;  // empty: none
    std::string modules;           // empty: none known
    std::string helpers;           // the helper programs' folder; empty: none known
    bool installed = false;

    // The folders of a program whose executable lies at `executable` (an absolute path).
    static ProgramFolders forExecutable(const std::string& executable);
    // This process's (from /proc/self/exe), worked out once.
    static const ProgramFolders& current();
};

}  // namespace yv
