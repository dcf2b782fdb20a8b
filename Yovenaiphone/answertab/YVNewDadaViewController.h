#pragma once
// The answer tab's question list ("答答"): a paged list of open questions to answer under the
// screen's own bar, in two modes — recommended questions (contentKind 1: the service's choice
// with key nil, all the user's keywords with the empty key, or one keyword) and category
// questions (any other contentKind; the key is the category id). The first mode follows the
// login state at loading; afterwards only the filter changes it ("refreshDadaData").
//
// Paging (the base's `pageCursor`): every refresh starts at offset 0, every load-more step adds 10. The recommended
// mode shows one page; the category mode merges pages (questions already listed are dropped) up to 200 rows. A
// load-more page that is empty or has no list ends the list and keeps the rows, with the offset back where it was. Only
// the answer of the request currently held for the current mode changes the list: a late answer of a replaced request
// is dropped.
//
// An answer posted on a listed question (the composer's "tellDetailViewDoFakeThing" of type
// "publishAnswer") adds one to that question's answer count on its row at once; the list is not
// loaded again.
//
// A failed list request ends the loading and keeps the rows shown, with no message; a list that
// the failure leaves without rows says so where the rows would be (the placeholder row's text
// "加载失败.") until a list answer arrives, a pull-down asking again; an answer without questions
// says "暂无相关内容".
//
// For a signed-in user the screen also carries the user card (YVPersonInfoView: level and
// today's rank, from "rankoftoday"), which slides up under the bar on any drag, row tap or
// filter choice and comes back by the bar's avatar button; the list starts under the card while
// it shows and moves up with it. Signed out, the bar shows "登录".
// On its very first display the screen lays a blurred copy of itself with a hint over the
// window until it is tapped ("dadaGuideViewEverShow"). A session-expired status of the rank
// answer signs the user out once (one "logout").
//
// Lives inside the answer tab container, which sets `delegate` and presents the filter when
// asked. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/widgets/YVPullTableViewController.h"
#include "platform/uikit/UINavigationBar.h"

class UIButton;
class UIImage;
class UIImageView;
class YVCategoryQuestionProvider;
class YVImageButton;
class YVNavigationBar;
class YVNearlyQuestionContainerObject;
class YVNearlyQuestionObject;
class YVPersonInfoView;
class YVRankContainerObject;
class YVRankObject;
class YVRankProvider;
class YVShanchangKeyWordProvider;
struct NSNotification;

class YVNewDadaViewControllerDelegate {
public:
    virtual ~YVNewDadaViewControllerDelegate() = default;
    virtual void showFilterViewController() = 0;
};

class YVNewDadaViewController : public YVPullTableViewController,
                                public TMDataProviderDelegate,
                                public UINavigationBarDelegate {
public:
    static constexpr const char* kReuseIdentifier = "answerListCell";
    static constexpr const char* kRefreshDadaDataNotification = "refreshDadaData";
    static constexpr const char* kInfoChangedNotification = "infoChanged";
    static constexpr const char* kGuideShownKey = "dadaGuideViewEverShow";
    static constexpr const char* kRecommendedTitle = "推荐";
    static constexpr const char* kAllQuestionsTitle = "全部问题";
    static constexpr const char* kAllShown = "已显示全部问题";
    static constexpr const char* kEmptyText = "暂无相关内容";
    static constexpr const char* kLoadFailed = "加载失败.";
    static constexpr const char* kNoNetwork = "网络不给力";
    static constexpr const char* kNoData = "暂无数据";
    static constexpr const char* kNoRank = "暂无排名";
    static constexpr int64_t kStep = 10;
    static constexpr int64_t kRecommendedLimit = 60;
    static constexpr int64_t kCategoryLimit = 10;
    static constexpr int64_t kMaxCategoryRows = 200;
    static constexpr double kPlaceholderHeight = 250;
    static constexpr double kTabBarHeight = 49;
    static constexpr double kHeaderSlide = 83;
    static constexpr double kHeaderDuration = 0.3;

    YVNewDadaViewController();
    ~YVNewDadaViewController() override;

    // ---- the list ----
    int64_t contentKind = 1;
    std::string strTitle;
    bool bLoad = false;
    std::shared_ptr<YVShanchangKeyWordProvider> adeptQuestionProvider;
    std::shared_ptr<YVCategoryQuestionProvider> categoryQuestionProvider;
    std::weak_ptr<YVNewDadaViewControllerDelegate> delegate;
    std::vector<std::shared_ptr<YVNearlyQuestionObject>> dataArray;
    std::vector<int64_t> heightArray;
    std::shared_ptr<YVNearlyQuestionContainerObject> contentQuestionContainer;
    std::optional<std::string> keyWord;
    std::optional<std::string> refrenceQid;
    std::string currentChannelIdStr;
    bool scrollToTop = false;
    // The last list request failed (its placeholder row says so).
    bool loadFailed = false;
    std::shared_ptr<YVNavigationBar> navigationBar;
    std::shared_ptr<UIButton> filterButton;

    // ---- the user card and guide ----
    std::shared_ptr<YVPersonInfoView> personInfoView;
    std::shared_ptr<YVImageButton> avatarBtn;
    std::shared_ptr<UIButton> extraLoginBtn;
    std::shared_ptr<UIImageView> pGuideView;
    std::shared_ptr<YVRankProvider> rankProvider;
    std::shared_ptr<YVRankContainerObject> container;
    std::shared_ptr<YVRankObject> mySelfRankObj;
    double lastDragOffsetY = 0;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void automaticRefreshWithKey(const std::optional<std::string>& key);
    void dealWithRefreshDadaData(const NSNotification& note);
    void dealWithPostedAnswer(const NSNotification& note);
    void callFilter();

    // 0 refresh from the top, 1 the next page.
    void beginToReloadData(int64_t refreshPos) override;
    void beginToReloadDataUserCache(int64_t refreshPos, bool useCache);
    void getContentWithKey(bool useCache, const std::optional<std::string>& key);

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    double tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) override { return 0; }
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    bool navigationBarShouldPopItem(UINavigationBar* bar, UINavigationItem* item) override { return true; }
    void updateForPlaceholderCell();

    void scrollViewWillBeginDragging(UIScrollView* scrollView) override;
    void scrollViewDidEndScrollingAnimation(UIScrollView* scrollView) override;

    // The row height the recommended mode computes for a question (without building its cell).
    static int64_t estimatedHeight(const YVNearlyQuestionObject& question);

    // ---- the user card and guide ----
    void setUpByLogined(bool logined);
    void getUserInfo() { getUserRank(); }
    void getUserRank();
    void setUpPersonInfo();
    void BottomBarEffect(bool hide);
    void leftNaviBtnClick();
    void afterLogin();
    void afterLogout();
    void dealWithChangeAvatar() { getUserInfo(); }
    void refreshGuideViewImg();
    static std::shared_ptr<UIImage> takeSnapshotOfView(UIView& view);
    static std::shared_ptr<UIImage> blurWithImageEffects(const std::shared_ptr<UIImage>& image);
    void RemoveGuideView();
    void onUpdateFinished(const std::optional<std::string>& text);

private:
    bool isCurrentListProvider(const TMDataProvider* provider) const;
    void handleListAnswer(const std::shared_ptr<YVNearlyQuestionContainerObject>& answer);
    void handleRankAnswer(const std::shared_ptr<YVRankContainerObject>& answer);
    void commonAnswerSteps();
    void endListWithText();
    void rebuildHeights();
    void showGuide();
    // The table's frame under the bar, or under the card when the card shows; its bottom stays.
    CGRect tableFrameUnderCard(bool cardShown) const;
};
