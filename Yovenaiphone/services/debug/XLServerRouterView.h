#pragma once
// The "Server" page of the debug panel: two rows, "Master server" and "Test server", the one in
// force checked. Choosing a row switches the data layer's server base URL (YVServerURL, the one
// place every request reads it from) to the production or the test base for the rest of the
// process; every request built afterwards goes there. Nothing is stored: each launch starts on
// the production base.
#include <memory>
#include <string>
#include <vector>

#include "Yovenaiphone/services/debug/XLDebugBaseView.h"
#include "platform/uikit/UITableView.h"

class XLServerRouterView : public XLDebugBaseView, public UITableViewDelegate, public UITableViewDataSource {
    struct Token {
        explicit Token() = default;
    };

public:
    static constexpr const char* kCellIdentifier = "cellIdentifer";

    // initWithFrame:
    static std::shared_ptr<XLServerRouterView> create(const CGRect& frame);
    XLServerRouterView(Token, const CGRect& frame);

    static std::string title() { return "Server"; }

    std::shared_ptr<UITableView> tableView;
    std::vector<std::string> dataSource;
    // The production base was in force when the page was built.
    bool bMainServer = true;

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    double tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) override;

private:
    void build();
};
