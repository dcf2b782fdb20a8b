#pragma once
// What the application and the WeChat client stand-in send each other: requests going to
// WeChat (authorization, a message to share, a public account's profile), requests coming from
// WeChat (a message of the application to show, a launch), and WeChat's answers.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class UIImage;

namespace yv {

// Scenes of a message: a chat, the moments timeline, the favourites.
inline constexpr int WXSceneSession = 0;
inline constexpr int WXSceneTimeline = 1;
inline constexpr int WXSceneFavorite = 2;

// Error codes of WeChat's answers.
inline constexpr int WXSuccess = 0;
inline constexpr int WXErrCodeCommon = -1;
inline constexpr int WXErrCodeUserCancel = -2;
inline constexpr int WXErrCodeSentFail = -3;
inline constexpr int WXErrCodeAuthDeny = -4;
inline constexpr int WXErrCodeUnsupport = -5;

struct WeChatWebpageObject {
    std::string webpageUrl;
};

struct WeChatMediaMessage {
    std::string title;
    std::string description;
    std::vector<uint8_t> thumbData;  // PNG or JPEG
    std::optional<WeChatWebpageObject> mediaObject;
    std::string messageExt;  // the extra text of a message coming from WeChat
    void setThumbImage(const UIImage& image);
};

struct WeChatBaseRequest {
    virtual ~WeChatBaseRequest() = default;
};
// Asks WeChat for an authorization code: the scope and a state that comes back unchanged.
struct WeChatAuthRequest : WeChatBaseRequest {
    std::string scope;
    std::string state;
};
// Shares a message (or a plain text when bText) to a scene.
struct WeChatMessageRequest : WeChatBaseRequest {
    bool bText = false;
    std::string text;
    WeChatMediaMessage message;
    int scene = WXSceneSession;
};
// Opens a public account's profile in WeChat.
struct WeChatProfileRequest : WeChatBaseRequest {
    int profileType = 0;
    std::string username;
    std::string extMsg;
};
// From WeChat: show this message of the application, or WeChat launched the application with it.
struct WeChatShowMessageRequest : WeChatBaseRequest {
    WeChatMediaMessage message;
};
struct WeChatLaunchRequest : WeChatBaseRequest {
    WeChatMediaMessage message;
};

struct WeChatBaseResponse {
    virtual ~WeChatBaseResponse() = default;
    int errCode = WXSuccess;
    std::string errStr;
};
// The answer to an authorization request: a code when the user allowed it (none when refused)
// and the request's state.
struct WeChatAuthResponse : WeChatBaseResponse {
    std::optional<std::string> code;
    std::string state;
};
struct WeChatMessageResponse : WeChatBaseResponse {};

}  // namespace yv
