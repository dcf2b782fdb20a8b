#pragma once
// The demo service as a module of its own (`libyv-demo-service.so`, built beside the application
// executable): the application loads it with dlopen only in the run mode that starts the
// service in-process (the tour), so an ordinary launch does not load the service's HTTP, TLS and
// compression libraries. The module carries its own copy of the service and of the foundation
// code it uses, and shows nothing but the entry below; what it hands out is used through the
// abstract class, whose functions the module defines.
//
//   auto create = reinterpret_cast<DemoServiceModuleCreate>(dlsym(module, kDemoServiceModuleEntry));
//   std::unique_ptr<DemoServiceModuleInstance> service(create(options));
//   service->start(); ... service->serverURL() ...; service->stop();
//
// The module stays loaded for the life of the process: an instance must not outlive it.
#include <string>

#include "service/src/DemoService.h"

class DemoServiceModuleInstance {
public:
    virtual ~DemoServiceModuleInstance() = default;
    // As DemoService::start (127.0.0.1, a free port): the port, or -1.
    virtual int start() = 0;
    // As DemoService::stop.
    virtual void stop() = 0;
    // As DemoService::serverURL.
    virtual std::string serverURL() const = 0;
};

extern "C" DemoServiceModuleInstance* yvDemoServiceModuleCreate(const DemoServiceOptions& options);

using DemoServiceModuleCreate = decltype(&yvDemoServiceModuleCreate);
inline constexpr const char* kDemoServiceModuleEntry = "yvDemoServiceModuleCreate";
inline constexpr const char* kDemoServiceModuleFile = "libyv-demo-service.so";
