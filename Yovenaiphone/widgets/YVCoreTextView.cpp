/*
 * Turns a reply into styled text, lays it out around a picture area and reports the height to a
 * delegate. update builds the string; textFrame combines it with the bounds and excludedArea, and
 * both layOutText and drawRect go through it, so measuring and drawing agree while the bounds and
 * picture state stay the same. When the picture button reports its fitted size, imageRect changes
 * and the text is laid out again. resetObject clears the picture state between entries.
 */
#include "Yovenaiphone/widgets/YVCoreTextView.h"

#include <cmath>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/NSStringClip.h"
#include "Yovenaiphone/data/YVDataUtility.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/widgets/CTColumnView.h"
#include "platform/graphics/CTFramesetter.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImageView.h"

namespace {
bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

// In paragraph mode an empty paragraph list gives the placeholder at once, without looking at
// reply.content. That content is used only when a first entry exists but is null or has no text.
std::string summaryOf(const YVQAReplyObject& reply, bool paragraphMode) {
    if (!paragraphMode) return hasText(reply.content) ? *reply.content : YVCoreTextView::kNoSummary;
    if (reply.paragraph.empty()) return YVCoreTextView::kNoSummary;
    const auto& first = reply.paragraph.front();
    if (first && hasText(first->content)) return *first->content;
    // The reply's content even when it is empty.
    return reply.content ? *reply.content : YVCoreTextView::kNoSummary;
}
}  // namespace

YVCoreTextView::YVCoreTextView() : YVCoreTextView(CGRectZero) {}

YVCoreTextView::YVCoreTextView(const CGRect& frame) : UIView(frame) { setBackgroundColor(UIColor::yellowColor()); }

void YVCoreTextView::update(const YVQAReplyObject& reply) {
    std::string text = summaryOf(reply, bBaikePara);
    // When clipping yields no value, the text stays whole.
    if (auto clipped = clipStringWithLength(text, kMaxLength)) text = clipped->string;
    NSTextAttributes a;
    a.foregroundColor = textColor ? textColor : colorWithRGBAHex(0x666666FF);
    NSParagraphStyle style;
    style.lineSpacing = 8;
    a.paragraphStyle = style;
    a.font = UIFont::fontWithName("Helvetica", 16.5);
    baikeString = NSMutableAttributedString(text, a);
    // A reply without pictures leaves an earlier imgName in place, and that name alone keeps an
    // area free of text. Call resetObject before reusing the view for another entry.
    if (!reply.image.empty()) imgName = reply.image.front();
    // This only marks the view for a later drawing pass, so layOutText still tells the delegate
    // the height before anything is drawn.
    setNeedsDisplay();
    layOutText();
}

int64_t YVCoreTextView::getAttributedStringHeightWithStringWidthValue(const NSAttributedString& text, int64_t width) {
    return yv::richTextHeight(text, width);
}

// Measures from the string and the width alone, so the picture's area plays no part, unlike
// textHeight. The width loses its fraction: 290.7 is measured as 290.
double YVCoreTextView::getHeight() {
    if (!baikeString) return 0;
    return static_cast<double>(
        getAttributedStringHeightWithStringWidthValue(*baikeString, static_cast<int64_t>(bounds().size.width)));
}

CGSize YVCoreTextView::measureFrame(const CTFrame* frame) {
    if (!frame || frame->lines().empty()) return CGSizeMake(0, 0);
    double width = 0;
    for (const auto& line : frame->lines()) width = std::max(width, line.typographicBounds(nullptr, nullptr, nullptr));
    double ascent = 0, descent = 0;
    frame->lines().back().typographicBounds(&ascent, &descent, nullptr);
    // Line origins are baselines in y-up space, so the distance from the top edge to the last
    // baseline needs the descent added. With a top at 400, a last baseline at 120 and a descent of
    // 4.2, the height is 284.2, rounded up to 285.
    const double height = CGRectGetMaxY(frame->path()) - frame->lineOrigins().back().y + descent;
    return CGSizeMake(std::ceil(width), std::ceil(height));
}

// Takes x and the size from imageRect but works out y from getHeight. For a text height of 300 and
// a rectangle 143 high, y is 300 - 143 + 95 = 252. Without a picture name the size is zero, and
// textFrame then excludes nothing.
CGRect YVCoreTextView::excludedArea() {
    if (!imgName) return CGRectMake(imageRect.origin.x, imageRect.origin.y, 0, 0);
    return CGRectMake(imageRect.origin.x, getHeight() - imageRect.size.height + 95, imageRect.size.width,
                      imageRect.size.height);
}

std::shared_ptr<CTFrame> YVCoreTextView::textFrame() {
    if (!baikeString) return nullptr;
    const CGRect excluded = excludedArea();
    std::vector<CGRect> exclusions;
    if (!CGRectIsEmpty(excluded)) exclusions.push_back(excluded);
    return CTFramesetter::createWithAttributedString(*baikeString)->createFrame({0, 0}, bounds(), exclusions);
}

// The height is measured from the same frame the drawing will draw, but before any drawing: the
// card sizes itself from it, and a view that changed its size while being drawn would be clipped
// to its old size in that picture.
void YVCoreTextView::layOutText() {
    if (!baikeString) return;
    textHeight = measureFrame(textFrame().get()).height;
    // The height is stored even when nobody is told: an expired delegate, or one of another type,
    // makes the cast null.
    if (auto listener = std::dynamic_pointer_cast<YVCoreTextViewDelegate>(delegate()))
        listener->resizeContentViewTextLength(textHeight, static_cast<int64_t>(baikeString->length()));
}

void YVCoreTextView::drawRect(const CGRect& rect) {
    UIView::drawRect(rect);
    auto frame = textFrame();
    if (yv::Canvas* canvas = UIGraphicsGetCurrentContext(); canvas && frame) frame->draw(*canvas, bounds().size.height);
}

double YVCoreTextView::loadButtonImgView(const std::string& name) {
    imgName = name;
    const std::string url = YVDataUtility::getBaikeImageURLString(name);
    if (imgBtn) imgBtn->removeFromSuperview();
    imgBtn = std::make_shared<YVImageButton>(CGRectMake(155, 2, 135, 135));
    // The delegate is set before the load starts, so that the arrival has a listener however soon
    // it comes.
    imgBtn->setDelegate(self<YVCoreTextView>());
    imgBtn->needCrop = true;
    imgBtn->setUserInteractionEnabled(false);
    imgBtn->setImageWithURL(url, UIImage::imageNamed(kPlaceholderName));
    if (auto picture = imgBtn->imageView()) picture->setContentMode(UIViewContentMode::ScaleAspectFit);
    addSubview(imgBtn);
    return CGRectGetMaxY(imgBtn->frame());
}

// The picture is placed against the right edge and its area is 8 points taller than the picture.
// With 120 UTF-16 units, a text height of 300 and a picture 100 high, y is 300 - 100 + 75 = 275
// and the height 108.
void YVCoreTextView::downloadImgFinishWithWidthHeight(double width, double height) {
    const uint64_t n = baikeString ? baikeString->length() : 0;
    const double y = n < 61 ? getHeight() : getHeight() - height + 75;
    imageRect = CGRectMake(YVImageButton::kRightEdge - width, y, width, height + 8);
    setNeedsDisplay();
    layOutText();
}

// baikeString and textHeight stay, and no redraw is requested; the next update replaces the text
// and lays it out.
void YVCoreTextView::resetObject() {
    imageRect = CGRectMake(145, 214, 135, 135);
    imgName.reset();
    if (imgBtn) imgBtn->removeFromSuperview();
    imgBtn.reset();
}
