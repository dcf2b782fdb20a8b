#pragma once
// Target-action pairs as controls, gesture recognisers and bar button items keep them.
// The target is held weakly: a target that is gone hears nothing. While an action runs, the
// dispatch holds a strong reference to the target (handlers often remove their own view).
//
// An action is a member function of the target's class taking nothing, the sender, or the
// sender and the event: `void doTap()`, `void buttonClicked(UIButton* sender)`,
// `void handle(UIControl* sender, UIEvent* event)`. The sender is passed as the type the
// action declares (null when the sender is not of that type).
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class NSObject;
class UIEvent;

struct UITargetAction {
    std::weak_ptr<void> target;
    const void* targetKey = nullptr;
    std::string actionKey;  // identity of the member function, for removal
    // Runs the action when the target lives; false when it is gone.
    std::function<bool(NSObject* sender, UIEvent* event)> invoke;
    uint64_t events = 0;  // control events (controls only)

    bool sameAction(const void* key, const std::string& action) const {
        return targetKey == key && actionKey == action;
    }
};

namespace uikit_detail {
template <class F>
std::string memberKey(F f) {
    std::string k(sizeof f, '\0');
    std::memcpy(k.data(), &f, sizeof f);
    return k;
}

template <class C, class T>
C* targetAs(T* t) {
    if constexpr (std::is_base_of_v<C, T>)
        return t;
    else
        return dynamic_cast<C*>(t);
}

template <class S>
S* senderAs(NSObject* sender) {
    if constexpr (std::is_same_v<S, NSObject>)
        return sender;
    else
        return sender ? dynamic_cast<S*>(sender) : nullptr;
}

template <class T, class C>
UITargetAction makeTargetAction(const std::shared_ptr<T>& target, void (C::*action)()) {
    UITargetAction ta;
    ta.target = target;
    ta.targetKey = target.get();
    ta.actionKey = memberKey(action);
    std::weak_ptr<T> w = target;
    ta.invoke = [w, action](NSObject*, UIEvent*) {
        auto t = w.lock();
        if (!t) return false;
        if (C* c = targetAs<C>(t.get())) (c->*action)();
        return true;
    };
    return ta;
}

template <class T, class C, class S>
UITargetAction makeTargetAction(const std::shared_ptr<T>& target, void (C::*action)(S*)) {
    UITargetAction ta;
    ta.target = target;
    ta.targetKey = target.get();
    ta.actionKey = memberKey(action);
    std::weak_ptr<T> w = target;
    ta.invoke = [w, action](NSObject* sender, UIEvent*) {
        auto t = w.lock();
        if (!t) return false;
        if (C* c = targetAs<C>(t.get())) (c->*action)(senderAs<S>(sender));
        return true;
    };
    return ta;
}

template <class T, class C, class S>
UITargetAction makeTargetAction(const std::shared_ptr<T>& target, void (C::*action)(S*, UIEvent*)) {
    UITargetAction ta;
    ta.target = target;
    ta.targetKey = target.get();
    ta.actionKey = memberKey(action);
    std::weak_ptr<T> w = target;
    ta.invoke = [w, action](NSObject* sender, UIEvent* event) {
        auto t = w.lock();
        if (!t) return false;
        if (C* c = targetAs<C>(t.get())) (c->*action)(senderAs<S>(sender), event);
        return true;
    };
    return ta;
}

// Runs every pair of the list (a snapshot) that matches `events` (0 = all), holding each
// target for the whole call. Drops pairs whose target is gone.
void sendTargetActions(std::vector<UITargetAction>& list, NSObject* sender, UIEvent* event, uint64_t events = 0);
}  // namespace uikit_detail
