#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVQABaikeView.h"
#include "Yovenaiphone/robot/YVRobotCardKinds.h"

// The encyclopedia cards: plain entries, paragraphs, and a lone weighted entry. A page may hold
// more than one (paragraphs after plain entries); every one is kept and stacked.
namespace yv::robotcard {

namespace {

using Entries = std::vector<std::shared_ptr<YVQAReplyObject>>;

Card baikeCard(const Context& context, const Entries& entries, bool paragraphs, bool weight) {
    auto card = makeView<YVQABaikeView>(context, 10);
    if (paragraphs) card->setBBaikeParagrph(true);
    card->setWeight(weight);
    card->updateData(entries);
    return {card};
}

}  // namespace

std::optional<Card> makeBaikeCard(const Answer& cards, const Context& context) {
    const auto& baike = cards.baike;
    if (baike.empty()) return std::nullopt;
    if (baike.size() >= 2) {
        Entries unweighted;
        for (auto& e : baike)
            if (!e->weight) unweighted.push_back(e);
        // Only weighted entries leave the card nothing to show: no card.
        if (unweighted.empty()) return std::nullopt;
        return baikeCard(context, unweighted, false, false);
    }
    // A lone weighted entry is the weighted card's (makeWeightedBaikeCard), which comes later.
    if (baike.front()->weight) return std::nullopt;
    return baikeCard(context, baike, false, false);
}

std::optional<Card> makeBaikeParagraphCard(const Answer& cards, const Context& context) {
    if (cards.baikepara.empty()) return std::nullopt;
    return baikeCard(context, cards.baikepara, true, false);
}

std::optional<Card> makeWeightedBaikeCard(const Answer& cards, const Context& context) {
    if (cards.baike.size() != 1 || !cards.baike.front()->weight) return std::nullopt;
    return baikeCard(context, cards.baike, false, true);
}

}  // namespace yv::robotcard
