#include "Yovenaiphone/data/models/YVKeylessCoder.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVQAPoemView.h"
#include "Yovenaiphone/robot/YVRobotCardKinds.h"

namespace yv::robotcard {

bool makePoemCard(YVNewQAViewController& page, const Answer& cards) {
    if (!cards.answer.verses) return false;
    page.poemView = addCard<YVQAPoemView>(page, 210);
    page.poemView->setBProperty(cards.answer.verses->tag.has_value());
    // The longer list gets copies: closing its rows leaves the card's rows as they are.
    page.poemsArray = YVArchivedCopy(cards.answer.verses->verse);
    page.poemView->loadPoemData(cards.answer.verses);
    page.placeCard(*page.poemView);
    return true;
}

}  // namespace yv::robotcard
