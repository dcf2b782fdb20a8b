/*
 * Fetches the signed-in user's record through one provider at a time and reports the outcome to
 * the delegate. A new request drops the pending provider and starts another; the provider later
 * calls back with a result or an error, which counts only if it comes from the current provider_.
 * store_ is kept from the request until the answer, where it decides whether the login manager
 * takes the record.
 */
#include "Yovenaiphone/services/YVUserInfoManager.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVUserInfoProvider.h"
#include "Yovenaiphone/services/YVLoginManager.h"

namespace {
std::shared_ptr<YVUserInfoManager>& userInfoManagerSlot() {
    static std::shared_ptr<YVUserInfoManager> instance;
    return instance;
}
}  // namespace

std::shared_ptr<YVUserInfoManager> YVUserInfoManager::share() {
    auto& instance = userInfoManagerSlot();
    if (!instance) instance = std::make_shared<YVUserInfoManager>();
    return instance;
}

void YVUserInfoManager::resetForTesting() {
    if (auto& instance = userInfoManagerSlot()) instance->stopRequestUserInfo();
    userInfoManagerSlot().reset();
}

void YVUserInfoManager::getUserInfoCacheOrNotRetrieve(bool store, bool retrieve) {
    stopRequestUserInfo();
    store_ = store;
    const auto& user = YVLoginManager::sharedLoginManager()->userObject;
    provider_ = YVUserInfoProvider::createWithUserID(user ? user->dataID : std::nullopt);
    provider_->setDelegate(self<YVUserInfoManager>());
    if (retrieve)
        provider_->startRetrieve(true);
    else
        provider_->startRefresh();
}

void YVUserInfoManager::stopRequestUserInfo() {
    if (!provider_) return;
    // Detached before the release, because another holder of the provider could keep it running
    // after this reference is gone.
    provider_->setDelegate(nullptr);
    provider_.reset();
}

void YVUserInfoManager::modelDidFinishLoadWithResult(TMDataProvider* provider,
                                                     const std::shared_ptr<TMSerializable>& result) {
    if (!provider || provider != provider_.get()) return;
    // keep holds the manager alive should a callback drop its last owner. provider_ is cleared
    // ahead of the callbacks, so a request started inside one is not wiped out afterwards.
    auto keep = self<YVUserInfoManager>();
    provider_.reset();
    auto answer = std::dynamic_pointer_cast<YVUserContainerObject>(result);
    // No answer object or no result record reads as status 0; the missing user then fails.
    if (answer && answer->result && answer->result->status != 0) {
        if (auto d = delegate())
            d->getUserInfoFailedWithError(this, NSError(kErrorDomain, kErrorCode, kErrorDescription));
        return;
    }
    // The answer may be null here, when the result is missing or of another type; the listener
    // then gets the null first and the failure next.
    if (auto d = delegate()) d->getUserInfoDone(answer);
    if (!answer || !answer->user) {
        if (auto d = delegate())
            d->getUserInfoFailedWithError(this, NSError(kErrorDomain, kErrorCode, kErrorDescription));
        return;
    }
    if (!store_) return;
    YVLoginManager::sharedLoginManager()->updateUserData(answer->user);
    if (auto d = delegate()) d->updateUserInfoDone();
}

void YVUserInfoManager::modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) {
    if (!provider || provider != provider_.get()) return;
    auto keep = self<YVUserInfoManager>();
    provider_.reset();
    if (auto d = delegate()) d->getUserInfoFailedWithError(this, error);
}
