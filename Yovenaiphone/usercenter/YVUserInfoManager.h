#pragma once
// The signed-in user's record, fetched for one delegate (held weakly) — the least form the
// composer's reward panel needs. getUserInfoCacheOrNot drops a running fetch and starts a new
// one; an answer with status 0 goes to getUserInfoDone, then a missing user is reported as a
// failure, and otherwise, when asked to store, the record replaces the login manager's and
// updateUserInfoDone follows. Another status is a failure with domain "GetUserInfoError", code
// 250; a failed request passes its own error. stopRequestUserInfo drops the running fetch
// (nothing follows). Main thread only.
#include <memory>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"

class YVUserContainerObject;
class YVUserInfoProvider;
class YVUserInfoManager;

// Every operation is optional.
class YVUserInfoManagerDelegate {
public:
    virtual ~YVUserInfoManagerDelegate() = default;
    virtual void getUserInfoDone(const std::shared_ptr<YVUserContainerObject>& answer) {}
    virtual void getUserInfoFailedWithError(YVUserInfoManager* manager, const NSError& error) {}
    virtual void updateUserInfoDone() {}
};

class YVUserInfoManager : public NSObject, public TMDataProviderDelegate {
public:
    static constexpr const char* kErrorDomain = "GetUserInfoError";
    static constexpr int64_t kErrorCode = 250;
    static constexpr const char* kErrorDescription = "服务器数据错误,请退出重新登录";

    static std::shared_ptr<YVUserInfoManager> share();
    static void resetForTesting();

    std::shared_ptr<YVUserInfoManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<YVUserInfoManagerDelegate>& delegate) { delegate_ = delegate; }

    void getUserInfoCacheOrNot(bool store);
    void stopRequestUserInfo();
    bool isRequesting() const { return static_cast<bool>(provider_); }

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

private:
    std::weak_ptr<YVUserInfoManagerDelegate> delegate_;
    std::shared_ptr<YVUserInfoProvider> provider_;
    bool store_ = false;
};
