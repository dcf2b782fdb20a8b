#pragma once
// The idiom card: name and meaning of each idiom; "查看更多" with more than 3. A tapped line asks for its lemma
// (baikeSeeMore). Sends updateViewLayout, idiomSeeMore with its list.
//
// Least form: a card of lines (YVQACardView) fed with the same call as the card's own view.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/robot/YVQACardView.h"

class YVIdiomsObject;

class YVChengyuView : public YVQACardView {
public:
    using YVQACardView::YVQACardView;
    void loadIdiomData(const std::shared_ptr<YVIdiomsObject>& idioms);
    std::shared_ptr<YVIdiomsObject> idioms;

protected:
    void rowClicked(size_t index) override;
    void seeMoreClicked() override;
};
