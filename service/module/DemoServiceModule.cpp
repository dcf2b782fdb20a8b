/*
 * Wraps a DemoService in an instance that callers handle through the abstract class; the exported
 * C function builds one from the options, and the caller owns and deletes it.
 */
#include "service/module/DemoServiceModule.h"

namespace {
class DemoServiceInModule final : public DemoServiceModuleInstance {
public:
    explicit DemoServiceInModule(const DemoServiceOptions& options) : service_(options) {}
    int start() override { return service_.start(); }
    void stop() override { service_.stop(); }
    std::string serverURL() const override { return service_.serverURL(); }

private:
    DemoService service_;
};
}  // namespace

extern "C" DemoServiceModuleInstance* yvDemoServiceModuleCreate(const DemoServiceOptions& options) {
    return new DemoServiceInModule(options);
}
