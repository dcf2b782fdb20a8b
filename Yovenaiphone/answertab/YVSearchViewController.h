#pragma once
// The modal search screen. While the field is empty it lists the last searches (newest first,
// kept by YVSearchHistory); while it holds text it lists the suggestions the service gives for
// it ("smartbox"), asked 0.5 s after the last change. A chosen row, the search key or "搜索"
// records the query in the history, closes the screen and pushes a new answer page with it on
// `navDelegate`; "直接提问" closes it and pushes the question composer with the field's text
// instead. The speaker of the field opens the full-screen voice input, whose text lands in the
// field.
//
// Opening: make it, set answerViewController (the opening page: an answer page makes the screen
// start on the suggestions, without history) and navDelegate, present it from that navigation
// controller; dealWithResult may then hand it a text to start from.
//
// Only the suggestion request made last changes the list: a new request, a field cleared or
// the screen going away abandons the one before. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/answertab/YVSearchBar.h"
#include "Yovenaiphone/widgets/YVRecorderView.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"

class NSTimer;
class UIButton;
class UINavigationController;
class YVNavigationBar;
class YVSmartProvider;

class YVSearchViewController : public UIViewController,
                               public YVSearchBarDelegate,
                               public UISearchBarDelegate,
                               public YVRecorderViewDelegate,
                               public TMDataProviderDelegate,
                               public UITableViewDataSource,
                               public UITableViewDelegate,
                               public UIAlertViewDelegate {
public:
    static constexpr double kSuggestionDelay = 0.5;
    static constexpr double kFocusDelay = 0.35;
    static constexpr double kRowHeight = 44;
    static constexpr double kAskBarHeight = 38;
    static constexpr double kFooterHeight = 49;
    static constexpr const char* kStatisticsPage = "SearchViewController";
    static constexpr const char* kRowStatisticsPage = "AnswerViewController";
    static constexpr const char* kPlaceholder = "输入或说出您的问题";
    static constexpr const char* kCloseTitle = "取消";
    static constexpr const char* kSearchTitle = "搜索";
    static constexpr const char* kAskTitle = "直接提问";
    static constexpr const char* kClearHistoryTitle = "清除所有记录";
    static constexpr const char* kMicrophoneDenied =
        "没有权限访问您的麦克风，请进入“系统设置>隐私>麦克风”开通访问权限。";

    YVSearchViewController();
    ~YVSearchViewController() override;

    // The page that opened the search; only its class is consulted.
    std::weak_ptr<UIViewController> answerViewController;
    void setAnswerViewController(const std::shared_ptr<UIViewController>& value) { answerViewController = value; }
    // Where the answer page or the composer is pushed once the search has closed.
    std::weak_ptr<UINavigationController> navDelegate;
    void setNavDelegate(const std::shared_ptr<UINavigationController>& value) { navDelegate = value; }

    std::shared_ptr<YVNavigationBar> navigationBar;
    std::shared_ptr<YVSearchBar> m_searchBar;
    std::shared_ptr<UITableView> m_tableView;
    std::shared_ptr<UIButton> askBtn;
    // "取消" (close) or "搜索" (search).
    std::shared_ptr<UIButton> removeBtn;
    // The "清除所有记录" footer, while it is installed.
    std::shared_ptr<UIView> historyFooter;
    std::shared_ptr<YVRecorderView> recorderView;

    // The search history, oldest first.
    std::vector<std::string> historyArray;
    // The suggestions of the last answer, in the service's order.
    std::vector<std::string> listArray;
    std::shared_ptr<YVSmartProvider> smartProvider;
    std::shared_ptr<NSTimer> searchTimer;
    // The trimmed text of the last suggestion request; the field's text as last changed.
    std::string lastKeyWord;
    std::string currentKeyWord;
    // YES: the list shows the history; NO: the suggestions.
    bool bHistory = true;

    // Puts the text into the field, focuses it and runs the text-change handling; from system
    // version 8.0 on also hides the speaker and turns the right-hand button into "搜索".
    void dealWithResult(const std::string& text);
    // Selects the whole text of the field, so that typing (or composing) replaces it: the answer
    // page hands its question over this way, to be asked anew rather than added to.
    void selectSearchText();

    // The buttons' and the footer's actions.
    void removeSelf();
    void searchClick();
    void ask();
    void historyListEmptyClick();
    // Hands a query on: recorded, the screen closed, a new answer page pushed with it. Offline
    // it only shows "网络不给力".
    void loadDetailViewControllerWithAttachedData(const std::string& query);

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    // YVSearchBarDelegate / UISearchBarDelegate
    void searchBarAudioBtnClick() override;
    void searchBarTextDidChange(UISearchBar* searchBar, const std::string& searchText) override;
    void searchBarSearchButtonClicked(UISearchBar* searchBar) override;

    // YVRecorderViewDelegate
    void recorderViewWithResult(YVRecorderView* view, const std::string& result) override;
    void recorderViewWithError(YVRecorderView* view, const NSError& error) override;

    // TMDataProviderDelegate
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

    // UITableViewDataSource / UITableViewDelegate
    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    double tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void scrollViewWillBeginDragging(UIScrollView* scrollView) override;

    // UIAlertViewDelegate (the clearing question)
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) override;

private:
    void timerFire();
    void searchTimerPopped();
    void getQueryListByKeyWord(const std::string& keyWord);
    void dropSuggestionRequest();
    void putTextIntoField(const std::string& text);
    void setRightButtonSearch(bool search);
    void addHistoryFooterIfNeeded();
    void removeHistoryFooter();
    // The text shown in a row of the present mode ("" outside the list).
    std::string rowText(int64_t row) const;
};
