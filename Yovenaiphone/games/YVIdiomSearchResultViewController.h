#pragma once
// The idioms found for a character (or pronunciation) at a position, ten at a time, under a
// floating title bar that rides up with the content; a row opens the idiom's encyclopedia page.
// Made by the idiom game's input screen with its first answer and the parameters it used, and
// pushed. Each further page asks one page (the parameters' limit) on, which is the present row
// count while pages come full (a shorter one ends the list); a failed page steps the offset back,
// so the next pull-up asks for the same page, and only the newest request's answer counts. The
// close button, the screen's way back, logs "idiomCount" with the number of rows. Main thread
// only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/data/models/YVIdiomListingData.h"
#include "Yovenaiphone/widgets/YVPullTableViewController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"

class YVIdiomProvider;

class YVIdiomSearchResultViewController : public YVPullTableViewController, public TMDataProviderDelegate {
public:
    static constexpr const char* kPageName = "YVIdiomSearchResultViewController";
    // Logged by the close button with the number of rows as extra.
    static constexpr const char* kCountEvent = "idiomCount";
    static constexpr const char* kEndText = "到底啦~";
    static constexpr double kRowHeight = 64;
    static constexpr double kLastRowHeight = 120;
    static constexpr double kBarHeight = 80;

    // initWithListingData:WithListParamsData: — the rows are a copy of the answer's idioms.
    YVIdiomSearchResultViewController(const std::shared_ptr<YVIdiomListingData>& listing,
                                      std::shared_ptr<YVidiomListingParamsData> params);

    std::vector<std::shared_ptr<YVIdiomContentData>> dataArray;
    std::shared_ptr<YVidiomListingParamsData> paramData;
    // The request for the next page (null before the first pull-up).
    std::shared_ptr<YVIdiomProvider> provider;
    std::shared_ptr<UIView> navBarView;
    std::shared_ptr<UIImageView> navBarBGView;
    std::shared_ptr<UIImageView> titleView;
    std::shared_ptr<UIButton> navBackButton;
    std::optional<std::string> footText;

    // The encyclopedia's page of an idiom (the configured encyclopedia site, else the API server):
    // the lemma page address followed by the id, percent-encoded. The idiom chain opens the same.
    static std::string lemmaURL(const std::string& dataId);

    void viewDidLoad() override;
    void popBackButtonClicked();
    void layoutSubViewOfNavigationBar(bool shown);
    void emptyButton() {}

    void beginToReloadData(int64_t refreshPos) override;
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

    void scrollViewWillBeginDragging(UIScrollView* scrollView) override;
    void scrollViewDidScroll(UIScrollView* scrollView) override;
    void scrollViewDidEndDecelerating(UIScrollView* scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(UIScrollView* scrollView, bool decelerate) override;

private:
    void endList(const std::string& text);
    float barY(const UIScrollView& scrollView) const;
    void showBar();
};
