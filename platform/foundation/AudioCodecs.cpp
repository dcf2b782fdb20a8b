#include "platform/foundation/AudioCodecs.h"

#include <dlfcn.h>

#include <cstdio>

namespace yv {
namespace {
// The name a table entry is looked up by: the header's name after its own renaming.
#define YV_AUDIO_CODEC_NAME(name) YV_AUDIO_CODEC_NAME_TEXT(name)
#define YV_AUDIO_CODEC_NAME_TEXT(name) #name
#define YV_AUDIO_CODEC_LOAD(name)                                                            \
    f.name = reinterpret_cast<decltype(&::name)>(dlsym(library, YV_AUDIO_CODEC_NAME(name))); \
    complete = complete && f.name != nullptr;

// Opens `soname` for good (the codecs keep no state between uses, but unloading gains nothing).
template <class Functions, class Fill>
const Functions* loadAudioCodec(const char* label, const char* soname, Functions& f, Fill fill) {
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s: %s\n", label, dlerror());
        return nullptr;
    }
    if (!fill(library)) {
        std::fprintf(stderr, "%s: the library lacks a function this program needs\n", label);
        return nullptr;
    }
    return &f;
}
}  // namespace

const Mpg123Functions* mpg123Library() {
    static Mpg123Functions f;
    static const Mpg123Functions* loaded = loadAudioCodec("libmpg123", "libmpg123.so.0", f, [](void* library) {
        bool complete = true;
        YV_MPG123_FUNCTIONS(YV_AUDIO_CODEC_LOAD)
        return complete;
    });
    return loaded;
}

const SpeexFunctions* speexLibrary() {
    static SpeexFunctions f;
    static const SpeexFunctions* loaded = loadAudioCodec("libspeex", "libspeex.so.1", f, [](void* library) {
        bool complete = true;
        YV_SPEEX_FUNCTIONS(YV_AUDIO_CODEC_LOAD)
        return complete;
    });
    return loaded;
}
#undef YV_AUDIO_CODEC_LOAD
#undef YV_AUDIO_CODEC_NAME_TEXT
#undef YV_AUDIO_CODEC_NAME

}  // namespace yv
