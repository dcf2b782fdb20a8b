#pragma once
// Notifications by plain string name.
// Observers are held weakly and drop out when they die. Posting takes a snapshot of the
// observers and calls them in registration order, with no lock held, on the posting thread.
#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/foundation/JSONHolder.h"
#include "platform/foundation/Locked.h"
#include "platform/foundation/NSObject.h"

struct NSNotification {
    std::string name;
    std::shared_ptr<NSObject> object;
    yv::JSONHolder userInfo;  // null unless the poster gave one
};

class NSNotificationCenter {
public:
    using Handler = std::function<void(const NSNotification&)>;

    static NSNotificationCenter& defaultCenter();

    // `observer` is held weakly; the handler runs only while it lives. An empty name matches
    // every notification; a non-null `object` limits delivery to posts by that object.
    void addObserver(const std::shared_ptr<NSObject>& observer, const std::string& name, Handler handler,
                     const std::shared_ptr<NSObject>& object = nullptr);
    // Removes every registration of the observer, or only those for a name (and object).
    void removeObserver(const NSObject* observer);
    void removeObserver(const NSObject* observer, const std::string& name, const NSObject* object = nullptr);

    void postNotificationName(const std::string& name, const std::shared_ptr<NSObject>& object = nullptr);
    void postNotificationName(const std::string& name, const std::shared_ptr<NSObject>& object,
                              const nlohmann::json& userInfo);
    void postNotification(const NSNotification& note);

    size_t observerCount() const;
    void removeAllObservers();  // between tests

private:
    struct Entry {
        uint64_t serial;
        std::weak_ptr<NSObject> observer;
        const NSObject* observerKey;
        std::string name;
        std::weak_ptr<NSObject> object;
        const NSObject* objectKey;
        std::shared_ptr<Handler> handler;
        // Set when the registration goes; read by a post running on another thread.
        std::shared_ptr<std::atomic<bool>> removed;
    };
    struct Registry {
        std::vector<Entry> entries;
        uint64_t serial = 0;
    };
    yv::Locked<Registry> registry_;
};
