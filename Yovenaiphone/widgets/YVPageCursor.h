#pragma once
// The paging state of a list screen that loads a service list page by page (or cuts it from
// records it holds): the offset the next request asks for, whether a load runs, whether the load
// running (or last ended) was the first page, and which request's answer still counts.
//
//   - A first page (pull-down, PTRRefreshHeader) asks offset 0.
//   - A next page (pull-up, PTRRefreshFooter) asks the offset one step on; where that would reach
//     the cap nothing is asked, the offset stays and the screen ends its loading with the end text.
//   - An answer counts only when it comes from the request asked last; asking replaces the one
//     before, whose late answer a screen drops.
//   - A page that does not arrive, is refused or holds nothing gives the offset back to the last
//     page received, so the next pull asks for the same page again.
//   - A list that holds the cap's worth of rows puts the offset at the cap.
//   - More pages may follow a full page while the list holds fewer rows than the cap.
//
// The paged list base (YVPullTableViewController) holds one; it sets the loading flag. Main thread
// only.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

class TMDataProvider;

namespace yv {

class PageCursor {
public:
    static constexpr int64_t kNoCap = std::numeric_limits<int64_t>::max();

    PageCursor() = default;
    // `step`: rows a page; `cap`: the first offset never asked for.
    PageCursor(int64_t step, int64_t cap = kNoCap) : step_(step), cap_(cap) {}

    enum class Start {
        Ask,      // a request for offset() is to be sent
        PastCap,  // a next page past the cap: nothing to ask
        None,     // neither a first nor a next page: nothing changes
    };
    Start begin(int64_t refreshPos);

    // The request now asked for (the one before is replaced), and whether an answer's sender is
    // the request asked last and still held.
    void asked(const std::shared_ptr<const TMDataProvider>& request) { request_ = request; }
    bool isCurrent(const TMDataProvider* sender) const;

    // The page did not arrive, was refused or held nothing: back to the last page received.
    void giveBack() { offset_ = lastOffset_; }
    // The list holds all it may: the offset goes to the cap.
    void reachCap() { offset_ = cap_; }
    // Whether a next page may follow a page of `pageSize` rows that left the list at `rows`.
    bool hasMoreAfter(size_t pageSize, size_t rows) const;

    int64_t step() const { return step_; }
    int64_t cap() const { return cap_; }
    int64_t offset() const { return offset_; }
    int64_t lastOffset() const { return lastOffset_; }
    bool isFirstPage() const { return firstPage_; }
    bool isLoading() const { return loading_; }
    void setLoading(bool loading) { loading_ = loading; }
    // Moves the offset alone: a screen whose list ends before its cap, a list whose pages go by
    // the rows received rather than by whole steps (the world records), and tests.
    void setOffset(int64_t offset) { offset_ = offset; }

private:
    int64_t step_ = 20;
    int64_t cap_ = kNoCap;
    int64_t offset_ = 0;
    int64_t lastOffset_ = 0;
    bool firstPage_ = true;
    bool loading_ = false;
    std::weak_ptr<const TMDataProvider> request_;
};

}  // namespace yv
