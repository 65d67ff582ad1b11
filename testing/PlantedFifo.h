// A FIFO planted where a program reads files, for the native tests. No writer ever comes, so a reader
// that opens it to wait for one would wait for ever: past the bound a watchdog opens the writing end,
// which lets every reader waiting in open go on (and find the end at once), and the test fails rather
// than hangs. Going out of scope lets any reader still waiting go and fails the test if one waited.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "core/KMBThread.h"
#include "testing/TestWait.h"

class PlantedFifo {
public:
    explicit PlantedFifo(std::string path, std::chrono::milliseconds bound = std::chrono::seconds(5))
        : watch_(std::make_shared<Watch>())
    {
        watch_->path = std::move(path);
        made_ = ::mkfifo(watch_->path.c_str(), 0600) == 0;
        if (!made_) return;
        // Real time on a condition of its own: the test may have any clock installed.
        made_ = thread_.Start("fifo watch", [watch = watch_, bound](KMBThread&) {
            std::unique_lock<std::mutex> lock(watch->lock);
            std::chrono::milliseconds wait = bound;
            while (!watch->changed.wait_for(lock, wait, [&] { return watch->stop; })) {
                // Past the bound, each reader that comes is let go at once.
                lock.unlock();
                watch->Release();
                lock.lock();
                wait = std::chrono::milliseconds(5);
            }
        });
    }

    ~PlantedFifo()
    {
        if (!made_) return;
        {
            std::lock_guard<std::mutex> guard(watch_->lock);
            watch_->stop = true;
        }
        watch_->changed.notify_all();
        EXPECT_TRUE(JoinWithin(thread_)) << "the watch of " << watch_->path << " did not end";
        watch_->Release();
        EXPECT_EQ(watch_->waited.load(), 0) << "a reader waited for a writer of the FIFO " << watch_->path;
    }

    PlantedFifo(const PlantedFifo&) = delete;
    PlantedFifo& operator=(const PlantedFifo&) = delete;

    bool made() const { return made_; }
    const std::string& path() const { return watch_->path; }

private:
    // The watchdog's own: a watchdog let go never reads what the test frees.
    struct Watch {
        std::string path;
        std::mutex lock;
        std::condition_variable changed;
        bool stop = false;
        std::atomic<int> waited{0};

        // The writing end opens only while a reader holds the other: that reader was waiting in open.
        void Release()
        {
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) return;
            ::close(fd);
            waited.fetch_add(1);
        }
    };

    std::shared_ptr<Watch> watch_;
    bool made_ = false;
    KMBThread thread_;
};
