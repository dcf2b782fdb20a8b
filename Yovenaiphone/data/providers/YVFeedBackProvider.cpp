#include "Yovenaiphone/data/providers/YVFeedBackProvider.h"

#include "Yovenaiphone/data/models/YVFeedBackContainerObject.h"

std::shared_ptr<YVFeedBackProvider> YVFeedBackProvider::createWithUserIDContent(const OptionalText& userID,
                                                                                const OptionalText& content) {
    return std::make_shared<YVFeedBackProvider>("feedback",
                                                YVParamsUntilAbsent({{"uid", userID}, {"content", content}}),
                                                &YVFeedBackContainerObject::classInfo(), YVStartRule::AlwaysSent);
}
