/*
 * Sends agree and disagree votes through one shared manager. Each method gives the inherited send
 * a function that makes the matching provider; send checks the ids, calls it and starts the
 * request. The provider member holds just the latest one, while earlier requests live on in the
 * base class's list.
 */
#include "Yovenaiphone/detail/YVAppreciateManager.h"

#include "Yovenaiphone/data/providers/YVAppreciateProvider.h"

namespace {
// Returns a reference, so creation and reset act on the same slot.
std::shared_ptr<YVAppreciateManager>& appreciateManagerSlot() {
    static std::shared_ptr<YVAppreciateManager> instance;
    return instance;
}
}  // namespace

std::shared_ptr<YVAppreciateManager> YVAppreciateManager::sharedManager() {
    auto& instance = appreciateManagerSlot();
    if (!instance) instance = std::make_shared<YVAppreciateManager>();
    return instance;
}

// The next sharedManager call makes a new manager; anyone still holding the old one keeps it
// alive.
void YVAppreciateManager::resetForTesting() { appreciateManagerSlot().reset(); }

void YVAppreciateManager::sendAgreeInfoByQidAid(const std::optional<std::string>& questionID,
                                                const std::optional<std::string>& answerID) {
    // Runs inside send and only if all ids are present, so a refused vote leaves `provider`
    // unchanged.
    send(Kind::Agree, questionID, answerID, [&](const auto& uid, const auto& qid, const auto& aid) {
        provider = YVAppreciateProvider::createWithUserIDQidAid(uid, qid, aid);
        return provider;
    });
}

void YVAppreciateManager::sendDisagreeInfoByQidAid(const std::optional<std::string>& questionID,
                                                   const std::optional<std::string>& answerID) {
    send(Kind::Disagree, questionID, answerID, [&](const auto& uid, const auto& qid, const auto& aid) {
        provider = YVAppreciateProvider::createDisagreeWithUserIDQidAid(uid, qid, aid);
        return provider;
    });
}
