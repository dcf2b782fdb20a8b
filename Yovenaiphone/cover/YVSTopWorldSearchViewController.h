#pragma once
// The world-records keyword search: every change of the search bar's text sends a search (ten
// records, offset 0), pulling the list up past its end loads the next page, a row opens its
// record's page. A new search that finds nothing shows the no-result view under the header.
//
// Only the newest request may change the list: typing on, clearing the text or asking for a
// further page replaces the request, and an answer to a replaced one is dropped (a late answer
// for an older text would otherwise overwrite the list of the text shown in the bar). Failures
// flash on the loading cover and keep the rows. Opened with plain init by the world-records grid
// and the category list. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/cover/YVSTopWorldRecordsViewController.h"
#include "platform/uikit/UISearchBar.h"

class YVSTopWorldSearchBar;
class YVSTopWorldNoResult;

class YVSTopWorldSearchViewController : public YVSTopWorldRecordsViewController, public UISearchBarDelegate {
public:
    YVSTopWorldSearchViewController() = default;
    ~YVSTopWorldSearchViewController() override;

    // True: the next answer replaces the rows (a new search); false: it extends them.
    bool judgeFromSearch = true;
    std::shared_ptr<YVSTopWorldSearchBar> searchBar;
    // The bar's text, as typed, when the latest search was started: the keyword of further pages.
    std::optional<std::string> currentKeyWord;
    // The no-result view while it is the table's footer.
    std::shared_ptr<YVSTopWorldNoResult> noResultView;

    // The table under the top bar, then the keyboard comes up.
    void viewDidLoad() override;
    // The first appearance opens the keyboard viewDidLoad asked for (a field outside a window
    // cannot take it).
    void viewDidAppear(bool animated) override;
    void initTableView();
    // The back button: the keyboard goes, the screen is popped.
    void removeSelf();

    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    // The keyboard goes; the list's own drag handling runs as well.
    void scrollViewDidEndDraggingWillDecelerate(UIScrollView* scrollView, bool decelerate) override;

    void searchBarTextDidChange(UISearchBar* bar, const std::string& text) override;
    void searchBarSearchButtonClicked(UISearchBar* bar) override;
    void beginToReloadData(int64_t refreshPos) override;
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

private:
    void startSearch();
    void request(int64_t offset);
    void showNoResult();
    bool appeared_ = false;
};
