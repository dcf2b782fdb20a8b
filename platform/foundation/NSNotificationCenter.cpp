/*
 * Delivers named notifications to handlers from one locked list of registrations. A post copies
 * the matching entries under the lock and calls their handlers after releasing it, so a handler
 * may add, remove or post without deadlock. Since such a copy outlives its entry in the list, both
 * share an atomic flag that the removal methods set and the posting loop checks before a call.
 */
#include "platform/foundation/NSNotificationCenter.h"

#include <algorithm>
#include <utility>

NSNotificationCenter& NSNotificationCenter::defaultCenter() {
    // Allocated once and not deleted, so code running in static destructors at exit can still use
    // it.
    static NSNotificationCenter* center = new NSNotificationCenter();
    return *center;
}

void NSNotificationCenter::addObserver(const std::shared_ptr<NSObject>& observer, const std::string& name,
                                       Handler handler, const std::shared_ptr<NSObject>& object) {
    if (!observer || !handler) return;
    // Shared, so the copies a post takes refer to one handler: copying an entry stays cheap, and
    // state the handler changes in itself lasts from post to post.
    auto kept = std::make_shared<Handler>(std::move(handler));
    auto removed = std::make_shared<std::atomic<bool>>(false);
    registry_.withLocked([&](Registry& r) {
        // Drop registrations whose observers died, so the list does not grow without bound.
        std::erase_if(r.entries, [](const Entry& e) { return e.observer.expired(); });
        r.entries.push_back(Entry{++r.serial, observer, observer.get(), name, object, object.get(), std::move(kept),
                                  std::move(removed)});
    });
}

void NSNotificationCenter::removeObserver(const NSObject* observer) {
    if (!observer) return;
    registry_.withLocked([&](Registry& r) {
        // Compares the raw address, which still works from the observer's own destructor, when the
        // weak reference has already expired.
        std::erase_if(r.entries, [&](const Entry& e) {
            if (e.observerKey != observer) return false;
            *e.removed = true;
            return true;
        });
    });
}

// An empty name or a null object leaves that test out. A given name does not remove a registration
// made for every name, nor does a given object remove one made for every object.
void NSNotificationCenter::removeObserver(const NSObject* observer, const std::string& name, const NSObject* object) {
    if (!observer) return;
    registry_.withLocked([&](Registry& r) {
        std::erase_if(r.entries, [&](const Entry& e) {
            if (e.observerKey != observer) return false;
            if (!name.empty() && e.name != name) return false;
            if (object && e.objectKey != object) return false;
            *e.removed = true;
            return true;
        });
    });
}

void NSNotificationCenter::postNotificationName(const std::string& name, const std::shared_ptr<NSObject>& object) {
    postNotification(NSNotification{name, object, nullptr});
}

void NSNotificationCenter::postNotificationName(const std::string& name, const std::shared_ptr<NSObject>& object,
                                                const nlohmann::json& userInfo) {
    postNotification(NSNotification{name, object, userInfo});
}

void NSNotificationCenter::postNotification(const NSNotification& note) {
    const std::vector<Entry> snapshot = std::as_const(registry_).withLocked([&](const Registry& r) {
        std::vector<Entry> matching;
        for (const auto& e : r.entries) {
            if (!e.name.empty() && e.name != note.name) continue;
            if (e.objectKey && e.objectKey != note.object.get()) continue;
            matching.push_back(e);
        }
        return matching;
    });
    for (const auto& e : snapshot) {
        if (*e.removed) continue;  // removed by an earlier observer of this same post
        // The strong reference keeps the observer alive until its handler returns.
        auto observer = e.observer.lock();
        if (!observer) continue;
        // The poster's object is alive here and has the registered address. If the weak reference
        // has expired, a new object has taken a dead one's address, and the registration was not
        // meant for it.
        if (e.objectKey && e.object.expired()) continue;
        (*e.handler)(note);
    }
}

// Dead observers can stay in the list until the next addObserver, so they are left out of the
// count.
size_t NSNotificationCenter::observerCount() const {
    return registry_.withLocked([](const Registry& r) {
        return static_cast<size_t>(
            std::count_if(r.entries.begin(), r.entries.end(), [](const Entry& e) { return !e.observer.expired(); }));
    });
}

void NSNotificationCenter::removeAllObservers() {
    // The registrations (and what their handlers hold) go after the lock is let go.
    std::vector<Entry> old = registry_.withLocked([](Registry& r) {
        // A post already working through its snapshot sees these flags and skips the remaining
        // handlers.
        for (auto& e : r.entries) *e.removed = true;
        return std::exchange(r.entries, {});
    });
}
