#pragma once
// The audio codecs, libmpg123 (system sounds) and libspeex (speech input and its demo
// recognizer), are loaded when first used, not when the program starts: most runs never play a
// sound or record speech. Callers reach them through the tables below, declared with the
// libraries' own prototypes: `mpg123Library()->mpg123_new(...)`. Include this header only from
// sources that decode or encode audio.
#include <mpg123.h>
#include <speex/speex.h>

namespace yv {

// Every libmpg123 function called. mpg123.h may rename a function (mpg123_param is
// mpg123_param2): the table is filled under the name the header gives it.
#define YV_MPG123_FUNCTIONS(X) \
    X(mpg123_new)              \
    X(mpg123_delete)           \
    X(mpg123_param)            \
    X(mpg123_format_none)      \
    X(mpg123_format)           \
    X(mpg123_open_feed)        \
    X(mpg123_decode)           \
    X(mpg123_getformat)

// Every libspeex function called, and the wide-band mode (a data symbol: its entry is its address).
#define YV_SPEEX_FUNCTIONS(X) \
    X(speex_wb_mode)          \
    X(speex_bits_init)        \
    X(speex_bits_destroy)     \
    X(speex_bits_reset)       \
    X(speex_bits_write)       \
    X(speex_bits_read_from)   \
    X(speex_encoder_init)     \
    X(speex_encoder_ctl)      \
    X(speex_encoder_destroy)  \
    X(speex_encode_int)       \
    X(speex_decoder_init)     \
    X(speex_decoder_destroy)  \
    X(speex_decode_int)

#define YV_AUDIO_CODEC_MEMBER(name) decltype(&::name) name = nullptr;
struct Mpg123Functions {
    YV_MPG123_FUNCTIONS(YV_AUDIO_CODEC_MEMBER)
};
struct SpeexFunctions {
    YV_SPEEX_FUNCTIONS(YV_AUDIO_CODEC_MEMBER)
};
#undef YV_AUDIO_CODEC_MEMBER

// The library's functions, loaded on the first call (thread-safe), or null when it cannot be
// loaded; the reason is printed once ("libmpg123: ..."), and callers treat it as audio they
// cannot decode or encode.
const Mpg123Functions* mpg123Library();
const SpeexFunctions* speexLibrary();

}  // namespace yv
