#pragma once
// The expandable chooser of the answer tab: one table section per category record. A section's
// header opens and closes it to show the record's entries as rows, or, when the record has
// nothing to open (the recommended row, a keyword, all questions, the add-keywords button), is
// itself a choice. Rows are choices too. A choice goes to the host as a record of four texts
// ("title", "channelId", "direct", "contentKind"; missing values are empty texts).
//
// A section's kind comes from its flags: `notKeyWord` is the recommended choice, `ifContentKind`
// a keyword (its own channel id, never opened), `ButtonStyle` the add-keywords button (opens the
// keyword editor through the host when somebody is signed in, the login screen otherwise). Only
// sections without those flags are read by their text ("全部问题", "全部擅长", "猜你喜欢", ...).
//
// Opening a section closes the one opened before, with row animations that follow their order
// (rowAnimationsForOpening). A record named "全部擅长" starts open and is not tracked as the open
// section. Offline, direct and row choices are refused with the toast "网络不给力" (a refused row
// is not selected, so no mark changes); opening and closing work offline.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/answertab/SHXSectionHeaderView.h"
#include "Yovenaiphone/services/YVUserInfoManager.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"

class YVCategoryObject;
class YVSecondaryCategoryObject;
class ExpandTableViewController;

// The host. Every operation is required.
class ExpandTableViewControllerDelegate {
public:
    virtual ~ExpandTableViewControllerDelegate() = default;
    // A choice: the record of four texts.
    virtual void expandTableViewSelectedWithDic(const nlohmann::json& choice) = 0;
    virtual void gotoSetupKeywordByDelegate() = 0;
    // Every mark was cleared (sent right before a new choice is reported).
    virtual void expandTableViewClearAllSelectItem() = 0;
};

// The state of one section.
class SHXSectionInfo : public NSObject {
public:
    bool open = false;
    std::shared_ptr<SHXSectionHeaderView> headerView;  // the header shown for the section now
    std::string sectionTitle;
    std::vector<std::shared_ptr<YVSecondaryCategoryObject>> dataArray;  // the record's own entries
    bool hasTitle = false;
    std::string Title;
    bool ifButtonStyle = false;
    bool ifContentKind = false;
    bool notKeyWord = false;
    bool judgeSelected = false;
    bool defaultOpen = false;
    int32_t index = 0;
};

struct SHXRowAnimations {
    UITableViewRowAnimation insert;
    UITableViewRowAnimation remove;
};

class ExpandTableViewController : public UIViewController,
                                  public UITableViewDataSource,
                                  public UITableViewDelegate,
                                  public SectionHeaderViewDelegate,
                                  public SectionHeaderViewDirectChoiceDelegate,
                                  public YVUserInfoManagerDelegate {
public:
    static constexpr const char* kInterfaceFile = "ExpandTableViewController";
    static constexpr const char* kManualChooseNotification = "manualChoose";
    static constexpr const char* kAddKeywordsText = "+ 添加擅长";
    static constexpr const char* kAddKeywordsHint = "(最多添加6个)";
    static constexpr const char* kAllQuestions = "全部问题";
    static constexpr const char* kAllKeywords = "全部擅长";
    static constexpr const char* kRecommended = "推荐";
    static constexpr const char* kMyKeywordsTitle = "我的擅长";
    static constexpr const char* kEditText = "编辑";
    static constexpr const char* kNoNetwork = "网络不给力";
    static constexpr double kTitledHeaderHeight = 81;
    static constexpr double kTitleStripHeight = 36;

    // initWithNibName:bundle: ("ExpandTableViewController", none), then the observers: the
    // chooser must be owned first.
    static std::shared_ptr<ExpandTableViewController> create();
    explicit ExpandTableViewController(yv::Badge<ExpandTableViewController>);
    ~ExpandTableViewController() override;

    std::shared_ptr<UITableView> tableView;
    std::weak_ptr<ExpandTableViewControllerDelegate> delegate;
    bool haveKeys = false;    // set by hosts; not read here
    int64_t contentKind = 0;  // set by hosts; not read here
    std::vector<std::shared_ptr<SHXSectionInfo>> sectionInfoArray;
    std::optional<int64_t> openSectionIndex;

    void loadView() override;
    void viewDidLoad() override;

    void reloadWithDataArray(const std::vector<std::shared_ptr<YVCategoryObject>>& records);
    void resetTableView() { openSectionIndex.reset(); }
    void dealWithManualChoose();

    // Rows slide in from the top and out to the bottom when nothing was open or the new section
    // lies above the previous one; the reverse otherwise.
    static SHXRowAnimations rowAnimationsForOpening(std::optional<int64_t> previous, int64_t section);

    // Builds a choice and hands it to the host.
    void refreshDadaWithTitle(const std::optional<std::string>& title, const std::optional<std::string>& channelId,
                              const std::optional<std::string>& direct, const std::string& contentKind);
    void setAllDataSelectedtoNO();
    void GotoKeyWordSetupView();

    // Table.
    int64_t numberOfSectionsInTableView(UITableView* tableView) override;
    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView* tableView, int64_t section) override;
    std::optional<NSIndexPath> tableViewWillSelectRowAtIndexPath(UITableView* tableView,
                                                                 const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

    // Headers.
    void sectionHeaderViewSectionOpened(SHXSectionHeaderView* header, int64_t section) override;
    void sectionHeaderViewSectionClosed(SHXSectionHeaderView* header, int64_t section) override;
    void sectionHeaderViewSectionDirectly(SHXSectionHeaderView* header, int64_t section) override;

    // User information answers, for a host that makes the chooser the manager's delegate.
    void getUserInfoDone(const std::shared_ptr<YVUserContainerObject>& answer) override;
    void getUserInfoFailedWithError(YVUserInfoManager* manager, const NSError& error) override;
    void onUpdateFinished(const std::optional<std::string>& text);

    // Whether a section can open: not a keyword, the recommended row or the add-keywords button,
    // and not one of the fixed texts that choose directly.
    static bool sectionCanExpand(const SHXSectionInfo& info);

private:
    std::shared_ptr<SHXSectionInfo> infoAt(int64_t section) const;
    std::vector<NSIndexPath> rowsOf(int64_t section, size_t count) const;
};
