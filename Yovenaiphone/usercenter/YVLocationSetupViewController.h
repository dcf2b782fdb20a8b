#pragma once
// The region editor ("地区"): one level of the place tree of "locations.xml" per screen. A place
// with sub-places opens the next level (pushed, the path so far in `currentSelection`); a place
// without sends the whole path, names joined by single blanks, as "setuser" location. An
// accepted change posts "needUpdateUserInfo" and pops back to the nearest screen below that is
// not a region level, closing every level at once; a refused one shows its text on the level.
//
// A leaf whose path equals `selectedLocation` (the user's region, exact comparison) carries the
// check mark. The first level reads the file when its view loads (`locations` unset); a missing
// or unreadable file gives what could be read (an empty table for a missing one), silently.
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMFormDataSubmiterDelegate.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIViewController.h"

class TMFormDataSubmiter;
class UIImageView;
class UILabel;
class YVLocationSetupObject;
class YVNavigationBar;

class YVLocationSetupViewCell : public UITableViewCell {
public:
    YVLocationSetupViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<UILabel> nameLabel;
    std::shared_ptr<UIImageView> chooseImageView;

    void showChooseImageView(bool show);
    void layoutSubviews() override;
};

class YVLocationSetupViewController : public UIViewController,
                                      public TMFormDataSubmiterDelegate,
                                      public UITableViewDelegate,
                                      public UITableViewDataSource,
                                      public UINavigationBarDelegate {
public:
    static constexpr const char* kFileName = "locations.xml";
    static constexpr const char* kCellIdentifier = "LocationSetupCell";
    static constexpr double kRowHeight = 48;

    YVLocationSetupViewController();

    std::optional<std::vector<std::shared_ptr<YVLocationSetupObject>>> locations;
    std::optional<std::string> selectedLocation;
    std::string currentSelection;
    std::shared_ptr<TMFormDataSubmiter> submitter;
    std::shared_ptr<UITableView> fixedTableView;
    std::shared_ptr<YVNavigationBar> navigationBar;

    void viewDidLoad() override;
    void loadLocations();
    // The path of a place of this level: its name alone on the first level.
    std::string fullTextFor(const YVLocationSetupObject& place) const;
    void updateLocation(const std::string& text);

    void onUpdateFinished(const std::optional<std::string>& failure);
    void submitterDidFinishLoadWithResult(TMFormDataSubmiter* submitter,
                                          const std::shared_ptr<TMSerializable>& result) override;
    void submitterDidFinishLoadWithError(TMFormDataSubmiter* submitter, const NSError& error) override;
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

private:
    std::shared_ptr<YVLocationSetupObject> placeAt(int64_t row) const;
};
