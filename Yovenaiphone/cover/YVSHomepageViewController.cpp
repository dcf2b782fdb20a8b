/*
 * Builds and runs a home page whose cover panel slides between a down and an up rest position,
 * driven by one layout constant. loadView makes the views, viewDidLoad wires them and asks the
 * provider for content, and the answer fills either a topic card or a banner, plus the sample
 * questions; a failed load falls back to built-in content. A drag moves the constant and fades two
 * voice buttons against each other, and a spring settles both. Taps and recorded speech lead to
 * the search screen, an answer page or a web page. The views must exist before content arrives,
 * since the content methods use them unchecked.
 */
#include "Yovenaiphone/cover/YVSHomepageViewController.h"

#include <algorithm>

#include "TMCommon/TMModel/TMHTTPRequestOperationManager.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/answertab/YVSearchViewController.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVHomePageOperationContainerObject.h"
#include "Yovenaiphone/data/providers/YVHomePageOperationProvider.h"
#include "Yovenaiphone/robot/YVNewQAViewController.h"
#include "Yovenaiphone/robot/YVRobotLinks.h"
#include "Yovenaiphone/robot/YVShareWebViewController.h"
#include "Yovenaiphone/widgets/YVFestivalDot.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/UIImageEffects.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIWindow.h"

namespace {
// The storyboard's geometry: the bar holds the search field, with this much of the bar below it,
// and the cover's top lies at the bar's bottom in the down position. There the band of sample
// questions shows its header above the tab bar: the topic card, and the voice button its spacing
// puts under it, fill the cover above (the rows come up with the cover).
constexpr double kSearchHeight = 36;
// Added to the search field's top and height this gives the cover's top in the down position: 62 +
// 36 + 10 = 108 on a tall screen, 22 + 36 + 10 = 68 on a short one.
constexpr double kBarBelowSearch = 10;
constexpr double kTabBarHeight = 49;
constexpr double kBandVisibleWhenDown = 36;
// The visual formats in loadView spell this size out as "voice(60)", so a change here must be made
// there too, or the corner radius and the button's size no longer agree.
constexpr double kVoiceSize = 60;
constexpr double kBannerHeight = 64;
constexpr UIViewAnimationOptions kSpringOptions = 0x30000;  // linear curve
constexpr UIViewAnimationOptions kFadeOptions = 0x20000;    // ease-out curve

using Constraint = std::shared_ptr<NSLayoutConstraint>;

// Reads as a.aa = b.ba + constant. The constraint has no effect until the caller adds it to a view
// that holds both a and b (or is one of them).
Constraint pin(const std::shared_ptr<UIView>& a, NSLayoutAttribute aa, const std::shared_ptr<UIView>& b,
               NSLayoutAttribute ba, double constant) {
    return NSLayoutConstraint::constraintWithItem(a, aa, NSLayoutRelation::Equal, b, ba, 1, constant);
}

// With no second item the constant is the size itself, so changing the constant later resizes the
// view.
Constraint fixedSize(const std::shared_ptr<UIView>& a, NSLayoutAttribute attribute, double size) {
    return NSLayoutConstraint::constraintWithItem(a, attribute, NSLayoutRelation::Equal, nullptr,
                                                  NSLayoutAttribute::NotAnAttribute, 1, size);
}

// No metrics are passed, so a format has to carry its numbers literally. A "|" in it means the
// superview of the views named, which is why `on` is that superview in the calls that use one.
void addFormat(UIView& on, const std::string& format, const std::map<std::string, std::shared_ptr<UIView>>& views) {
    on.addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
}

// For views placed by constraints: left on, the flag would turn the view's frame into constraints
// of its own, which would conflict with the added ones. Views here that are placed by frame keep
// the flag on. The view is returned so that the call can wrap its creation.
template <class View>
std::shared_ptr<View> constrained(std::shared_ptr<View> view) {
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

// A clear button over the whole of `area`, the control the storyboard connects to an action.
template <class Action>
void addAreaControl(UIView& area, const std::shared_ptr<YVSHomepageViewController>& target, Action action) {
    auto control = UIButton::buttonWithType(UIButtonType::Custom);
    control->setFrame(area.bounds());
    // The area may have no size yet when this runs (the topic card gets its size from constraints
    // later), so the control has to grow with it. It must also be added after the area's other
    // subviews to lie on top of them.
    control->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    control->addTarget(target, action, UIControlEventTouchUpInside);
    area.addSubview(control);
}

// Scale, opacity and visibility are set together, so that a button at scale 0 is hidden as well
// and takes no touches.
void setLook(UIButton& button, double scale, double alpha, bool hidden) {
    button.setTransform(CGAffineTransformMakeScale(scale, scale));
    button.setAlpha(alpha);
    button.setHidden(hidden);
}
}  // namespace

// ---- creation ----

YVSHomepageViewController::YVSHomepageViewController() = default;
YVSHomepageViewController::~YVSHomepageViewController() = default;

// Must run before the storyboard is asked for this page. The page is made as a shared object
// because loadView and later methods pass it on as a shared pointer, for targets, delegates and
// observers.
void YVSHomepageViewController::registerStoryboard() {
    UIStoryboard::registerViewController(kStoryboardName, kIdentifier,
                                         [] { return std::make_shared<YVSHomepageViewController>(); });
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. defaultPrompt copies it into promptArray.
const std::vector<std::string>& YVSHomepageViewController::defaultPrompts() {
    static const std::vector<std::string> prompts = {"附近中国银行电话是多少？", "带龙字的成语？", "描写春天的成语？",
                                                     "不爽猫的成名经历？"};
    return prompts;
}

// Strictly greater: a height of exactly 480 points counts as short, 568 as tall. The vertical
// spacings of the bar, the topic card and the voice button depend on this choice.
bool YVSHomepageViewController::tallScreen() { return UIScreen::mainScreen()->bounds().size.height > 480; }

void YVSHomepageViewController::loadView() {
    // What the storyboard holds: the bar with the search field and the dot over a cover panel
    // (background picture, topic card, world-records banner, voice button) whose bottom band
    // holds the sample-question table. The panel is taller than the screen by the travel
    // between its rest positions; in the up position its top slides under the bar.
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const double W = screen.size.width, H = screen.size.height;
    const double searchTop = tallScreen() ? 62 : 22;  // as setupSubviews sets it
    const double coverTopWhenDown = searchTop + kSearchHeight + kBarBelowSearch;
    // The cover's bottom lies coverMoveDistance below the screen when down and on the screen's
    // bottom edge when up, so no gap opens beneath it. For a height of 568 this is 568 +
    // coverMoveDistance - 108.
    const double coverHeight = H + coverMoveDistance - coverTopWhenDown;
    // Measured inside the cover, not on the screen. For a height of 568: 568 - 49 - 36 - 108 =
    // 375, which is 108 + 375 = 483 on the screen in the down position, leaving 85 points for the
    // band's visible 36 and the tab bar's 49.
    const double bandTop = H - kTabBarHeight - kBandVisibleWhenDown - coverTopWhenDown;
    auto me = self<YVSHomepageViewController>();

    auto root = std::make_shared<UIView>(screen);
    root->setBackgroundColor(colorFromHexString("#2F86D6"));
    setView(root);

    // The frame equals what the constraints below yield in the down position, so the first layout
    // pass does not shift the cover.
    coverView = constrained(std::make_shared<UIView>(CGRectMake(0, coverTopWhenDown, W, coverHeight)));
    coverView->setBackgroundColor(colorFromHexString("#5B9BD5"));
    coverView->setClipsToBounds(true);
    root->addSubview(coverView);
    addFormat(*root, "H:|-0-[cover]-0-|", {{"cover", coverView}});
    coverHeightConstraint = fixedSize(coverView, NSLayoutAttribute::Height, coverHeight);
    root->addConstraint(coverHeightConstraint);
    // root.bottom = cover.bottom + c: raising c raises the cover; down is -coverMoveDistance.
    coverBottomYSpaceConstraint =
        pin(root, NSLayoutAttribute::Bottom, coverView, NSLayoutAttribute::Bottom, -coverMoveDistance);
    root->addConstraint(coverBottomYSpaceConstraint);

    // The picture ends where the band begins; the band covers the rest of the panel.
    backgroundImageView = std::make_shared<YVImageView>(CGRectMake(0, 0, W, bandTop));
    backgroundImageView->setContentMode(UIViewContentMode::ScaleAspectFill);
    backgroundImageView->setClipsToBounds(true);
    coverView->addSubview(backgroundImageView);

    topicView = constrained(std::make_shared<UIView>());
    topicView->setBackgroundColor(UIColor::colorWithWhite(1, 0.92));
    topicView->layer()->setCornerRadius(6);
    topicView->setClipsToBounds(true);
    // The card and the banner both start hidden. An answer reveals at most one of them, so neither
    // shows empty while the first request is under way.
    topicView->setHidden(true);
    coverView->addSubview(topicView);
    addFormat(*coverView, "H:|-15-[topic]-15-|", {{"topic", topicView}});
    topicYSpaceConstraint = pin(topicView, NSLayoutAttribute::Top, coverView, NSLayoutAttribute::Top, 13);
    coverView->addConstraint(topicYSpaceConstraint);
    // These heights are the tall-screen values; initHomePageTopic sets all the card's constants
    // again, by screen height, before it shows the card.
    topicHeightConstraint = fixedSize(topicView, NSLayoutAttribute::Height, 205);
    topicView->addConstraint(topicHeightConstraint);

    topicImageView = constrained(std::make_shared<YVImageView>());
    topicImageView->setContentMode(UIViewContentMode::ScaleAspectFill);
    topicImageView->setClipsToBounds(true);
    topicView->addSubview(topicImageView);
    topicViewLabel = constrained(std::make_shared<UILabel>());
    topicViewLabel->setFont(UIFont::boldSystemFontOfSize(15));
    topicViewLabel->setTextColor(colorFromHexString("#333333"));
    topicViewLabel->setTextAlignment(NSTextAlignment::Center);
    topicView->addSubview(topicViewLabel);
    addFormat(*topicView, "H:|-10-[image]-10-|", {{"image", topicImageView}});
    addFormat(*topicView, "H:|-10-[label]-10-|", {{"label", topicViewLabel}});
    // The picture has no height constraint of its own: it takes what the card's height leaves. On
    // a tall screen that is 205 - 20 - 48 = 137, on a short one 160 - 8 - 35 = 117. A change to
    // one of these three constants therefore resizes the picture.
    topicImageViewYSpaceConstraint = pin(topicImageView, NSLayoutAttribute::Top, topicView, NSLayoutAttribute::Top, 20);
    topicView->addConstraint(topicImageViewYSpaceConstraint);
    topicView->addConstraint(pin(topicViewLabel, NSLayoutAttribute::Top, topicImageView, NSLayoutAttribute::Bottom, 0));
    topicView->addConstraint(pin(topicView, NSLayoutAttribute::Bottom, topicViewLabel, NSLayoutAttribute::Bottom, 0));
    topicLabelHeightConstraint = fixedSize(topicViewLabel, NSLayoutAttribute::Height, 48);
    topicViewLabel->addConstraint(topicLabelHeightConstraint);
    addAreaControl(*topicView, me, &YVSHomepageViewController::topicBtnClick);

    coverTopworldBanner = std::make_shared<UIView>(CGRectMake(0, bandTop - kBannerHeight, W, kBannerHeight));
    coverTopworldBanner->setHidden(true);
    coverView->addSubview(coverTopworldBanner);
    coverTopworldLabel = std::make_shared<UILabel>(CGRectMake(15, 0, W - 30 - kVoiceSize, kBannerHeight));
    coverTopworldLabel->setFont(UIFont::boldSystemFontOfSize(20));
    coverTopworldLabel->setTextColor(UIColor::whiteColor());
    coverTopworldBanner->addSubview(coverTopworldLabel);
    addAreaControl(*coverTopworldBanner, me, &YVSHomepageViewController::topWorldBtnClick);

    // The band's height comes to coverMoveDistance + 85: the 85 points visible when down and the
    // part that the upward travel brings into view.
    coverBottomView = std::make_shared<UIView>(CGRectMake(0, bandTop, W, coverHeight - bandTop));
    coverBottomView->setBackgroundColor(colorFromHexString("#F2F2F2"));
    coverView->addSubview(coverBottomView);
    coverTableView = std::make_shared<UITableView>();
    coverTableView->setFrame(coverBottomView->bounds());
    coverTableView->setBackgroundColor(UIColor::whiteColor());
    // The band reaches below the screen by the travel and under the tab bar: the last rows can
    // still be brought into view in the down position.
    coverTableView->setContentInset({0, 0, coverMoveDistance + kTabBarHeight, 0});
    coverTableView->setDataSource(me);
    coverTableView->setDelegate(me);
    coverBottomView->addSubview(coverTableView);

    voiceBtn = constrained(UIButton::buttonWithType(UIButtonType::Custom));
    voiceBtn->setImage(UIImage::imageNamed("newSpeakerHome.png"), UIControlStateNormal);
    voiceBtn->setBackgroundColor(UIColor::whiteColor());
    voiceBtn->layer()->setCornerRadius(kVoiceSize / 2);
    voiceBtn->addTarget(me, &YVSHomepageViewController::voiceBtnClick, UIControlEventTouchUpInside);
    coverView->addSubview(voiceBtn);
    addFormat(*coverView, "H:[voice(60)]-15-|", {{"voice", voiceBtn}});
    addFormat(*coverView, "V:[voice(60)]", {{"voice", voiceBtn}});
    // Reads as band top = button bottom + constant, so a larger constant lifts the button higher
    // above the band. Being tied to the band, the button travels with the cover.
    voiceBottomSpaceConstraint =
        pin(coverBottomView, NSLayoutAttribute::Top, voiceBtn, NSLayoutAttribute::Bottom, tallScreen() ? 150 : 130);
    coverView->addConstraint(voiceBottomSpaceConstraint);

    // The bar, laid over the cover: in the up position the cover's top slides under it, and the
    // status bar keeps the bar's blue behind it.
    auto bar = std::make_shared<UIView>(CGRectMake(0, 0, W, coverTopWhenDown));
    bar->setBackgroundColor(colorFromHexString("#2F86D6"));
    root->addSubview(bar);

    // The field is a child of the root, added after the bar, so it is drawn above both the bar and
    // the cover and stays in place while the cover moves.
    searchBtn = constrained(UIButton::buttonWithType(UIButtonType::Custom));
    searchBtn->setBackgroundColor(UIColor::whiteColor());
    searchBtn->layer()->setCornerRadius(18);
    searchBtn->addTarget(me, &YVSHomepageViewController::searchBtnClick, UIControlEventTouchUpInside);
    root->addSubview(searchBtn);
    addFormat(*root, "H:|-10-[search]-10-|", {{"search", searchBtn}});
    // The 36 repeats kSearchHeight, from which the cover's top is worked out, and the corner
    // radius of 18 is half of it. The three have to change together.
    addFormat(*root, "V:[search(36)]", {{"search", searchBtn}});
    searchYSpaceConstraint = pin(searchBtn, NSLayoutAttribute::Top, root, NSLayoutAttribute::Top, 62);
    root->addConstraint(searchYSpaceConstraint);
    searchVoiceBtn = UIButton::buttonWithType(UIButtonType::Custom);
    // The field is W - 20 wide, so the speaker sits flush with its right end: on a width of 320
    // the field is 300 wide and the speaker runs from 264 to 300.
    searchVoiceBtn->setFrame(CGRectMake(W - 20 - 36, 0, 36, 36));
    searchVoiceBtn->setImage(UIImage::imageNamed("iconSpeaker.png"), UIControlStateNormal);
    searchVoiceBtn->addTarget(me, &YVSHomepageViewController::voiceBtnClick, UIControlEventTouchUpInside);
    searchBtn->addSubview(searchVoiceBtn);

    dot = YVFestivalDot::createWithCoder(CGRectMake(W - 28, 30, 16, 16));
    // On a short screen the dot overlaps the field: it spans 30 to 46 from the top, the field 22
    // to 58, and it lies over the speaker at the right end. It must let touches through, or it
    // would swallow taps meant for the buttons under it.
    dot->setUserInteractionEnabled(false);
    root->addSubview(dot);
}

// ---- life cycle ----

void YVSHomepageViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto me = self<YVSHomepageViewController>();
    auto& center = NSNotificationCenter::defaultCenter();
    center.addObserver(me, "toGetMsg", yv::weakBind(this, &YVSHomepageViewController::dealWithHomePageOperation));
    center.addObserver(me, UIApplicationDidBecomeActiveNotification,
                       yv::weakBind(this, &YVSHomepageViewController::dotStartAnimation));
    center.addObserver(me, UIApplicationDidEnterBackgroundNotification,
                       yv::weakBind(this, &YVSHomepageViewController::dotPauseAnimation));
    // The order matters: the subviews are finished first, then the provider gets its delegate, and
    // only then is the request sent, so an answer finds both a receiver and views to fill.
    setupSubviews();
    homePageProvider = YVHomePageOperationProvider::createWithOperation();
    homePageProvider->setDelegate(me);
    requestCover();
}

// Called from viewDidLoad and again on "toGetMsg". A call made while a recent request is still
// pending is dropped, not queued, because the pending answer will fill the page anyway. Once a
// request has been answered, the next call goes out at once, however soon it comes.
void YVSHomepageViewController::requestCover() {
    if (!homePageProvider) return;
    const NSDate now = NSDateNow();
    // One provider serves every request and cannot tell its answers apart, so requests sent
    // back to back were each answered and drawn. A request that outlived the time-out (an
    // answer that will never come) no longer holds the next one back.
    if (homePageProvider->isLoading() && coverRequestSentAt_ &&
        NSDateTimeIntervalSince(now, *coverRequestSentAt_) < TMHTTPRequestOperationManager::GETTimeoutInterval())
        return;
    // Set at each send, so the age tested above is that of the latest request, not of the first
    // one.
    coverRequestSentAt_ = now;
    homePageProvider->startRefresh();
}

void YVSHomepageViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    dotStartAnimation();
}

void YVSHomepageViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    dotPauseAnimation();
}

// Offline the page does not keep waiting: it tells the user and falls back to the built-in
// content. Online the present content stays until the new answer arrives.
void YVSHomepageViewController::dealWithHomePageOperation(const NSNotification&) {
    if (YVNetWorkStatus::isConnectionAvailable()) {
        requestCover();
        return;
    }
    TMMessageCenter::defaultCenter()->sendMessage(kNoNetwork, true);
    defaultHomePage();
}

// Runs both when the page appears and when the application becomes active, so two starts may
// follow each other without a stop between them; the dot has to bear that.
void YVSHomepageViewController::dotStartAnimation() {
    if (dot) dot->startAnimation();
}

void YVSHomepageViewController::dotPauseAnimation() {
    if (dot) dot->stopAnimation();
}

// Meant to run once, from viewDidLoad: a second run would add a second pair of gesture
// recognizers, and each drag or tap would then be handled twice.
void YVSHomepageViewController::setupSubviews() {
    auto me = self<YVSHomepageViewController>();
    searchBtn->setTitle("请输入您的问题", UIControlStateNormal);
    searchBtn->setTitleColor(colorFromHexString("#888787"), UIControlStateNormal);
    searchBtn->titleLabel()->setFont(UIFont::boldSystemFontOfSize(16));
    // The title is centred within the insets, so a left inset of -170 moves its centre 85 points
    // to the left, and a top inset of -2 moves it up by 1.
    searchBtn->setTitleEdgeInsets({-2, -170, 0, 0});
    // Must equal searchTop in loadView, from which the bar's height and the cover's position were
    // computed; otherwise the field no longer sits 10 points above the cover.
    searchYSpaceConstraint->setConstant(tallScreen() ? 62.0 : 22.0);
    // The cover starts in the down position, so the large button shows and the speaker in the
    // field is hidden.
    voiceAlphaWithRatio(0);

    // The drag is watched on the cover alone, the tap on the whole page. Both ask this page, as
    // their delegate, whether to take a touch; see gestureRecognizerShouldReceiveTouch.
    auto pan = std::make_shared<UIPanGestureRecognizer>(me, &YVSHomepageViewController::dealWithPanGesture);
    pan->setDelegate(me);
    coverView->addGestureRecognizer(pan);
    auto tap = std::make_shared<UITapGestureRecognizer>(me, &YVSHomepageViewController::dealWithTapGesture);
    tap->setDelegate(me);
    view()->addGestureRecognizer(tap);

    // A table's header view is placed by its frame, so its size is given here; only the logo and
    // title inside it use constraints.
    auto header = std::make_shared<UIView>(CGRectMake(0, 0, coverTableView->frame().size.width, kTableHeaderHeight));
    header->setBackgroundColor(colorFromHexString("#F2F2F2"));
    // The logo is a drawing among the resources (coverHeaderLogo.svg), not a PNG file to read.
    auto logo = constrained(std::make_shared<UIImageView>(UIImage::imageNamed("coverHeaderLogo")));
    header->addSubview(logo);
    auto title = std::make_shared<UILabel>();
    title->setText("可以这样来问我");
    title->setBackgroundColor(UIColor::clearColor());
    title->setFont(UIFont::boldSystemFontOfSize(13));
    title->setTextColor(colorFromHexString("#929292"));
    title->setTranslatesAutoresizingMaskIntoConstraints(false);
    header->addSubview(title);
    const std::map<std::string, std::shared_ptr<UIView>> views = {{"logo", logo}, {"title", title}, {"header", header}};
    addFormat(*header, "H:[logo(15)]", views);
    addFormat(*header, "V:[logo(13)]", views);
    addFormat(*header, "H:|-12-[logo]-4-[title]-0-|", views);
    header->addConstraint(pin(logo, NSLayoutAttribute::CenterY, header, NSLayoutAttribute::CenterY, 0));
    header->addConstraint(pin(title, NSLayoutAttribute::CenterY, header, NSLayoutAttribute::CenterY, 0));
    addFormat(*header, "V:|-0-[title]-0-|", views);

    coverTableView->setTableHeaderView(header);
    // Has to come before the first row is asked for, since dequeuing by index path needs a
    // registered class for the identifier.
    coverTableView->registerClassForCellReuseIdentifier<UITableViewCell>(kPromptCellIdentifier);
    coverTableView->separatorStyle = UITableViewCellSeparatorStyle::None;
    coverTableView->bounces = false;
    coverTableView->scrollEnabled = true;
}

