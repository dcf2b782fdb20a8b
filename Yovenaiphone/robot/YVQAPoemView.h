#pragma once
// The poem card: the answer's poems as expandable rows (YVQAPoemCell) in a table of the card's
// size, 5 rows at most (3 in property mode when there are more than 5 poems), and the footer
// strip with "查看更多" when the answer has 5 or more poems. Only one poem is open at a time: a
// header tap closes the poem opened before, flips the tapped one and animates (0.5 s) the reload
// and the new height. One poem alone is open from the start and cannot be closed.
//
// Property mode (setBProperty before loadPoemData): the answer's tag names one of the four
// properties the row knows ("author", "dynasty", "category", "source"); every poem of the answer
// is rewritten in place to show only that property's value (as its author) and is open. A tag
// naming anything else is not property mode. `sourceArray` keeps an untouched deep copy, which
// "了解详情" hands on.
//
// Tells its weak delegate (the answer page): updateViewLayout after each height change,
// poemSeeMore(listArray) from "查看更多", poemDetail(untouched poem) from "了解详情".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/robot/YVQACardView.h"
#include "Yovenaiphone/robot/YVRobotRowDelegate.h"
#include "platform/uikit/UITableView.h"

class YVVersesObject;
class YVVerseObject;

class YVQAPoemView : public YVQACardView,
                     public UITableViewDataSource,
                     public UITableViewDelegate,
                     public YVRobotRowDelegate {
public:
    static constexpr int64_t kMaxRows = 5;
    static constexpr int64_t kPropertyRows = 3;
    static constexpr const char* kReuseIdentifier = "Cell";

    using YVQACardView::YVQACardView;
    void build() override;

    bool bProperty = false;
    std::shared_ptr<YVVerseObject> lastItem;
    std::vector<std::shared_ptr<YVVerseObject>> listArray;
    // What the page's longer list shows: copies of the answer's verses, set by the card's maker.
    std::vector<std::shared_ptr<YVVerseObject>> longerList;
    std::vector<std::shared_ptr<YVVerseObject>> sourceArray;
    std::shared_ptr<YVVersesObject> currentVersesObject;

    void setBProperty(bool property) { bProperty = property; }
    void loadPoemData(const std::shared_ptr<YVVersesObject>& verses);
    // The tag when it names a property the row knows (property mode), else nothing.
    std::optional<std::string> propertyTag() const;
    void seeMore() override;

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

    void cellHeaderViewClick(const NSIndexPath& indexPath) override;
    void poemDetail(const std::shared_ptr<YVVerseObject>& verse) override;
};
