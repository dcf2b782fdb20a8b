/*
 * Keeps one shared sender of adoptions and gives it the request to send. The checks, the loading
 * toast and the handling of the outcome come from the base class; this class only names the kind
 * of action and builds the provider.
 */
#include "Yovenaiphone/detail/YVAdoptForQuestionDetailManager.h"

#include "Yovenaiphone/data/providers/YVAdoptProvider.h"

namespace {
// Returned by reference, so that creating and resetting act on the same pointer.
std::shared_ptr<YVAdoptForQuestionDetailManager>& adoptForDetailSlot() {
    static std::shared_ptr<YVAdoptForQuestionDetailManager> instance;
    return instance;
}
}  // namespace

std::shared_ptr<YVAdoptForQuestionDetailManager> YVAdoptForQuestionDetailManager::sharedManager() {
    auto& instance = adoptForDetailSlot();
    if (!instance) instance = std::make_shared<YVAdoptForQuestionDetailManager>();
    return instance;
}

// Drops only the slot's own reference: a caller that still holds the old manager keeps it alive,
// while the next sharedManager() makes a new one.
void YVAdoptForQuestionDetailManager::resetForTesting() { adoptForDetailSlot().reset(); }

void YVAdoptForQuestionDetailManager::sendAdoptInfoByQidAid(const std::optional<std::string>& questionID,
                                                            const std::optional<std::string>& answerID) {
    send(Kind::Adopt, questionID, answerID, [&](const auto& uid, const auto& qid, const auto& aid) {
        provider = YVAdoptProvider::createWithUserIDQidAid(uid, qid, aid);
        return provider;
    });
}
