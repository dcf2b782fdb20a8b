#pragma once
// The signed-in user's own record ("user" with id = the signed-in user's id and appledev = the
// device token; neither without an id), fetched for one listener at a time (the delegate, held
// weakly and read when the answer arrives, so it may be set after the request started).
//
// Order of callbacks for one answer:
// - status 0 (a missing result record counts as 0): getUserInfoDone with the whole answer; then,
//   without a user record, getUserInfoFailedWithError (kErrorDomain, kErrorCode); with one and a
//   storing request, the login manager takes the record (updateUserData) and updateUserInfoDone
//   follows;
// - any other status (the session-expiry ones too): getUserInfoFailedWithError with the
//   manager's own error, never the service's message; nobody is signed out;
// - a transport failure: getUserInfoFailedWithError with the request's error unchanged.
// A new request abandons the pending one, whose answer then reaches nobody; stopRequestUserInfo
// abandons it with no callback. The manager shows nothing itself. Main thread only.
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

    // getUserInfoCacheOrNot: — the form every caller uses (retrieve NO).
    void getUserInfoCacheOrNot(bool store) { getUserInfoCacheOrNotRetrieve(store, false); }
    // getUserInfoCacheOrNot:retrieve: — with retrieve, the stored answer of the same request is
    // used when there is one (and answers a failed request); without, the service is asked.
    void getUserInfoCacheOrNotRetrieve(bool store, bool retrieve);
    void stopRequestUserInfo();
    bool isRequesting() const { return static_cast<bool>(provider_); }

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

private:
    std::weak_ptr<YVUserInfoManagerDelegate> delegate_;
    std::shared_ptr<YVUserInfoProvider> provider_;
    bool store_ = false;
};
