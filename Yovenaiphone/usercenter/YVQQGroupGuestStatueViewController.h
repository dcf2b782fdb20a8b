#pragma once
// The QQ-group guest page ("相关社区"): its own bar, the head (member strip, group avatar and
// name), the section header "群知识(50)" and five knowledge rows of 100 points, all fixed sample
// content: no request, no provider, no record. Nothing in the application opens it; made with
// plain construction and pushed, it pops itself from the navigation controller holding it.
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/widgets/YVPullTableViewController.h"
#include "platform/uikit/UINavigationBar.h"

class YVNavigationBar;
class YVQQGroupGuestStatueHeadView;

class YVQQGroupGuestStatueViewController : public YVPullTableViewController,
                                           public TMDataProviderDelegate,
                                           public UINavigationBarDelegate {
public:
    static constexpr const char* kTitle = "相关社区";
    static constexpr const char* kSectionTitle = "群知识(50)";
    static constexpr const char* kCellIdentifier = "cell";
    static constexpr int64_t kRows = 5;
    static constexpr double kRowHeight = 100;

    YVQQGroupGuestStatueViewController();

    std::vector<std::string> dataArray;
    std::shared_ptr<YVQQGroupGuestStatueHeadView> headView;
    std::shared_ptr<YVNavigationBar> navBar;

    void viewDidLoad() override;
    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override {}
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;
    void beginToReloadData(int64_t refreshPos) override {}
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;
};
