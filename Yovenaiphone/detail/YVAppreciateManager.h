#pragma once
// The process-wide sender of votes on answers: "agree" with the signed-in user's id, the question
// id and the answer id ("negate" = "true" for a disagree), always from the network. Outcomes,
// toasts and notifications: YVAnswerActionSender. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/detail/YVAnswerActionSender.h"

class YVAppreciateProvider;

class YVAppreciateManager : public YVAnswerActionSender {
public:
    static std::shared_ptr<YVAppreciateManager> sharedManager();
    static void resetForTesting();

    // The provider of the request sent last.
    std::shared_ptr<YVAppreciateProvider> provider;

    void sendAgreeInfoByQidAid(const std::optional<std::string>& questionID,
                               const std::optional<std::string>& answerID);
    void sendDisagreeInfoByQidAid(const std::optional<std::string>& questionID,
                                  const std::optional<std::string>& answerID);
};
