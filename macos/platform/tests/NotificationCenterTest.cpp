/*
 * Checks who hears a post and on which thread: observers are registered with a name, an owner and
 * perhaps a sender, then the calls they get are counted. The owners and senders are plain ints
 * used for their addresses alone. Callbacks run inside post, so the counters are read right after
 * it returns.
 */
#include <gtest/gtest.h>

#include <thread>

#include "macos/platform/NotificationCenter.h"

using namespace mk;

TEST(NotificationCenterTest, ObserversRunOnThePostingThreadInOrder)
{
    NotificationCenter center;
    std::vector<std::string> calls;
    std::thread::id seenOn;
    int owner = 0;
    center.addObserver(&owner, "kChanged", [&](const Notification& n) {
        calls.push_back("first:" + n.userInfo.at("value").stringValue());
        seenOn = std::this_thread::get_id();
    });
    center.addObserver(&owner, "kChanged", [&](const Notification&) { calls.push_back("second"); });
    center.addObserver(&owner, "kOther", [&](const Notification&) { calls.push_back("other"); });

    std::thread poster([&] { center.post("kChanged", nullptr, {{"value", 7}}); });
    // Taken before join, since a joined std::thread no longer has the id.
    const std::thread::id posterId = poster.get_id();
    poster.join();
    EXPECT_EQ(calls, (std::vector<std::string>{"first:7", "second"}));
    EXPECT_EQ(seenOn, posterId);
}

TEST(NotificationCenterTest, NameAndSenderFilters)
{
    NotificationCenter center;
    int sender = 0;
    int other = 0;
    int all = 0, fromSender = 0;
    center.addObserver(nullptr, "", [&](const Notification&) { ++all; });
    center.addObserver(
        nullptr, "kN", [&](const Notification&) { ++fromSender; }, &sender);
    center.post("kN", &sender);
    center.post("kN", &other);
    center.post("kM");
    EXPECT_EQ(all, 3);
    // Only the first post passes both filters: the second has another sender, the third another
    // name.
    EXPECT_EQ(fromSender, 1);
}

TEST(NotificationCenterTest, RemovedObserversAreNotCalled)
{
    NotificationCenter center;
    int a = 0, b = 0;
    int ownerA = 0, ownerB = 0;
    // The first observer removes the second during the same post.
    center.addObserver(&ownerA, "kN", [&](const Notification&) {
        ++a;
        center.removeObserver(&ownerB);
    });
    ObserverToken token = center.addObserver(&ownerB, "kN", [&](const Notification&) { ++b; });
    center.post("kN");
    EXPECT_EQ(a, 1);
    // A removal in the middle of a post counts at once, though ownerB was still registered when
    // the post began.
    EXPECT_EQ(b, 0);
    EXPECT_EQ(center.observerCount("kN"), 1u);

    center.removeObserver(token);  // already gone: no effect
    center.removeObserver(&ownerA, "kN");
    center.post("kN");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(center.observerCount("kN"), 0u);
}
