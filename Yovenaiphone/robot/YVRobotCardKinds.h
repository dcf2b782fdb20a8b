#pragma once
// The kinds of answer card the robot's answer may bring, each made by a small maker in a file of
// its own (YVRobot<Kind>Card.cpp), and the one table (kinds()) that lists them in the order the
// answer page makes them. A new kind of card is its maker's file and one row of the table (with
// the maker's declaration beside it), plus the page's member that holds the card and the card's
// place in the page's stacking order.
//
// A maker reads the answer; when the answer has something for its card, it makes the card, puts
// it on the page (addCard), fills it, places it in the stack (YVNewQAViewController::placeCard)
// and answers true; otherwise it makes nothing and answers false. Cards are held by the page,
// which stacks them (cardsInOrder) and answers their taps.
#include <memory>
#include <span>
#include <vector>

#include "Yovenaiphone/robot/YVNewQAViewController.h"
#include "Yovenaiphone/robot/YVQACardView.h"

class YVQANewContainerObject;
class YVQAReplyObject;

namespace yv::robotcard {

// What the makers read of one answer.
struct Answer {
    YVQANewContainerObject& answer;
    // The encyclopedia entries and paragraphs that show anything.
    std::vector<std::shared_ptr<YVQAReplyObject>> baike, baikepara;
};

using Maker = bool (*)(YVNewQAViewController& page, const Answer& answer);

// Every maker, in the fixed order in which the page makes the cards (their stacking order is the
// page's cardsInOrder).
std::span<const Maker> kinds();

// A new card of the class, 310 wide and `height` high at x 5 and the page's stacking offset, with
// the page as its delegate, added to the page's scroll view.
template <class Card>
std::shared_ptr<Card> addCard(YVNewQAViewController& page, double height) {
    auto card = YVQACardView::create<Card>(CGRectMake(5, page.ctlOffset, 310, height));
    card->setDelegate(page.self<YVNewQAViewController>());
    page.m_scrollView->addSubview(card);
    return card;
}

}  // namespace yv::robotcard
