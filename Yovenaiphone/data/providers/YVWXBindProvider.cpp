/*
 * Builds the "weixin/checkWxBind.jsp" request; an absent union id leaves it without parameters.
 */
#include "Yovenaiphone/data/providers/YVWXBindProvider.h"

#include "Yovenaiphone/data/models/YVWXBindObject.h"

std::shared_ptr<YVWXBindProvider> YVWXBindProvider::createWithUnionID(const OptionalText& unionID) {
    return std::make_shared<YVWXBindProvider>("weixin/checkWxBind.jsp", YVParamsUntilAbsent({{"unionId", unionID}}),
                                              &YVWXBindObject::classInfo(), YVStartRule::Refresh);
}
