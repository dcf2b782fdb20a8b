#pragma once
// Base of every object with identity: views, controllers, providers, managers.
// Objects are owned through std::shared_ptr; the design's weak references are std::weak_ptr.
#include <memory>

class NSObject : public std::enable_shared_from_this<NSObject> {
public:
    NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;
    virtual ~NSObject() = default;

    // A strong reference to this object as its own type; null when it is not owned by a
    // shared_ptr (for example during construction).
    template <class T = NSObject>
    std::shared_ptr<T> self() {
        auto p = weak_from_this().lock();
        return std::dynamic_pointer_cast<T>(p);
    }
    template <class T = NSObject>
    std::weak_ptr<T> weakSelf() {
        return std::weak_ptr<T>(self<T>());
    }
};

// Locks a weak reference: the usual "lock, test, call" in one step.
template <class T>
inline std::shared_ptr<T> lockWeak(const std::weak_ptr<T>& w) {
    return w.lock();
}
