#pragma once
// Acrostic poems ("poem"); the screen builds the parameters and names the answer class.
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVAcrosticProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initWithParams:andDataObjectClass: — the caller's map and answer class. Refresh.
    static std::shared_ptr<YVAcrosticProvider> createWithParamsAndDataObjectClass(const TMParams& params,
                                                                                  const TMClassInfo* dataObjectClass);
};
