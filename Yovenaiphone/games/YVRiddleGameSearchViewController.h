#pragma once
// The riddle search: the user types an answer, the screen lists the riddles that have it, ten
// at a time up to 500, and forwards a riddle to friends through the share panel. A first-run
// guide covers the screen on the very first opening, and a first-result guide the first time a
// result row is laid out. Created with plain init by the riddle game and pushed animated.
//
// Requests: YVRiddleGameProvider search (keyword, limit 10, offset), paged by the base's
// `pageCursor`: a new keyword asks offset 0, a pull-up the next ten while the list holds fewer
// than 500 rows; a page that fails, is refused or signs the user out is asked for again by the
// next pull-up. Only the newest request's answer is used: an answer to a replaced request is
// dropped. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/data/models/YVRiddleGameData.h"
#include "Yovenaiphone/games/YVRiddleGameSearchTableViewCell.h"
#include "Yovenaiphone/widgets/YVPullTableViewController.h"
#include "platform/uikit/UITextField.h"

class YVRiddleGameProvider;

class YVRiddleGameSearchViewController : public YVPullTableViewController,
                                         public TMDataProviderDelegate,
                                         public UITextFieldDelegate,
                                         public YVRiddleGameSearchTableViewCellDelegate {
public:
    static constexpr int64_t kPageSize = 10;
    static constexpr int64_t kMaxRows = 500;
    static constexpr double kLogoutToastDelay = 0.3;
    static constexpr const char* kPageName = "YVRiddleGameSearchViewController";
    static constexpr const char* kSearchGuideKey = "riddleGameSearchGuide";
    static constexpr const char* kCellGuideKey = "RiddleGameCellTapGuideKeyString";

    std::vector<std::shared_ptr<YVRiddleData>> dataArray;
    YVRiddleGameSearchViewController() { pageCursor = yv::PageCursor(kPageSize, kMaxRows); }

    std::optional<std::string> currentKeyWord;
    std::shared_ptr<YVRiddleGameProvider> provider;

    std::shared_ptr<UIView> tableViewHeader;
    std::shared_ptr<UILabel> tableViewHeadInfoLabel;
    std::shared_ptr<UIImageView> navBar;
    std::shared_ptr<UIImageView> searchBarBackground;
    std::shared_ptr<UITextField> searchBar;
    std::shared_ptr<UIButton> cancelButton;
    std::shared_ptr<UILabel> errorLabel;
    std::shared_ptr<UIView> emptyInfoView;
    std::shared_ptr<UIView> guideView;
    std::shared_ptr<UIView> cellGuideView;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Shows the list, or with an empty list the message label (text typed) or the help.
    void showErrorWithText(const std::optional<std::string>& text);
    // An immediate toast of the text; nothing for nil.
    void onUpdateFinished(const std::optional<std::string>& text);
    void removeGuideView();
    void removeSelf();
    // Asks for the page at the cursor's offset.
    void startRequest();

    void beginToReloadData(int64_t refreshPos) override;
    bool textFieldShouldReturn(UITextField* textField) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;
    void YVRiddleGameSearchTableViewCellRightButtonSelected(const std::shared_ptr<YVRiddleData>& riddle) override;

private:
    void textFieldTextDidChanged();
    void showCellGuide();
    void removeCellGuide();
    bool appeared_ = false;
    static void click(const std::string& event, const std::optional<std::string>& extra = std::nullopt);
};
