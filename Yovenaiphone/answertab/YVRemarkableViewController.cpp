/*
 * Shows a hub of entry rows in three sections under an auto-scrolling banner carousel, and pushes
 * the chosen screen. Constant tables describe the rows: text, icon, click name, maker function,
 * extras bits and an optional visibility test. The row count, the cell filling and the tap
 * handling all go through rowsOfSection, so an index means the same row in each as long as the
 * visibility tests give the same answer. Banner taps are resolved separately, by the page's tag,
 * but end in the same push helper. The activity notification reloads the table, which asks the
 * visibility tests again.
 */
#include "Yovenaiphone/answertab/YVRemarkableViewController.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/answertab/YVAdeptQuestionViewController.h"
#include "Yovenaiphone/answertab/YVCategoryQuestionViewController.h"
#include "Yovenaiphone/cover/YVSTopWorldViewController.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/games/YVAcrosticViewController.h"
#include "Yovenaiphone/games/YVCampaignEntry.h"
#include "Yovenaiphone/games/YVIdiomGameViewController.h"
#include "Yovenaiphone/games/YVNewDailyViewController.h"
#include "Yovenaiphone/games/YVRiddleGameViewController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIPageControl.h"
#include "platform/uikit/UITableViewCell.h"

namespace {
// Views a cell gets for its row's extras; removed before a reused cell is filled again.
constexpr int64_t kLineTag = 112;
constexpr double kNewIconGap = 4;  // between the title's end and the acrostic row's mark

// The row tables take the address of a maker without arguments, so this wrapper supplies the
// interface file name that the constructor needs.
std::shared_ptr<UIViewController> makeWorldRecords() {
    return std::make_shared<YVSTopWorldViewController>(YVSTopWorldViewController::kInterfaceFile);
}
std::shared_ptr<UIViewController> makeAcrosticWriter() { return YVAcrosticViewController::create(); }

// Maker for screens that can be built without arguments; each call creates a new screen.
template <class Screen>
std::shared_ptr<UIViewController> makeScreen() {
    return std::make_shared<Screen>();
}

// Takes the width from the cell's current frame, so the cell must have its final size before this
// is called.
void addLine(UITableViewCell& cell, double y) {
    auto line = std::make_shared<UIView>(CGRectMake(0, y, cell.frame().size.width, 0.5));
    line->setBackgroundColor(colorFromHexString("#c8c8c8"));
    line->setTag(kLineTag);
    cell.contentView()->addSubview(line);
}

// Looks at direct subviews only, so it must be given the same parent the view was added to. It
// walks a copy of the list because removing a view changes the original.
void removeTagged(UIView& root, int64_t tag) {
    for (auto& view : std::vector<std::shared_ptr<UIView>>(root.subviews()))
        if (view->tag() == tag) view->removeFromSuperview();
}
}  // namespace

// The order here is the page order of the carousel. The last field is the tag that
// imageCarouselDidTapPage turns into a number: "4" opens the riddle game, "2" the acrostic writer.
const YVRemarkableViewController::Banner YVRemarkableViewController::kBanners[2] = {
    {"riddle_remarkble_banner.jpg", "PIC4", "4"},
    {"acrosticBanner.jpg", "PIC2", "2"},
};

// Fields left out at the end mean no extras and no visibility test, and a row without a test is
// always listed. A null click name means that taps on the row are not reported.
const YVRemarkableViewController::Row YVRemarkableViewController::kDiscoverRows[2] = {
    {"悠维日刊", "icon_yovenadaily.png", "dailyBtn", &makeScreen<YVNewDailyViewController>},
    {"世界之最", "topWorldIcon.png", "worldTop", &makeWorldRecords, kLineBottom},
};

// Extras are bits and can be combined: the last row here carries both the section's bottom line
// and the riddle marker.
const YVRemarkableViewController::Row YVRemarkableViewController::kGameRows[3] = {
    {"舞文弄墨", "icon_acrostic.png", "acrosticGameBtn", &makeAcrosticWriter, kLineTop | kNewIcon},
    {"成语树下", "icon_idiom.png", "idiomGame", &makeScreen<YVIdiomGameViewController>},
    {"灯谜会", "riddle_remarkble_icon.png", "riddleGame", &makeScreen<YVRiddleGameViewController>,
     kLineBottom | kRiddleMarker},
};

