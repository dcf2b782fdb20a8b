#pragma once
// yv::SnapshotOf: a copy of a list of shared pointers to walk while the walk may change the list
// (a view's layout adds and removes subviews; a callback may remove the view it was called on),
// made in a buffer that the thread's earlier copies gave back: once the buffers have grown to
// the lists walked, copying allocates nothing. Copies nest (a walk down a tree holds one per
// level); each holds its elements alive until it ends, as a plain copy of the vector would.
#include <cstddef>
#include <memory>
#include <vector>

namespace yv {

template <class T>
class SnapshotOf {
public:
    using List = std::vector<std::shared_ptr<T>>;

    explicit SnapshotOf(const List& list) {
        List& spare = nextSpare();
        items_.swap(spare);
        items_.assign(list.begin(), list.end());
    }
    ~SnapshotOf() {
        items_.clear();
        Spares& s = spares();
        if (s.inUse > 0) s.lists[--s.inUse].swap(items_);
    }
    SnapshotOf(const SnapshotOf&) = delete;
    SnapshotOf& operator=(const SnapshotOf&) = delete;

    typename List::const_iterator begin() const { return items_.begin(); }
    typename List::const_iterator end() const { return items_.end(); }
    typename List::const_reverse_iterator rbegin() const { return items_.rbegin(); }
    typename List::const_reverse_iterator rend() const { return items_.rend(); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

private:
    // The buffers by depth of nesting: lists[inUse] is the next one to lend.
    struct Spares {
        std::vector<List> lists;
        size_t inUse = 0;
    };
    static Spares& spares() {
        thread_local Spares s;
        return s;
    }
    static List& nextSpare() {
        Spares& s = spares();
        if (s.inUse == s.lists.size()) s.lists.emplace_back();
        return s.lists[s.inUse++];
    }

    List items_;
};

}  // namespace yv
