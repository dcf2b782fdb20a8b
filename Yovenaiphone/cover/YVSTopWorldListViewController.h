#pragma once
// The world records of one category (or, when no category is set, of a keyword), ten per
// request, further pages appended when the list is pulled up past its end. A record opens its
// page with a share button; the bar's search button opens the keyword search.
//
// Category pages go by the last row's id ("beforeid"), keyword pages by the number of records
// received. Only an empty page ends the list ("已经全部加载了"), and so does a last row without
// an id, which could not ask for the page after it. Failures flash on the loading cover and keep
// the rows. The grid makes the screen with a category and pushes it. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/cover/YVSTopWorldRecordsViewController.h"
#include "platform/uikit/UINavigationBar.h"

class YVNavigationBar;

class YVSTopWorldListViewController : public YVSTopWorldRecordsViewController, public UINavigationBarDelegate {
public:
    static constexpr const char* kPageName = "YVSTopWorldListViewController";

    YVSTopWorldListViewController() = default;
    ~YVSTopWorldListViewController() override;

    std::optional<std::string> topWorldCategory;
    std::optional<std::string> topWorldKeyWord;
    std::shared_ptr<YVNavigationBar> naviBar;

    // The bar, the table and the first request.
    void viewDidLoad() override;
    void initTableView();
    // The bar's search button: pushes a new keyword search, logs "worldTopSearch".
    void goToSearch();

    // The pull-up footer (position PTRRefreshFooter) asks for the next page.
    void beginToReloadData(int64_t refreshPos) override;
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;
    bool navigationBarShouldPopItem(UINavigationBar* bar, UINavigationItem* item) override;

private:
    void requestNextPage();
    void endList();
};
