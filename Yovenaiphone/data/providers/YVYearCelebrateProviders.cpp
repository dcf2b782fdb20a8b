/*
 * Builds the four campaign requests, each as a provider class of its own. The two that read use
 * the Refresh rule; the two that change something, sharing and joining, use AlwaysSent. Only
 * joining takes data from the session; the others work from fixed texts and the id passed in.
 */
#include "Yovenaiphone/data/providers/YVYearCelebrateProviders.h"

#include "Yovenaiphone/data/YVSession.h"
#include "Yovenaiphone/data/models/YV7YearAddUserContainerObject.h"
#include "Yovenaiphone/data/models/YV7YearLuckyItemContainerObject.h"
#include "Yovenaiphone/data/models/YVLuckyDetailContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"

std::shared_ptr<YVYearCelebrateGetLuckyProvider> YVYearCelebrateGetLuckyProvider::create() {
    return std::make_shared<YVYearCelebrateGetLuckyProvider>(
        "anniv7/api/GetUser", YVParamsUntilAbsent({{"detail", "true"}}), &YV7YearLuckyItemContainerObject::classInfo(),
        YVStartRule::Refresh);
}

// "lmid" stands first, so an absent id also drops the two fixed flags.
std::shared_ptr<YVLuckyDetailProvider> YVLuckyDetailProvider::createWithlmid(const OptionalText& luckyMoneyID) {
    return std::make_shared<YVLuckyDetailProvider>(
        "anniv7/api/GetLuckyMoney", YVParamsUntilAbsent({{"lmid", luckyMoneyID}, {"self", "true"}, {"detail", "true"}}),
        &YVLuckyDetailContainerObject::classInfo(), YVStartRule::Refresh);
}

// Its result is a plain status container, the class the answer actions use as well.
std::shared_ptr<YVYearShareProvider> YVYearShareProvider::createWithlmid(const OptionalText& luckyMoneyID) {
    return std::make_shared<YVYearShareProvider>("anniv7/api/Distribute", YVParamsUntilAbsent({{"lmid", luckyMoneyID}}),
                                                 &YVStatusContainerObject::classInfo(), YVStartRule::AlwaysSent);
}

// The user is read once, so the three values come from the same record. Order matters, since the
// first absent value ends the list: a user with an id and a photo but no nickname sends "uid" and
// "utype" only, without "pic".
std::shared_ptr<YVYearCelebrateAddUserProvider> YVYearCelebrateAddUserProvider::create() {
    auto user = YVSession::current().userObject;
    const OptionalText none;
    return std::make_shared<YVYearCelebrateAddUserProvider>(
        "AddUser",
        YVParamsUntilAbsent({{"uid", user ? user->dataID : none},
                             {"utype", "1"},
                             {"nickname", user ? user->nickname : none},
                             {"pic", user ? user->photo : none}}),
        &YV7YearAddUserContainerObject::classInfo(), YVStartRule::AlwaysSent);
}
