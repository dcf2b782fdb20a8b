#pragma once
// The message box ("我的消息"): the signed-in user's messages, 20 a page up to 500, one row each
// (YVMsgCell). Opening it clears the unread count and posts "readedMessage". A tap opens the
// screen that fits the message's type (tapTargetFor) and marks the message read; an edit mode
// marks several or all messages read or deletes them; a row can be swiped to delete it.
//
// Requests: "msgbox" (offset, limit 20, the device token; the stored answer when offline),
// "readmsg" and "deletemsg" (one "id" part per message). Each read or delete post keeps its own
// record of the messages it acts on, and its answer changes only those, whatever was loaded,
// tapped or selected meanwhile. A failed status of a list page shows the service's message and
// merges the messages the answer carries; an answer without messages leaves the rows as they
// were. Statuses 101 to 199 sign the user out (the login manager posts "logout") and show the
// message 0.3 seconds later.
//
// Made with plain construction by the user centre and pushed. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "TMCommon/TMModel/TMFormDataSubmiterDelegate.h"
#include "Yovenaiphone/usercenter/YVMsgCell.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "Yovenaiphone/widgets/YVPullTableViewController.h"
#include "platform/foundation/NSDate.h"
#include "platform/uikit/UIActionSheet.h"

class UIButton;
class TMSerializable;
class YVMsgFormDataSubmiter;
class YVUserCenterObject;
class YVUserCenterProvider;

class YVMsgViewController : public YVPullTableViewController,
                            public TMDataProviderDelegate,
                            public TMFormDataSubmiterDelegate,
                            public UIActionSheetDelegate,
                            public UINavigationBarDelegate,
                            public UITableViewDataSourceEditing,
                            public YVMsgCellLatestTimeSource,
                            public YVMsgCellUserInfoTarget {
public:
    static constexpr int64_t kStep = 20;
    static constexpr int64_t kCap = 500;
    static constexpr const char* kPageName = "MsgViewController";
    static constexpr const char* kReadedMessageNotification = "readedMessage";
    static constexpr const char* kReAskNotification = "refreshAfterReAskOrReanswer";
    static constexpr const char* kPublicInfoBindKey = "yovenapublicInfoBind";
    static constexpr const char* kDataError = "服务器数据错误";
    static constexpr const char* kAllLoaded = "已加载全部";
    static constexpr const char* kEmptyText = "暂无消息记录";
    static constexpr const char* kLoading = "加载中…";

    // Where a tapped message leads, decided from the message as it was before the tap.
    struct TapTarget {
        enum class Kind {
            AuditRules,       // the audit rule page with its feedback bar (9, 11)
            AllAnswers,       // the all-answers detail of the question (10)
            ReAnswer,         // the asking screen re-answering the last answer (8)
            ReAsk,            // the asking screen re-asking the last question (7)
            MiddlePage,       // the single-answer detail in its middle mode (0, 1)
            WeChatCheck,      // the public-account check, then its page (22)
            AnniversaryPage,  // the anniversary campaign page (21)
            SingleAnswer,     // the single-answer detail of the question and answer (all others)
        };
        Kind kind = Kind::SingleAnswer;
        std::optional<std::string> questionID;
        std::optional<std::string> answerID;
        bool forAdoptAnimation = false;
        std::shared_ptr<TMSerializable> record;  // the record re-asked or re-answered
    };
    static TapTarget tapTargetFor(const YVUserCenterObject& message);

    // A read or delete post in flight and the messages it acts on.
    struct Post {
        int operateType = 0;  // 1 read, 2 delete
        int readType = 0;     // 0 a tap, 1 the toolbar
        int deleteType = 0;   // 0 a swipe, 1 the toolbar
        bool all = false;     // the read of every loaded message
        std::vector<std::shared_ptr<YVUserCenterObject>> messages;
    };

    YVMsgViewController() { pageCursor = yv::PageCursor(kStep, kCap); }

    std::vector<std::shared_ptr<YVUserCenterObject>> listArray;
    std::shared_ptr<YVUserCenterProvider> userCenterProvider;
    NSDate latestTime{};
    bool bLoad = false;
    std::shared_ptr<YVMsgFormDataSubmiter> submitter;
    std::vector<std::string> unReadArray;
    std::vector<std::string> deleteArray;
    bool bAll = true;
    int operateType = 0;
    int readType = 0;
    int deleteType = 0;
    std::optional<NSIndexPath> currentIndexPath;
    std::shared_ptr<YVUserCenterObject> currentMessage;

    std::shared_ptr<YVNavigationBar> nomalNavBar;
    std::shared_ptr<UIButton> rightBtn;
    std::shared_ptr<YVNavigationBar> editNavBar;
    std::shared_ptr<UIButton> editLeftBtn;
    std::shared_ptr<UIButton> editRightBtn;
    std::shared_ptr<UIView> bottomToolView;
    std::shared_ptr<UIButton> readBtn;
    std::shared_ptr<UIButton> deleteBtn;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void beginToReloadData(int64_t refreshPos) override;
    void getMessageBox();
    void sendReadMsgMessage(int type);
    void sendDeleteMsgMessage(int type);
    void markReaded() { sendReadMsgMessage(1); }
    void msgDelete() { sendDeleteMsgMessage(1); }
    void editBtnClick() { changeEditMode(); }
    void changeEditMode();
    void selectAllCell();
    void deSelectAllCell();
    void updateDeleteButtonColor();
    void reAskFinish();
    static double heightForText(const std::string& text);
    // The posts not answered yet (tests).
    const std::map<const void*, Post>& postsInFlight() const { return postRecords_; }

    // Cell delegate.
    NSDate getLastLatestMsgTime() override { return latestTime; }
    void userInfoClick(const std::string& userID) override;

    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;
    void submitterDidFinishLoadWithResult(TMFormDataSubmiter* submitter,
                                          const std::shared_ptr<TMSerializable>& result) override;
    void submitterDidFinishLoadWithError(TMFormDataSubmiter* submitter, const NSError& error) override;
    void actionSheetClickedButtonAtIndex(UIActionSheet* actionSheet, int64_t buttonIndex) override;

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(UITableView* tableView,
                                                                       const NSIndexPath& indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(UITableView* tableView, UITableViewCellEditingStyle style,
                                                      const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void tableViewDidDeselectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

private:
    std::shared_ptr<YVMsgCell> configuredCell(UITableView* table, const NSIndexPath& path);
    void onUpdateFinished(const std::optional<std::string>& text);
    void reloadTableView(int64_t position);
    void updateForPlaceholderCell();
    void leaveEditMode();
    std::vector<std::shared_ptr<YVUserCenterObject>> selectedMessages();
    void sendPost(const char* uri, const std::vector<std::string>& ids, Post post);
    void confirmDelete();
    void openTarget(const TapTarget& target);
    void pushStaticViewController();
    void gotoMiddlePage(const std::optional<std::string>& questionID);
    void gotoQuestionDetailViewWithID(const std::optional<std::string>& questionID,
                                      const std::optional<std::string>& answerID, bool forAdoptAnimation);
    void wxBindChecked(bool bound);
    std::optional<NSIndexPath> indexPathOf(const YVUserCenterObject* message) const;

    std::map<const void*, Post> postRecords_;
    std::map<const void*, std::shared_ptr<YVMsgFormDataSubmiter>> postSubmitters_;
    std::shared_ptr<YVMsgCell> sizingCell_;
    std::shared_ptr<UIActionSheet> deleteSheet_;
};
