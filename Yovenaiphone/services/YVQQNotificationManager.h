#pragma once
// The one place that switches the user's QQ message reminder on or off at the server: a
// "setuser" form post with the single field qqremind = "true" or "false" under the full-screen
// loading cover. A refused switch (or one without an answer) is shown as a toast (the spinner
// toast, when one is up, ends with it) and calls the completion with NO; an accepted one calls it
// with YES and then fetches the signed-in user's record again (under the cover "加载中"), stores
// it in the login manager and, when that call asked for it, posts "infoChangedQQNotif" (no
// object).
//
// Each call is a request of its own with its own completion and notify flag. A call made while
// another is still running (its switch or its refetch) replaces it: the replaced request's answer
// reaches nothing, so its completion is never called and its flag posts nothing. Completions run
// on the main thread, at most once. Main thread only.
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
    // Ends the current switch request: no message is success.
    void onUpdateFinished(const std::optional<std::string>& message);

    void submitterDidFinishLoadWithResult(TMFormDataSubmiter* submitter,
                                          const std::shared_ptr<TMSerializable>& result) override;
    void submitterDidFinishLoadWithError(TMFormDataSubmiter* submitter, const NSError& error) override;
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

    std::shared_ptr<TMFormDataSubmiter> submitter;  // the current switch request
    bool successedNotifi = false;                   // the current request posts "infoChangedQQNotif"
    std::shared_ptr<YVUserInfoProvider> provider;   // the current request's user refetch
    bool QQNotificationOpen = false;                // carried, neither set nor read here

private:
    void complete(bool succeeded);
    void showFailure(const std::string& message);
    // Lets go of the running switch and refetch; their answers reach nothing.
    void abandonRunning();
    Completion completion_;  // the current request's, cleared once called
};
