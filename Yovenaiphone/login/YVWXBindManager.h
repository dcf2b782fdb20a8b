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

    // The one manager of the process, made on first use.
    static std::shared_ptr<YVWXBindManager> shareManager();

    // Keeps the completion (replacing an earlier one); with an openID sends the check and calls
    // the completion on the main thread with the answer's bindWeixin. Without openID, or when
    // the request fails, the completion is not called.
    void wxBindCheck(Completion completion);

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

private:
    Completion completion_;
    std::shared_ptr<TMDataProvider> provider_;
};
