#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVRobotCardKinds.h"
#include "Yovenaiphone/robot/YVWorldTopView.h"

namespace yv::robotcard {

bool makeWorldTopCard(YVNewQAViewController& page, const Answer& cards) {
    if (!YVWorldTopView::showsAnything(cards.answer.sjzz)) return false;
    page.worldTopView = addCard<YVWorldTopView>(page, 510);
    page.worldTopView->updateContent(cards.answer.sjzz);
    page.placeCard(*page.worldTopView);
    return true;
}

}  // namespace yv::robotcard
