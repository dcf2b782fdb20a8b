#pragma once
// The text box of both composers: an editable text view (from the interface file
// "YVNewPublishTextView") that reports changes to its delegate, closes the keyboard on a drag
// when asked to (pullToDisappear), shows in the repair modes a notice that the post failed the
// audit with a link to the audit rules, inserts voice results ("getVoiceResultNoti") at the
// cursor, and offers two framed looks for the answer composer. It does not limit the text.
//
// Made from the interface file (loadFromInterfaceFile) the box observes voice results until it
// goes; made in code (the frame constructor) it does not. A voice result goes into the text in
// one step, without the text-change callback. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "Yovenaiphone/widgets/YVLinkLabel.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIView.h"

struct NSNotification;
class UIImageView;
class UIPanGestureRecognizer;
class YVNewPublishTextView;

// Both operations are optional.
class YVNewPublishTextViewDelegate {
public:
    virtual ~YVNewPublishTextViewDelegate() = default;
    virtual void onTextViewChange(YVNewPublishTextView* textView) {}
    virtual void onScrollViewDragging(YVNewPublishTextView* textView) {}
};

class YVNewPublishTextView : public UIView, public UITextViewDelegate, public YVLinkLabelDelegate {
public:
    static constexpr const char* kInterfaceFile = "YVNewPublishTextView";
    static constexpr const char* kVoiceResultNotification = "getVoiceResultNoti";
    static constexpr const char* kAuditRulesNotification = "gotoAuditRules";
    static constexpr const char* kNoticeText = " 内容不符合悠维审核规则，请修改后再次提交！";
    static constexpr const char* kNoticeLinkText = "悠维审核规则";

    // The box as the interface file holds it, `frame` its size (320 × 175 in the question
    // composer, 320 × 95 in the answer composer).
    static std::shared_ptr<YVNewPublishTextView> loadFromInterfaceFile(const CGRect& frame);
    // initWithCoder: — the interface file's views.
    explicit YVNewPublishTextView(yv::InterfaceFile file);
    // initWithFrame: — nothing more than a view.
    explicit YVNewPublishTextView(const CGRect& frame);
    ~YVNewPublishTextView() override;

    std::shared_ptr<UITextView> textView;
    std::weak_ptr<UIImageView> coverLine;
    std::shared_ptr<YVLinkLabel> placeHolderLabel;
    bool pullToDisappear = false;
    int32_t textOffset = 0;
    std::shared_ptr<YVNewPublishTextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<YVNewPublishTextViewDelegate>& d) { delegate_ = d; }

    // The address whose link opens the audit rules (the service's web site, path "/2").
    static std::string auditRulesMarkerURL();

    void awakeFromNib();
    void doBecomeFirstResponser();
    void doResignFirstResponser();
    // 1: nothing; anything else: the audit notice above the text.
    void showPlaceHolderWithStyle(int64_t style);
    // The framed looks of the answer composer: answers and follow-ups, and comments.
    void doTransformStyle();
    void doTransformStyleForComment();
    void dealWithGetVoiceResultNoti(const NSNotification& note);

    bool gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) override;
    void textViewDidChange(UITextView* textView) override;
    void attributedLabelDidSelectLinkWithURL(YVLinkLabel* label, const std::string& url) override;

private:
    void transform(double textHeight);
    bool fromInterfaceFile_ = false;
    std::shared_ptr<UIImageView> coverLineView_;  // the interface file's line, owned by the box's tree
    std::shared_ptr<UIImageView> frameView_;
    std::weak_ptr<YVNewPublishTextViewDelegate> delegate_;
};