// ---- motion ----

double YVSHomepageViewController::coverConstant() const {
    // Ranges from -coverMoveDistance (down) to 0 (up) at rest; a drag may go past these. Before
    // the constraint exists the result is 0, the same value as for the up position.
    return coverBottomYSpaceConstraint ? coverBottomYSpaceConstraint->constant() : 0;
}

void YVSHomepageViewController::setCoverConstant(double c) {
    if (coverBottomYSpaceConstraint) coverBottomYSpaceConstraint->setConstant(c);
}

// The ratio is 0 with the cover down and 1 with it up. Between the two, both buttons show and
// trade size and opacity: at 0.25 the speaker in the field is at 0.25 and the large button at
// 0.75. The ends are handled apart so that the vanished button is hidden as well.
void YVSHomepageViewController::voiceAlphaWithRatio(double ratio) {
    if (!searchVoiceBtn || !voiceBtn) return;
    if (ratio == 0) {
        setLook(*searchVoiceBtn, 0, 0, true);
        setLook(*voiceBtn, 1, 1, false);
    } else if (ratio == 1) {
        setLook(*searchVoiceBtn, 1, 1, false);
        setLook(*voiceBtn, 0, 0, true);
    } else {
        setLook(*searchVoiceBtn, ratio, ratio, false);
        setLook(*voiceBtn, 1 - ratio, 1 - ratio, false);
    }
}

