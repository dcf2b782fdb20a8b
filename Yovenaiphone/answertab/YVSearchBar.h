#pragma once
// The search field of the search screen: a search bar with the application's own background,
// which in type 1 carries a speaker button at the right end of its field for voice input. The
// bar is its own search-bar delegate and passes on to one bar delegate (held weakly) the
// speaker press, every change of the text and the search key; the last two only when the bar
// delegate is also a UISearchBarDelegate (the platform's optional operations).
//
// Type 1: the speaker button is made once, at the first layout, and shows while the text is
// empty: any edit hides it, and after the change it shows again exactly when the text is empty.
// From system version 8.0 on the first layout also makes the field the first responder.
// Main thread only.
#include <cstdint>
#include <memory>

#include "platform/uikit/UISearchBar.h"

class UIButton;
class UIImageView;
class UITextField;

class YVSearchBarDelegate {
public:
    virtual ~YVSearchBarDelegate() = default;
    virtual void searchBarAudioBtnClick() = 0;
};

class YVSearchBar : public UISearchBar, public UISearchBarDelegate {
public:
    static constexpr int64_t kTypeWithSpeaker = 1;

    // initWithFrame:style: — the bar, its own delegate, its background restyled once.
    static std::shared_ptr<YVSearchBar> create(const CGRect& frame, int64_t type);
    explicit YVSearchBar(const CGRect& frame);

    std::shared_ptr<YVSearchBarDelegate> barDelegate() const { return barDelegate_.lock(); }
    void setBarDelegate(const std::shared_ptr<YVSearchBarDelegate>& delegate) { barDelegate_ = delegate; }

    int64_t barType = 0;
    // The bar's own field: after the first layout from system version 7 on, at creation before.
    std::shared_ptr<UITextField> textField;
    // (0, 0) and the size of the frame given at creation.
    CGRect textFiledFrame{};
    // Type 1: made at the first layout.
    std::shared_ptr<UIButton> audioBtn;

    // Type 1 only: hides the speaker button.
    void hideAudioBtn();
    // The speaker button's action.
    void audioBtnClick(UIButton* sender);

    void layoutSubviews() override;

    // UISearchBarDelegate
    bool searchBarShouldChangeTextInRangeReplacementText(UISearchBar* searchBar, NSRange range,
                                                         const std::string& text) override;
    void searchBarTextDidChange(UISearchBar* searchBar, const std::string& searchText) override;
    void searchBarSearchButtonClicked(UISearchBar* searchBar) override;

    // The picture of the 7.x background, when the restyling added one.
    std::shared_ptr<UIImageView> backgroundImageView;

private:
    void changeBackGroundColor();
    std::weak_ptr<YVSearchBarDelegate> barDelegate_;
};
