#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVKeylessCoder.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVChengyuView.h"
#include "Yovenaiphone/robot/YVRobotCardKinds.h"

namespace yv::robotcard {

bool makeIdiomCard(YVNewQAViewController& page, const Answer& cards) {
    if (!cards.answer.idioms) return false;
    page.idiomView = addCard<YVChengyuView>(page, 210);
    YVStatisticsManager::enterPageExtra("YVChengyuView", std::nullopt);
    // The longer list gets copies: closing its rows leaves the card's rows as they are.
    page.idiomsArray = YVArchivedCopy(cards.answer.idioms->idiom);
    page.idiomView->loadIdiomData(cards.answer.idioms);
    page.placeCard(*page.idiomView);
    return true;
}

}  // namespace yv::robotcard
