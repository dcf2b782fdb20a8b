#pragma once
// Whether the signed-in WeChat user follows the service's WeChat public account, asked of the
// service ("weixin/checkWxBind.jsp" with the login manager's openID as "unionId"). Its callers
// (the login screen, the application delegate, the message box) record the answer themselves.
// Main thread only.
#include <functional>
#include <memory>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "platform/foundation/NSObject.h"

class TMDataProvider;

class YVWXBindManager : public NSObject, public TMDataProviderDelegate {
public:
    using Completion = std::function<void(bool bound)>;
    using Unanswered = std::function<void()>;

    // The one manager of the process, made on first use.
    static std::shared_ptr<YVWXBindManager> shareManager();
    // Drops the manager and the check it waits for, unanswered and unheard (tests, between cases).
    static void resetForTesting();

    // Keeps the completion (replacing an earlier one); with an openID sends the check and calls
    // the completion on the main thread with the answer's bindWeixin. Without openID, or when
    // the request fails, the completion is not called.
    //
    // A caller that must hear the end of its check either way also gives `unanswered`: it is
    // called instead, later on the main thread, when there is no openID, when the request fails,
    // or when a newer check replaces this one before its answer.
    void wxBindCheck(Completion completion, Unanswered unanswered = nullptr);

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

private:
    // Calls the pending check's `unanswered` (once), on a later turn of the main run loop.
    void giveUp();

    Completion completion_;
    Unanswered unanswered_;
    std::shared_ptr<TMDataProvider> provider_;
};
