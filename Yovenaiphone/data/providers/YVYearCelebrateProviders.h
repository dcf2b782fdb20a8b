#pragma once
// The anniversary campaign: the lucky-draw page ("anniv7/api/GetUser"), a red envelope's detail
// ("anniv7/api/GetLuckyMoney"), its share ("anniv7/api/Distribute") and joining ("AddUser").
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVYearCelebrateGetLuckyProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // init — "detail" = "true". Refresh.
    static std::shared_ptr<YVYearCelebrateGetLuckyProvider> create();
};

class YVLuckyDetailProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initWithlmid: — "lmid" = the red-envelope id, "self" = "true", "detail" = "true". Refresh.
    static std::shared_ptr<YVLuckyDetailProvider> createWithlmid(const OptionalText& luckyMoneyID);
};

class YVYearShareProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initWithlmid: — "lmid". Hands out the red envelope after a share: always sent.
    static std::shared_ptr<YVYearShareProvider> createWithlmid(const OptionalText& luckyMoneyID);
};

class YVYearCelebrateAddUserProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // init — "uid", "utype" = "1", "nickname", "pic" = the signed-in user's id, nickname and
    // photo (nothing at all without a signed-in user). Always sent.
    static std::shared_ptr<YVYearCelebrateAddUserProvider> create();
};
