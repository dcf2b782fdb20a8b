#pragma once
// The common frame of the answer page's cards until each card's own view is built: a white,
// rounded box with a heading, one line of text per record, an optional "查看更多" button, and
// a height that follows its lines. Each line is a button: a tap calls rowClicked(i).
//
// Least form: the cards' own layouts replace this one (same class names, same feeding calls).
#include <memory>
#include <string>
#include <vector>

#include "Yovenaiphone/robot/YVQACardDelegate.h"
#include "platform/uikit/UIView.h"

class UIButton;
class UILabel;

class YVQACardView : public UIView {
public:
    explicit YVQACardView(const CGRect& frame);

    void setDelegate(const std::shared_ptr<YVQACardDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<YVQACardDelegate> delegate() const { return delegate_.lock(); }

    static constexpr double kHeadingHeight = 34;
    static constexpr double kLineHeight = 24;
    static constexpr double kSeeMoreHeight = 30;
    static constexpr double kBottomMargin = 8;

protected:
    // Replaces the card's contents; height = heading + lines + see-more + margin.
    void showLines(const std::string& heading, const std::vector<std::string>& lines, bool seeMore,
                   const std::string& seeMoreTitle = "查看更多");
    virtual void rowClicked(size_t index) {}
    virtual void seeMoreClicked() {}

private:
    void lineTapped(UIButton* button);
    void seeMoreTapped();
    std::weak_ptr<YVQACardDelegate> delegate_;
    std::vector<std::shared_ptr<UIView>> contents_;
};
