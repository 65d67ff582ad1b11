// Named notifications delivered synchronously to observers, on the posting thread, in the order the
// observers were added.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "macos/platform/Notification.h"

namespace mk {

struct ObserverToken {
    uint64_t id = 0;
    bool operator==(const ObserverToken&) const = default;
};

class NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // An empty name observes every notification; a null object every sender. The owner groups
    // observers so that removeObserver(owner) drops them all, as an object does when it goes away.
    ObserverToken addObserver(const void* owner, const std::string& name, Block block,
                              const void* object = nullptr);
    void removeObserver(ObserverToken token);
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, const std::string& name);

    // An observer removed while a post is under way is not called by it.
    void post(const Notification& notification);
    void post(const std::string& name, const void* object = nullptr, Value::Dictionary userInfo = {});

    size_t observerCount(const std::string& name) const;

private:
    struct Entry {
        uint64_t id;
        const void* owner;
        std::string name;
        const void* object;
        std::shared_ptr<Block> block;
        std::shared_ptr<std::atomic<bool>> alive;
    };

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
};

}  // namespace mk
