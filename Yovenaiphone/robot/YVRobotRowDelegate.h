#pragma once
// What the answer robot's expandable rows (idioms, poems) tell their owner: a tap on the row's
// header, the idiom's encyclopedia button, the poem's "了解详情". Every operation has an empty
// default, so an owner hears only what it takes. Rows hold their delegate weakly.
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UITableView.h"

class YVVerseObject;

class YVRobotRowDelegate {
public:
    virtual ~YVRobotRowDelegate() = default;
    virtual void cellHeaderViewClick(const NSIndexPath& indexPath) {}
    virtual void baikeSeeMore(const std::optional<std::string>& lemmaID) {}
    virtual void poemDetail(const std::shared_ptr<YVVerseObject>& verse) {}
};
