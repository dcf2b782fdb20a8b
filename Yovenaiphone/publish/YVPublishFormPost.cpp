/*
 * Turns text, fields and pictures into a form ready to send, and reads the service's answers. The
 * functions are static and keep no state between calls. make moves its arguments into a background
 * step and from there into a main-loop step, which builds the submitter. status and failureText
 * read the same result record, one for its number, the other for words to show.
 */
#include "Yovenaiphone/publish/YVPublishFormPost.h"

#include <nlohmann/json.hpp>

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIKeyboard.h"

size_t YVPublishFormPost::countedLength(std::string_view text, bool ignoreLineBreaks) {
    std::string kept;
    kept.reserve(text.size());
    // Bytes can be tested singly because no byte of a multi-byte UTF-8 character equals a space or
    // a line break. "a b\n你" counts 4, or 3 when line breaks are ignored.
    for (char c : text)
        if (c != ' ' && !(ignoreLineBreaks && c == '\n')) kept.push_back(c);
    return yv::Text::utf16Length(kept);
}

std::optional<int64_t> YVPublishFormPost::status(const std::shared_ptr<TMSerializable>& answer) {
    auto container = std::dynamic_pointer_cast<YVStatusContainerObject>(answer);
    if (!container || !container->result) return std::nullopt;
    return container->result->status;
}

std::optional<std::string> YVPublishFormPost::failureText(const std::shared_ptr<TMSerializable>& answer) {
    auto container = std::dynamic_pointer_cast<YVStatusContainerObject>(answer);
    if (!container || !container->result) return std::string("服务器数据不可用");
    if (container->result->status == 0) return std::nullopt;
    const auto& message = container->result->message;
    // An empty message counts as absent, so a failure yields a text that is not empty.
    return message && !message->empty() ? *message : std::string("服务器数据错误");
}

void YVPublishFormPost::make(std::string URI, TMParams fields, Pictures pictures, Ready ready) {
    // Encoding pictures takes long enough to stall the screen, so it runs on a thread of its
    // own; the submitter itself is main-thread state and is made back there.
    yv::runInBackground([URI = std::move(URI), fields = std::move(fields), pictures = std::move(pictures),
                         ready = std::move(ready)]() mutable {
        // Null pictures are skipped and leave no gap in the numbering: A, null, B become pic1 and
        // pic2.
        Encoded encoded;
        for (const auto& picture : pictures)
            if (picture) encoded.push_back(picture->jpegData(kJPEGQuality));
        yv::RunLoop::main().post([URI = std::move(URI), fields = std::move(fields), encoded = std::move(encoded),
                                  ready = std::move(ready)]() mutable {
            auto submitter = TMFormDataSubmiter::createWithURIAndParams(URI, fields);
            for (size_t i = 0; i < encoded.size(); ++i)
                submitter->addDataForKey(encoded[i], "pic" + std::to_string(i + 1));
            // The bytes are given away after the loop has read them. The lambda is mutable because
            // in a const one this move would copy them.
            ready(std::move(submitter), std::move(encoded));
        });
    });
}

void YVPublishFormPost::keyboardTiming(const NSNotification& note, double& duration, int64_t& curve) {
    const nlohmann::json& info = note.userInfo.json();
    // Zeroed first, so a notification without usable info still leaves both outputs defined.
    duration = 0;
    curve = 0;
    if (!info.is_object()) return;
    if (auto d = info.find(UIKeyboardAnimationDurationUserInfoKey); d != info.end() && d->is_number())
        duration = d->get<double>();
    if (auto k = info.find(UIKeyboardAnimationCurveUserInfoKey); k != info.end() && k->is_number())
        curve = k->get<int64_t>();
}
