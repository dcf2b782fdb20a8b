/*
 * Puts an X error handler in place that counts and drops one kind of error and passes the rest to
 * the handler it replaced. Xlib hands a handler no context pointer, so the replaced handler and
 * the count are shared through file-level atomics.
 */
#include "platform/uikit/UISDLX11Errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

#include <atomic>

namespace {
using SetErrorHandler = XErrorHandler (*)(XErrorHandler);

// The X library as SDL loads it (the same object; it is never unloaded here).
SetErrorHandler setErrorHandlerFunction() {
    static const SetErrorHandler set = []() -> SetErrorHandler {
        void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        return library ? reinterpret_cast<SetErrorHandler>(dlsym(library, "XSetErrorHandler")) : nullptr;
    }();
    return set;
}

std::atomic<XErrorHandler> previousHandler{nullptr};
std::atomic<int> lettingGo{0};

int onXError(Display* display, XErrorEvent* error) {
    if (error && error->error_code == BadWindow && error->request_code == X_SendEvent) {
        ++lettingGo;
        return 0;
    }
    const XErrorHandler previous = previousHandler.load();
    return previous ? previous(display, error) : 0;
}
}  // namespace

namespace yv {

SDLX11ErrorGuard::SDLX11ErrorGuard() {
    // Guards must not overlap: a second one would save onXError as its own predecessor, and
    // forwarding an error would then recurse.
    if (SetErrorHandler set = setErrorHandlerFunction()) previousHandler = set(onXError);
}

SDLX11ErrorGuard::~SDLX11ErrorGuard() {
    if (SetErrorHandler set = setErrorHandlerFunction()) set(previousHandler.exchange(nullptr));
}

int SDLX11ErrorGuard::errorsLetGo() { return lettingGo.load(); }

}  // namespace yv
