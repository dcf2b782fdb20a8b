#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVRiddleView.h"
#include "Yovenaiphone/robot/YVRobotCardKinds.h"

namespace yv::robotcard {

bool makeRiddleCard(YVNewQAViewController& page, const Answer& cards) {
    if (!cards.answer.riddles) return false;
    page.riddleView = addCard<YVRiddleView>(page, 10);
    YVStatisticsManager::buttonClickedAtPageExtra("riddleDetail", "YVQARiddleView", std::nullopt);
    page.riddleView->loadRiddleData(cards.answer.riddles);
    page.placeCard(*page.riddleView);
    return true;
}

}  // namespace yv::robotcard
