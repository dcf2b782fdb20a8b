/*
 * Runs one public-account check at a time and hands its answer to the completion stored last. The
 * provider in provider_ marks the current check, and callbacks from any other provider are
 * ignored.
 */
#include "Yovenaiphone/login/YVWXBindManager.h"

#include "Yovenaiphone/data/models/YVWXBindObject.h"
#include "Yovenaiphone/data/providers/YVWXBindProvider.h"
#include "Yovenaiphone/login/YVLoginManager.h"

std::shared_ptr<YVWXBindManager> YVWXBindManager::shareManager() {
    static auto instance = std::make_shared<YVWXBindManager>();  // thread-safe static initialisation
    return instance;
}

void YVWXBindManager::wxBindCheck(Completion completion) {
    completion_ = std::move(completion);
    auto openID = YVLoginManager::sharedLoginManager()->openID;
    if (!openID) return;
    // A check that an older one is still waiting for replaces it: the older answer is dropped.
    if (provider_) provider_->setDelegate(nullptr);
    auto provider = YVWXBindProvider::createWithUnionID(openID);
    // Stored before start(), so that even an answer arriving during that call is recognised as the
    // current one.
    provider_ = provider;
    provider->setDelegate(self<YVWXBindManager>());
    provider->start();
}

void YVWXBindManager::modelDidFinishLoadWithResult(TMDataProvider* provider,
                                                   const std::shared_ptr<TMSerializable>& result) {
    if (provider != provider_.get()) return;
    // Cleared before the completion runs, so by then no check counts as running.
    provider_.reset();
    // A result of another type ends the check without calling the completion.
    auto answer = std::dynamic_pointer_cast<YVWXBindObject>(result);
    if (answer && completion_) completion_(answer->bindWeixin);
}

// An error from a replaced provider leaves the newer check running. completion_ stays stored,
// uncalled.
void YVWXBindManager::modelDidFinishLoadWithError(TMDataProvider* provider, const NSError&) {
    if (provider == provider_.get()) provider_.reset();
}
