/*
 * Dispatches an event through a sender's target-action list, pruning it only after the loop.
 */
#include "platform/uikit/UITargetAction.h"

#include <algorithm>

namespace uikit_detail {
void sendTargetActions(std::vector<UITargetAction>& list, NSObject* sender, UIEvent* event, uint64_t events) {
    // Actions may add or remove pairs in the list, which would invalidate iteration over it.
    auto snapshot = list;
    bool anyGone = false;
    for (auto& ta : snapshot) {
        if (events != 0 && (ta.events & events) == 0) continue;
        if (!ta.invoke(sender, event)) anyGone = true;
    }
    // Tests expiry afresh, since the list may no longer match the snapshot.
    if (anyGone) std::erase_if(list, [](const UITargetAction& t) { return t.target.expired(); });
}
}  // namespace uikit_detail
