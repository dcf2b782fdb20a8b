/*
 * Holds the process's one services object, starting with the do-nothing base; installing null puts
 * such a base back, so shared() never dereferences null.
 */
#include "Yovenaiphone/shell/YVShellServices.h"

namespace {
std::shared_ptr<YVShellServices>& installed() {
    static auto* services = new std::shared_ptr<YVShellServices>(std::make_shared<YVShellServices>());
    return *services;
}
}  // namespace

YVShellServices& YVShellServices::shared() { return *installed(); }

void YVShellServices::install(std::shared_ptr<YVShellServices> services) {
    installed() = services ? std::move(services) : std::make_shared<YVShellServices>();
}
