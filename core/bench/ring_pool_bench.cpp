#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "core/KMBMemPool.h"
#include "core/KMBRingQueue.h"

namespace {

// One producer thread puts with waiting, the benchmark thread takes batches, as HID writer and log
// writer do. Args: batch size, queue capacity.
void BM_RingQueueHandOff(benchmark::State& state)
{
    const auto batch = static_cast<uint32_t>(state.range(0));
    const auto capacity = static_cast<uint32_t>(state.range(1));
    constexpr uint32_t kItems = 1u << 16;
    RingQ* queue = nullptr;
    if (CreateRingQ(capacity, &queue, 0) != 0) {
        state.SkipWithError("CreateRingQ failed");
        return;
    }
    void* out[256];
    for (auto _ : state) {
        std::thread producer([queue] {
            for (uintptr_t i = 1; i <= kItems; ++i) {
                EnRingQWait(queue, reinterpret_cast<void*>(i));
            }
        });
        uint32_t received = 0;
        while (received < kItems) {
            uint32_t count = 0;
            DeRingQWait(queue, out, batch, &count);
            received += count;
        }
        producer.join();
        benchmark::DoNotOptimize(out[0]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kItems);
    DestroyRingQ(queue);
}
// Both hand-offs run with the same batches and capacities.
void HandOffArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"batch", "capacity"})
        ->Args({1, 128})
        ->Args({256, 128})
        ->Args({1, 1024})
        ->Args({256, 1024})
        ->UseRealTime();
}
BENCHMARK(BM_RingQueueHandOff)->Apply(HandOffArgs);

// The baseline the ring is judged against, in the same run: a bounded deque under one mutex with two
// condition variables, the queue anyone would write first.
class PlainQueue {
public:
    explicit PlainQueue(size_t capacity) : capacity_(capacity) {}
    void PutWait(void* item)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        notFull_.wait(lock, [this] { return items_.size() < capacity_; });
        items_.push_back(item);
        lock.unlock();
        notEmpty_.notify_one();
    }
    // At least one item, at most n.
    uint32_t TakeWait(void** out, uint32_t n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        notEmpty_.wait(lock, [this] { return !items_.empty(); });
        uint32_t count = 0;
        while (count < n && !items_.empty()) {
            out[count++] = items_.front();
            items_.pop_front();
        }
        lock.unlock();
        notFull_.notify_one();
        return count;
    }

private:
    const size_t capacity_;
    std::mutex mutex_;
    std::condition_variable notEmpty_;
    std::condition_variable notFull_;
    std::deque<void*> items_;
};

void BM_PlainQueueHandOff(benchmark::State& state)
{
    const auto batch = static_cast<uint32_t>(state.range(0));
    const auto capacity = static_cast<size_t>(state.range(1));
    constexpr uint32_t kItems = 1u << 16;
    PlainQueue queue(capacity);
    void* out[256];
    for (auto _ : state) {
        std::thread producer([&queue] {
            for (uintptr_t i = 1; i <= kItems; ++i) queue.PutWait(reinterpret_cast<void*>(i));
        });
        uint32_t received = 0;
        while (received < kItems) received += queue.TakeWait(out, batch);
        producer.join();
        benchmark::DoNotOptimize(out[0]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kItems);
}
BENCHMARK(BM_PlainQueueHandOff)->Apply(HandOffArgs);

// The pool lives for the whole run: benchmark threads start together, so none may set it up or take
// it down under the others.
void EnsurePool()
{
    static std::once_flag once;
    std::call_once(once, [] { InitMemPool(); });
}

// The baseline the pool is judged against, in the same run: the system allocator, same sizes, same
// thread counts.
void BM_MallocFree(benchmark::State& state)
{
    const auto size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* p = std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_MallocFree)->ArgName("size")->Arg(100)->Arg(1024)->Threads(1)->Threads(4)->UseRealTime();

// The steady state of the pool: one class, every allocation served from its free queue.
void BM_MemAllocFreeReuse(benchmark::State& state)
{
    EnsurePool();
    const auto size = static_cast<size_t>(state.range(0));
    MemNode* node = nullptr;
    if (KMB_MEM_ALLOC(&node, size) != 0) {
        state.SkipWithError("Mem_Alloc failed");
        return;
    }
    KMB_MEM_FREE(node);
    for (auto _ : state) {
        KMB_MEM_ALLOC(&node, size);
        benchmark::DoNotOptimize(node);
        KMB_MEM_FREE(node);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_MemAllocFreeReuse)->ArgName("size")->Arg(100)->Arg(1024)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
