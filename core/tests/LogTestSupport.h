// Helpers shared by the log writer tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/KMBClock.h"
#include "core/KMBDataQueueMgr.h"
#include "core/KMBMemPool.h"
#include "testing/TempFolder.h"
#include "testing/TestWait.h"

// Wall time fixed by the test; monotonic time and sleeps stay real so the writer threads run normally.
class FixedWallClock final : public KMBClockSource {
public:
    explicit FixedWallClock(int64_t wallMs) : wallMs_(wallMs) { KMBSetClockSource(this); }
    ~FixedWallClock() override { KMBSetClockSource(nullptr); }
    FixedWallClock(const FixedWallClock&) = delete;
    FixedWallClock& operator=(const FixedWallClock&) = delete;

    uint64_t NowMs() override { return KMBRealClock()->NowMs(); }
    int64_t WallMs() override { return wallMs_; }
    void SleepMs(uint32_t ms) override { KMBRealClock()->SleepMs(ms); }

private:
    int64_t wallMs_;
};

inline int64_t LocalWallMs(int year, int month, int day, int hour, int minute, int second, int ms)
{
    return KMBFromLocal(KMBLocalTime{year, month, day, hour, minute, second, ms});
}

inline std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Pool and data queues for each test, and the writer context the test makes, freed before them.
// Context is the KMBLogContext of the writer under test; its FreeLogContext is found beside it.
template <class Context>
class LogWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(InitMemPool(), 0);
        ASSERT_EQ(CreateDataQueueMgr(), 0);
    }

    void TearDown() override
    {
        if (!FreeLogContext(context_)) {
            // Queues and pool stay with the thread still running.
            ADD_FAILURE() << "the log thread did not end";
            return;
        }
        context_ = nullptr;
        DestroyDataQueueMgr();
        ExitMemPool();
    }

    // Waits until the thread has taken every queued line, then stops it and frees the context.
    void Finish()
    {
        ASSERT_TRUE(WaitUntil(LogQueueEmpty));
        ASSERT_TRUE(FreeLogContext(context_));
        context_ = nullptr;
    }

    static bool LogQueueEmpty() { return GetRingQCount(GetDataQueue(kQueueLog)) == 0; }

    // Lines written before start() and after Finish are refused and queue nothing; start makes the
    // context and starts its thread, write(text) is the writer's WriteLog of one informational line.
    template <class Start, class Write>
    void ExpectWritesOnlyWhileRunning(Start start, Write write)
    {
        RingQ* queue = GetDataQueue(kQueueLog);
        EXPECT_EQ(write("too early"), 0);
        EXPECT_EQ(GetRingQCount(queue), 0u);

        start();
        write("kept");
        Finish();
        EXPECT_EQ(write("too late"), 0);
        EXPECT_EQ(GetRingQCount(queue), 0u);
    }

    Context* context_ = nullptr;
};
