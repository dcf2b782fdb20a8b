#include "platform/net/NetLibraries.h"

#include <dlfcn.h>

#include <cstdio>
#include <initializer_list>
#include <type_traits>

namespace yv {
namespace {
// What an entry answers when its library could not be loaded: the failure code of its kind,
// else zero, null or nothing.
template <class R>
R netLibraryFailure() {
    if constexpr (std::is_same_v<R, CURLcode>)
        return CURLE_FAILED_INIT;
    else if constexpr (std::is_same_v<R, CURLMcode>)
        return CURLM_INTERNAL_ERROR;
    else if constexpr (std::is_same_v<R, CURLSHcode>)
        return CURLSHE_NOT_BUILT_IN;
    else if constexpr (std::is_same_v<R, CURLUcode>)
        return CURLUE_OUT_OF_MEMORY;
    else if constexpr (!std::is_void_v<R>)
        return R{};
}

// Keyed by the function's type alone: naming the function itself would need the library at
// link time.
template <class F>
struct NetLibraryMissing;
template <class R, class... A>
struct NetLibraryMissing<R (*)(A...)> {
    static R call(A...) { return netLibraryFailure<R>(); }
};
template <class R, class... A>
struct NetLibraryMissing<R (*)(A..., ...)> {
    static R call(A..., ...) { return netLibraryFailure<R>(); }
};

const char* curlMissingError(CURLcode) { return "libcurl could not be loaded"; }

// Opens the first of `names` that loads. The library stays loaded for the rest of the process.
void* openNetLibrary(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return library;
    return nullptr;
}

void reportNetLibraryMissing(const char* library, bool opened) {
    if (opened)
        std::fprintf(stderr, "%s: the library lacks a function this program needs\n", library);
    else
        std::fprintf(stderr, "%s: %s\n", library, dlerror());
}

#define YV_NET_FUNCTION_LOAD(name)                                       \
    f.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    complete = complete && f.name != nullptr;
#define YV_NET_FUNCTION_MISSING(name) f.name = &NetLibraryMissing<decltype(&::name)>::call;

CurlFunctions loadCurl() {
    CurlFunctions f;
    void* library = openNetLibrary({"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"});
    bool complete = library != nullptr;
    if (library) {
        YV_CURL_FUNCTIONS(YV_NET_FUNCTION_LOAD)
    }
    if (!complete) {
        reportNetLibraryMissing("libcurl", library != nullptr);
        f = CurlFunctions{};
        YV_CURL_FUNCTIONS(YV_NET_FUNCTION_MISSING)
        f.curl_easy_strerror = &curlMissingError;
        return f;
    }
    // Once per process, before any handle: sets up the TLS library and the name resolver.
    f.curl_global_init(CURL_GLOBAL_DEFAULT);
    return f;
}

PslFunctions loadPsl() {
    PslFunctions f;
    void* library = openNetLibrary({"libpsl.so.5", "libpsl.so"});
    bool complete = library != nullptr;
    if (library) {
        YV_PSL_FUNCTIONS(YV_NET_FUNCTION_LOAD)
    }
    if (!complete) {
        reportNetLibraryMissing("libpsl", library != nullptr);
        f = PslFunctions{};
        YV_PSL_FUNCTIONS(YV_NET_FUNCTION_MISSING)
    }
    return f;
}
#undef YV_NET_FUNCTION_LOAD
#undef YV_NET_FUNCTION_MISSING
}  // namespace

const CurlFunctions& curlLibrary() {
    static const CurlFunctions functions = loadCurl();
    return functions;
}

const PslFunctions& pslLibrary() {
    static const PslFunctions functions = loadPsl();
    return functions;
}

}  // namespace yv