// The answer tab's channel pages and the campaigns, after the hub's own rows.
const YVRemarkableViewController::Row YVRemarkableViewController::kMoreRows[4] = {
    {YVCategoryQuestionViewController::kEntryTitle, "icon_category_channel.png", nullptr,
     &makeScreen<YVCategoryQuestionViewController>, kLineTop},
    {YVAdeptQuestionViewController::kEntryTitle, "icon_adept_channel.png", nullptr,
     &makeScreen<YVAdeptQuestionViewController>},
    {YVCampaignEntry::kAnniversaryTitle, "icon_campaign.png", nullptr, &YVCampaignEntry::makeAnniversary, kNoExtra,
     &YVCampaignEntry::anniversaryShown},
    {YVCampaignEntry::kFestivalTitle, "icon_festival.png", nullptr, &YVCampaignEntry::makeFestival, kLineBottom},
};

YVRemarkableViewController::YVRemarkableViewController() = default;

// Ends the registration made in viewDidLoad.
YVRemarkableViewController::~YVRemarkableViewController() {
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

void YVRemarkableViewController::viewDidLoad() {
    YVPullTableViewController::viewDidLoad();
    auto me = self<YVRemarkableViewController>();
    const CGRect bounds = view()->bounds();
    const CGRect frame = view()->frame();

    myScrollView = yv::ImageCarousel::create(CGRectMake(0, 0, bounds.size.width, kBannerHeight));
    myScrollView->setPagingEnabled(true);
    myScrollView->delegate = std::static_pointer_cast<yv::ImageCarouselDelegate>(me);
    myScrollView->setBackgroundColor(UIColor::clearColor());
    std::vector<yv::ImageCarouselPage> pages;
    // The tag travels with the page and comes back in imageCarouselDidTapPage, so banners can be
    // reordered without touching the tap handling.
    for (const Banner& b : kBanners) pages.push_back({b.picture, b.title, true, b.tag});
    myScrollView->setPages(std::move(pages));

    // The height leaves out the tab bar, so that the last rows do not end up behind it.
    tableView->setFrame(CGRectMake(frame.origin.x, YVSystemVersionAtLeast7() ? frame.origin.y : 0, bounds.size.width,
                                   bounds.size.height - kTabBarHeight));
    tableView->setBackgroundColor(colorFromHexString("#f1f1f1"));
    tableView->setOpaque(true);
    view()->addSubview(tableView);

    headerHeight_ = kBannerHeight;
    // The negative y puts the banner directly above the first row, in the table's own coordinates,
    // so it scrolls together with the rows.
    bannerHolder = std::make_shared<UIView>(CGRectMake(0, -kBannerHeight, bounds.size.width, kBannerHeight));
    bannerHolder->addSubview(myScrollView);
    bannerHolder->setUserInteractionEnabled(true);
    tableView->setUserInteractionEnabled(true);
    tableView->addSubview(bannerHolder);
    setRefreshHeader(false, false);

    const CGRect carousel = myScrollView->frame();
    // The dots take the bottom 15 points of the banner. They belong to the holder, not to the
    // carousel, so they stay in place while the pages move, and being added after the carousel
    // they are drawn over it.
    myPageController =
        std::make_shared<UIPageControl>(CGRectMake(0, carousel.size.height - 15, carousel.size.width, 15));
    myPageController->setNumberOfPages(static_cast<int64_t>(std::size(kBanners)));
    myPageController->setCurrentPage(0);
    myPageController->setBackgroundColor(UIColor::clearColor());
    // A single page needs no dots.
    myPageController->setHidden(std::size(kBanners) < 2);
    bannerHolder->addSubview(myPageController);

    NSNotificationCenter::defaultCenter().addObserver(me, kActivityNotification,
                                                      yv::weakBind(this, &YVRemarkableViewController::activityRun));
}

void YVRemarkableViewController::viewDidAppear(bool animated) {
    YVPullTableViewController::viewDidAppear(animated);
    // Auto-scrolling is started on appearing and stopped on disappearing, so the carousel does not
    // keep turning behind a pushed screen.
    if (myScrollView) myScrollView->startAutoScroll();
}

void YVRemarkableViewController::viewDidDisappear(bool animated) {
    YVPullTableViewController::viewDidDisappear(animated);
    if (myScrollView) myScrollView->stopAutoScroll();
}

void YVRemarkableViewController::activityRun() {
    // A reload is enough to add or drop a conditional row, since rowsOfSection runs the visibility
    // tests afresh on each call.
    if (tableView) tableView->reloadData();
}

// ---- rows ----

std::vector<const YVRemarkableViewController::Row*> YVRemarkableViewController::rowsOfSection(int64_t section) const {
    // Holds pointers into the constant tables, which outlive any caller. A section other than 0 to
    // 2 gives an empty list.
    std::vector<const Row*> rows;
    // Generic because the tables are arrays of different lengths and therefore of different types.
    auto take = [&rows](const auto& table) {
        for (const Row& r : table)
            if (!r.shown || r.shown()) rows.push_back(&r);
    };
    if (section == 0) take(kDiscoverRows);
    if (section == 1) take(kGameRows);
    // A hidden row shifts those after it: without the anniversary row the festival row moves from
    // index 3 to 2. The rows carrying the section's top and bottom lines have no test, so the
    // section keeps both edges.
    if (section == 2) take(kMoreRows);
    return rows;
}

int64_t YVRemarkableViewController::numberOfSectionsInTableView(UITableView*) { return 3; }

int64_t YVRemarkableViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t section) {
    return static_cast<int64_t>(rowsOfSection(section).size());
}

