/*
 * Implements the recording delegates and the table source that the view tests plug into scroll and
 * table views. The table asks the source for counts, cells, titles and heights, which come from
 * plain vectors and functions a test fills in beforehand. Callbacks are appended to logs in order
 * of arrival, so a test can compare whole sequences.
 */
#include "tests/platform/uikit/UIKitViewsTestSupport.h"

#include "platform/uikit/UILabel.h"

// The per-test reset of the application object is UIKitTestSupport.cpp's.

namespace viewstest {
void ScrollLog::scrollViewDidScroll(UIScrollView*) {
    ++didScrollCount;
    // The counter sees each call, while the log merges a run: three scrolls in a row give a count
    // of 3 and one entry. A scroll after some other entry starts a new one.
    if (calls.empty() || calls.back() != "didScroll") calls.push_back("didScroll");
}

void ScrollLog::scrollViewDidEndDraggingWillDecelerate(UIScrollView* sv, bool decelerate) {
    // Logged before the hook runs, so anything the hook triggers comes later in the log.
    calls.push_back(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
    if (onDidEndDragging) onDidEndDragging(sv, decelerate);
}

int64_t TableSource::tableViewNumberOfRowsInSection(UITableView*, int64_t section) {
    // A section outside the vector has 0 rows. The sign is checked before the cast, which would
    // turn -1 into a huge index.
    return section >= 0 && section < static_cast<int64_t>(rows.size()) ? rows[static_cast<size_t>(section)] : 0;
}

std::shared_ptr<UITableViewCell> TableSource::tableViewCellForRowAtIndexPath(UITableView* tv, const NSIndexPath& p) {
    std::string id = identifierFor(p);
    auto cell = tv->dequeueReusableCellWithIdentifier(id);
    if (cell) {
        ++dequeued;
    } else {
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, id);
        ++created;
    }
    // Set on both paths, because a reused cell still carries the text of its former row.
    cell->textLabel()->setText("row-" + std::to_string(p.section) + "-" + std::to_string(p.row));
    return cell;
}

std::string TableSource::tableViewTitleForHeaderInSection(UITableView*, int64_t section) {
    return section >= 0 && section < static_cast<int64_t>(headerTitles.size())
               ? headerTitles[static_cast<size_t>(section)]
               : std::string();
}

double TableSource::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath& p) {
    // Without a height function the automatic dimension leaves the choice to the table.
    return heightFor ? heightFor(p) : UITableViewAutomaticDimension;
}

std::optional<NSIndexPath> TableSource::tableViewWillSelectRowAtIndexPath(UITableView*, const NSIndexPath& p) {
    events.push_back("willSelect " + p.description());
    // Returning the same path lets the selection go ahead on that row.
    return p;
}
std::optional<NSIndexPath> TableSource::tableViewWillDeselectRowAtIndexPath(UITableView*, const NSIndexPath& p) {
    events.push_back("willDeselect " + p.description());
    return p;
}
void TableSource::tableViewDidSelectRowAtIndexPath(UITableView*, const NSIndexPath& p) {
    events.push_back("didSelect " + p.description());
}
void TableSource::tableViewDidDeselectRowAtIndexPath(UITableView*, const NSIndexPath& p) {
    events.push_back("didDeselect " + p.description());
}

void TableSource::tableViewCommitEditingStyleForRowAtIndexPath(UITableView* tv, UITableViewCellEditingStyle style,
                                                               const NSIndexPath& p) {
    events.push_back(std::string(style == UITableViewCellEditingStyle::Delete ? "commitDelete " : "commitInsert ") +
                     p.description());
    committed.push_back(p);
    if (deleteOnCommit && style == UITableViewCellEditingStyle::Delete) {
        // The count drops before the table is told, so that any count it asks for during the
        // deletion already fits. The section must be a valid index into `rows`.
        rows[static_cast<size_t>(p.section)]--;
        tv->deleteRowsAtIndexPaths({p}, UITableViewRowAnimation::Automatic);
    }
}

std::string cellText(const std::shared_ptr<UITableViewCell>& cell) {
    // A null cell or a missing label gives an empty string, so callers can pass a lookup result
    // directly.
    return cell && cell->textLabel() ? cell->textLabel()->text() : std::string();
}
}  // namespace viewstest
