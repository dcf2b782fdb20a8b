#pragma once
// How the profile editors (photo, gender, region, introduction) send one "setuser" change and
// end it, alike:
// - send: the blocking loading toast "修改中", then the form POST with the given text fields (and
//   any file parts the caller adds before starting), the caller as its weak delegate;
// - outcome: no answer or no result record → "服务器数据不可用"; status 0 → accepted (nullopt);
//   another status → the record's message, or "服务器数据错误" without one; a transport failure
//   → the error's description. A status other than 0 is never taken as accepted;
// - finish: accepted ends the toast and posts "needUpdateUserInfo"; a failure turns the toast
//   into its text for 2.5 seconds.
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMModel/TMParams.h"

class TMFormDataSubmiter;
class TMFormDataSubmiterDelegate;
class TMSerializable;

class YVProfileUpdate {
public:
    YVProfileUpdate() = delete;

    static constexpr const char* kURI = "setuser";
    static constexpr const char* kSending = "修改中";
    static constexpr const char* kNoAnswer = "服务器数据不可用";
    static constexpr const char* kNoMessage = "服务器数据错误";
    static constexpr const char* kNeedUpdateUserInfoNotification = "needUpdateUserInfo";

    // The submitter, not yet started (the crop screen adds its photo part first).
    static std::shared_ptr<TMFormDataSubmiter> makeSubmitter(
        const TMParams& fields, const std::shared_ptr<TMFormDataSubmiterDelegate>& delegate);
    // Shows "修改中" and starts the submitter.
    static void start(const std::shared_ptr<TMFormDataSubmiter>& submitter);
    // The failure text of an answer, or nullopt when the change was accepted.
    static std::optional<std::string> failureText(const std::shared_ptr<TMSerializable>& answer);
    // Ends the loading toast as described above.
    static void finish(const std::optional<std::string>& failure);
};
