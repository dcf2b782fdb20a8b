/*
 * Builds a pager with one web page per article of an issue and keeps the article on screen and its
 * neighbours loaded. The issue and the starting index come in before the view loads; viewDidLoad
 * copies the lists out of the issue, bounds the index, lays out the pages and makes the first
 * request. After that a finished swipe turns the scroll offset into an index, bounds it and
 * requests again. Loading, sharing and the per-article statistics read that one index, so it has
 * to be clamped after every change.
 */
#include "Yovenaiphone/games/YVDailyWebViewController.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVDateFormatter.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/detail/YVShareViewController.h"
#include "Yovenaiphone/games/YVDailyWebView.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

namespace {
// The texts of a list entry of the issue; anything that is not a text reads as "".
std::vector<std::string> texts(const nlohmann::json& issue, const char* key) {
    std::vector<std::string> out;
    // The contains check has to come before issue[key]: indexing a const json object with a
    // missing key is undefined behaviour.
    if (!issue.is_object() || !issue.contains(key) || !issue[key].is_array()) return out;
    // A non-text entry keeps its place, so links and titles stay aligned by position: ["a", 5,
    // "b"] gives "a", "", "b".
    for (const auto& entry : issue[key]) out.push_back(entry.is_string() ? entry.get<std::string>() : std::string());
    return out;
}

// Names count from 1: index 0 becomes "PageDailyDetail1".
std::string pageName(int32_t index) { return YVDailyWebViewController::kPageName + std::to_string(index + 1); }
}  // namespace

YVDailyWebViewController::~YVDailyWebViewController() { NSNotificationCenter::defaultCenter().removeObserver(this); }

// The lists are read out of the issue once, in viewDidLoad, so an issue set after that does not
// change the pages.
void YVDailyWebViewController::setDictionary(const nlohmann::json& dictionary) { *dictionary_ = dictionary; }

void YVDailyWebViewController::clampIndex() {
    const auto n = static_cast<int32_t>(urlArr_.size());
    // The order of the two checks matters: with no articles the first gives -1 and the second
    // lifts it to 0. Index 0 is therefore no proof that an article exists, and code that
    // subscripts checks for an empty list itself.
    if (index_ >= n) index_ = n - 1;
    if (index_ < 0) index_ = 0;
}

// Checked against the titles, not the links, because the two lists are read separately and can
// differ in length.
std::string YVDailyWebViewController::titleAt(int32_t i) const {
    return i >= 0 && static_cast<size_t>(i) < titleArr_.size() ? titleArr_[i] : std::string();
}

void YVDailyWebViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(colorFromHexString("#E3E3E3"));
    // The handler is bound weakly, so it does not itself keep this controller alive; the
    // destructor ends the registration.
    NSNotificationCenter::defaultCenter().addObserver(
        self(), kBackToRootNotification, yv::weakBind(this, &YVDailyWebViewController::popBackToRootViewController));
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    root->setFrame(UIScreen::mainScreen()->bounds());
    const double W = root->frame().size.width;
    const double H = root->frame().size.height;

    urlArr_ = texts(*dictionary_, "uri");
    titleArr_ = texts(*dictionary_, "title");
    const auto time = texts(*dictionary_, "time");
    date_ = time.empty() ? std::string() : time.front();
    // Needs urlArr_ filled: setIndex takes any number, and the article count is first known here.
    clampIndex();

    const yv::LabelOptions endLabelLook{.font = UIFont::systemFontOfSize(12),
                                        .color = colorFromHexString("#a0a0a0"),
                                        .frame = CGRectMake(0, 0, kEndLabelSize, kEndLabelSize),
                                        .lines = 0,
                                        .alignment = NSTextAlignment::Center,
                                        .background = UIColor::clearColor()};
    // Both labels are added before the scroll view and lie under it, showing through its clear
    // background when the pages are pulled aside. A centre 30 points in, half of kEndLabelSize,
    // puts the label flush with the screen's edge.
    endLabel_ = yv::makeLabel(endLabelLook, {.text = date_ + "\n到底了", .center = CGPointMake(W - 30, H / 2)});
    root->addSubview(endLabel_);
    headLabel_ = yv::makeLabel(endLabelLook, {.text = date_ + "\n到头了", .center = CGPointMake(30, H / 2)});
    root->addSubview(headLabel_);

    scrollView_ = std::make_shared<UIScrollView>(CGRectMake(0, 65, W, H - 64 - 1));
    scrollView_->scrollEnabled = true;
    scrollView_->setDelegate(self<YVDailyWebViewController>());
    scrollView_->showsHorizontalScrollIndicator = true;
    scrollView_->showsVerticalScrollIndicator = true;
    scrollView_->alwaysBounceVertical = false;
    scrollView_->setBackgroundColor(UIColor::clearColor());
    scrollView_->pagingEnabled = true;
    // One screen width per article, so three articles on a 320-point screen give 960; the height
    // of 0 leaves nothing to scroll vertically.
    scrollView_->setContentSize(CGSizeMake(W * static_cast<double>(urlArr_.size()), 0));
    scrollView_->layer()->setShadowColor(colorFromHexString("#bfbfbf"));
    scrollView_->layer()->setShadowOffset(CGSizeMake(1, 0));
    scrollView_->layer()->setShadowOpacity(5);
    root->addSubview(scrollView_);

    const CGSize pager = scrollView_->frame().size;
    webViewArr_.clear();
    for (size_t i = 0; i < urlArr_.size(); ++i) {
        // Page i starts at W * i, which scrollViewDidEndDecelerating relies on when it turns an
        // offset back into an index.
        auto page = YVDailyWebView::create(CGRectMake(W * static_cast<double>(i), 0, pager.width, pager.height));
        scrollView_->addSubview(page);
        page->setRequest(urlArr_[i]);
        webViewArr_.push_back(page);
    }
    // Setting the offset in code causes no deceleration callback, so the first request is made by
    // hand.
    scrollView_->setContentOffset(CGPointMake(W * index_, 0));
    startRequest();

    navigationBar_ = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, W, 64));
    navigationBar_->setDelegate(self<YVDailyWebViewController>());
    root->addSubview(navigationBar_);
    navigationBar_->setLeftArrowBackItemWithWord(YVLocalizedString("返回"), kTitle, self<YVDailyWebViewController>());

    shareBtn_ = std::make_shared<YVImageButton>();
    shareBtn_->setImage(UIImage::imageNamed("questionShareImg.png"), UIControlStateNormal);
    shareBtn_->setBackgroundColor(UIColor::clearColor());
    shareBtn_->setClipsToBounds(true);
    shareBtn_->addTarget(self<YVDailyWebViewController>(), &YVDailyWebViewController::shareBtnClick,
                         UIControlEventTouchUpInside);
    shareBtn_->setFrame(CGRectMake(282, 20, 40, 40));
    navigationBar_->addSubview(shareBtn_);
}

void YVDailyWebViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    YVStatisticsManager::enterPageExtra(kPageName, std::nullopt);
}

void YVDailyWebViewController::startRequest() {
    const auto n = static_cast<int32_t>(webViewArr_.size());
    if (n == 0) return;
    if (n == 1) {
        webViewArr_[0]->loadRequest();
        return;
    }
    // The article on screen starts loading first, then its neighbours. With five articles, index 0
    // loads 0 and 1, index 2 loads 2, 1 and 3, and index 4 loads 4 and 3.
    webViewArr_[index_]->loadRequest();
    if (index_ >= 1) webViewArr_[index_ - 1]->loadRequest();
    if (index_ <= n - 2) webViewArr_[index_ + 1]->loadRequest();
    // Only today's issue (labelled with its date) is reported per article.
    if (YVDateFormatter::dailyStringFromDate(NSDateNow()) == date_ && lastIndex_ != index_)
        YVStatisticsManager::enterPageExtra(pageName(index_), std::nullopt);
    // Keeps a swipe that settles back on the same article from being reported again; the initial
    // -1 equals no clamped index, so the first article counts as new.
    lastIndex_ = index_;
}

void YVDailyWebViewController::scrollViewDidEndDecelerating(UIScrollView* scroll) {
    if (!scroll) return;
    const double w = scroll->frame().size.width;
    if (w <= 0) return;
    const double x = scroll->contentOffset().x;
    // With a width of 320, an offset of 479 gives floor(0.99) + 1 = 1 and 480 gives floor(1) + 1 =
    // 2. An offset of -200 gives -1, which clampIndex turns into 0.
    index_ = static_cast<int32_t>(std::floor((x - w / 2) / w) + 1);
    clampIndex();
    startRequest();
}

void YVDailyWebViewController::shareBtnClick() {
    YVStatisticsManager::buttonClickedAtPageExtra("shareBtn", pageName(index_), std::nullopt);
    if (urlArr_.empty()) return;  // nothing to share
    auto panel = std::make_shared<YVShareViewController>("YVShareViewController");
    panel->setShareMode(1);
    panel->setShareUrl(urlArr_[index_]);
    panel->setTitleStr(kTitle);
    panel->setDescriptionStr(titleAt(index_));
    panel->setWeixinFCTitle(titleAt(index_));
    // The child list holds the panel after the local pointer is gone.
    addChildViewController(panel);
    view()->addSubview(panel->view());
    panel->showShare();
}

void YVDailyWebViewController::popBackToRootViewController(const NSNotification&) {
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(false);
}

// The system bar is hidden and this bar belongs to the page, so popping the controller has to be
// done here.
bool YVDailyWebViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}
