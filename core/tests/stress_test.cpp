// Randomised load on the ring queue and the pool from several producers and consumers at once, checked
// by counts and checksums. NELVA_STRESS_SCALE multiplies the amount of work (the sanitizer runs raise
// it); NELVA_STRESS_SEED repeats a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <iterator>
#include <set>
#include <vector>

#include "core/KMBMemPool.h"
#include "core/KMBMemPoolTesting.h"
#include "core/KMBRingQueue.h"
#include "core/KMBThread.h"
#include "core/tests/PoolTestSupport.h"

namespace {

constexpr uint32_t kJoinMs = 120000;

uint64_t Scale()
{
    const char* text = std::getenv("NELVA_STRESS_SCALE");
    const long long scale = text ? std::atoll(text) : 1;
    return scale > 0 ? static_cast<uint64_t>(scale) : 1;
}

uint32_t Seed()
{
    const char* text = std::getenv("NELVA_STRESS_SEED");
    return text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : std::random_device{}();
}

// Item values: producer in the high bits, a running number below, never 0.
uintptr_t Item(uint32_t producer, uint32_t n) { return (static_cast<uintptr_t>(producer + 1) << 24) | n; }

TEST(StressTest, RingQueueLosesAndDuplicatesNothing)
{
    const uint32_t seed = Seed();
    SCOPED_TRACE(::testing::Message() << "NELVA_STRESS_SEED=" << seed);
    constexpr uint32_t kProducers = 4;
    constexpr uint32_t kConsumers = 3;
    const uint32_t perProducer = static_cast<uint32_t>(std::min<uint64_t>(120000 * Scale(), 0xFFFFFF));

    RingQ* queue = nullptr;
    ASSERT_EQ(CreateRingQ(64, &queue, 0), 0);

    std::vector<std::vector<uint32_t>> seen(kConsumers * kProducers);
    std::atomic<uint32_t> producersLeft{kProducers};
    std::vector<KMBThread> threads(kProducers + kConsumers);
    const uintptr_t kStop = 1;

    for (uint32_t p = 0; p < kProducers; ++p) {
        threads[p].Start("Producer", [&, p](KMBThread&) {
            for (uint32_t n = 0; n < perProducer; ++n) EnRingQWait(queue, reinterpret_cast<void*>(Item(p, n)));
            if (--producersLeft == 0) {
                for (uint32_t c = 0; c < kConsumers; ++c) EnRingQWait(queue, reinterpret_cast<void*>(kStop));
            }
        });
    }
    for (uint32_t c = 0; c < kConsumers; ++c) {
        threads[kProducers + c].Start("Consumer", [&, c](KMBThread&) {
            std::mt19937 random(seed + 100 + c);
            void* out[32];
            for (;;) {
                const uint32_t want = 1 + random() % 32;
                uint32_t count = 0;
                // The signalling family only, as on every data queue; the pool's free queues (below) take
                // the other.
                if (random() % 2 == 0) {
                    DeRingQWait(queue, out, want, &count);
                } else {
                    DeRingQTimeout(queue, out, want, &count, random() % 4);
                }
                for (uint32_t i = 0; i < count; ++i) {
                    const auto value = reinterpret_cast<uintptr_t>(out[i]);
                    if (value == kStop) {
                        // Every item was put before the stops, so the rest of this batch is stops: those
                        // belong to the other consumers.
                        for (uint32_t j = i + 1; j < count; ++j) EnRingQWait(queue, out[j]);
                        return;
                    }
                    seen[c * kProducers + (value >> 24) - 1].push_back(value & 0xFFFFFF);
                }
            }
        });
    }
    for (KMBThread& thread : threads) ASSERT_TRUE(thread.Join(kJoinMs));

    for (uint32_t p = 0; p < kProducers; ++p) {
        std::vector<uint8_t> times(perProducer, 0);
        uint64_t sum = 0;
        for (uint32_t c = 0; c < kConsumers; ++c) {
            const std::vector<uint32_t>& got = seen[c * kProducers + p];
            // One producer's items reach each consumer in the order they were put.
            for (size_t i = 1; i < got.size(); ++i) ASSERT_LT(got[i - 1], got[i]) << "producer " << p;
            for (uint32_t n : got) {
                ASSERT_LT(n, perProducer);
                ++times[n];
                sum += n;
            }
        }
        EXPECT_EQ(sum, uint64_t{perProducer} * (perProducer - 1) / 2) << "producer " << p;
        for (uint32_t n = 0; n < perProducer; ++n) ASSERT_EQ(times[n], 1) << "producer " << p << " item " << n;
    }
    EXPECT_EQ(GetRingQCount(queue), 0u);
    DestroyRingQ(queue);
}

class PoolStressTest : public PoolTest {};

// Owners stamp each node they hold; a node handed to two owners at once shows as a changed stamp.
TEST_F(PoolStressTest, NodesHaveOneOwnerAndAllComeBack)
{
    const uint32_t seed = Seed();
    SCOPED_TRACE(::testing::Message() << "NELVA_STRESS_SEED=" << seed);
    constexpr uint32_t kWorkers = 4;
    const uint64_t rounds = 1000000 * Scale();
    const size_t sizes[] = {16, 100, 200, 1024, 4000};

    // Nodes pass between workers through this queue, as they do between the library's threads.
    RingQ* handOff = nullptr;
    ASSERT_EQ(CreateRingQ(256, &handOff, 0), 0);
    std::atomic<uint64_t> stampFaults{0};
    std::atomic<uint64_t> allocFaults{0};
    std::atomic<uint64_t> passed{0};

    struct Stamp {
        uint32_t owner;
        uint32_t serial;
    };
    auto stamp = [](MemNode* node, uint32_t owner, uint32_t serial) {
        const Stamp s{owner, serial};
        std::memcpy(node->data, &s, sizeof(s));
        std::memcpy(node->data + node->capacity - sizeof(s), &s, sizeof(s));
    };
    auto check = [](MemNode* node, Stamp& out) {
        Stamp head;
        Stamp tail;
        std::memcpy(&head, node->data, sizeof(head));
        std::memcpy(&tail, node->data + node->capacity - sizeof(tail), sizeof(tail));
        out = head;
        return head.owner == tail.owner && head.serial == tail.serial;
    };

    std::vector<KMBThread> workers(kWorkers);
    for (uint32_t w = 0; w < kWorkers; ++w) {
        workers[w].Start("PoolWorker", [&, w](KMBThread&) {
            std::mt19937 random(seed + w);
            std::vector<std::pair<MemNode*, Stamp>> held;
            uint32_t serial = 0;
            for (uint64_t r = 0; r < rounds; ++r) {
                const uint32_t action = random() % 8;
                if (action < 3 || held.empty()) {
                    MemNode* node = nullptr;
                    if (KMB_MEM_ALLOC(&node, sizes[random() % std::size(sizes)]) != 0 || node->in_pool != 0) {
                        ++allocFaults;
                        continue;
                    }
                    const Stamp s{w + 1, ++serial};
                    stamp(node, s.owner, s.serial);
                    held.emplace_back(node, s);
                } else if (action < 5) {
                    // Hand one over: the stamp goes with it.
                    const size_t at = random() % held.size();
                    if (EnRingQ(handOff, held[at].first) == 0) {
                        held[at] = held.back();
                        held.pop_back();
                    }
                } else if (action < 6) {
                    void* item = nullptr;
                    uint32_t count = 0;
                    if (DeRingQ(handOff, &item, 1, &count) == 0 && count == 1) {
                        auto* node = static_cast<MemNode*>(item);
                        Stamp s;
                        if (!check(node, s)) ++stampFaults;
                        ++passed;
                        held.emplace_back(node, s);
                    }
                } else {
                    const size_t at = random() % held.size();
                    MemNode* node = held[at].first;
                    Stamp s;
                    if (!check(node, s) || s.owner != held[at].second.owner || s.serial != held[at].second.serial) {
                        ++stampFaults;
                    }
                    held[at] = held.back();
                    held.pop_back();
                    if (KMB_MEM_FREE(node) != 0) ++allocFaults;
                }
                // Keep each worker's share bounded, well inside every class's limit.
                while (held.size() > 64) {
                    KMB_MEM_FREE(held.back().first);
                    held.pop_back();
                }
            }
            for (auto& [node, s] : held) KMB_MEM_FREE(node);
        });
    }
    for (KMBThread& worker : workers) ASSERT_TRUE(worker.Join(kJoinMs));
    EmptyRQ(handOff);
    DestroyRingQ(handOff);

    EXPECT_EQ(stampFaults, 0u);
    EXPECT_EQ(allocFaults, 0u);
    EXPECT_GT(passed, 0u);
    EXPECT_TRUE(logged_.empty());

    // Every node made is back: the class hands out exactly that many distinct nodes without making one.
    for (size_t size : sizes) {
        const int cls = MemClassForSize(size);
        const int created = MemClassCreatedCount(cls);
        std::set<MemNode*> distinct;
        std::vector<MemNode*> all;
        for (int i = 0; i < created; ++i) {
            MemNode* node = nullptr;
            ASSERT_EQ(KMB_MEM_ALLOC(&node, size), MEM_OK);
            distinct.insert(node);
            all.push_back(node);
        }
        EXPECT_EQ(MemClassCreatedCount(cls), created) << "class " << cls;
        EXPECT_EQ(distinct.size(), static_cast<size_t>(created)) << "class " << cls;
        for (MemNode* node : all) KMB_MEM_FREE(node);
    }
}

}  // namespace
