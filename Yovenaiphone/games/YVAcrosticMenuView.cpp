/*
 * Collects and checks the text for an acrostic poem along with a recipient and a format, then
 * hands all three to the delegate. The two choice buttons open action sheets whose answers are
 * stored as numbers and shown as button titles. Ending the editing of a filled field and
 * confirming both go through CheckInputText, but only a confirm reports. A confirm also fades the
 * buttons out, and the appear animation brings them back. The hint over the field is a separate
 * label, switched by the text and keyboard events.
 */
#include "Yovenaiphone/games/YVAcrosticMenuView.h"

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/games/YVAcrosticToolManager.h"
#include "Yovenaiphone/games/YVGamePicture.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIKeyboard.h"

namespace {
// The position in each table is at once the sheet's button index, the stored type and the number
// the delegate receives, so reordering the titles changes what is reported.
const char* const kToWhomTitles[] = {"友情", "爱情"};
const char* const kFormatTitles[] = {"五言藏头", "五言递进", "七言藏头", "七言递进"};
constexpr double kButtonInset = 33;

void acrosticToast(const char* text) { TMMessageCenter::defaultCenter()->sendMessage(text, true); }
}  // namespace

// Any value other than 1 gives the first title, so a number out of range never indexes past the
// table.
const char* YVAcrosticMenuView::toWhomTitle(int32_t toWhom) { return kToWhomTitles[toWhom == 1 ? 1 : 0]; }

const char* YVAcrosticMenuView::formatTitle(int32_t format) {
    return kFormatTitles[format >= 0 && format < 4 ? format : 0];
}

// buildMenu places its views by bgView and hides createPoemBtn, both of which build has to create
// first.
std::shared_ptr<YVAcrosticMenuView> YVAcrosticMenuView::make(const CGRect& frame) {
    auto board = std::make_shared<YVAcrosticMenuView>(frame);
    board->build();
    board->buildMenu();
    return board;
}

// Ends the two registrations made at the end of buildMenu.
YVAcrosticMenuView::~YVAcrosticMenuView() { NSNotificationCenter::defaultCenter().removeObserver(this); }

// arrowX is measured from the button's left edge; the callers give the four-character format
// titles a larger one than the two-character recipient titles.
std::shared_ptr<UIButton> YVAcrosticMenuView::choiceButton(const std::string& title, double arrowX) {
    auto image = UIImage::imageNamed("acrostic_menu_normalbtn_bg.png");
    const CGSize size = YVGamePicture::sizeNamed("acrostic_menu_normalbtn_bg.png", {115, 36});
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRectMake(0, 0, size.width, size.height));
    button->setBackgroundImage(image, UIControlStateNormal);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(colorFromHexString("#f1e1bf"), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    button->setBackgroundColor(UIColor::clearColor());

    auto arrow = YVGamePicture::viewNamed("acrostic_menu_arrow.png", {10, 6});
    const CGSize a = arrow->bounds().size;
    arrow->setFrame(CGRectMake(arrowX, (size.height - a.height) / 2, a.width, a.height));
    button->addSubview(arrow);

    // Moves the title 5 points left of the button's middle, clear of the arrow.
    button->layoutIfNeeded();
    // The label's centre is usable only after the layout pass just above. For a title centred at
    // 57.5 in a button 115 wide the shift is -5.
    const double shift = CGRectGetMidX(button->bounds()) - button->titleLabel()->center().x - 5;
    // Equal and opposite insets slide the title sideways without narrowing its space.
    button->setTitleEdgeInsets(UIEdgeInsetsMake(0, shift, 0, -shift));
    return button;
}

