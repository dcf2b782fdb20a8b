#pragma once
// The poem card: title and author of each poem (in property mode, the field the answer's tag names); "查看更多" with
// more than 3. A tapped line sends poemDetail. Sends updateViewLayout, poemSeeMore with its list.
//
// Least form: a card of lines (YVQACardView) fed with the same call as the card's own view.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/robot/YVQACardView.h"

class YVVersesObject;

class YVQAPoemView : public YVQACardView {
public:
    using YVQACardView::YVQACardView;
    // Property mode: each poem shows the field that the answer's tag names.
    void setBProperty(bool property) { bProperty = property; }
    void loadPoemData(const std::shared_ptr<YVVersesObject>& verses);
    bool bProperty = false;
    std::shared_ptr<YVVersesObject> verses;

protected:
    void rowClicked(size_t index) override;
    void seeMoreClicked() override;
};
