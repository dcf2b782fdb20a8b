#pragma once
// What both composers share about one post: how a text is counted against its limit, what the
// service's answer to a post means, and how the multipart form is made.
//
// - countedLength: UTF-16 units of the text after every blank " " (and, when asked, every line
//   break) is removed.
// - failureText: none for status 0; "服务器数据不可用" without an answer or result record; else
//   the record's message, or "服务器数据错误" without one.
// - make: the pictures are encoded as JPEG (quality 0.5) off the main thread; then, on the main
//   thread, a submitter for `URI` with the fields and the parts pic1, pic2, … (in order) is made
//   and handed to `ready` with the encoded data, unstarted. `ready` runs through the owner's
//   weak binding, so an owner gone by then makes nothing. Everything passed is a value: the
//   composer's own objects are never read off the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TMCommon/TMModel/TMParams.h"

class TMFormDataSubmiter;
class TMSerializable;
class UIImage;
struct NSNotification;

class YVPublishFormPost {
public:
    static constexpr int64_t kBannedStatus = 601;
    static constexpr double kJPEGQuality = 0.5;

    using Pictures = std::vector<std::shared_ptr<UIImage>>;
    using Encoded = std::vector<std::vector<uint8_t>>;
    using Ready = std::function<void(std::shared_ptr<TMFormDataSubmiter>, Encoded)>;

    static size_t countedLength(std::string_view text, bool ignoreLineBreaks = false);
    // Status of the answer's result record, or none when the answer or record is missing.
    static std::optional<int64_t> status(const std::shared_ptr<TMSerializable>& answer);
    static std::optional<std::string> failureText(const std::shared_ptr<TMSerializable>& answer);
    static void make(std::string URI, TMParams fields, Pictures pictures, Ready ready);
    // The animation duration and curve of a keyboard notification (0 when absent), which every
    // slide of a composer's panels reuses so they move in step with the keyboard.
    static void keyboardTiming(const NSNotification& note, double& duration, int64_t& curve);
};
