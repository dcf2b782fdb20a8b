#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVQABaikeView.h"
#include "Yovenaiphone/robot/YVRobotCardKinds.h"

// The encyclopedia cards: plain entries, paragraphs, and a lone weighted entry. A page may hold
// more than one (paragraphs after plain entries); every one is kept and stacked.
namespace yv::robotcard {

namespace {

using Entries = std::vector<std::shared_ptr<YVQAReplyObject>>;

void addBaikeCard(YVNewQAViewController& page, const Entries& entries, bool paragraphs, bool weight) {
    auto card = addCard<YVQABaikeView>(page, 10);
    page.baikeView = card;
    page.baikeViews.push_back(card);
    if (paragraphs) card->setBBaikeParagrph(true);
    card->setWeight(weight);
    card->updateData(entries);
    page.placeCard(*card);
}

}  // namespace

bool makeBaikeCard(YVNewQAViewController& page, const Answer& cards) {
    const auto& baike = cards.baike;
    if (baike.empty()) return false;
    if (baike.size() >= 2) {
        Entries unweighted;
        for (auto& e : baike)
            if (!e->weight) unweighted.push_back(e);
        // Only weighted entries leave the card nothing to show: no card.
        if (unweighted.empty()) return false;
        addBaikeCard(page, unweighted, false, false);
        return true;
    }
    // A lone weighted entry is the weighted card's (makeWeightedBaikeCard), which comes later.
    if (baike.front()->weight) return false;
    addBaikeCard(page, baike, false, false);
    return true;
}

bool makeBaikeParagraphCard(YVNewQAViewController& page, const Answer& cards) {
    if (cards.baikepara.empty()) return false;
    addBaikeCard(page, cards.baikepara, true, false);
    return true;
}

bool makeWeightedBaikeCard(YVNewQAViewController& page, const Answer& cards) {
    if (cards.baike.size() != 1 || !cards.baike.front()->weight) return false;
    addBaikeCard(page, cards.baike, false, true);
    return true;
}

}  // namespace yv::robotcard
