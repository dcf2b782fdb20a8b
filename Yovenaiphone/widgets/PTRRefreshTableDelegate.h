#pragma once
// What the pull-to-refresh header and the load-more footer tell the list they belong to, and
// ask of it. The views hold their delegate weakly.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/NSDate.h"

class UIView;

// A refresh view's state.
enum PTRRefreshState : int64_t {
    PTRRefreshPulling = 0,  // released now, it would refresh
    PTRRefreshNormal = 1,
    PTRRefreshLoading = 2,
};

// Where a refresh was asked for.
enum PTRRefreshPos : int64_t {
    PTRRefreshHeader = 0,  // the first page
    PTRRefreshFooter = 1,  // the next page
};

// The user-defaults key of the last finished refresh, shared by all lists.
inline constexpr const char* kPTRRefreshTableViewLastRefreshKey = "PTRRefreshTableView_LastRefresh";

class PTRRefreshTableDelegate {
public:
    virtual ~PTRRefreshTableDelegate() = default;
    // The user asked for a refresh (PTRRefreshHeader) or the next page (PTRRefreshFooter).
    virtual void ptrRefreshTableDidTriggerRefresh(int64_t refreshPos) = 0;
    // Whether a load is running.
    virtual bool ptrRefreshTableDataSourceIsLoading(UIView* view) = 0;
};

// Optional: a delegate that also answers the time shown as the last update.
class PTRRefreshTableLastUpdatedSource {
public:
    virtual ~PTRRefreshTableLastUpdatedSource() = default;
    virtual std::optional<NSDate> ptrRefreshTableDataSourceLastUpdated(UIView* view) = 0;
};

// Optional: a delegate that applies the refresh views' content insets itself. The inset comes
// as text in the platform's form ("{top, left, bottom, right}"). A delegate without it gets the
// inset applied to the scroll view directly.
class PTRRefreshPullContentInsetTarget {
public:
    virtual ~PTRRefreshPullContentInsetTarget() = default;
    virtual void setPullContentInset(const std::string& insetText) = 0;
};
