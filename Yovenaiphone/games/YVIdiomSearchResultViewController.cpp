/*
 * Lists the idioms of the first answer and appends further pages as the user pulls up.
 * beginToReloadData starts a request, and the result callback either adds rows and offers another
 * pull or closes the list through endList. pageCursor supplies each offset and tells the newest
 * request from older ones, whose answers are dropped. The end text is drawn inside the last row,
 * so changing it takes a table reload. Apart from paging, the scroll callbacks move the title bar
 * with the content and bring it back once scrolling stops far enough down.
 */
#include "Yovenaiphone/games/YVIdiomSearchResultViewController.h"

#include <algorithm>

#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/providers/YVIdiomProvider.h"
#include "Yovenaiphone/games/YVGamePicture.h"
#include "Yovenaiphone/robot/YVRobotLinks.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "Yovenaiphone/widgets/YVWebViewController.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

namespace {
// The lowest place of the bar's centre while the user scrolls: the callers cap barY with it, so
// pulling the list down does not drag the bar along.
double barBase() { return YVSystemVersionAtLeast7() ? 32 : 22; }
}  // namespace

std::string YVIdiomSearchResultViewController::lemmaURL(const std::string& dataId) {
    return YVRobotLemmaURL("lemmaInfo.jsp?lid=", yv::Text::percentEscape(dataId));
}

// A null listing gives an empty list and null parameters give default ones, so the other methods
// use paramData unchecked. The parameters are shared with the caller, not copied, and paging later
// writes its offset into them.
YVIdiomSearchResultViewController::YVIdiomSearchResultViewController(const std::shared_ptr<YVIdiomListingData>& listing,
                                                                     std::shared_ptr<YVidiomListingParamsData> params)
    : paramData(std::move(params)) {
    if (listing) dataArray = listing->idiom;
    if (!paramData) paramData = std::make_shared<YVidiomListingParamsData>();
    // The first page came with the screen: the cursor starts on it. Parameters without a limit
    // page ten at a time, as the input screen asks.
    pageCursor = yv::PageCursor(paramData->limit > 0 ? paramData->limit : 10);
}

void YVIdiomSearchResultViewController::viewDidLoad() {
    YVPullTableViewController::viewDidLoad();
    auto root = view();
    const double W = root->bounds().size.width, H = root->bounds().size.height;
    YVStatisticsManager::enterPageExtra(kPageName, std::nullopt);
    root->setClipsToBounds(true);

    auto background = YVGamePicture::viewNamed("YVIdiomResultListViewBG.jpg", {W, H});
    root->addSubview(background);
    root->sendSubviewToBack(background.get());

    navBarView = std::make_shared<UIView>(CGRectMake(0, 0, W, kBarHeight));
    navBarView->setBackgroundColor(UIColor::clearColor());
    root->addSubview(navBarView);
    navBarBGView = std::make_shared<UIImageView>(UIImage::imageNamed("searchResultNavBarBg.png"));
    navBarBGView->setFrame(navBarView->bounds());
    navBarBGView->setBackgroundColor(UIColor::clearColor());
    navBarBGView->setAlpha(0.8);
    navBarView->addSubview(navBarBGView);
    navBackButton = UIButton::buttonWithType(UIButtonType::Custom);
    navBackButton->setFrame(CGRectMake(W - 50, 30, 50, 50));
    navBackButton->setImage(UIImage::imageNamed("idiomCloseButton.png"), UIControlStateNormal);
    navBackButton->addTarget(self<YVIdiomSearchResultViewController>(),
                             &YVIdiomSearchResultViewController::popBackButtonClicked, UIControlEventTouchUpInside);
    navBarView->addSubview(navBackButton);
    titleView = YVGamePicture::viewNamed("idiomSearchResultTitle.png", {120, 30});
    titleView->setCenter(CGPointMake(W / 2, navBackButton->center().y));
    navBarView->addSubview(titleView);
    navBarView->bringSubviewToFront(navBackButton.get());

    headerHeight_ = YVSystemVersionAtLeast7() ? 84 : 64;
    setRefreshHeader(false, false);
    // The inset is passed as text in the order top, left, bottom, right, for example
    // "{84,0,35,0}". The top part keeps the first row clear of the floating bar.
    setPullContentInset("{" + std::to_string(headerHeight_) + ",0,35,0}");

    // An answer shorter than one page means there is nothing more to ask for, so the pull-up
    // footer is offered only after a full one.
    if (static_cast<int64_t>(dataArray.size()) < paramData->limit) {
        endList(kEndText);
    } else {
        setFooterViewWithArrowStyle(2);
    }
    tableView->separatorStyle = UITableViewCellSeparatorStyle::None;
    tableView->setFrame(CGRectMake(0, 0, W, H));

    const CGSize pixels = UIScreen::mainScreen()->currentMode().size;
    // The 640 by 1136 pixel screen is taken to hold one row more than the others.
    const size_t shortList = pixels.width == 640 && pixels.height == 1136 ? 7 : 6;
    // A list this short gets an empty end text, which replaces the one set above. With limit 10, 7
    // rows show no end text on the 640 by 1136 screen but keep it on others, where the bound is 6.
    if (dataArray.size() <= shortList) endList("");
    // Keeps the bar and its close button above the rows that scroll beneath them.
    root->bringSubviewToFront(navBarView.get());
}