void YVAcrosticMenuView::buildMenu() {
    const double W = frame().size.width;
    // confirmBtn does this button's work here. The button is hidden rather than removed, since the
    // base board's timer goes on animating its layer.
    createPoemBtn->setHidden(true);
    createPoemBtn->setUserInteractionEnabled(false);

    const CGSize area = bgView->bounds().size;
    inputBGView = YVGamePicture::viewNamed("acrostic_menu_textbg.png", {260, 44});
    const CGSize bg = inputBGView->bounds().size;
    // The sum is 38, the entry's top inside bgView. As bgView starts 10 points under the bar, a
    // bar of 64 puts the entry 112 points below the board's top.
    inputBGView->setCenter(CGPointMake(area.width / 2, bg.height / 2 + (112 - 64 - 10)));
    // An image view ignores touches by default, and the text field inside it would then get none.
    inputBGView->setUserInteractionEnabled(true);
    bgView->addSubview(inputBGView);

    inputView = std::make_shared<UITextField>(CGRectMake(0, 0, bg.width - 20, bg.height));
    inputView->setCenter(CGPointMake(bg.width / 2, bg.height / 2));
    inputView->setTextColor(colorFromHexString("#4d2521"));
    inputView->setFont(UIFont::systemFontOfSize(16));
    inputView->textAlignment = NSTextAlignment::Left;
    inputView->clearButtonMode = UITextFieldViewMode::Always;
    inputView->returnKeyType = UIReturnKeyType::Done;
    inputView->setDelegate(self<YVAcrosticMenuView>());
    inputBGView->addSubview(inputView);

    // Lies over the whole field with the field's own font. A label takes no touches by default, so
    // a tap on the hint still reaches the field.
    placeHolderLabel = std::make_shared<UILabel>(inputView->bounds());
    placeHolderLabel->setText(kPlaceholder);
    placeHolderLabel->setTextColor(colorFromHexString("#bba577"));
    placeHolderLabel->setBackgroundColor(UIColor::clearColor());
    placeHolderLabel->setTextAlignment(NSTextAlignment::Left);
    placeHolderLabel->setFont(inputView->font());
    placeHolderLabel->setHidden(false);
    inputView->addSubview(placeHolderLabel);

    // The buttons are added to the board, not to bgView, so bgView's origin is added to the
    // entry's centre. With a bar of 64 and an entry 44 high this is 74 + 60 + 145 = 279.
    const double buttonsY = bgView->frame().origin.y + inputBGView->center().y + 145;
    toWhomBtn = choiceButton(kToWhomTitles[0], 80);
    toWhomBtn->setFrame(CGRectMake(kButtonInset, buttonsY - toWhomBtn->bounds().size.height / 2,
                                   toWhomBtn->bounds().size.width, toWhomBtn->bounds().size.height));
    toWhomBtn->addTarget(self<YVAcrosticMenuView>(), &YVAcrosticMenuView::toWhomBtnClicked,
                         UIControlEventTouchUpInside);
    addSubview(toWhomBtn);

    formatBtn = choiceButton(kFormatTitles[0], 95);
    const CGSize f = formatBtn->bounds().size;
    // Mirrors the recipient button's inset on the right: on a board 320 wide a button 115 wide
    // starts at 172.
    formatBtn->setFrame(CGRectMake(W - kButtonInset - f.width, buttonsY - f.height / 2, f.width, f.height));
    formatBtn->addTarget(self<YVAcrosticMenuView>(), &YVAcrosticMenuView::formatBtnClicked,
                         UIControlEventTouchUpInside);
    addSubview(formatBtn);

    const CGSize c = YVGamePicture::sizeNamed("acrostic_menu_confirmBtn.png", {120, 44});
    confirmBtn = UIButton::buttonWithType(UIButtonType::Custom);
    confirmBtn->setFrame(CGRectMake(0, 0, c.width, c.height));
    confirmBtn->setImage(UIImage::imageNamed("acrostic_menu_confirmBtn.png"), UIControlStateNormal);
    confirmBtn->setBackgroundColor(UIColor::clearColor());
    confirmBtn->setCenter(CGPointMake(W / 2, buttonsY + 60));
    confirmBtn->addTarget(self<YVAcrosticMenuView>(), &YVAcrosticMenuView::confirmBtnClicked,
                          UIControlEventTouchUpInside);
    addSubview(confirmBtn);

    // Both handlers are bound weakly, so the notification centre does not keep the board alive.
    auto& center = NSNotificationCenter::defaultCenter();
    center.addObserver(self(), UIKeyboardWillHideNotification,
                       yv::weakBind(this, &YVAcrosticMenuView::keyboardWillDisappear));
    center.addObserver(self(), UITextFieldTextDidChangeNotification,
                       yv::weakBind(this, &YVAcrosticMenuView::textFieldTextDidChange));
}

