#pragma once
// Feedback from the user ("feedback"). It posts the user's text to the service, so it is
// always sent, even when the screen asks for a cached GET: an earlier stored answer must never
// stand for feedback that was not delivered.
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVFeedBackProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initWithUserID:content: — "uid" (left out without a user id), "content" = the feedback text,
    // set pair by pair. Always sent.
    static std::shared_ptr<YVFeedBackProvider> createWithUserIDContent(const OptionalText& userID,
                                                                       const OptionalText& content);
};
