/*
 * Turns an answer's riddles into a filled card and logs its making as a button click; an answer
 * without riddles yields nothing and leaves no trace in the statistics.
 */
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVRiddleView.h"
#include "Yovenaiphone/robot/YVRobotCardKinds.h"

namespace yv::robotcard {

std::optional<Card> makeRiddleCard(const Answer& cards, const Context& context) {
    if (!cards.answer.riddles) return std::nullopt;
    auto card = makeView<YVRiddleView>(context, 10);
    YVStatisticsManager::buttonClickedAtPageExtra("riddleDetail", "YVQARiddleView", std::nullopt);
    card->loadRiddleData(cards.answer.riddles);
    return Card{card};
}

}  // namespace yv::robotcard