void YVAcrosticMenuView::toWhomBtnClicked() {
    // Closes the keyboard before the sheet comes up. This ends the editing, so a filled field is
    // checked here and may show its toast.
    inputView->resignFirstResponder();
    sheet_ = std::make_shared<UIActionSheet>("", self<YVAcrosticMenuView>(), "取消", "",
                                             std::vector<std::string>{kToWhomTitles[0], kToWhomTitles[1]});
    // Both sheets answer to the same delegate method, which tells them apart by this tag.
    sheet_->setTag(kToWhomSheetTag);
    sheet_->showInView(self<YVAcrosticMenuView>());
}

void YVAcrosticMenuView::formatBtnClicked() {
    inputView->resignFirstResponder();
    sheet_ = std::make_shared<UIActionSheet>(
        "", self<YVAcrosticMenuView>(), "取消", "",
        std::vector<std::string>{kFormatTitles[0], kFormatTitles[1], kFormatTitles[2], kFormatTitles[3]});
    sheet_->setTag(kFormatSheetTag);
    sheet_->showInView(self<YVAcrosticMenuView>());
}

// An index outside the sheet's titles, as from its cancel button, leaves the type and the button
// title as they were.
void YVAcrosticMenuView::actionSheetClickedButtonAtIndex(UIActionSheet* actionSheet, int64_t buttonIndex) {
    if (!actionSheet) return;
    if (actionSheet->tag() == kToWhomSheetTag && buttonIndex >= 0 && buttonIndex <= 1) {
        toWhomType = static_cast<int32_t>(buttonIndex);
        toWhomBtn->setTitle(kToWhomTitles[buttonIndex], UIControlStateNormal);
    } else if (actionSheet->tag() == kFormatSheetTag && buttonIndex >= 0 && buttonIndex <= 3) {
        FormatType = static_cast<int32_t>(buttonIndex);
        formatBtn->setTitle(kFormatTitles[buttonIndex], UIControlStateNormal);
    }
}

// The validator only says yes or no, so the length picks the toast. One character is too short,
// nine or more are too long, and anything between that fails is reported as not Chinese, as "春a"
// is. Length counts UTF-16 units, so a character beyond U+FFFF counts as two.
bool YVAcrosticMenuView::CheckInputText() {
    const std::string& text = inputView->text();
    const size_t length = yv::Text::utf16Length(text);
    if (length <= 1) {
        acrosticToast(kTooShort);
        return false;
    }
    if (YVAcrosticToolManager::validateChineseTextRangetoEight(text)) return true;
    acrosticToast(length >= 9 ? kTooLong : kNotChinese);
    return false;
}

void YVAcrosticMenuView::confirmBtnClicked() {
    // Holds the board until the method ends, even if the delegate lets go of it during the call.
    auto keep = self<YVAcrosticMenuView>();
    inputView->resignFirstResponder();
    // A text that fails leaves tagString, the delegate and the buttons untouched.
    if (!CheckInputText()) return;
    const std::string text = inputView->text();
    // Set before the delegate is called, so it can already read the new value there, for example
    // "春天 五言藏头 友情".
    tagString = text + " " + formatBtn->titleLabel()->text() + " " + toWhomBtn->titleLabel()->text();
    if (auto d = delegate.lock())
        d->YVAcrosticMenuViewFinishInputWithTextWithToWhomTypeWithFormatType(text, toWhomType, FormatType);
    // Runs after the delegate returns, and also when there is none. An appear animation started
    // inside that call would have its buttons hidden again here.
    showButtons(false);
}

// UIKit sends no touches to a view at opacity 0, so hidden buttons cannot be tapped either.
void YVAcrosticMenuView::showButtons(bool show) {
    const double alpha = show ? 1 : 0;
    toWhomBtn->setAlpha(alpha);
    formatBtn->setAlpha(alpha);
    confirmBtn->setAlpha(alpha);
}

// A flip counts as a confirm, with the same check and the same report.
void YVAcrosticMenuView::flipButtonClicked() {
    YVAcrosticBaseView::flipButtonClicked();
    confirmBtnClicked();
}

