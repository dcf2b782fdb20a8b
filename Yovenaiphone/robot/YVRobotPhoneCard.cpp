/*
 * Turns an answer's telephone record into a card and logs its showing as a page entry; without
 * that record there is neither a card nor a statistic.
 */
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVQAPhoneView.h"
#include "Yovenaiphone/robot/YVRobotCardKinds.h"

namespace yv::robotcard {

std::optional<Card> makePhoneCard(const Answer& cards, const Context& context) {
    if (!cards.answer.firmtel) return std::nullopt;
    auto card = makeView<YVQAPhoneView>(context, 10);
    YVStatisticsManager::enterPageExtra("YVQAPhoneView", std::nullopt);
    card->updatePhoneList(cards.answer.firmtel);
    return Card{card};
}

}  // namespace yv::robotcard
