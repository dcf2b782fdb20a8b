#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVKeylessCoder.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVChengyuView.h"
#include "Yovenaiphone/robot/YVRobotCardKinds.h"

namespace yv::robotcard {

std::optional<Card> makeIdiomCard(const Answer& cards, const Context& context) {
    if (!cards.answer.idioms) return std::nullopt;
    auto card = makeView<YVChengyuView>(context, 210);
    YVStatisticsManager::enterPageExtra("YVChengyuView", std::nullopt);
    // The longer list gets copies: closing its rows leaves the card's rows as they are.
    card->longerList = YVArchivedCopy(cards.answer.idioms->idiom);
    card->loadIdiomData(cards.answer.idioms);
    return Card{card};
}

}  // namespace yv::robotcard
