/*
 * Wraps an editable text view in a box and passes its events on: typing and permitted pulls go to
 * a weakly held delegate, and a tap on the notice's link becomes a notification. The
 * interface-file constructor builds the views, while awakeFromNib wires them up and needs a shared
 * pointer to the box itself, so it must run after construction. The notice and the framed looks
 * later move the same text view, and textOffset carries the notice's space to the next pull.
 */
#include "Yovenaiphone/publish/YVNewPublishTextView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/TextObject.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"

std::shared_ptr<YVNewPublishTextView> YVNewPublishTextView::loadFromInterfaceFile(const CGRect& frame) {
    return yv::loadFromInterfaceFile<YVNewPublishTextView>(frame);
}

// A 320 × 175 box gives a text view 300 wide and 174 high, with the 1-point line at y 174. Both
// stretch with the width, but only the line follows the bottom edge.
YVNewPublishTextView::YVNewPublishTextView(yv::InterfaceFile file) : UIView(file.frame), fromInterfaceFile_(true) {
    // The interface file: the text over the box, a thin line along its bottom.
    const CGSize size = file.frame.size;
    textView = std::make_shared<UITextView>(CGRectMake(10, 0, size.width - 20, size.height - 1));
    textView->setFont(UIFont::systemFontOfSize(16));
    textView->setBackgroundColor(UIColor::clearColor());
    textView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    addSubview(textView);
    coverLineView_ = std::make_shared<UIImageView>(CGRectMake(0, size.height - 1, size.width, 1));
    coverLineView_->setBackgroundColor(colorFromHexString("#d8d9d9"));
    coverLineView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    addSubview(coverLineView_);
    coverLine = coverLineView_;
    setBackgroundColor(UIColor::whiteColor());
}

// Leaves textView null, which is why other methods test it before use. On such a box awakeFromNib
// registers no voice observer and adds no pan.
YVNewPublishTextView::YVNewPublishTextView(const CGRect& frame) : UIView(frame) {}

YVNewPublishTextView::~YVNewPublishTextView() { NSNotificationCenter::defaultCenter().removeObserver(this); }

std::string YVNewPublishTextView::auditRulesMarkerURL() { return yv::AppConfig::shared().apiServer + "/2"; }

void YVNewPublishTextView::awakeFromNib() {
    auto me = self<YVNewPublishTextView>();
    if (fromInterfaceFile_)
        NSNotificationCenter::defaultCenter().addObserver(
            me, kVoiceResultNotification, yv::weakBind(this, &YVNewPublishTextView::dealWithGetVoiceResultNoti));
    if (!textView) return;
    textView->setDelegate(me);
    textView->setTextColor(colorFromHexString("#333333"));
    if (yv::DeviceProfile::current().systemVersionNumber() >= 8.0)
        textView->setContentInset(UIEdgeInsetsMake(0, 0, 15, 0));
    // No action of its own: the drag only asks gestureRecognizerShouldBegin.
    addGestureRecognizer(std::make_shared<UIPanGestureRecognizer>());
}

void YVNewPublishTextView::doBecomeFirstResponser() {
    if (textView) textView->becomeFirstResponder();
}

void YVNewPublishTextView::doResignFirstResponser() {
    if (textView) textView->resignFirstResponder();
}

// Answers for the box's own pan; other recognizers keep the UIView answer. Without pullToDisappear
// the pan does not begin. Otherwise the delegate is told first, then the text is refitted to the
// box's height less textOffset: with the notice shown, 175 − 40 = 135.
bool YVNewPublishTextView::gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) {
    if (!dynamic_cast<UIPanGestureRecognizer*>(recognizer) || recognizer->view().get() != this)
        return UIView::gestureRecognizerShouldBegin(recognizer);
    if (!pullToDisappear) return false;
    // Keeps the box alive through the delegate call, in case the delegate lets go of it, for the
    // frame work below.
    auto keep = self<YVNewPublishTextView>();
    if (auto d = delegate()) d->onScrollViewDragging(this);
    if (textView) {
        CGRect f = textView->frame();
        f.size.height = bounds().size.height - textOffset;
        textView->setFrame(f);
    }
    return true;
}

