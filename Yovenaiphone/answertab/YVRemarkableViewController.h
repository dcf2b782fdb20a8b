#pragma once
// The highlights hub, the root screen of tab 2 ("精彩"), made with plain init by the root screen.
//
// A banner carousel of two local pictures (the riddle game, tag 4; the acrostic-poem writer,
// tag 2) above a short table of fixed rows: "悠维日刊" and "世界之最" (section 0); "舞文弄墨",
// "成语树下" and "灯谜会" (section 1, under an empty 20-point header). After them, in a section of
// its own, the hub lists the answer tab's channels ("分类频道": the category questions with the
// question box; "我的擅长": the keyword questions) and the campaigns' entries ("七周年红包" only
// while a campaign runs, "教师节"). The carousel lies in the table's top inset, so it scrolls
// with the rows, and turns its page every 3 seconds while the hub is on screen.
//
// A row or banner pushes its screen, animated, with the tab bar hidden; each tap of a fixed row
// or banner is counted at page "DailyViewController" (rows by their click names, banners as
// "bannerBtn" with the tag). The riddle row carries a "new" marker (view tag 111) until it is
// tapped once ("remarkableCellRiddleGameFirstRun"); a banner tap leaves it. "ActivityNotification"
// reloads the rows, so the campaign entry follows the campaign state. It requests nothing.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "Yovenaiphone/widgets/YVPullTableViewController.h"
#include "platform/uikit/ImageCarousel.h"

class UIPageControl;

class YVRemarkableViewController : public YVPullTableViewController, public yv::ImageCarouselDelegate {
public:
    static constexpr const char* kReuseIdentifier = "firstIdentifer";
    static constexpr const char* kRiddleFirstRunKey = "remarkableCellRiddleGameFirstRun";
    static constexpr const char* kActivityNotification = "ActivityNotification";
    static constexpr const char* kStatisticsPage = "DailyViewController";
    static constexpr int64_t kRiddleMarkerTag = 111;
    // Tag of the acrostic row's "new" mark: left of the cell's middle, or just after a title too
    // wide for that place.
    static constexpr int64_t kNewIconTag = 113;
    static constexpr double kBannerHeight = 240;
    static constexpr double kRowHeight = 44;
    static constexpr double kSectionGap = 20;
    static constexpr double kTabBarHeight = 49;

    // What a row carries besides its text and icon: a 0.5-point line at its top or bottom edge,
    // the acrostic row's "new" picture, the riddle row's first-run marker.
    enum Extra : uint8_t { kNoExtra = 0, kLineTop = 1, kLineBottom = 2, kNewIcon = 4, kRiddleMarker = 8 };
    // One row: its text, icon, click name (nothing counted without one), the screen it opens,
    // its extras and, for rows that come and go, when it is listed.
    struct Row {
        const char* text;
        const char* icon;
        const char* clickName;
        std::shared_ptr<UIViewController> (*make)();
        uint8_t extras = kNoExtra;
        bool (*shown)() = nullptr;
    };
    struct Banner {
        const char* picture;
        const char* title;
        const char* tag;
    };
    static const Banner kBanners[2];
    static const Row kDiscoverRows[2];
    static const Row kGameRows[3];
    static const Row kMoreRows[4];

    YVRemarkableViewController();
    ~YVRemarkableViewController() override;

    std::shared_ptr<yv::ImageCarousel> myScrollView;
    std::shared_ptr<UIPageControl> myPageController;
    std::shared_ptr<UIView> bannerHolder;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Asked by the root screen for a "poemgame" link: nothing when an acrostic-poem writer is
    // already on the hub's navigation stack; otherwise the stack goes back to the hub without
    // animation and a new writer is pushed.
    void gotoAcrosticViewControllerFromAppDelegate();
    // Pushes a new acrostic-poem writer, animated, with the tab bar hidden.
    void GotoAcrosticViewController();
    // Reloads the rows.
    void activityRun();

    // The rows of a section as listed now.
    std::vector<const Row*> rowsOfSection(int64_t section) const;

    // Carousel.
    void imageCarouselDidTapPage(yv::ImageCarousel* carousel, const yv::ImageCarouselPage& page) override;
    void imageCarouselDidChangePage(yv::ImageCarousel* carousel, int64_t page) override;

    // Table.
    int64_t numberOfSectionsInTableView(UITableView* tableView) override;
    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override {
        return kRowHeight;
    }
    double tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView* tableView, int64_t section) override;
    double tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

private:
    void push(const std::shared_ptr<UIViewController>& screen);
};
