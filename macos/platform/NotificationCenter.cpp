/*
 * Keeps a mutex-guarded list of observer entries and runs the matching blocks before a post
 * returns. Posting copies the matching entries under the lock, then calls them after releasing it.
 * Each copy shares its block and alive flag with the listed entry, so a removal made during
 * delivery still reaches the copy.
 */
#include "macos/platform/NotificationCenter.h"

#include <algorithm>

#include "core/KMBSingleton.h"

namespace mk {

NotificationCenter& NotificationCenter::defaultCenter() { return KMBSingleton<NotificationCenter>::Shared(); }

ObserverToken NotificationCenter::addObserver(const void* owner, const std::string& name, Block block,
                                              const void* object)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Ids start at 1, so a default ObserverToken (id 0) matches no entry.
    const uint64_t id = nextId_++;
    entries_.push_back(Entry{id, owner, name, object, std::make_shared<Block>(std::move(block)),
                             std::make_shared<std::atomic<bool>>(true)});
    return ObserverToken{id};
}

void NotificationCenter::removeObserver(ObserverToken token)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) {
        if (e.id != token.id) return false;
        // Erasing alone would not stop a post that has already copied this entry; the cleared flag
        // does.
        e.alive->store(false);
        return true;
    });
}

void NotificationCenter::removeObserver(const void* owner)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) {
        if (e.owner != owner) return false;
        e.alive->store(false);
        return true;
    });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) {
        // The name must match exactly: an empty one drops the owner's catch-all entries, not its
        // named ones.
        if (e.owner != owner || e.name != name) return false;
        e.alive->store(false);
        return true;
    });
}

void NotificationCenter::post(const Notification& notification)
{
    std::vector<Entry> targets;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Entry& e : entries_) {
            if (!e.name.empty() && e.name != notification.name) continue;
            if (e.object && e.object != notification.object) continue;
            targets.push_back(e);
        }
    }
    // Called outside the lock: observers may post, add or remove.
    for (const Entry& e : targets) {
        // The copy's share of the block keeps it alive while it runs, even if it removes its own
        // entry.
        if (e.alive->load() && *e.block) (*e.block)(notification);
    }
}

void NotificationCenter::post(const std::string& name, const void* object, Value::Dictionary userInfo)
{
    post(Notification{name, object, std::move(userInfo)});
}

size_t NotificationCenter::observerCount(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Catch-all observers count only under the empty name, and object filters are ignored.
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; }));
}

}  // namespace mk