void YVNewPublishTextView::textViewDidChange(UITextView*) {
    auto keep = self<YVNewPublishTextView>();
    if (auto d = delegate()) d->onTextViewChange(this);
}

// Uses just the location of the selection, so selected text is not replaced but stays after the
// inserted words. A notification whose object carries no text is ignored.
void YVNewPublishTextView::dealWithGetVoiceResultNoti(const NSNotification& note) {
    const std::string* spoken = yv::TextObject::textOf(note.object.get());
    if (!spoken || !textView) return;
    const std::string& current = textView->text();
    if (current.empty()) {
        textView->setText(*spoken);
        return;
    }
    // The cursor counts UTF-16 units while the string is cut by bytes: in UTF-8 "悠维" with the
    // cursor after "悠", unit 1 is byte 3. Clamping turns a location past the end into an append.
    const size_t units = yv::Text::utf16Length(current);
    const size_t at = std::min<size_t>(textView->selectedRange().location, units);
    const size_t byte = yv::Text::utf16IndexToByteOffset(current, at);
    textView->setText(current.substr(0, byte) + *spoken + current.substr(byte));
}

void YVNewPublishTextView::showPlaceHolderWithStyle(int64_t style) {
    if (style == 1 || !textView) return;
    // The label is 30 points high and textOffset reserves 40. Only the text's origin moves here;
    // the offset reaches its height when a permitted pull refits it.
    textOffset = 40;
    CGRect f = textView->frame();
    f.origin.y = 30;
    textView->setFrame(f);
    placeHolderLabel = std::make_shared<YVLinkLabel>(CGRectMake(0, 0, f.size.width, 30));
    placeHolderLabel->setTextColor(colorFromHexString("#999999"));
    placeHolderLabel->setFont(UIFont::systemFontOfSize(15));
    placeHolderLabel->setBackgroundColor(UIColor::clearColor());
    placeHolderLabel->setLinkAttributes({colorFromHexString("#0c82da")});
    placeHolderLabel->setText(kNoticeText);
    const std::string notice = kNoticeText;
    // The link range is in UTF-16 units, not bytes: a blank and five characters come first, so it
    // starts at 6 and is 6 long. kNoticeLinkText must stay a literal part of kNoticeText, or find
    // gives npos and the range starts at the notice's end.
    const size_t byte = notice.find(kNoticeLinkText);
    const uint64_t location = yv::Text::utf16Length(std::string_view(notice).substr(0, byte));
    placeHolderLabel->addLinkToURLWithRange(auditRulesMarkerURL(),
                                            NSMakeRange(location, yv::Text::utf16Length(kNoticeLinkText)));
    placeHolderLabel->setDelegate(self<YVNewPublishTextView>());
    addSubview(placeHolderLabel);
}

// The address is a marker compared as a string, not a page opened here. It is rebuilt from
// apiServer on each call, so a link made under another server would not match.
void YVNewPublishTextView::attributedLabelDidSelectLinkWithURL(YVLinkLabel*, const std::string& url) {
    if (url == auditRulesMarkerURL())
        NSNotificationCenter::defaultCenter().postNotificationName(kAuditRulesNotification);
}

// The frame image is made once and reused by both looks. It covers y 7 to 92, so a text height of
// 52 (ending at 59) or 77 (ending at 84) stays inside it.
void YVNewPublishTextView::transform(double textHeight) {
    if (!frameView_) {
        frameView_ = std::make_shared<UIImageView>(CGRectMake(10, 7, 300, 85));
        frameView_->setImage(UIImage::imageNamed("answerTextFrame"));
        // Placed below the text view, since an image added last would cover the text.
        if (textView)
            insertSubviewBelowSubview(frameView_, textView.get());
        else
            addSubview(frameView_);
    }
    setBackgroundColor(colorFromHexString("#f0f2f4"));
    if (auto line = coverLine.lock()) line->setHidden(true);
    if (textView) textView->setFrame(CGRectMake(15, 7, 280, textHeight));
}

void YVNewPublishTextView::doTransformStyle() { transform(52); }

void YVNewPublishTextView::doTransformStyleForComment() { transform(77); }
