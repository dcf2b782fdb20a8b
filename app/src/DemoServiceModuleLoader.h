#pragma once
// Loads the demo service's module (service/module/DemoServiceModule.h) and makes a service of
// it. Only the tour starts the service in its own process; the other run modes never load the
// module.
#include <memory>
#include <string>

#include "service/module/DemoServiceModule.h"

namespace yv::app {

// Where the module lies: the program's modules folder (platform/foundation/ProgramFolders.h):
// beside the executable in the build tree (the build writes it beside `yovena`), <prefix>/lib/yovena
// when installed.
std::string demoServiceModulePath();

// A service not yet started, or null with `error` saying why (the module is missing, or is not
// the service's module). The module stays loaded for the life of the process.
std::unique_ptr<DemoServiceModuleInstance> makeDemoServiceFromModule(
    const DemoServiceOptions& options, std::string& error, const std::string& modulePath = demoServiceModulePath());

}  // namespace yv::app
