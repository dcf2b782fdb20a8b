#pragma once
// The comments on one answer, pushed by a detail screen on "commentAnswerNoti" after
// setDetailViewController, setQuestionID and setAnswerID. It loads every comment at once
// ("comments" with "qid" and "aid") under the loading cover "载入中", lists them
// (YVCommentTableViewCell) or shows its empty-list view, and offers "添加评论" at the bottom,
// which opens the composer in comment mode (bars swap to "取消" / "提交" while it is open).
//
// - After a posted comment ("tellCommentRefresh") the composer is cleared and the list loads
//   again without a cover; a failed load keeps the rows shown ("加载失败.",
//   "服务器数据不可用" or the server's message).
// - Leaving drops the request at once: the cover goes and no late answer shows anything.
// - It observes "tellCommentRefresh" and "gotoGuestStatue" only while visible, so two comments
//   screens on one stack never both act on one event.
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/detail/YVCallAnswerView.h"
#include "Yovenaiphone/publish/YVNewPublishAnswerViewController.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"

class UIButton;
class YVCommentContainerObject;
class YVCommentObject;
class YVCommentProvider;
class YVNavigationBar;
struct NSNotification;

class YVCommentsViewController : public UIViewController,
                                 public UINavigationBarDelegate,
                                 public UITableViewDataSource,
                                 public UITableViewDelegate,
                                 public TMDataProviderDelegate,
                                 public YVCallAnswerViewDelegate,
                                 public YVNewPublishAnswerViewControllerDelegate {
public:
    static constexpr const char* kInterfaceFile = "YVCommentsViewController";
    static constexpr double kBottomHeight = 53;

    // initWithNibName:bundle: — the nib name is kept; the views are built in code.
    explicit YVCommentsViewController(std::optional<std::string> nibName = std::nullopt);

    std::optional<std::string> questionID, answerID;
    std::shared_ptr<UIViewController> detailViewController;  // the opener, kept, unused
    void setQuestionID(const std::optional<std::string>& id) { questionID = id; }
    void setAnswerID(const std::optional<std::string>& id) { answerID = id; }
    void setDetailViewController(const std::shared_ptr<UIViewController>& c) { detailViewController = c; }

    std::shared_ptr<YVNavigationBar> navigationBar;
    std::shared_ptr<YVNavigationBar> submitBar;
    std::shared_ptr<UIButton> rightBox;
    std::shared_ptr<UITableView> commentsTableview;
    std::shared_ptr<UIView> noCommentView;
    std::shared_ptr<YVNewPublishAnswerViewController> publishAnswer;
    std::shared_ptr<UIView> answerBackView;
    std::shared_ptr<YVCallAnswerView> callAnswerView;
    std::shared_ptr<YVCommentProvider> provider;
    std::shared_ptr<YVCommentContainerObject> container;
    std::vector<std::shared_ptr<YVCommentObject>> commentArray;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void onCallAnswer() override;
    void publishDidShow() override;
    void publishDidHide() override;
    void onSubmit();
    void cancelSubmit();
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;
    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

private:
    void dealWithTellCommentRefresh(const NSNotification& note);
    void gotoGuestView(const NSNotification& note);
    void dismissCover(const std::optional<std::string>& text);
    std::optional<std::string> nibName_;
    bool coverShown_ = false;  // the cover is up for the first load
};
