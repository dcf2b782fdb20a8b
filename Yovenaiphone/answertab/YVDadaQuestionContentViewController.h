#pragma once
// An embeddable list of open questions for one channel: recommended questions (contentKind 1;
// key nil, "" or "猜你喜欢" = the service's choice, "全部擅长" = all the user's keywords, any other
// text = that keyword) or the questions of one category (any other contentKind; the key is the
// category id, nil for all questions). A host creates it, sets contentKind, gives its view a
// frame, adds it as a child and feeds it keys (automaticRefreshWithKey).
//
// Pages go by 10 up to offset 490 (a step past it sends nothing and ends the list). The category
// channel merges pages (questions already listed are dropped) and offers the next page; the
// recommended channel shows what it got. Only the answer of the request held for the current
// channel changes the list: a late answer of a replaced request is dropped.
//
// A refresh whose answer holds no questions shows "数据错误，请稍后重试." and the empty state
// ("暂无相关问题") in place of the table; the table comes back with the next answer that has rows.
// A next page without questions ends the list and keeps the rows, without a message; a failed
// next page keeps the rows and is asked for again by the next pull-up. A failure shows its own
// description. Offline, every request answers from the URL cache.
//
// A recommended channel whose user had no keywords when it loaded shows the keywords invitation
// (YVDadaContentSetKeywordsView) above the rows until it appears once with keywords. A row opens
// the single-answer screen in middle mode. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/widgets/YVPullTableViewController.h"

class UIImageView;
class YVCategoryQuestionProvider;
class YVDadaContentSetKeywordsView;
class YVDataContentMsgGetFailedView;
class YVNearlyQuestionContainerObject;
class YVNearlyQuestionObject;
class YVShanchangKeyWordProvider;

class YVDadaQuestionContentViewController : public YVPullTableViewController, public TMDataProviderDelegate {
public:
    static constexpr const char* kReuseIdentifier = "dailyCell";
    static constexpr const char* kAllKeywordsKey = "全部擅长";
    static constexpr const char* kGuessKey = "猜你喜欢";
    static constexpr const char* kNoQuestions = "数据错误，请稍后重试.";
    static constexpr const char* kAllShown = "已显示全部问题";
    static constexpr int64_t kStep = 10;
    static constexpr int64_t kLastOffset = 499;
    static constexpr double kKeywordsHeaderHeight = 140;
    static constexpr double kKeywordsHeaderHeightBefore7 = 125;

    YVDadaQuestionContentViewController();
    ~YVDadaQuestionContentViewController() override;

    int64_t contentKind = 1;
    std::shared_ptr<YVShanchangKeyWordProvider> adeptQuestionProvider;
    std::shared_ptr<YVCategoryQuestionProvider> categoryQuestionProvider;

    std::vector<std::shared_ptr<YVNearlyQuestionObject>> dataArray;
    std::shared_ptr<YVNearlyQuestionContainerObject> contentQuestionContainer;
    std::optional<std::string> keyWord;
    std::optional<std::string> refrenceQid;
    std::vector<std::string> keyWordArray;
    std::shared_ptr<YVDadaContentSetKeywordsView> setKeywordsView;
    std::shared_ptr<UIView> headerView;
    std::shared_ptr<YVDataContentMsgGetFailedView> getMsgFailedView;
    std::shared_ptr<UIImageView> shadowView;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void automaticRefreshWithKey(const std::optional<std::string>& key);
    void RefreshSetKeywordsView();

    // 0 refresh from the top, 1 the next page.
    void beginToReloadData(int64_t refreshPos) override;
    void beginToReloadDataUserCache(int64_t refreshPos, bool useCache);
    void getContentWithKey(bool useCache, const std::optional<std::string>& key);
    // The provider of the current channel (null before its first request).
    TMDataProvider* currentProvider() const;

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

private:
    bool isRecommended() const { return contentKind == 1; }
    void endList();
    void showNothing();
};
