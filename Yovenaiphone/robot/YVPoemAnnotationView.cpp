/*
 * Lays out the annotation panel once, in the constructor, from the size of the frame it is given,
 * and measures the text there so the scroll area knows its height. The factory then connects the
 * close button, which needs a finished shared object. Both ways of closing, the button and a touch
 * ending in the band, meet in excuteExit, which animates the frame and then takes the panel out of
 * its superview.
 */
#include "Yovenaiphone/robot/YVPoemAnnotationView.h"

#include <limits>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVLinkLabel.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"

namespace {
constexpr const char* kIndent = "       ";  // seven spaces

// The search resumes behind the inserted text, so a replacement that contains the searched string,
// as "。" does here, is not matched again. The searched string must not be empty: find would match
// at every position and the loop would not end.
std::string annotationReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
}  // namespace

std::string YVPoemAnnotationView::annotationText(const std::optional<std::string>& annotation) {
    if (!annotation) return kIndent;
    // Spaces go before the sentence breaks are inserted; the other way round, this step would
    // delete the indents as well.
    std::string text = annotationReplaceAll(annotationReplaceAll(*annotation, "\u3000", ""), " ", "");
    text = annotationReplaceAll(text, "。", std::string("。\r\n") + kIndent);
    // Trimming removes the break and indent left behind a final "。". So "a。 b。" becomes "a。b。",
    // then two indented lines with nothing after the second "。". An empty annotation gives the
    // bare indent, the same as an absent one.
    return kIndent + yv::Text::trim(text);
}

YVPoemAnnotationView::YVPoemAnnotationView(const CGRect& frame, const std::optional<std::string>& annotation)
    : UIView(frame) {
    const double W = frame.size.width, H = frame.size.height;
    setBackgroundColor(UIColor::clearColor());

    topHeaderView = std::make_shared<UIView>(CGRectMake(0, kBandHeight, W, kHeaderHeight));
    topHeaderView->setBackgroundColor(colorWithRGBAHex(0xFFFFFFFF));
    addSubview(topHeaderView);
    auto title = std::make_shared<UIImageView>(CGRectMake(16, (kHeaderHeight - 26) / 2, 49, 26));
    title->setImage(UIImage::imageNamed("qaPoemAnnotation.png"));
    topHeaderView->addSubview(title);
    auto close = UIButton::buttonWithType(UIButtonType::Custom);
    // With W 320 the button spans x 282 to 310, and y 7 to 35 of the 42-point header.
    close->setFrame(CGRectMake(W - 16 - 22, (kHeaderHeight - 28) / 2, 28, 28));
    close->setImage(UIImage::imageNamed("qaPoemAnnotationClose.png"), UIControlStateNormal);
    close->setContentMode(UIViewContentMode::ScaleAspectFit);
    closeButton_ = close;
    topHeaderView->addSubview(close);
    auto line = std::make_shared<UIView>(CGRectMake(0, kHeaderHeight - 1, W, 0.5));
    line->setBackgroundColor(colorWithRGBAHex(0xE7E7E7FF));
    topHeaderView->addSubview(line);

    const double top = kBandHeight + kHeaderHeight;
    scrollView = std::make_shared<UIScrollView>(CGRectMake(0, top, W, H - top));
    scrollView->setBackgroundColor(UIColor::whiteColor());
    scrollView->setContentInset(UIEdgeInsetsMake(18, 0, 0, 0));
    addSubview(scrollView);

    // The height of 0 is provisional; the width of W − 30 is what the text is measured against
    // below.
    contentLabel = std::make_shared<YVLinkLabel>(CGRectMake(15, 0, W - 30, 0));
    contentLabel->setFont(UIFont::systemFontOfSize(16));
    contentLabel->setTextColor(colorWithRGBAHex(0x666666FF));
    contentLabel->setBackgroundColor(UIColor::clearColor());
    contentLabel->setNumberOfLines(0);
    contentLabel->setAttributedText(yv::AttributedText{yv::TextRun{annotationText(annotation), nullptr, nullptr}}, 9);
    CGRect f = contentLabel->frame();
    // Measured after font, line count and text are set, since all three decide the height. The
    // unlimited height leaves the width as the only bound.
    f.size.height = contentLabel->sizeThatFits({f.size.width, std::numeric_limits<double>::max()}).height;
    contentLabel->setFrame(f);
    scrollView->addSubview(contentLabel);
    scrollView->setContentSize(CGSizeMake(W, f.size.height + 20));
}

std::shared_ptr<YVPoemAnnotationView> YVPoemAnnotationView::createWithFrameWithAnnotaion(
    const CGRect& frame, const std::optional<std::string>& annotation) {
    auto panel = std::make_shared<YVPoemAnnotationView>(frame, annotation);
    // The target must be a shared pointer to the panel, which does not exist yet while the
    // constructor runs.
    if (auto close = panel->closeButton_.lock())
        close->addTarget(panel, &YVPoemAnnotationView::excuteExit, UIControlEventTouchUpInside);
    return panel;
}

void YVPoemAnnotationView::excuteExit() {
    const CGRect f = frame();
    UIView::animateWithDuration(
        kSlideDuration,
        yv::weakBind(this,
                     [f](YVPoemAnnotationView& panel) {
                         panel.setFrame(CGRectMake(0, f.size.height, f.size.width, f.size.height));
                     }),
        yv::weakBind(this, [](YVPoemAnnotationView& panel) { panel.removeFromSuperview(); }));
}

void YVPoemAnnotationView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    // Only the first touch is looked at, and only its y: a touch ending at y 40 closes the panel,
    // one at y 120 lies in the header and goes on to UIView.
    if (!touches.empty() && touches.front()) {
        const double y = touches.front()->locationInView(this).y;
        if (y >= 0 && y <= kBandHeight) {
            excuteExit();
            return;
        }
    }
    UIView::touchesEnded(touches, event);
}
