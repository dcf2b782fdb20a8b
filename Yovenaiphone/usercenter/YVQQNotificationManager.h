#pragma once
// The one place that switches the user's QQ message reminder on or off at the server: a
// "setuser" form post with the single field qqremind = "true" or "false" under the full-screen
// loading cover. A refused switch ends the toast centre's spinner toast with the service's
// message and calls the completion with NO; an accepted one calls it with YES and then fetches
// the signed-in user's record again (under the cover "加载中"), stores it in the login manager
// and, when asked to, posts "infoChangedQQNotif" (no object). A switch that fails without an
// answer calls the completion with NO.
//
// One completion slot and one notify flag for the process: each call replaces them, and an
// earlier request that is still running ends with the latest call's. Completions run on the
// main thread. Main thread only.
#include <functional>
#include <memory>
#include <optional>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "TMCommon/TMModel/TMFormDataSubmiterDelegate.h"
#include "platform/foundation/NSObject.h"

class TMFormDataSubmiter;
class YVUserInfoProvider;

class YVQQNotificationManager : public NSObject, public TMFormDataSubmiterDelegate, public TMDataProviderDelegate {
public:
    using Completion = std::function<void(bool succeeded)>;

    static constexpr const char* kInfoChangedQQNotification = "infoChangedQQNotif";
    static constexpr const char* kNoAnswerMessage = "服务器数据不可用";
    static constexpr const char* kNoMessageMessage = "服务器数据错误";

    static std::shared_ptr<YVQQNotificationManager> shareManager();
    // A new shared manager for the next test.
    static void resetForTesting();

    // openQQNotification:withSuccessNotifi:succeed: — the entry every caller uses.
    void openQQNotificationWithSuccessNotifiSucceed(bool open, bool notify, Completion completion);
    // openQQNotification:succeed:
    void openQQNotificationSucceed(bool open, Completion completion);
    // openQQNotification: — sends the switch request.
    void openQQNotification(bool open);
    // Ends a switch request: no message is success.
    void onUpdateFinished(const std::optional<std::string>& message);

    void submitterDidFinishLoadWithResult(TMFormDataSubmiter* submitter,
                                          const std::shared_ptr<TMSerializable>& result) override;
    void submitterDidFinishLoadWithError(TMFormDataSubmiter* submitter, const NSError& error) override;
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

    std::shared_ptr<TMFormDataSubmiter> submitter;  // the switch request in flight
    bool successedNotifi = false;                   // post "infoChangedQQNotif" after the refetch
    std::shared_ptr<YVUserInfoProvider> provider;   // the user request in flight
    bool QQNotificationOpen = false;                // carried, neither set nor read here

private:
    void complete(bool succeeded);
    Completion completion_;
};
