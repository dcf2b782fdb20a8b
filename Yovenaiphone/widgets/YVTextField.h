#pragma once
// A multi-line input box with a placeholder, a clear button and a counter of the characters
// left (UTF-16 units): the counter shows maxWordNumber − length, in #CE5642 once the text is
// too long and #999999 otherwise ("0" until a limit is set); the placeholder shows while the
// text is empty. Typing, text set in code and the clear button all update it.
//
// Layout (W, H the frame when built): the text view at (7, 7), W − 14 × H − 15, the placeholder
// under it at (7, 7), W − 14 × H; the 44 × 44 clear button ("buttonDelete.png") at
// (W − 39, H − 33) and the 100 × 20 counter at (W − 135, H − 20), placed anew by layoutSubviews.
//
// The box is its text view's delegate and observer, so it is made with createWithFrame (in
// code) or createWithCoder (where the design loads it from an interface file).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIView.h"

class YVTextField;

class YVTextFieldDelegate {
public:
    virtual ~YVTextFieldDelegate() = default;
    // onReturnClicked: — declared for the screens; the box never calls it.
    virtual void onReturnClicked(YVTextField* textField) {}
};

class YVTextField : public UIView, public UITextViewDelegate {
    struct Token {
        explicit Token() = default;
    };

public:
    static std::shared_ptr<YVTextField> createWithFrame(const CGRect& frame);
    static std::shared_ptr<YVTextField> createWithCoder(const CGRect& frame);
    YVTextField(Token, const CGRect& frame);
    ~YVTextField() override;

    std::shared_ptr<UITextView> textView;
    std::shared_ptr<UITextView> placeholderView;
    std::shared_ptr<UIButton> clearAllButton;
    std::shared_ptr<UILabel> countLabel;

    int64_t maxWordNumber() const { return maxWordNumber_; }
    void setMaxWordNumber(int64_t limit);
    void setPlaceholder(const std::string& text);
    std::shared_ptr<YVTextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<YVTextFieldDelegate>& d) { delegate_ = d; }

    // Shows the keyboard for the text view.
    void doBecomeFirstResponser();
    void onClearAllButtonClicked(UIButton* sender);
    void updateCountLabel();

    void layoutSubviews() override;
    void textViewDidChange(UITextView* textView) override;

private:
    void initSubviews();

    int64_t maxWordNumber_ = 0;
    std::weak_ptr<YVTextFieldDelegate> delegate_;
};
