#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVRobotCardKinds.h"
#include "Yovenaiphone/robot/YVWorldTopView.h"

namespace yv::robotcard {

std::optional<Card> makeWorldTopCard(const Answer& cards, const Context& context) {
    if (!YVWorldTopView::showsAnything(cards.answer.sjzz)) return std::nullopt;
    auto card = makeView<YVWorldTopView>(context, 510);
    card->updateContent(cards.answer.sjzz);
    // The records leave a short list of recommended questions its ask footer.
    return Card{card, false};
}

}  // namespace yv::robotcard