double YVRemarkableViewController::tableViewHeightForHeaderInSection(UITableView*, int64_t section) {
    // The first section has no gap, as the banner sits right above it. The view method below
    // returns null for the same section, and the two must agree.
    return section == 0 ? 0 : kSectionGap;
}

std::shared_ptr<UIView> YVRemarkableViewController::tableViewViewForHeaderInSection(UITableView* table,
                                                                                    int64_t section) {
    if (section == 0) return nullptr;
    auto gap = std::make_shared<UIView>(CGRectMake(0, 0, table ? table->frame().size.width : 320, kSectionGap));
    gap->setBackgroundColor(UIColor::clearColor());
    return gap;
}

// Practically no footer: the space between sections comes from the headers alone.
double YVRemarkableViewController::tableViewHeightForFooterInSection(UITableView*, int64_t) { return 0.01; }

std::shared_ptr<UITableViewCell> YVRemarkableViewController::tableViewCellForRowAtIndexPath(UITableView* table,
                                                                                            const NSIndexPath& path) {
    auto cell = table ? table->dequeueReusableCellWithIdentifier(kReuseIdentifier) : nullptr;
    if (!cell) {
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kReuseIdentifier);
        auto arrow = std::make_shared<UIImageView>(UIImage::imageNamed("cellRightArrow"));
        arrow->setContentMode(UIViewContentMode::Center);
        cell->setAccessoryView(arrow);
        cell->selectionStyle = UITableViewCellSelectionStyle::Gray;
        cell->contentView()->setBackgroundColor(UIColor::whiteColor());
        cell->setBackgroundColor(UIColor::whiteColor());
        cell->textLabel()->setFont(UIFont::systemFontOfSize(17));
    }
    // A reused cell may carry another row's lines and pictures.
    removeTagged(*cell->contentView(), kLineTag);
    // These two marks are added to the cell itself and the lines to its content view, hence the
    // different parents.
    removeTagged(*cell, kNewIconTag);
    removeTagged(*cell, kRiddleMarkerTag);

    const auto rows = rowsOfSection(path.section);
    // The visibility tests may have changed since the rows were counted, so the index can be past
    // the end; the cell is then returned without being filled.
    if (path.row < 0 || path.row >= static_cast<int64_t>(rows.size())) return cell;
    const Row& row = *rows[static_cast<size_t>(path.row)];
    CGRect f = cell->frame();
    f.size.height = kRowHeight;
    if (table) f.size.width = table->frame().size.width;
    // Must come before the lines and marks below, which are placed by the cell's width and height.
    cell->setFrame(f);
    cell->textLabel()->setText(row.text);
    cell->imageView()->setImage(row.icon ? UIImage::imageNamed(row.icon) : nullptr);
    if (row.extras & kLineTop) addLine(*cell, 0);
    // The line is 0.5 thick, so starting at kRowHeight - 0.5 it ends exactly at the row's lower
    // edge.
    if (row.extras & kLineBottom) addLine(*cell, kRowHeight - 0.5);
    if (row.extras & kNewIcon) {
        auto icon = std::make_shared<UIImageView>(UIImage::imageNamed("acrostic_remarkableNewIcon.png"));
        icon->setTag(kNewIconTag);
        // Its place left of the middle suits a short title; a wider title pushes it right, so
        // that the mark follows the title instead of covering its end.
        cell->layoutIfNeeded();
        UILabel& title = *cell->textLabel();
        // The title's x is right only after the layout pass above, because the row's picture
        // pushes the title. sizeThatFits gives the width of the text itself, not of the label's
        // frame.
        const double titleEnd = title.frame().origin.x + title.sizeThatFits(CGSizeZero).width;
        // Example with a 320 wide row and a mark 24 wide: the default centre is 134. A title
        // ending at 128 needs 128 + 4 + 12 = 144, so the mark moves to 144 and its left edge stays
        // 4 points clear of the text.
        const double x = std::max(f.size.width / 2 - 26, titleEnd + kNewIconGap + icon->bounds().size.width / 2);
        icon->setCenter(CGPointMake(x, f.size.height / 2));
        cell->addSubview(icon);
    }
    // A key that was never stored reads as false, so the marker shows until the row's first tap
    // stores true.
    if ((row.extras & kRiddleMarker) && !NSUserDefaults::standardUserDefaults().boolForKey(kRiddleFirstRunKey)) {
        auto marker = std::make_shared<UIImageView>(UIImage::imageNamed("moreViewNewSign.png"));
        marker->setTag(kRiddleMarkerTag);
        marker->setCenter(CGPointMake(f.size.width / 2, f.size.height / 2));
        cell->addSubview(marker);
    }
    return cell;
}

