// Wake latency of a condition variable between two threads, under Wine: the C run-time's posix layer
// (std::mutex + std::condition_variable, the baseline) against the sync layer, in the same run.
// Prints the median and the 99th percentile of one wake, in microseconds.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "core/KMBSync.h"

namespace {

using Clock = std::chrono::steady_clock;

// Two threads hand a token back and forth; each hand-over is one wake of the other thread.
template <typename Mutex, typename CondVar>
std::vector<double> PingPong(int rounds)
{
    Mutex mutex;
    CondVar cv;
    int turn = 0;
    std::vector<double> wakes;
    wakes.reserve(rounds);
    Clock::time_point sent;
    std::thread other([&] {
        for (int i = 0; i < rounds; ++i) {
            std::unique_lock<Mutex> lock(mutex);
            cv.wait(lock, [&] { return turn == 1; });
            turn = 0;
            cv.notify_one();
        }
    });
    for (int i = 0; i < rounds; ++i) {
        std::unique_lock<Mutex> lock(mutex);
        sent = Clock::now();
        turn = 1;
        cv.notify_one();
        cv.wait(lock, [&] { return turn == 0; });
        // A round trip is two wakes.
        wakes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count() / 2);
    }
    other.join();
    return wakes;
}

void Report(const char* name, std::vector<double> wakes)
{
    std::sort(wakes.begin(), wakes.end());
    const double median = wakes[wakes.size() / 2];
    const double p99 = wakes[wakes.size() * 99 / 100];
    std::printf("%-44s median %8.1f us   p99 %8.1f us\n", name, median, p99);
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
    // Alternated, so that both see the same machine.
    for (int pass = 0; pass < 2; ++pass) {
        Report("std::mutex + std::condition_variable (base)", PingPong<std::mutex, std::condition_variable>(rounds));
        Report("KMBMutex + KMBCondVar", PingPong<KMBMutex, KMBCondVar>(rounds));
    }
    return 0;
}
