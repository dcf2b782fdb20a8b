#pragma once
// The process-wide sender of the adoption of an answer: "select" with the signed-in user's id,
// the question id and the answer id, always from the network. Outcomes, toasts and
// notifications: YVAnswerActionSender. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/detail/YVAnswerActionSender.h"

class YVAdoptProvider;

class YVAdoptForQuestionDetailManager : public YVAnswerActionSender {
public:
    static std::shared_ptr<YVAdoptForQuestionDetailManager> sharedManager();
    static void resetForTesting();

    // The provider of the request sent last.
    std::shared_ptr<YVAdoptProvider> provider;

    void sendAdoptInfoByQidAid(const std::optional<std::string>& questionID,
                               const std::optional<std::string>& answerID);
};
