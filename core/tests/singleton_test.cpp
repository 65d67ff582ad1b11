#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "core/KMBSingleton.h"
#include "core/KMBThread.h"

namespace {

std::atomic<int> g_made{0};
std::atomic<int> g_deleted{0};

class Counted {
private:
    friend class KMBSingleton<Counted>;
    Counted() { ++g_made; }
    ~Counted() { ++g_deleted; }
};

// Referenced during static initialisation: only the slot may exist then, not the instance.
const bool g_releasedAtStart = KMBSingleton<Counted>::Released();

TEST(KMBSingletonTest, MadeOnceOnFirstUseAndNeverAgainAfterRelease)
{
    EXPECT_FALSE(g_releasedAtStart);
    // Nothing made before first use; a pass of --gtest_repeat starts over from the last one's release.
    EXPECT_EQ(g_made, g_deleted);
    KMBSingleton<Counted>::ResetForTest();
    g_made = 0;
    g_deleted = 0;

    // Many first callers at once still make one instance.
    std::atomic<Counted*> seen[8] = {};
    std::vector<KMBThread> threads(8);
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(threads[i].Start(
            "Caller", [&seen, i](KMBThread&) { seen[i] = KMBSingleton<Counted>::GetInstance(); }));
    }
    for (KMBThread& thread : threads) ASSERT_TRUE(thread.Join(10000));
    ASSERT_NE(seen[0].load(), nullptr);
    for (auto& instance : seen) EXPECT_EQ(instance.load(), seen[0].load());
    EXPECT_EQ(g_made, 1);

    KMBSingleton<Counted>::Release();
    EXPECT_EQ(g_deleted, 1);
    EXPECT_TRUE(KMBSingleton<Counted>::Released());
    EXPECT_EQ(KMBSingleton<Counted>::GetInstance(), nullptr);
    KMBSingleton<Counted>::Release();
    EXPECT_EQ(g_made, 1);
    EXPECT_EQ(g_deleted, 1);
}

class NeverUsed {
private:
    friend class KMBSingleton<NeverUsed>;
    NeverUsed() { ADD_FAILURE() << "made by a Release"; }
};

TEST(KMBSingletonTest, ReleaseBeforeFirstUseMakesNothing)
{
    KMBSingleton<NeverUsed>::Release();
    EXPECT_EQ(KMBSingleton<NeverUsed>::GetInstance(), nullptr);
}

class Handed {
private:
    friend class KMBSingleton<Handed>;
    Handed() = default;
};

TEST(KMBSingletonTest, SharedIsTheInstanceAndDetachHandsItOverWithoutDeleting)
{
    // An earlier pass of --gtest_repeat released it.
    KMBSingleton<Handed>::ResetForTest();
    Handed& shared = KMBSingleton<Handed>::Shared();
    EXPECT_EQ(&shared, KMBSingleton<Handed>::GetInstance());
    EXPECT_EQ(&shared, &KMBSingleton<Handed>::Shared());

    Handed* detached = KMBSingleton<Handed>::Detach();
    EXPECT_EQ(detached, &shared);
    EXPECT_TRUE(KMBSingleton<Handed>::Released());
    EXPECT_EQ(KMBSingleton<Handed>::GetInstance(), nullptr);
    EXPECT_EQ(KMBSingleton<Handed>::Detach(), nullptr);

    // A test may start over: a fresh instance after ResetForTest.
    KMBSingleton<Handed>::ResetForTest();
    EXPECT_FALSE(KMBSingleton<Handed>::Released());
    EXPECT_NE(KMBSingleton<Handed>::GetInstance(), nullptr);
    KMBSingleton<Handed>::Release();
    delete detached;
}

}  // namespace
