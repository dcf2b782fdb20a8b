#pragma once
// Class operations over the WeChat sign-in singleton (QLWeiXinLoginManager): each fetches it and
// forwards. Main thread only.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

class QLWeiXinLoginManagerDelegate;

struct QLWeiXinAPI {
    static uint64_t serviceState();
    // logIn: — options 9 (scope "snsapi_userinfo", user information fetched).
    static void logIn(const std::shared_ptr<QLWeiXinLoginManagerDelegate>& delegate = nullptr);
    static void logInDelegate(uint64_t options, const std::shared_ptr<QLWeiXinLoginManagerDelegate>& delegate);
    static bool handleOpenURL(const std::string& url);
    static bool isLoggedIn();
    static void logOut();
    static std::optional<std::string> generateCookieForAPI();
    static std::optional<std::string> myOpenID();
    static std::optional<std::string> myNickname();
    static nlohmann::json myUserInfo();
    static std::optional<std::string> myHeadImageOriginalURL();
    static std::optional<std::string> myHeadImage132URL();
    static std::optional<std::string> myHeadImage96URL();
    static std::optional<std::string> myHeadImage64URL();
    static std::optional<std::string> myHeadImage46URL();
};
