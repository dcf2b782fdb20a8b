/*
 * Finds the demo service's shared library, loads it, looks up its factory function by name and
 * calls that to make the instance. Each failing step returns null with its reason in error.
 */
#include "app/src/DemoServiceModuleLoader.h"

#include <dlfcn.h>

#include <filesystem>

#include "platform/foundation/ProgramFolders.h"

namespace yv::app {

std::string demoServiceModulePath() {
    // Without a modules folder the bare file name is used, and dlopen searches the loader's own
    // library paths for a name without a slash.
    const std::string& folder = ProgramFolders::current().modules;
    if (folder.empty()) return kDemoServiceModuleFile;
    return (std::filesystem::path(folder) / kDemoServiceModuleFile).string();
}

std::unique_ptr<DemoServiceModuleInstance> makeDemoServiceFromModule(const DemoServiceOptions& options,
                                                                     std::string& error,
                                                                     const std::string& modulePath) {
    // Never closed: the instance's code lives in it. Loading it again only counts a reference.
    void* module = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        // Read at once, since a later dl call would replace the message.
        const char* why = dlerror();
        error = "cannot load " + modulePath + ": " + (why ? why : "unknown reason");
        return nullptr;
    }
    // The cast is unchecked: the module's entry must have exactly this signature.
    auto create = reinterpret_cast<DemoServiceModuleCreate>(dlsym(module, kDemoServiceModuleEntry));
    if (!create) {
        error = modulePath + " has no " + kDemoServiceModuleEntry;
        return nullptr;
    }
    return std::unique_ptr<DemoServiceModuleInstance>(create(options));
}

}  // namespace yv::app