// Replaces the pull-up footer with an empty one and leaves the text to the last row's cell. A list
// without rows has no such cell and shows no text.
void YVIdiomSearchResultViewController::endList(const std::string& text) {
    removeFooterView();
    footText = text;
    setFooterViewWithContent("");
    tableView->reloadData();
}

void YVIdiomSearchResultViewController::popBackButtonClicked() {
    // The screen's way back (it has no navigation bar of its own): how many idioms were listed.
    YVStatisticsManager::buttonClickedAtPageExtra(kCountEvent, kPageName, std::to_string(dataArray.size()));
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Switches the bar's look but not its place, which the callers set. The title takes its height
// from the button, so the button has to be moved first: its centre is at 45 when shown and at 55
// while scrolling.
void YVIdiomSearchResultViewController::layoutSubViewOfNavigationBar(bool shown) {
    const double W = view()->bounds().size.width;
    navBarBGView->setHidden(!shown);
    navBackButton->setFrame(CGRectMake(W - 50, shown ? 20 : 30, 50, 50));
    titleView->setCenter(CGPointMake(W / 2, navBackButton->center().y));
}

void YVIdiomSearchResultViewController::beginToReloadData(int64_t refreshPos) {
    YVPullTableViewController::beginToReloadData(refreshPos);
    // The first page came with the screen: only next pages are asked for.
    if (refreshPos != PTRRefreshFooter || !beginPage(refreshPos, nullptr)) return;
    paramData->offset = static_cast<int32_t>(pageCursor.offset());
    // The replaced request loses its delegate, so it can no longer call this screen.
    if (provider) provider->setDelegate(nullptr);
    provider = YVIdiomProvider::createWithListingIdiomWithListingParamsData(paramData);
    provider->setDelegate(self<YVIdiomSearchResultViewController>());
    // The cursor learns of the request before it starts, so that isCurrent knows the answer
    // however soon it comes.
    pageCursor.asked(provider);
    provider->startRefresh();
}

void YVIdiomSearchResultViewController::modelDidFinishLoadWithResult(TMDataProvider* from,
                                                                     const std::shared_ptr<TMSerializable>& result) {
    if (!pageCursor.isCurrent(from)) return;
    auto answer = std::dynamic_pointer_cast<YVIdiomListingData>(result);
    // A null answer or one of another type counts as an empty page and so ends the list.
    const auto page = answer ? answer->idiom : std::vector<std::shared_ptr<YVIdiomContentData>>{};
    finishReloadingData();
    if (!page.empty()) dataArray.insert(dataArray.end(), page.begin(), page.end());
    // With limit 10, a page of 10 offers another pull, while a page of 4 is added and then ends
    // the list. The test for an empty page matters when the limit is 0: without it an empty answer
    // would pass as a full page and the list would never end.
    if (!page.empty() && static_cast<int64_t>(page.size()) >= paramData->limit) {
        tableView->reloadData();
        setFooterViewWithArrowStyle(2);
        return;
    }
    // The end text is set before the reload, so the last row shows it at once.
    endList(kEndText);
}

void YVIdiomSearchResultViewController::modelDidFinishLoadWithError(TMDataProvider* from, const NSError&) {
    // A late failure of an older request must not reach giveBack, or it would move the cursor away
    // from the page now being loaded.
    if (!pageCursor.isCurrent(from)) return;
    // Silent: the next pull-up asks for the same page again.
    finishReloadingData();
    pageCursor.giveBack();
}

int64_t YVIdiomSearchResultViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return static_cast<int64_t>(dataArray.size());
}