void YVRemarkableViewController::tableViewDidSelectRowAtIndexPath(UITableView* table, const NSIndexPath& path) {
    if (table) table->deselectRowAtIndexPath(path, false);
    const auto rows = rowsOfSection(path.section);
    // Same guard as in the cell method: a row that has disappeared since it was drawn is ignored.
    if (path.row < 0 || path.row >= static_cast<int64_t>(rows.size())) return;
    const Row& row = *rows[static_cast<size_t>(path.row)];
    push(row.make());
    if (row.extras & kRiddleMarker) {
        // No reload follows, so the marker is taken off the visible cell by hand. If the cell is
        // not on screen, the stored flag keeps the marker away when the row is next filled.
        if (auto cell = table ? table->cellForRowAtIndexPath(path) : nullptr) removeTagged(*cell, kRiddleMarkerTag);
        auto& defaults = NSUserDefaults::standardUserDefaults();
        defaults.setBool(true, kRiddleFirstRunKey);
        defaults.synchronize();
    }
    if (row.clickName) YVStatisticsManager::buttonClickedAtPageExtra(row.clickName, kStatisticsPage, std::nullopt);
}

// Ignores a null screen, and drops the screen when there is no navigation controller. The
// bottom-bar flag has to be set before the push, as it is read when the push happens.
void YVRemarkableViewController::push(const std::shared_ptr<UIViewController>& screen) {
    if (!screen) return;
    screen->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

// ---- banners ----

void YVRemarkableViewController::imageCarouselDidTapPage(yv::ImageCarousel*, const yv::ImageCarouselPage& page) {
    // A tag that does not start with a number gives 0, which opens nothing but is still reported
    // below as "0".
    const int tag = std::atoi(page.tag.c_str());
    switch (tag) {
        case 1:
            push(makeScreen<YVIdiomGameViewController>());
            break;
        case 2:
            GotoAcrosticViewController();
            break;
        case 3:
            push(makeWorldRecords());
            break;
        case 4:
            push(makeScreen<YVRiddleGameViewController>());
            break;
        default:
            break;
    }
    YVStatisticsManager::buttonClickedAtPageExtra("bannerBtn", kStatisticsPage, std::to_string(tag));
}

void YVRemarkableViewController::imageCarouselDidChangePage(yv::ImageCarousel*, int64_t page) {
    // The carousel gets its delegate and pages in viewDidLoad before the dots are created, so a
    // page change reported that early finds no control and is skipped.
    if (myPageController) myPageController->setCurrentPage(page);
}

// ---- the acrostic-poem writer ----

void YVRemarkableViewController::GotoAcrosticViewController() { push(makeAcrosticWriter()); }

// Leaves the stack untouched if an acrostic screen is anywhere in it, even under other screens, so
// a second one is not stacked on top.
void YVRemarkableViewController::gotoAcrosticViewControllerFromAppDelegate() {
    auto nav = navigationController();
    if (!nav) return;
    for (const auto& screen : nav->viewControllers())
        if (std::dynamic_pointer_cast<YVAcrosticViewController>(screen)) return;
    // The pop is not animated, so only the push that follows is. That push asks for the navigation
    // controller again, so this screen must still belong to it once everything above the root is
    // gone.
    nav->popToRootViewControllerAnimated(false);
    GotoAcrosticViewController();
}