void YVSHomepageViewController::dealWithPanGesture(UIPanGestureRecognizer* recognizer) {
    if (!recognizer) return;
    const double ty = recognizer->translationInView(view().get()).y;
    switch (recognizer->state()) {
        case UIGestureRecognizerState::Began:
            // The recognizer's translation counts from the start of the drag, so each move is
            // applied to the constant remembered here and not to the current one, which would add
            // the earlier movement again.
            rememberCoverBottomYSpaceConstraint = coverConstant();
            break;
        case UIGestureRecognizerState::Changed: {
            // The limits look at the constant before this move, so the last move before a stop
            // may carry the cover past them by what the finger moved since the previous call.
            const double c = coverConstant();
            // Each limit stops movement in its own direction only, so a cover that stands beyond a
            // limit can still be dragged back. These returns also leave the buttons as the last
            // accepted move set them.
            if (c >= kPullTop && ty < 0) return;
            if (c <= kPullBottom && ty > 0) return;
            // Dragging up gives a negative translation and so raises the constant: 50 points up
            // from the down position gives -coverMoveDistance + 50, and the cover stands 50 points
            // higher.
            setCoverConstant(rememberCoverBottomYSpaceConstraint - ty);
            break;
        }
        case UIGestureRecognizerState::Ended:
            // The side of the midpoint decides, not the speed of the finger. With a travel of 200,
            // say, a constant of -99 springs up and -101 springs down; exactly -100 goes down too.
            if (coverConstant() > -coverMoveDistance * 0.5)
                coverviewUp();
            else
                coverviewDown();
            break;
        default:
            break;
    }
    // Maps the constant to the buttons' ratio: -coverMoveDistance gives 0, half of that 0.5, and 0
    // gives 1. The clamp keeps a drag past a rest position from giving a ratio outside 0 to 1.
    // After the end of a drag the constant already holds its rest value, so the ratio is exactly 0
    // or 1. The travel must be greater than zero.
    const double clamped = std::clamp(coverConstant(), -coverMoveDistance, 0.0);
    voiceAlphaWithRatio(clamped / coverMoveDistance + 1);
}

