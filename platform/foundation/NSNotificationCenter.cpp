#include "platform/foundation/NSNotificationCenter.h"

#include <algorithm>

NSNotificationCenter& NSNotificationCenter::defaultCenter() {
    static NSNotificationCenter* center = new NSNotificationCenter();
    return *center;
}

void NSNotificationCenter::addObserver(const std::shared_ptr<NSObject>& observer, const std::string& name,
                                       Handler handler, const std::shared_ptr<NSObject>& object) {
    if (!observer || !handler) return;
    std::lock_guard lk(mu_);
    // Drop registrations whose observers died, so the list does not grow without bound.
    std::erase_if(entries_, [](const Entry& e) { return e.observer.expired(); });
    entries_.push_back(Entry{++serial_, observer, observer.get(), name, object, object.get(),
                             std::make_shared<Handler>(std::move(handler)), std::make_shared<bool>(false)});
}

void NSNotificationCenter::removeObserver(const NSObject* observer) {
    if (!observer) return;
    std::lock_guard lk(mu_);
    std::erase_if(entries_, [&](const Entry& e) {
        if (e.observerKey != observer) return false;
        *e.removed = true;
        return true;
    });
}

void NSNotificationCenter::removeObserver(const NSObject* observer, const std::string& name, const NSObject* object) {
    if (!observer) return;
    std::lock_guard lk(mu_);
    std::erase_if(entries_, [&](const Entry& e) {
        if (e.observerKey != observer) return false;
        if (!name.empty() && e.name != name) return false;
        if (object && e.objectKey != object) return false;
        *e.removed = true;
        return true;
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
    std::vector<Entry> snapshot;
    {
        std::lock_guard lk(mu_);
        for (const auto& e : entries_) {
            if (!e.name.empty() && e.name != note.name) continue;
            if (e.objectKey && e.objectKey != note.object.get()) continue;
            snapshot.push_back(e);
        }
    }
    for (const auto& e : snapshot) {
        if (*e.removed) continue;  // removed by an earlier observer of this same post
        auto observer = e.observer.lock();
        if (!observer) continue;
        if (e.objectKey && e.object.expired()) continue;
        (*e.handler)(note);
    }
}

size_t NSNotificationCenter::observerCount() const {
    std::lock_guard lk(mu_);
    return std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.observer.expired(); });
}

void NSNotificationCenter::removeAllObservers() {
    std::vector<Entry> old;
    {
        std::lock_guard lk(mu_);
        for (auto& e : entries_) *e.removed = true;
        old.swap(entries_);
    }
}