// Undoes both ways the board is put away: the entry made transparent by the disappear animation
// and the buttons hidden by a confirm.
void YVAcrosticMenuView::startAppearAnimationWithDuration(double, double delay) {
    if (auto parent = superview()) parent->bringSubviewToFront(this);
    setHidden(false);
    showButtons(true);
    // With a delay of 0.5 the fade runs from 0.8 s to 1.1 s. The completion ignores its flag, so
    // the page is logged even if the fade was cut short.
    UIView::animateWithDuration(0.3, delay + 0.3, UIViewAnimationOptionCurveEaseIn,
                                yv::weakBind(inputBGView.get(), [](UIView& entry) { entry.setAlpha(1); }),
                                [](bool) { YVStatisticsManager::enterPageExtra(kPageName, std::nullopt); });
}

void YVAcrosticMenuView::startDisappearAnimationWithDuration(double, double) { inputBGView->setAlpha(0); }

void YVAcrosticMenuView::showGuideView() {
    std::vector<std::shared_ptr<UIView>> blocks;
    for (int i = 0; i < 4; ++i) {
        // The tops are at 0, 70, 140 and 210, so the last block ends at 260, inside even the
        // smaller area.
        auto block = std::make_shared<UIView>(CGRectMake(0, 70.0 * i, 100, 50));
        block->setBackgroundColor(UIColor::redColor());
        block->setAlpha(0);
        bgView->addSubview(block);
        blocks.push_back(block);
    }
    for (int i = 0; i < 4; ++i) {
        UIView::Completion done = [](bool) {};
        // Only the last block's completion cleans up, at about 3.5 s. It holds all four blocks, as
        // they must stay until then.
        if (i == 3)
            done = [blocks](bool) {
                for (auto& b : blocks) b->removeFromSuperview();
            };
        UIView::animateWithDuration(0.5, i, 0, yv::weakBind(blocks[i].get(), [](UIView& b) { b.setAlpha(1); }),
                                    std::move(done));
    }
}

// The check is run only for its toast. Its result does not decide the answer, so a wrong text
// never keeps the keyboard open, and an empty field closes without a toast.
bool YVAcrosticMenuView::textFieldShouldEndEditing(UITextField* textField) {
    if (textField && !textField->text().empty()) CheckInputText();
    return true;
}

bool YVAcrosticMenuView::textFieldShouldReturn(UITextField* textField) {
    // Giving up the focus leads to textFieldShouldEndEditing, so the Done key also checks a filled
    // field.
    if (textField) textField->resignFirstResponder();
    return true;
}

bool YVAcrosticMenuView::textFieldShouldChangeCharactersInRangeReplacementString(UITextField*, NSRange,
                                                                                 const std::string&) {
    // The field's text is a value that is always there, so a deletion keeps the hint hidden
    // too; the keyboard's leaving shows it again over an empty field.
    placeHolderLabel->setHidden(true);
    // Every edit is let through; length and characters are checked only when editing ends or on a
    // confirm.
    return true;
}

void YVAcrosticMenuView::textFieldTextDidChange(const NSNotification&) { placeHolderLabel->setHidden(true); }

// The one place in the field's own event path that shows the hint again, and only when nothing was
// typed.
void YVAcrosticMenuView::keyboardWillDisappear(const NSNotification&) {
    placeHolderLabel->setHidden(!inputView->text().empty());
}

// A touch on the board outside its controls closes the keyboard. It is not passed on to the
// superclass, so it goes no further up the responder chain.
void YVAcrosticMenuView::touchesBegan(const UITouchSet&, UIEvent*) { inputView->resignFirstResponder(); }

void YVAcrosticMenuView::textViewDidChange(UITextView*) { placeHolderLabel->setHidden(!inputView->text().empty()); }

bool YVAcrosticMenuView::textViewShouldEndEditing(UITextView*) {
    if (!inputView->text().empty()) CheckInputText();
    return true;
}

bool YVAcrosticMenuView::textViewShouldChangeTextInRangeReplacementText(UITextView*, NSRange, const std::string& text) {
    // A line break acts as the Done key: it ends the editing and is kept out of the text.
    if (text == "\n") {
        inputView->resignFirstResponder();
        return false;
    }
    return true;
}