// Nothing but lowering follows from a tap on the page; with the cover already down the constant
// keeps its value.
void YVSHomepageViewController::dealWithTapGesture() { coverviewDown(); }

// c and ratio must describe the same rest position, as the two callers below pass them: 0 with 1
// for up, -coverMoveDistance with 0 for down.
void YVSHomepageViewController::springCoverTo(double c, double ratio) {
    // Changing the constant only marks the layout as out of date; the movement comes from
    // layoutIfNeeded inside the animation block. Without that call there, the cover would jump at
    // the next layout pass.
    setCoverConstant(c);
    auto root = view();
    // The block captures these shared pointers rather than the page, so the views it touches live
    // until it has run.
    auto up = searchVoiceBtn, down = voiceBtn;
    const bool toUp = ratio == 1;
    UIView::animateWithDuration(
        kSpringDuration, 0, kSpringDamping, kSpringVelocity, kSpringOptions,
        [root, up, down, toUp] {
            root->layoutIfNeeded();
            setLook(*up, toUp ? 1 : 0, toUp ? 1 : 0, !toUp);
            setLook(*down, toUp ? 0 : 1, toUp ? 0 : 1, toUp);
        },
        yv::weakBind(this, [ratio](YVSHomepageViewController& page) { page.voiceAlphaWithRatio(ratio); }));
}

