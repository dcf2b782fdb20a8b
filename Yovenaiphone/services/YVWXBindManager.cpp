#include "Yovenaiphone/services/YVWXBindManager.h"

#include "Yovenaiphone/data/models/YVWXBindObject.h"
#include "Yovenaiphone/data/providers/YVWXBindProvider.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/foundation/RunLoop.h"

namespace {
std::shared_ptr<YVWXBindManager>& bindManagerSlot() {
    static std::shared_ptr<YVWXBindManager> instance;
    return instance;
}
}  // namespace

std::shared_ptr<YVWXBindManager> YVWXBindManager::shareManager() {
    auto& instance = bindManagerSlot();
    if (!instance) instance = std::make_shared<YVWXBindManager>();
    return instance;
}

void YVWXBindManager::resetForTesting() {
    auto& instance = bindManagerSlot();
    if (instance && instance->provider_) instance->provider_->setDelegate(nullptr);
    instance.reset();
}

void YVWXBindManager::wxBindCheck(Completion completion, Unanswered unanswered) {
    // A check that an older one is still waiting for replaces it: the older answer is dropped,
    // and its caller hears that it will get none.
    giveUp();
    completion_ = std::move(completion);
    unanswered_ = std::move(unanswered);
    if (provider_) provider_->setDelegate(nullptr);
    provider_.reset();
    auto openID = YVLoginManager::sharedLoginManager()->openID;
    if (!openID) {
        giveUp();
        return;
    }
    auto provider = YVWXBindProvider::createWithUnionID(openID);
    provider_ = provider;
    provider->setDelegate(self<YVWXBindManager>());
    provider->start();
}

void YVWXBindManager::modelDidFinishLoadWithResult(TMDataProvider* provider,
                                                   const std::shared_ptr<TMSerializable>& result) {
    if (provider != provider_.get()) return;
    provider_.reset();
    auto answer = std::dynamic_pointer_cast<YVWXBindObject>(result);
    if (!answer) {
        giveUp();
        return;
    }
    unanswered_ = nullptr;
    if (completion_) completion_(answer->bindWeixin);
}

void YVWXBindManager::modelDidFinishLoadWithError(TMDataProvider* provider, const NSError&) {
    if (provider != provider_.get()) return;
    provider_.reset();
    giveUp();
}

void YVWXBindManager::giveUp() {
    if (!unanswered_) return;
    // Later, so that a caller hears it after its own call has returned, as it would an answer.
    yv::RunLoop::main().post([done = std::move(unanswered_)] { done(); });
    unanswered_ = nullptr;
}
