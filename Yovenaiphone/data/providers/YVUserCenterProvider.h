#pragma once
// The message box ("msgbox").
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVUserCenterProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initWithOffset:limit:bg: — "offset", "limit", "appledev" = the device token, then
    // "bg" = "true" only when the bg argument is the text "true". Cached when offline.
    static std::shared_ptr<YVUserCenterProvider> createWithOffsetLimitBg(int64_t offset, int64_t limit,
                                                                         const OptionalText& bg);
};