double YVIdiomSearchResultViewController::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath& path) {
    // The last row holds the usual 64 points for the idiom and 56 more for the end text. The cell
    // code relies on the same split.
    return path.row + 1 == static_cast<int64_t>(dataArray.size()) ? kLastRowHeight : kRowHeight;
}

std::shared_ptr<UITableViewCell> YVIdiomSearchResultViewController::tableViewCellForRowAtIndexPath(
    UITableView* table, const NSIndexPath& path) {
    auto cell = table->dequeueReusableCellWithIdentifier("Identifier");
    if (!cell) {
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "Identifier");
        cell->selectionStyle = UITableViewCellSelectionStyle::None;
    }
    cell->setBackgroundColor(UIColor::clearColor());
    auto content = cell->contentView();
    auto old = content->subviews();
    // A reused cell still carries the views of its former row, perhaps with the end text, so they
    // are cleared before new ones go in.
    for (auto& v : old) v->removeFromSuperview();
    if (path.row < 0 || path.row >= static_cast<int64_t>(dataArray.size())) return cell;

    const double W = view()->bounds().size.width;
    const bool last = path.row + 1 == static_cast<int64_t>(dataArray.size());
    if (last) {
        auto end = std::make_shared<UILabel>(CGRectMake(0, 85, W, 15));
        end->setText(footText.value_or(""));
        end->setFont(UIFont::systemFontOfSize(14));
        end->setTextColor(std::make_shared<UIColor>(0x99 / 255.0, 0x99 / 255.0, 0x99 / 255.0, 1));
        end->setTextAlignment(NSTextAlignment::Center);
        content->addSubview(end);
        auto swallow = UIButton::buttonWithType(UIButtonType::Custom);
        // Covers the part of the last row below the idiom, from 64 to 120, so a tap there does not
        // select the row.
        swallow->setFrame(CGRectMake(0, 64, W, 56));
        swallow->setBackgroundColor(UIColor::clearColor());
        swallow->setAccessibilityElementsHidden(true);  // takes the touches under the footer, does nothing
        swallow->addTarget(self<YVIdiomSearchResultViewController>(), &YVIdiomSearchResultViewController::emptyButton,
                           UIControlEventTouchDown);
        content->addSubview(swallow);
    }
    content->addSubview(YVGamePicture::viewNamed(
        last ? "idiomSearchResultBottomRedLine.png" : "idiomSearchResultMidRedLine.png", {W, 2}));
    // Four sets of pictures take turns down the list: row 0 uses 1, row 3 uses 4, row 4 uses 1
    // again.
    const std::string n = std::to_string(path.row % 4 + 1);
    content->addSubview(YVGamePicture::viewNamed("idiomResultListCellBG_" + n + ".png", {W, 64}));
    auto icon = YVGamePicture::viewNamed("idiomResultListCellInfoIcon_" + n + ".png", {20, 20});
    icon->setCenter(CGPointMake(249, 28));
    content->addSubview(icon);

    // A content view that has no width yet falls back to the screen's width, so the name is still
    // centred.
    const double contentWidth = content->bounds().size.width > 0 ? content->bounds().size.width : W;
    auto name = std::make_shared<UILabel>(CGRectMake(0, 0, contentWidth, 64));
    name->setCenter(CGPointMake(contentWidth / 2, 27));
    name->setTextAlignment(NSTextAlignment::Center);
    auto font = UIFont::systemFontOfSize(17);
    name->setFont(font);
    const std::string idiom = dataArray[path.row]->name.value_or("");
    // position counts from 1. The maximum keeps position 0 from becoming a huge unsigned index,
    // and the test below then leaves such a name uncoloured. With position 2 the runs are the
    // first character, the second in red, then the rest.
    const size_t at = static_cast<size_t>(std::max(0, paramData->position - 1));
    // The searched character is red only where the idiom has a character at that position.
    if (paramData->position >= 1 && at < yv::Text::utf16Length(idiom)) {
        name->setAttributedText({yv::TextRun{yv::Text::utf16Substring(idiom, 0, at), font, nullptr},
                                 yv::TextRun{yv::Text::utf16Substring(idiom, at, 1), font, UIColor::redColor()},
                                 yv::TextRun{yv::Text::utf16Substring(idiom, at + 1), font, nullptr}});
    } else {
        name->setText(idiom);
    }
    content->addSubview(name);
    return cell;
}

