/*
 * Builds the whole page once, in viewDidLoad, from the verse held at that moment, stacking labels
 * downwards with a running y that skips absent fields. infoLabelText returns lines already sized
 * but at the origin, and place and centre then move them. The annotation button later opens a
 * sheet over the page, with the loading flag blocking a second sheet while the first one slides
 * in. Since the layout is not repeated, a verse set afterwards does not change the labels.
 */
#include "Yovenaiphone/robot/YVPoemDetailViewController.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVPoemAnnotationView.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScrollView.h"

namespace {
bool poemDetailHasText(const std::optional<std::string>& text) { return text && !text->empty(); }

void replaceAllInPlace(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Moves the label only; the size measured earlier is kept.
void place(UILabel& label, double x, double y) {
    CGRect f = label.frame();
    f.origin = CGPointMake(x, y);
    label.setFrame(f);
}

// Centred in S at y; a line wider than S is placed at x 0, S wide.
void centre(UILabel& label, double S, double y, bool clampToS) {
    CGRect f = label.frame();
    // With S 290, a label 200 wide goes to x 45. Without the clamp a wider one would get a
    // negative x and stick out equally on both sides. Lines from infoLabelText are at most S wide,
    // so the clamp matters for the title, which is measured without regard to S.
    if (clampToS && f.size.width > S) {
        f.origin.x = 0;
        f.size.width = S;
    } else {
        f.origin.x = (S - f.size.width) / 2;
    }
    f.origin.y = y;
    label.setFrame(f);
}
}  // namespace

// The annotation button stands 81 points above the screen's bottom edge, inside the tab bar's
// band: the bar would cover most of it.
YVPoemDetailViewController::YVPoemDetailViewController() { setHidesBottomBarWhenPushed(true); }

// The three passes can run in any order, because each adds only "\r\n", which none of the others
// searches for. Adjacent marks each get their own break: "？！" becomes "？\r\n！\r\n".
std::string YVPoemDetailViewController::brokenText(const std::string& text) {
    std::string out = text;
    replaceAllInPlace(out, "。", "。\r\n");
    replaceAllInPlace(out, "？", "？\r\n");
    replaceAllInPlace(out, "！", "！\r\n");
    return out;
}

// 15 points of margin on each side. viewDidLoad and infoLabelText both take the width from here,
// so the fit test for a line agrees with the scroll view it is put in.
double YVPoemDetailViewController::scrollWidth() { return view()->bounds().size.width - 30; }

void YVPoemDetailViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    const CGRect b = root->bounds();
    const double navH = YVTopBarHeight();
    root->setBackgroundColor(colorFromHexString("#f1f1f1"));
    naviBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, b.size.width, navH));
    naviBar->setLeftArrowBackItemWithWord(YVLocalizedString("返回"), YVLocalizedString(kTitle),
                                          self<YVPoemDetailViewController>());
    root->addSubview(naviBar);

    const double S = scrollWidth();
    // Starts at the bar's lower edge and is shorter by the bar's height, so it ends at the bottom
    // of the page.
    scrollView =
        std::make_shared<UIScrollView>(CGRectMake(15, CGRectGetMaxY(naviBar->frame()), S, b.size.height - navH));
    scrollView->setBackgroundColor(UIColor::clearColor());
    scrollView->setClipsToBounds(true);
    scrollView->showsVerticalScrollIndicator = false;
    root->addSubview(scrollView);

    // Stands in for a null verse, so the code below needs no further null checks: the page then
    // shows an empty title and no other lines or button. It is static so that the reference stays
    // valid.
    static const YVVerseObject kNone;
    const YVVerseObject& v = verse ? *verse : kNone;

    auto title = std::make_shared<UILabel>(CGRectZero);
    title->setFont(UIFont::boldSystemFontOfSize(18));
    title->setTextColor(colorFromHexString("#333333"));
    title->setBackgroundColor(UIColor::clearColor());
    title->setText(v.title.value_or(""));
    // The generous width lets the title be measured at its natural length; centre then cuts it to
    // S if needed.
    const CGSize fits = title->sizeThatFits(CGSizeMake(1000, 20));
    title->setFrame(CGRectMake(0, 0, fits.width, fits.height));
    centre(*title, S, 17, true);
    scrollView->addSubview(title);
    // From here y is the top of the next line. With a title 22 high it is 17 + 22 + 10 = 49, and
    // 88 once an author or dynasty row has been added.
    double y = CGRectGetMaxY(title->frame()) + 10;

    std::shared_ptr<UILabel> author, dynasty;
    if (poemDetailHasText(v.author)) {
        author = infoLabelText("作者", *v.author);
        centre(*author, S, y, false);
        scrollView->addSubview(author);
    }
    if (poemDetailHasText(v.dynasty)) {
        dynasty = infoLabelText("朝代", *v.dynasty);
        // The author was centred as if alone and is moved now that the dynasty's width is known.
        // The dynasty's x is read from the author's frame, so the author must be placed first.
        if (author) {
            const double pair = author->frame().size.width + dynasty->frame().size.width + 17;
            place(*author, (S - pair) / 2, y);
            place(*dynasty, CGRectGetMaxX(author->frame()) + 8, y);
        } else {
            centre(*dynasty, S, y, false);
        }
        scrollView->addSubview(dynasty);
    }
    // Added once, whether one or both labels exist, because they share a row.
    if (author || dynasty) y += 39;

    if (poemDetailHasText(v.content)) {
        // Created only when there is a text, so contentLabel stays null for a verse without
        // content.
        contentLabel = std::make_shared<UILabel>(CGRectZero);
        contentLabel->setBackgroundColor(UIColor::clearColor());
        contentLabel->setNumberOfLines(0);
        contentLabel->setTextAlignment(NSTextAlignment::Center);
        contentLabel->setFont(UIFont::systemFontOfSize(16));
        contentLabel->setTextColor(colorFromHexString("#999999"));
        contentLabel->setAttributedText(yv::AttributedText{yv::TextRun{brokenText(*v.content), nullptr, nullptr}}, 13);
        // The height limit is far above what a poem needs, so the width S alone decides where
        // lines wrap and how high the label gets.
        const double h = contentLabel->sizeThatFits(CGSizeMake(S, 100000)).height;
        contentLabel->setFrame(CGRectMake(0, y, S, h));
        scrollView->addSubview(contentLabel);
        y += h + 24;
    }
    if (poemDetailHasText(v.category)) {
        auto line = infoLabelText("类别", *v.category);
        centre(*line, S, y, false);
        scrollView->addSubview(line);
        y += line->frame().size.height + 14;
    }
    if (poemDetailHasText(v.source)) {
        auto line = infoLabelText("出处", *v.source);
        centre(*line, S, y, true);
        scrollView->addSubview(line);
        y += line->frame().size.height + 14;
    }
    const bool annotated = poemDetailHasText(v.annotation);
    // The extra 68 points let the last line scroll clear of the button. A final category or source
    // line ends 14 above y, so at full scroll it stops 82 points above the bottom, while the
    // button's top is at 81.
    scrollView->setContentSize(CGSizeMake(S, annotated ? y + 68 : y));

    loading = false;
    if (annotated) {
        annotationButton = UIButton::buttonWithType(UIButtonType::Custom);
        annotationButton->setFrame(CGRectMake(b.size.width - 78, b.size.height - 81, 68, 68));
        annotationButton->setImage(UIImage::imageNamed("qaAnnotation.png"), UIControlStateNormal);
        annotationButton->addTarget(self<YVPoemDetailViewController>(), &YVPoemDetailViewController::annotationBtnClick,
                                    UIControlEventTouchUpInside);
        // Added to the page, not to the scroll view, so the button stays in place while the text
        // scrolls, and added last so it lies on top.
        root->addSubview(annotationButton);
    }
}

