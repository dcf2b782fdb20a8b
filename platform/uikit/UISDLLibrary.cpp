#include "platform/uikit/UISDLLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <type_traits>

namespace yv {
namespace {
// What an entry answers when the library could not be loaded: zero, null or nothing.
template <auto F>
struct UISDLMissing;
template <class R, class... A, R (*F)(A...)>
struct UISDLMissing<F> {
    static R call(A...) {
        if constexpr (!std::is_void_v<R>) return R{};
    }
};

int uisdlCannotStart(Uint32) { return -1; }
const char* uisdlMissingError() { return "libSDL2 could not be loaded"; }

std::atomic<bool> uisdlLoaded{false};

UISDLFunctions loadUISDL() {
    UISDLFunctions f;
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) library = dlopen("libSDL2.so", RTLD_NOW | RTLD_LOCAL);
    bool complete = library != nullptr;
    if (library) {
        // The library stays loaded for the rest of the process: SDL keeps threads and handlers.
#define YV_SDL_FUNCTION_LOAD(name)                                       \
    f.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    complete = complete && f.name != nullptr;
        YV_SDL_FUNCTIONS(YV_SDL_FUNCTION_LOAD)
#undef YV_SDL_FUNCTION_LOAD
        if (!complete) std::fprintf(stderr, "SDL: the library lacks a function this program needs\n");
    } else {
        std::fprintf(stderr, "SDL: %s\n", dlerror());
    }
    if (!complete) {
        f = UISDLFunctions{};
#define YV_SDL_FUNCTION_MISSING(name) f.name = &UISDLMissing<&::name>::call;
        YV_SDL_FUNCTIONS(YV_SDL_FUNCTION_MISSING)
#undef YV_SDL_FUNCTION_MISSING
        f.SDL_Init = &uisdlCannotStart;
        f.SDL_InitSubSystem = &uisdlCannotStart;
        f.SDL_GetError = &uisdlMissingError;
        return f;
    }
    uisdlLoaded.store(true, std::memory_order_release);
    return f;
}
}  // namespace

const UISDLFunctions& uisdl() {
    static const UISDLFunctions functions = loadUISDL();
    return functions;
}

bool uisdlStarted(Uint32 flags) {
    // The flag comes first: while it is false, the && stops before uisdl(), which would load the
    // library.
    return uisdlLoaded.load(std::memory_order_acquire) && uisdl().SDL_WasInit(flags) != 0;
}

}  // namespace yv