void YVSHomepageViewController::coverviewUp() { springCoverTo(0, 1); }

void YVSHomepageViewController::coverviewDown() { springCoverTo(-coverMoveDistance, 0); }

// ---- entries ----

void YVSHomepageViewController::topicBtnClick() {
    // Recorded before the connection check, so taps made offline count as well; topWorldBtnClick
    // records only after its check.
    YVStatisticsManager::buttonClickedAtPageExtra("topicQuery", kStatisticsPage, std::nullopt);
    if (!YVNetWorkStatus::isConnectionAvailable()) {
        TMMessageCenter::defaultCenter()->sendMessage(kNoNetwork, true);
        return;
    }
    // No address came with the topic shown last, so there is nothing to open.
    if (!rememberTopicUrl) return;
    auto page = std::make_shared<YVShareWebViewController>(rememberTopicTitle);
    page->setHidesBottomBarWhenPushed(true);
    page->setTitle(kTopicPageTitle);
    // Only web addresses open inside the application; any other text opens the page without
    // one, as an address that does not parse does.
    if (YVRobotIsWebAddress(*rememberTopicUrl)) page->url = rememberTopicUrl;
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

// The search screen is told who opened it and where to push the page that follows. As this page is
// not an answer page, the search starts on the history.
void YVSHomepageViewController::searchBtnClick() {
    YVStatisticsManager::buttonClickedAtPageToPageExtra("searchBtn", kStatisticsPage, "SearchViewController",
                                                        std::nullopt);
    auto search = std::make_shared<YVSearchViewController>();
    search->setAnswerViewController(self<YVSHomepageViewController>());
    auto nav = navigationController();
    search->setNavDelegate(nav);
    if (nav) nav->presentViewController(search, true, [] {});
}

void YVSHomepageViewController::topWorldBtnClick() {
    if (!YVNetWorkStatus::isConnectionAvailable()) {
        TMMessageCenter::defaultCenter()->sendMessage(kNoNetwork, true);
        return;
    }
    // The question sent is the title kept by initHomePageTopWorld, the same text as on the
    // banner's label.
    YVStatisticsManager::defaultManager()->statisticsForHomepageQuery(topWorldTitle);
    auto page = std::make_shared<YVNewQAViewController>();
    page->setQString(topWorldTitle);
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
    YVStatisticsManager::buttonClickedAtPageExtra("festivalBtn", kStatisticsPage, std::nullopt);
}

// Serves both the large button and the speaker in the search field. Recorded speech comes back
// through recorderViewWithResult.
void YVSHomepageViewController::voiceBtnClick() {
    if (!YVNetWorkStatus::isConnectionAvailable()) {
        TMMessageCenter::defaultCenter()->sendMessage(kNoNetwork, true);
        return;
    }
    // Taken before the recorder joins the window, so that the blurred background shows the page
    // alone. Without a snapshot the recorder is given a null image.
    auto snapshot = takeSnapshot();
    auto blurred = snapshot ? applyLightEffect(*snapshot) : nullptr;
    auto recorder = YVRecorderView::create(UIScreen::mainScreen()->bounds(), 0);
    recorderView = recorder;
    recorder->setDelegate(self<YVSHomepageViewController>());
    recorder->initHomePageFullScreenStyleWithBlurImg(blurred);
    recorder->setAlpha(0);
    // Added to the window and not to this page's view, so that it also covers the tab bar. It
    // starts fully transparent and is faded in below.
    if (auto window = UIApplication::sharedApplication()->keyWindow()) window->addSubview(recorder);
    UIView::animateWithDuration(kRecorderFadeDuration, 0, kFadeOptions, [recorder] { recorder->setAlpha(1.0); }, {});
}

std::shared_ptr<UIImage> YVSHomepageViewController::takeSnapshot() {
    auto screen = UIScreen::mainScreen();
    const CGRect bounds = screen->bounds();
    // Uses the screen's own scale so that the picture has the full pixel resolution. The image
    // must be fetched before the context is ended, and each begin needs its end, or the context
    // stays on the stack.
    UIGraphicsBeginImageContextWithOptions(bounds.size, false, screen->scale());
    view()->drawViewHierarchyInRect(bounds, false);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// ---- content ----

void YVSHomepageViewController::defaultHomePage() {
    // Used when a load fails, when the answer has an unexpected type, and when a refresh is asked
    // for offline.
    defaultTopWorld();
    defaultPrompt();
    // The defaults cleared the background picture: the next topic answer is shown in full even
    // when its title is the one shown last.
    rememberTopicTitle.reset();
}

// Also called by initHomePageTopWorld when its answer lacks a part, to take back the banner it has
// just shown.
void YVSHomepageViewController::defaultTopWorld() {
    backgroundImageView->setImage(nullptr);
    coverTopworldBanner->setHidden(true);
}

// Hides the card and clears the picture but leaves the remembered title and address alone.
// initHomePageTopic may still load a background picture after this.
void YVSHomepageViewController::defaultTopic() {
    backgroundImageView->setImage(nullptr);
    topicView->setHidden(true);
}

void YVSHomepageViewController::defaultPrompt() {
    promptArray = defaultPrompts();
    coverTableView->reloadData();
}

// The banner stays visible only if the answer has both a first background with an address and at
// least one highlight; if either is missing, defaultTopWorld hides it again.
void YVSHomepageViewController::initHomePageTopWorld(const YVHomePageOperationContainerObject& answer) {
    const auto& highlights = answer.hightlight;
    const auto& backgrounds = answer.background;
    backgroundImageView->setHidden(false);
    coverView->setHidden(false);
    coverTopworldBanner->setHidden(false);
    topicView->setHidden(true);
    auto layer = coverBottomView->layer();
    layer->setShadowColor(UIColor::blackColor());
    // The negative height throws the shadow upwards, onto the picture above the band.
    // initHomePageTopic removes the shadow again, since both layouts share this one layer.
    layer->setShadowOffset({0, -40});
    layer->setShadowOpacity(0.7);
    layer->setShadowRadius(30);
    voiceBottomSpaceConstraint->setConstant(tallScreen() ? 150 : 130);
    // The banner replaced any topic card: the next topic answer is shown whatever its title.
    rememberTopicTitle.reset();

    if (backgrounds.empty() || !backgrounds.front() || !backgrounds.front()->url)
        defaultTopWorld();
    else
        backgroundImageView->setImageWithURL(backgrounds.front()->url);
    if (highlights.empty()) {
        defaultTopWorld();
    } else {
        // Kept besides the label because topWorldBtnClick sends it as the question. Highlights
        // after the first are not used.
        topWorldTitle = highlights.front();
        coverTopworldLabel->setText(topWorldTitle);
    }
}

// The caller must have checked that answer.topic is set, because it is dereferenced at once. Any
// part of the heading may be absent, and so may the heading itself.
void YVSHomepageViewController::initHomePageTopic(const YVHomePageOperationContainerObject& answer) {
    const auto& topic = *answer.topic;
    const auto* heading = topic.heading.get();
    const std::optional<std::string> title = heading ? heading->title : std::nullopt;
    const std::optional<std::string> img = heading ? heading->img : std::nullopt;
    const std::optional<std::string> url = heading ? heading->url : std::nullopt;
    // The title alone identifies a topic: an answer repeating it leaves the card, the picture and
    // the address as they are, even if those differ. Two answers without a title never count as
    // equal, so they are drawn each time.
    if (rememberTopicTitle && title && *title == *rememberTopicTitle) return;
    rememberTopicTitle = title;

    backgroundImageView->setHidden(false);
    coverView->setHidden(false);
    coverTopworldBanner->setHidden(true);
    topicView->setHidden(false);
    auto layer = coverBottomView->layer();
    layer->setShadowColor(nullptr);
    layer->setShadowOpacity(0);
    layer->setShadowRadius(0);
    // Puts the voice button under the card. At a height of 568 the band begins at 483, so the
    // button spans 343 to 403, while the card spans 121 to 326. With the banner's 150 it would
    // span 273 to 333 and overlap the card.
    voiceBottomSpaceConstraint->setConstant(80);
    const bool tall = tallScreen();
    topicYSpaceConstraint->setConstant(tall ? 13 : 7);
    topicHeightConstraint->setConstant(tall ? 205 : 160);
    topicImageViewYSpaceConstraint->setConstant(tall ? 20 : 8);
    topicLabelHeightConstraint->setConstant(tall ? 48 : 35);

    // The card remains only if picture, title and background address are all present; each missing
    // one hides it. The checks do not stop at the first gap, so a topic without a title but with a
    // background still gets its background picture.
    if (!img)
        defaultTopic();
    else
        topicImageView->setImageWithURL(img, nullptr);
    if (title)
        topicViewLabel->setText(*title);
    else
        defaultTopic();
    if (!topic.background || !topic.background->url)
        defaultTopic();
    else
        backgroundImageView->setBlurImageWithURL(topic.background->url, nullptr);
    // Replaced even when it is absent, so a tap on the card cannot open the address of the topic
    // before it.
    rememberTopicUrl = url;
}

// A failed recording opens no search and leaves the page's content unchanged.
void YVSHomepageViewController::recorderViewWithError(YVRecorderView*, const NSError&) {}

void YVSHomepageViewController::recorderViewWithResult(YVRecorderView*, const std::string& result) {
    auto search = std::make_shared<YVSearchViewController>();
    search->setAnswerViewController(self<YVSHomepageViewController>());
    auto nav = navigationController();
    search->setNavDelegate(nav);
    // Without a navigation controller there is nothing to present the search from, so the spoken
    // text is dropped.
    if (!nav) return;
    std::weak_ptr<YVSearchViewController> presented = search;
    // The text is handed over once the presentation has completed, as dealWithResult needs the
    // search field to exist. The block holds its own copy of the text, and only a weak pointer to
    // the screen, so it does not keep a closed search alive.
    nav->presentViewController(search, true, [presented, result] {
        if (auto s = presented.lock()) s->dealWithResult(result);
    });
}

void YVSHomepageViewController::modelDidFinishLoadWithError(TMDataProvider*, const NSError&) { defaultHomePage(); }

void YVSHomepageViewController::modelDidFinishLoadWithResult(TMDataProvider*,
                                                             const std::shared_ptr<TMSerializable>& result) {
    // The cast gives null both for a missing result and for one of another type, so the two are
    // treated like a failed load.
    auto answer = std::dynamic_pointer_cast<YVHomePageOperationContainerObject>(result);
    if (!answer) {
        defaultHomePage();
        return;
    }
    // A topic takes precedence: highlights in the same answer are then ignored. The sample
    // questions below are handled separately, so they are renewed even when an unchanged topic
    // title makes initHomePageTopic return early.
    if (answer->topic)
        initHomePageTopic(*answer);
    else
        initHomePageTopWorld(*answer);
    if (answer->prompt && !answer->prompt->line.empty()) {
        promptArray = answer->prompt->line;
        coverTableView->reloadData();
    } else {
        // An answer's list is its repeated elements, so a prompt without lines reads as one
        // whose "line" list is absent: the built-in questions.
        defaultPrompt();
    }
}

int64_t YVSHomepageViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    // Until the first answer or fallback has set promptArray the table has no rows, only its
    // header.
    return promptArray ? static_cast<int64_t>(promptArray->size()) : 0;
}

double YVSHomepageViewController::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath&) {
    return kPromptRowHeight;
}

