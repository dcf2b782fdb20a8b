#pragma once
// The process-wide quiet adopter: sends "select" with the signed-in user's id, the question id
// and the answer id, always from the network, under the loading toast "加载中...", and reports
// the outcome only as a toast ("采纳成功", the service's message, or "服务器数据错误"; a request
// error shows its description). It posts no notification: a screen that adopts through it and
// must refresh does so itself. The question detail screens use YVAdoptForQuestionDetailManager,
// which also announces the success. Main thread only.
#include <memory>

#include "Yovenaiphone/detail/YVAdoptForQuestionDetailManager.h"

class YVAdoptManager : public YVAdoptForQuestionDetailManager {
public:
    YVAdoptManager();
    static std::shared_ptr<YVAdoptManager> sharedManager();
    static void resetForTesting();
    // sendAdoptInfoByQidAid and provider: as the detail screens' adopter.
};
