#include "Yovenaiphone/widgets/YVPageCursor.h"

#include "Yovenaiphone/widgets/PTRRefreshTableDelegate.h"

yv::PageCursor::Start yv::PageCursor::begin(int64_t refreshPos) {
    if (refreshPos == PTRRefreshHeader) {
        firstPage_ = true;
        offset_ = lastOffset_ = 0;
        return Start::Ask;
    }
    if (refreshPos != PTRRefreshFooter) return Start::None;
    firstPage_ = false;
    lastOffset_ = offset_;
    // Past the cap the offset stays where the last page left it: a later pull-down starts over.
    if (offset_ + step_ >= cap_) return Start::PastCap;
    offset_ += step_;
    return Start::Ask;
}

bool yv::PageCursor::isCurrent(const TMDataProvider* sender) const {
    // A weak hold: a request the screen let go of is no one's current request, even when a new
    // object later takes its address.
    auto held = request_.lock();
    return sender && held && held.get() == sender;
}

bool yv::PageCursor::hasMoreAfter(size_t pageSize, size_t rows) const {
    return rows >= 1 && static_cast<int64_t>(rows) < cap_ && static_cast<int64_t>(pageSize) >= step_;
}