std::shared_ptr<UITableViewCell> YVSHomepageViewController::tableViewCellForRowAtIndexPath(
    UITableView* tableView, const NSIndexPath& indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier(kPromptCellIdentifier, indexPath);
    if (!cell) return cell;
    cell->setBackgroundColor(UIColor::clearColor());
    auto label = cell->textLabel();
    label->setTextColor(colorFromHexString("#838383"));
    label->setFont(UIFont::boldSystemFontOfSize(13));
    const bool inRange = promptArray && indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(promptArray->size());
    // The text is set for every row, with an empty one when out of range, because a reused cell
    // would otherwise keep the question of its former row.
    label->setText(inRange ? (*promptArray)[static_cast<size_t>(indexPath.row)] : std::string());
    return cell;
}

void YVSHomepageViewController::tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    // Like the topic tap, this is counted before the connection check, so it includes taps made
    // offline.
    YVStatisticsManager::buttonClickedAtPageExtra("topicQuery4", kStatisticsPage, std::nullopt);
    if (!YVNetWorkStatus::isConnectionAvailable()) {
        TMMessageCenter::defaultCenter()->sendMessage(kNoNetwork, true);
        return;
    }
    // The row is checked again here because promptArray may have been replaced, perhaps by a
    // shorter list, since the row was drawn.
    if (!promptArray || indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(promptArray->size())) return;
    auto page = std::make_shared<YVNewQAViewController>();
    page->setQString((*promptArray)[static_cast<size_t>(indexPath.row)]);
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

bool YVSHomepageViewController::gestureRecognizerShouldReceiveTouch(UIGestureRecognizer* recognizer, UITouch* touch) {
    // A drag is accepted wherever it begins, over the sample questions too, so the cover can also
    // be pulled by its band. Only the tap is restricted below.
    if (dynamic_cast<UIPanGestureRecognizer*>(recognizer)) return true;
    if (!touch || !coverTableView) return true;
    // Touches over the visible table belong to it: tapping a sample question never moves the
    // cover.
    const CGPoint point = touch->locationInView(coverTableView.get());
    // The point is in the table's own coordinates, as hitTest expects. A null result means the
    // touch lies outside the table, and the tap may then lower the cover.
    return coverTableView->hitTest(point, nullptr) == nullptr;
}