void YVIdiomSearchResultViewController::tableViewDidSelectRowAtIndexPath(UITableView* table, const NSIndexPath& path) {
    // Comes before the range check, so the row's highlight fades even if nothing opens.
    table->deselectRowAtIndexPath(path, true);
    if (path.row < 0 || path.row >= static_cast<int64_t>(dataArray.size())) return;
    const auto& idiom = *dataArray[path.row];
    auto web = std::make_shared<YVWebViewController>();
    web->url = lemmaURL(idiom.dataID.value_or(""));
    if (auto nav = navigationController()) nav->pushViewController(web, true);
    // The tap is logged even when there is no navigation controller to push the page.
    YVStatisticsManager::buttonClickedAtPageExtra("idiomClicked", kPageName, idiom.name);
}

// Where the scroll offset puts the bar's centre: it moves up 0.6 points for each point scrolled,
// starting from the base at offset -64. With base 32, offset 36 gives 32 - 60 = -28, which is
// above the screen's edge. At offset -84 it gives 44, which the callers cap to 32.
float YVIdiomSearchResultViewController::barY(const UIScrollView& scrollView) const {
    return static_cast<float>(barBase()) + (static_cast<float>(scrollView.contentOffset().y) + 64.0f) * -0.6f;
}

// The bar may be resting at its full place with the background visible. It glides to the place
// that fits the offset, where without the animation the first scroll event would make it jump.
void YVIdiomSearchResultViewController::scrollViewWillBeginDragging(UIScrollView* scrollView) {
    const double y = std::min<double>(barY(*scrollView), barBase());
    UIView::animateWithDuration(0.4, yv::weakBind(this, [y](YVIdiomSearchResultViewController& screen) {
                                    screen.layoutSubViewOfNavigationBar(false);
                                    auto& bar = *screen.navBarView;
                                    bar.setCenter(CGPointMake(bar.center().x, y));
                                }));
}

void YVIdiomSearchResultViewController::scrollViewDidScroll(UIScrollView* scrollView) {
    YVPullTableViewController::scrollViewDidScroll(scrollView);
    // The base class can scroll the table before viewDidLoad has built the bar.
    if (!navBarView) return;
    const double y = std::min<double>(barY(*scrollView), barBase());
    layoutSubViewOfNavigationBar(false);
    navBarView->setCenter(CGPointMake(navBarView->center().x, y));
}

void YVIdiomSearchResultViewController::showBar() {
    UIView::animateWithDuration(0.4, yv::weakBind(this, [](YVIdiomSearchResultViewController& screen) {
                                    screen.layoutSubViewOfNavigationBar(true);
                                    auto& bar = *screen.navBarView;
                                    // Half the bar's height as its centre puts the whole bar at
                                    // the top edge. Its background is visible here because rows
                                    // now lie behind the title.
                                    bar.setCenter(CGPointMake(bar.center().x, kBarHeight / 2));
                                }));
}

void YVIdiomSearchResultViewController::scrollViewDidEndDecelerating(UIScrollView* scrollView) {
    YVPullTableViewController::scrollViewDidEndDecelerating(scrollView);
    // A negative centre means that more than half of the bar has left the screen. Nearer the top
    // of the list the bar stays where scrolling put it.
    if (barY(*scrollView) < 0) showBar();
}

void YVIdiomSearchResultViewController::scrollViewDidEndDraggingWillDecelerate(UIScrollView* scrollView,
                                                                               bool decelerate) {
    YVPullTableViewController::scrollViewDidEndDraggingWillDecelerate(scrollView, decelerate);
    // A drag that ends without momentum brings no end of deceleration, so the bar is brought back
    // here. With momentum this waits for scrollViewDidEndDecelerating, or the bar would return
    // while the rows still move.
    if (barY(*scrollView) < 0 && !decelerate) showBar();
}
