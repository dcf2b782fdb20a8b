#pragma once
// The similar-questions list of a question detail: the community's questions found by the
// question's title ("search4say"), ten at a time, at most 50 pages (offset 0 to 490), without
// the question itself (questionID) that the search finds too. A row opens
// that question's all-answers screen with "关闭", which returns to the screen at sourceIndex;
// this list's own "关闭" does the same. Without connection the toast "网络不给力" and the cached
// answer. An answer without a list toasts "数据错误，请稍候重试." and keeps the rows; a failed
// request shows its description (XML parse errors stay silent). Only the request held may change
// the list. "dismissSimilarNoti" dismisses the screen. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/widgets/YVPullTableViewController.h"
#include "platform/uikit/UINavigationBar.h"

class YVNavigationBar;
class YVQANewQuestion;
class YVSearchContainerObject;
class YVSearchProvider;
struct NSNotification;

class YVSimilarQuestionViewController : public YVPullTableViewController,
                                        public TMDataProviderDelegate,
                                        public UINavigationBarDelegate {
public:
    static constexpr int64_t kPageSize = 10;
    static constexpr int64_t kLastOffset = 499;
    static constexpr const char* kDismissSimilarNotification = "dismissSimilarNoti";

    YVSimilarQuestionViewController() { pageCursor = yv::PageCursor(kPageSize, kLastOffset + 1); }
    ~YVSimilarQuestionViewController() override;

    std::optional<std::string> questionTitle, questionID;
    int32_t sourceIndex = 0;
    void setQuestionTitle(const std::optional<std::string>& t) { questionTitle = t; }
    void setQuestionID(const std::optional<std::string>& id) { questionID = id; }
    void setSourceIndex(int32_t index) { sourceIndex = index; }

    std::vector<std::shared_ptr<YVQANewQuestion>> questionArray;
    std::shared_ptr<YVSearchProvider> searchProvider;
    std::shared_ptr<YVSearchContainerObject> searchContainer;
    std::shared_ptr<YVNavigationBar> navigationBar;

    void viewDidLoad() override;
    void beginToReloadData(int64_t refreshPos) override;
    void closeBtnClick();

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;
    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;
};
