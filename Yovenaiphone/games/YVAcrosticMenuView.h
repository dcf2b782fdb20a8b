#pragma once
// The acrostic writer's input board: a text field for the two to eight Chinese characters the
// poems are built on, a button choosing the recipient (友情 / 爱情), one choosing the poem format
// (五言藏头, 五言递进, 七言藏头, 七言递进) and a confirm button. A confirmed text that passes the
// rule (two to eight characters from U+4E00 to U+9FA5) is reported to the delegate with the two
// choices, and the text with the two button titles is kept as tagString for the share panel;
// a text that fails shows one immediate toast and reports nothing. Text and choices persist
// across requests. Build with make(). Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/games/YVAcrosticBaseView.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"

class UITextView;
struct NSNotification;

class YVAcrosticMenuViewDelegate {
public:
    virtual ~YVAcrosticMenuViewDelegate() = default;
    // A confirmed valid text, recipient 0 friendship / 1 love, format 0 to 3.
    virtual void YVAcrosticMenuViewFinishInputWithTextWithToWhomTypeWithFormatType(const std::string& text,
                                                                                   int32_t toWhomType,
                                                                                   int32_t formatType) = 0;
};

class YVAcrosticMenuView : public YVAcrosticBaseView, public UITextFieldDelegate, public UIActionSheetDelegate {
public:
    static constexpr int64_t kToWhomSheetTag = 101;
    static constexpr int64_t kFormatSheetTag = 102;
    static constexpr const char* kPlaceholder = "请输入2到8个汉字";
    static constexpr const char* kTooShort = "最少输入2个汉字哦";
    static constexpr const char* kTooLong = "最多可输入8个汉字";
    static constexpr const char* kNotChinese = "只能输入汉字哦！";
    static constexpr const char* kPageName = "PageWritePoetry";

    // The recipient and format titles, by value.
    static const char* toWhomTitle(int32_t toWhom);
    static const char* formatTitle(int32_t format);

    // initWithFrame:
    static std::shared_ptr<YVAcrosticMenuView> make(const CGRect& frame);
    using YVAcrosticBaseView::YVAcrosticBaseView;
    ~YVAcrosticMenuView() override;

    std::weak_ptr<YVAcrosticMenuViewDelegate> delegate;
    int32_t toWhomType = 0;
    int32_t FormatType = 0;
    std::optional<std::string> tagString;  // "text format recipient" of the last valid confirm

    std::shared_ptr<UITextField> inputView;
    std::shared_ptr<UILabel> placeHolderLabel;
    std::shared_ptr<UIImageView> inputBGView;
    std::shared_ptr<UIButton> toWhomBtn;
    std::shared_ptr<UIButton> formatBtn;
    std::shared_ptr<UIButton> confirmBtn;

    void toWhomBtnClicked();
    void formatBtnClicked();
    // Ends editing, validates, keeps tagString, reports and hides the buttons.
    void confirmBtnClicked();
    // Validation with its toast; true when the text may be sent.
    bool CheckInputText();
    // The recipient, format and confirm buttons at opacity 1 or 0 at once.
    void showButtons(bool show);
    // Four red guide blocks fading in one a second apart, removed after the last (no screen
    // calls it).
    void showGuideView();

    void flipButtonClicked() override;
    // To the front, shown, buttons on; the entry fades in over 0.3 s after delay + 0.3 s and
    // the page "PageWritePoetry" is logged when it has. The duration is not used.
    void startAppearAnimationWithDuration(double duration, double delay) override;
    // The entry hidden at once; the buttons stay as they are.
    void startDisappearAnimationWithDuration(double duration, double delay) override;

    bool textFieldShouldBeginEditing(UITextField* textField) override { return true; }
    bool textFieldShouldClear(UITextField* textField) override { return true; }
    bool textFieldShouldEndEditing(UITextField* textField) override;
    bool textFieldShouldReturn(UITextField* textField) override;
    bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField* textField, NSRange range,
                                                                 const std::string& string) override;
    void actionSheetClickedButtonAtIndex(UIActionSheet* actionSheet, int64_t buttonIndex) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;

    // For a text view the board does not have; never called.
    void textViewDidChange(UITextView* textView);
    bool textViewShouldEndEditing(UITextView* textView);
    bool textViewShouldChangeTextInRangeReplacementText(UITextView* textView, NSRange range, const std::string& text);

private:
    void buildMenu();
    void keyboardWillDisappear(const NSNotification& note);
    void textFieldTextDidChange(const NSNotification& note);
    std::shared_ptr<UIButton> choiceButton(const std::string& title, double arrowX);
    std::shared_ptr<UIActionSheet> sheet_;
};