std::shared_ptr<UILabel> YVPoemDetailViewController::infoLabelText(const std::string& name, const std::string& value) {
    auto label = std::make_shared<UILabel>(CGRectZero);
    label->setFont(UIFont::systemFontOfSize(14));
    label->setTextAlignment(NSTextAlignment::Center);
    label->setBackgroundColor(UIColor::clearColor());
    label->setAttributedText(yv::AttributedText{yv::TextRun{"【" + name + "】", nullptr, colorWithRGBHex(0xc5995a)},
                                                yv::TextRun{value, nullptr, colorFromHexString("#999999")}});
    label->setNumberOfLines(1);
    // Measured while the label is limited to one line, which gives the natural width to compare
    // with S and the height of a single line.
    const CGSize one = label->sizeThatFits(CGSizeMake(0, 1000));
    const double S = scrollWidth();
    if (one.width < S) {
        label->setFrame(CGRectMake(0, 0, one.width, one.height));
    } else {
        label->setNumberOfLines(2);
        label->setFrame(CGRectMake(0, 0, S, one.height * 2));
    }
    return label;
}

void YVPoemDetailViewController::annotationBtnClick() {
    // The flag is set when a sheet is added and cleared when its slide has ended, so quick taps
    // cannot stack several sheets.
    if (loading) return;
    auto root = view();
    const CGRect b = root->frame();
    const double navH = YVTopBarHeight();
    // The sheet starts with its top at the page's bottom edge and already has its final size. Only
    // its origin changes during the slide, so the layout made in its constructor remains right.
    auto sheet = YVPoemAnnotationView::createWithFrameWithAnnotaion(
        CGRectMake(b.origin.x, b.size.height, b.size.width, b.size.height - navH),
        verse ? verse->annotation : std::nullopt);
    root->addSubview(sheet);
    // Held weakly, because the page's view owns the sheet; this reference must not keep it alive
    // once it has removed itself.
    annotationView = sheet;
    loading = true;
    const CGRect to = CGRectMake(b.origin.x, navH, b.size.width, b.size.height - navH);
    UIView::animateWithDuration(YVPoemAnnotationView::kSlideDuration,
                                yv::weakBind(sheet.get(), [to](YVPoemAnnotationView& s) { s.setFrame(to); }),
                                yv::weakBind(this, [](YVPoemDetailViewController& page) { page.loading = false; }));
}

bool YVPoemDetailViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    // The bar belongs to this page and not to the navigation controller, so the page has to be
    // popped here. Without a navigation controller nothing is popped, yet the answer is still
    // true.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}
