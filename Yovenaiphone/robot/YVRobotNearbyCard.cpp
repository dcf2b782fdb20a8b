#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVQANearlyView.h"
#include "Yovenaiphone/robot/YVRobotCardKinds.h"

namespace yv::robotcard {

// The nearby places: the answer's first "vr" entry is a search of shops. (The other entries of
// that kind are the vertical card's, YVRobotVerticalCard.cpp.)
std::optional<Card> makeNearbyCard(const Answer& cards, const Context& context) {
    const auto& vr = cards.answer.vr;
    if (vr.empty() || vr.front()->vrsubtype != "搜索商户") return std::nullopt;
    auto card = makeView<YVQANearlyView>(context, 360);
    card->updateNearlyList(vr.front());
    return Card{card};
}

}  // namespace yv::robotcard
