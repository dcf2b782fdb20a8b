#pragma once
// Shared helpers of the scroll, table, text, alert and control tests.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/KeyWindow.h"

// Readable values in failure messages.
inline void PrintTo(const CGRect& r, std::ostream* os) { *os << NSStringFromCGRect(r); }
inline void PrintTo(const CGPoint& p, std::ostream* os) { *os << NSStringFromCGPoint(p); }
inline void PrintTo(const CGSize& s, std::ostream* os) { *os << NSStringFromCGSize(s); }
inline void PrintTo(const NSIndexPath& p, std::ostream* os) { *os << p.description(); }

namespace viewstest {
// A scroll view delegate that writes its calls into a log ("willBeginDragging",
// "didScroll", "willEndDragging", "didEndDragging(decelerate)", ...); consecutive
// didScroll calls are written once.
class ScrollLog : public NSObject, public virtual UIScrollViewDelegate {
public:
    std::vector<std::string> calls;
    int didScrollCount = 0;
    std::function<void(UIScrollView*, bool)> onDidEndDragging;
    void scrollViewDidScroll(UIScrollView*) override;
    void scrollViewWillBeginDragging(UIScrollView*) override { calls.push_back("willBeginDragging"); }
    void scrollViewWillEndDraggingWithVelocityTargetContentOffset(UIScrollView*, CGPoint, CGPoint*) override {
        calls.push_back("willEndDragging");
    }
    void scrollViewDidEndDraggingWillDecelerate(UIScrollView* sv, bool decelerate) override;
    void scrollViewWillBeginDecelerating(UIScrollView*) override { calls.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(UIScrollView*) override { calls.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(UIScrollView*) override { calls.push_back("didEndScrollingAnimation"); }
};

// A table data source and delegate: `rows` rows per section in `sections` sections, cells
// "row-<section>-<row>" with the reuse identifier of `identifierFor`, heights from `heightFor`
// (none: the table's row height). Counts the cells it had to create.
class TableSource : public ScrollLog,
                    public UITableViewDataSource,
                    public UITableViewDataSourceEditing,
                    public UITableViewDelegate {
public:
    std::vector<int64_t> rows{0};
    std::function<std::string(const NSIndexPath&)> identifierFor = [](const NSIndexPath&) { return "cell"; };
    std::function<double(const NSIndexPath&)> heightFor;
    std::vector<std::string> headerTitles;
    int created = 0;
    int dequeued = 0;
    std::vector<std::string> events;  // selection and editing callbacks
    std::vector<NSIndexPath> committed;
    bool deleteOnCommit = false;

    int64_t numberOfSectionsInTableView(UITableView*) override { return static_cast<int64_t>(rows.size()); }
    int64_t tableViewNumberOfRowsInSection(UITableView*, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tv, const NSIndexPath& p) override;
    std::string tableViewTitleForHeaderInSection(UITableView*, int64_t section) override;
    double tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath& p) override;
    std::optional<NSIndexPath> tableViewWillSelectRowAtIndexPath(UITableView*, const NSIndexPath& p) override;
    std::optional<NSIndexPath> tableViewWillDeselectRowAtIndexPath(UITableView*, const NSIndexPath& p) override;
    void tableViewDidSelectRowAtIndexPath(UITableView*, const NSIndexPath& p) override;
    void tableViewDidDeselectRowAtIndexPath(UITableView*, const NSIndexPath& p) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(UITableView* tv, UITableViewCellEditingStyle style,
                                                      const NSIndexPath& p) override;
    std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(UITableView*, const NSIndexPath&) override {
        return "取消收藏";
    }
    void tableViewWillBeginEditingRowAtIndexPath(UITableView*, const NSIndexPath& p) override {
        events.push_back("willBeginEditing " + p.description());
    }
    void tableViewDidEndEditingRowAtIndexPath(UITableView*, const NSIndexPath& p) override {
        events.push_back("didEndEditing " + p.description());
    }
};

// The text of a cell's label (empty without one).
std::string cellText(const std::shared_ptr<UITableViewCell>& cell);
}  // namespace viewstest
