#pragma once
// The QQ and QZone share client stand-in.
//
// The application registers by creating the client object with its QQ application identifier
// (kept for the life of the process); sending before that answers "not registered". A send
// answers its result code at once: 0 when the QQ application opened with the content, else why
// not (QQ not installed, interface not supported, content missing, plain text or a picture alone
// to QZone). The QQ application stand-in then shows the content with "发送" and "取消" (in tests a
// scripted answer) and returns to the application with the URL
// "qqshare<appId>://shareresult?type=2&result=<0 sent, -4 cancelled>", which handleOpenURL
// turns into a share answer for the delegate it is given. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"

namespace yv {

// Content of a share.
class QQApiObject {
public:
    virtual ~QQApiObject() = default;
};
// A web page: its address, title, description and preview picture (PNG or JPEG bytes).
class QQNewsObject : public QQApiObject {
public:
    QQNewsObject(std::string url, std::string title, std::string description, std::vector<uint8_t> previewImageData)
        : url(std::move(url)),
          title(std::move(title)),
          description(std::move(description)),
          previewImageData(std::move(previewImageData)) {}
    std::string url, title, description;
    std::vector<uint8_t> previewImageData;
};
class QQTextObject : public QQApiObject {
public:
    explicit QQTextObject(std::string text) : text(std::move(text)) {}
    std::string text;
};
class QQImageObject : public QQApiObject {
public:
    explicit QQImageObject(std::vector<uint8_t> data) : data(std::move(data)) {}
    std::vector<uint8_t> data;
};

struct QQSendRequest {
    std::shared_ptr<QQApiObject> message;
};

// What comes back from the QQ application: requests (none today) and answers.
struct QQBaseRequest {
    virtual ~QQBaseRequest() = default;
};
struct QQBaseResponse {
    virtual ~QQBaseResponse() = default;
    int type = 0;        // 2: the answer to a share
    std::string result;  // "0": sent
    std::string errorDescription;
};

class QQShareClientDelegate {
public:
    virtual ~QQShareClientDelegate() = default;
    virtual void onReq(const QQBaseRequest& request) {}
    virtual void onResp(const QQBaseResponse& response) {}
};

class QQShareClient : public NSObject {
public:
    // Result codes of a send.
    static constexpr int32_t kSent = 0;
    static constexpr int32_t kSendFailed = -1;
    static constexpr int32_t kQQNotInstalled = 1;
    static constexpr int32_t kApiNotSupported = 2;
    static constexpr int32_t kMessageTypeInvalid = 3;
    static constexpr int32_t kMessageContentNull = 4;
    static constexpr int32_t kMessageContentInvalid = 5;
    static constexpr int32_t kAppNotRegistered = 6;
    static constexpr int32_t kQZoneNotSupportText = 10000;
    static constexpr int32_t kQZoneNotSupportImage = 10001;
    static constexpr int kResponseTypeShare = 2;

    // Registers the application identifier. Answers reach the delegate given to handleOpenURL.
    explicit QQShareClient(std::string appId);
    const std::string& appId() const { return appId_; }

    static int32_t sendToChat(const QQSendRequest& request);
    static int32_t sendToQZone(const QQSendRequest& request);
    // A URL from the QQ application for the registered application: the answer goes to the
    // delegate; true when the URL was one.
    static bool handleOpenURL(const std::string& url, const std::shared_ptr<QQShareClientDelegate>& delegate);

    // Scripting (tests).
    enum class Answer { Sent, Cancelled };
    struct Script {
        bool supportsApi = true;
        bool sendFails = false;        // the QQ application cannot be opened: kSendFailed
        std::optional<Answer> answer;  // the QQ application's answer without its screen
        double answerDelay = 0.5;
    };
    static Script& script();
    // What was sent, in order, with "chat" or "qzone".
    struct Sent {
        std::string destination;
        std::shared_ptr<QQApiObject> message;
    };
    static const std::vector<Sent>& sent();
    static void resetForTesting();

private:
    static int32_t send(const QQSendRequest& request, bool qzone);
    std::string appId_;
};

}  // namespace yv
