#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVQAPhoneView.h"
#include "Yovenaiphone/robot/YVRobotCardKinds.h"

namespace yv::robotcard {

bool makePhoneCard(YVNewQAViewController& page, const Answer& cards) {
    if (!cards.answer.firmtel) return false;
    page.phoneView = addCard<YVQAPhoneView>(page, 10);
    YVStatisticsManager::enterPageExtra("YVQAPhoneView", std::nullopt);
    page.phoneView->updatePhoneList(cards.answer.firmtel);
    page.placeCard(*page.phoneView);
    return true;
}

}  // namespace yv::robotcard
