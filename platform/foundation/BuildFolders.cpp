// Only this source carries the build's folders in its definitions: a folder there keeps the
// compiler cache from serving the source to a clone in another folder, so the sources that use the
// folders stay the same text in every clone.
#include "platform/foundation/BuildFolders.h"

namespace yv::buildfolders {
const char* resources() {
#ifdef YV_RESOURCES_DIR
    return YV_RESOURCES_DIR;
#else
    return "";
#endif
}

const char* renderedPictures() {
#ifdef YV_RENDERED_PICTURES_DIR
    return YV_RENDERED_PICTURES_DIR;
#else
    return "";
#endif
}

const char* helpers() {
#ifdef YV_HELPERS_DIR
    return YV_HELPERS_DIR;
#else
    return "";
#endif
}
}  // namespace yv::buildfolders
