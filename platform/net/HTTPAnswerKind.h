#pragma once
// What a request asks for, which sets how large its answer may be (yv::HTTPAnswerLimits, in
// HTTPAnswerReading.h; the figures and their reasons are in docs/decisions/platform.md).
#include <cstdint>

namespace yv {

enum class HTTPAnswerKind : uint8_t {
    ModelAnswer,   // the service's XML and JSON answers, the accounts' answers (the default)
    UploadAnswer,  // the answer to a post that carries pictures or a recording
    Picture,       // a picture to be decoded
    WebPage,       // a page or frame of the web view
    Speech,        // the speech recognizer's answers
    StyleSheet,    // a style sheet of the web view
};

}  // namespace yv
