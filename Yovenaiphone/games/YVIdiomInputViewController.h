#pragma once
// The idiom game's input screen: the four-cell board for one character at a chosen place of an
// idiom, a short table of choices under it, and the start button. Two modes share it: the search
// mode (type 1, "成语查询") opens the idiom search results, the solitaire mode (type 0, "接龙试玩")
// starts an idiom chain with the rule built from the choices.
//
// The choice table lists, by mode, the direction (solitaire only: "顺接"/"逆接"), the filter
// ("同字"/"同音") and, while "同音" is chosen and the character has two or more readings, the
// reading; each row opens an action sheet. Every new character asks the service for its readings.
// Start asks for the idioms holding the character (or, with "同音", the chosen reading) at the
// cell's place. "同音" without a known reading of the board's character searches by the character.
// A first-run guide explains the board once per mode. Only the answer of the newest request of
// each kind is used. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/games/YVIdiomInputView.h"
#include "Yovenaiphone/widgets/YVPullTableViewController.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationBar.h"

class YVIdiomProvider;
class YVidiomListingParamsData;

class YVIdiomInputViewController : public YVPullTableViewController,
                                   public YVIdiomInputViewDelegate,
                                   public TMDataProviderDelegate,
                                   public UINavigationBarDelegate,
                                   public UIActionSheetDelegate {
public:
    static constexpr const char* kEmptyResult = "这个字有点难\n试试别的字吧";
    static constexpr const char* kGuideKeyPrefix = "YVIdiomInputViewGuideShow";
    static constexpr double kBoardHeight = 175;
    static constexpr double kRowHeight = 52;
    // Action sheet tags: filter, direction, reading.
    static constexpr int64_t kFilterSheet = 11;
    static constexpr int64_t kDirectionSheet = 12;
    static constexpr int64_t kReadingSheet = 13;

    enum class Row { Direction, Filter, Reading };

    // initWithTitle:WithType: — type 1 search, 0 solitaire.
    YVIdiomInputViewController(const std::string& title, int64_t type);

    int64_t type = 0;
    uint64_t idiomWordType = 0;  // 0 same character ("同字"), 1 same reading ("同音")
    uint64_t idiomPlayType = 0;  // 0 forward ("顺接"), 1 backward ("逆接")
    // The readings of the last character whose reading answer came, in the service's order.
    std::vector<std::string> pronounceArray;
    // The chosen reading; always inside pronounceArray while it is not empty.
    int32_t pronounceIndex = 0;
    // Character changes since the screen last disappeared.
    int32_t numOfInput = 0;
    std::shared_ptr<YVIdiomInputView> inputView;
    std::shared_ptr<UIButton> searchBtn;
    std::shared_ptr<UILabel> searchBtnTitle;
    std::shared_ptr<YVidiomListingParamsData> paramsData;
    std::shared_ptr<YVIdiomProvider> idiomPronounceProvider;
    std::shared_ptr<YVIdiomProvider> idiomListingProvider;
    // The first-run guide while it shows.
    std::shared_ptr<UIView> guideBg;

    // The page name of the mode's usage events.
    std::string pageName() const;
    // "tongzi" or "tongyin", then "shunjie" or "nijie".
    std::string playRules() const;
    // The user-defaults key of this mode's guide.
    std::string guideKey() const;
    // What the choice row shows, by mode; the reading row only while it is offered.
    int64_t numberOfChoiceRows() const;
    Row rowAt(int64_t row) const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void popBackButtonClicked();
    void searchButtonClicked();
    bool navigationBarShouldPopItem(UINavigationBar* bar, UINavigationItem* item) override;
    void showGuideView();
    void HideGuideView();

    // YVIdiomInputViewDelegate
    void YVIdiomInputViewDidChangeText(const std::optional<std::string>& text) override;
    void YVIdiomInputViewShouldBeginEditing() override;

    // TMDataProviderDelegate
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override {}

    // The choice table
    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(UITableView* tableView, UITableViewCell* cell,
                                                   const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) override;
    double tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView* tableView, int64_t section) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    // Keeps the table where it is: the rows never move under the board.
    void scrollViewDidScroll(UIScrollView* scrollView) override;

    void actionSheetClickedButtonAtIndex(UIActionSheet* actionSheet, int64_t buttonIndex) override;

private:
    std::string valueText(Row row) const;
    void showSheet(int64_t tag, const std::vector<std::string>& buttons);
    // The character the readings in pronounceArray belong to.
    std::optional<std::string> pronounceCharacter_;
    // The character of the reading request on its way.
    std::optional<std::string> askedCharacter_;
    // The reading sheet while it is open: a new reading list closes it.
    std::weak_ptr<UIActionSheet> readingSheet_;
};
