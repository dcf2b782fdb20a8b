#include "Yovenaiphone/data/models/YVKeylessCoder.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVQAPoemView.h"
#include "Yovenaiphone/robot/YVRobotCardKinds.h"

namespace yv::robotcard {

std::optional<Card> makePoemCard(const Answer& cards, const Context& context) {
    if (!cards.answer.verses) return std::nullopt;
    auto card = makeView<YVQAPoemView>(context, 210);
    card->setBProperty(cards.answer.verses->tag.has_value());
    // The longer list gets copies: closing its rows leaves the card's rows as they are.
    card->longerList = YVArchivedCopy(cards.answer.verses->verse);
    card->loadPoemData(cards.answer.verses);
    return Card{card};
}

}  // namespace yv::robotcard
