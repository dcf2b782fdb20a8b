#include "Yovenaiphone/data/providers/YVFeedBackProvider.h"

#include "Yovenaiphone/data/models/YVFeedBackContainerObject.h"

std::shared_ptr<YVFeedBackProvider> YVFeedBackProvider::createWithUserIDContent(const OptionalText& userID,
                                                                                const OptionalText& content) {
    // Pair by pair: a signed-out user's feedback leaves "uid" out and still carries its text.
    TMParams params;
    if (userID) params.set("uid", *userID);
    if (content) params.set("content", *content);
    return std::make_shared<YVFeedBackProvider>("feedback", params, &YVFeedBackContainerObject::classInfo(),
                                                YVStartRule::AlwaysSent);
}
