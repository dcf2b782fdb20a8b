#pragma once
// The kinds of answer card the robot's answer may bring, each made by a small maker in a file of
// its own (YVRobot<Kind>Card.cpp), and the one table (kinds()) that lists them in the order the
// answer page makes and stacks them. A new kind of card is its maker's file and one row of the
// table (with the maker's declaration beside it); docs/adding-a-screen.md says how.
//
// A maker reads the answer and what the page lets it read (Context); when the answer has
// something for its card, it makes the card, fills it and gives it back (Card, a value);
// otherwise it gives nothing. A maker never touches the page: the page adds the card to its
// scroll view, keeps it in table order, stacks it (YVNewQAViewController::cardsInOrder) and
// answers its taps (YVQACardDelegate).
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Yovenaiphone/robot/YVQACardView.h"

class UIView;
class YVQANewContainerObject;
class YVQAReplyObject;
class YVQAWebView;

namespace yv::robotcard {

// What the makers read of one answer.
struct Answer {
    YVQANewContainerObject& answer;
    // The encyclopedia entries and paragraphs that show anything.
    std::vector<std::shared_ptr<YVQAReplyObject>> baike, baikepara;
};

// What a maker may read of the page and call back on it.
struct Context {
    // Where the page's next card starts (the stacking offset) and a card's width; a card stands
    // at x 5.
    double top = 0;
    double width = 310;
    // The page, as every card's delegate (held weakly by the cards).
    std::shared_ptr<YVQACardDelegate> delegate;
    // Loads the web results card's page from `url` once the dispatch is over (on the main queue;
    // a new question drops it).
    std::function<void(const std::shared_ptr<YVQAWebView>& card, const std::optional<std::string>& url)> loadWebResults;
};

// One card an answer brought.
struct Card {
    std::shared_ptr<UIView> view;
    // Whether the card answers the question: beside none that does, a short list of recommended
    // questions ends in its own ask footer instead of the page's bar (the world records do not).
    bool answers = true;
};

using Maker = std::optional<Card> (*)(const Answer& answer, const Context& context);

// Where a kind's cards stack against the recommended questions, which the page adds after every
// maker has run.
enum class Place { aboveQuestions, belowQuestions };

struct Kind {
    Maker make;
    Place place = Place::aboveQuestions;
};

// Every kind, in the fixed order in which the page makes and stacks the cards.
std::span<const Kind> kinds();

// A new card of the class, context.width wide and `height` high at x 5 and the stacking offset,
// with the page as its delegate.
template <class CardView>
std::shared_ptr<CardView> makeView(const Context& context, double height) {
    auto card = YVQACardView::create<CardView>(CGRectMake(5, context.top, context.width, height));
    card->setDelegate(context.delegate);
    return card;
}

}  // namespace yv::robotcard
