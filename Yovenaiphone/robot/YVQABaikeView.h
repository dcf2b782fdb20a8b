#pragma once
// The encyclopedia card: the entries' titles (paragraph mode: the paragraphs' titles); a tapped line sends baikeSeeMore
// with the entry's lemma id (paragraph mode: baikeSeeParagraph with lemma id, "#" and anchor). Sends updateViewLayout.
//
// Least form: a card of lines (YVQACardView) fed with the same call as the card's own view.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/robot/YVQACardView.h"

class YVQAReplyObject;

class YVQABaikeView : public YVQACardView {
public:
    using YVQACardView::YVQACardView;
    void setBBaikeParagrph(bool paragraph) { bBaikeParagrph = paragraph; }
    void setWeight(bool w) { weight_ = w; }
    bool weight() const { return weight_; }
    void updateData(const std::vector<std::shared_ptr<YVQAReplyObject>>& entries);
    bool bBaikeParagrph = false;
    std::vector<std::shared_ptr<YVQAReplyObject>> entries;

protected:
    void rowClicked(size_t index) override;

private:
    bool weight_ = false;
    std::vector<std::string> targets_;
};
