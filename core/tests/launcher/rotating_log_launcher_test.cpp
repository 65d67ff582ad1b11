/*
 * Tests the launcher's log writer: where its files go, and how a large log is moved to the backup
 * and begun again. LogWriterTest provides pool and queues and frees whatever context a test leaves
 * in context_. Lines travel from WriteLog through the log queue to the writer thread, so a test
 * must wait for that thread before it looks at the files.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/KMBDataQueueMgr.h"
#include "core/KMBLog.h"
#include "core/KMBMemPool.h"
#include "core/tests/LogTestSupport.h"

#include <windows.h>

namespace fs = std::filesystem;

namespace {

class LauncherLog : public LogWriterTest<KMBLogContext> {
protected:
    std::string ModulePath() const { return (temp_.path() / "NelvaServer.exe").string(); }

    // Outlives TearDown, which frees the context whose files lie in this folder.
    TempFolder temp_;
};

TEST_F(LauncherLog, FilesLieBesideTheModule)
{
    context_ = CreateLogContext(ModulePath().c_str());
    EXPECT_EQ(std::string(context_->logPath), (temp_.path() / "ServerLog.log").string());
    EXPECT_EQ(std::string(context_->backPath), (temp_.path() / "ServerLogBack.log").string());
    EXPECT_NE(context_->file, nullptr);
    EXPECT_TRUE(fs::exists(temp_.path() / "ServerLog.log"));
    FreeLogContext(context_);

    // Without a path: the launcher's own module.
    char own[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, own, sizeof(own));
    // Up to and including the last backslash, so file names can be appended directly.
    std::string folder(own, std::strrchr(own, '\\') + 1);
    context_ = CreateLogContext();
    EXPECT_EQ(std::string(context_->logPath), folder + "ServerLog.log");
    EXPECT_EQ(std::string(context_->backPath), folder + "ServerLogBack.log");
    FreeLogContext(context_);
    context_ = nullptr;
    // This log was made beside the test program, outside temp_.
    fs::remove(folder + "ServerLog.log");

    // 260-byte buffers: a long path is cut, never overrun.
    std::string longPath = "C:\\" + std::string(250, 'p') + "\\NelvaServer.exe";
    context_ = CreateLogContext(longPath.c_str());
    // The folder part has 254 characters and ServerLog.log 13, together 267; 259 and the
    // terminator fit. That folder does not exist, so no file opens, yet a context is still
    // returned.
    EXPECT_EQ(std::strlen(context_->logPath), 259u);
    EXPECT_EQ(context_->file, nullptr);
}

TEST_F(LauncherLog, RotatedLogIsReopenedInBinaryAppendMode)
{
    // Fixes the time stamp, so the expected text and line lengths are exact.
    FixedWallClock clock(LocalWallMs(2024, 3, 5, 9, 7, 3, 45));
    WriteWholeFile(temp_.path() / "ServerLog.log", std::string(5300000, 'a'));
    WriteWholeFile(temp_.path() / "ServerLogBack.log", "old backup");
    context_ = CreateLogContext(ModulePath().c_str());
    ASSERT_EQ(StartLogThread(context_), 0);
    for (int i = 0; i < 1024; ++i) {
        WriteLog(KMB_LOG_TRACE, "line %04d", i);
    }
    RingQ* queue = GetDataQueue(kQueueLog);
    // An empty queue shows only that the last line was taken; lineCount back at 0 is awaited too,
    // so that the next line lands in the new file.
    ASSERT_TRUE(WaitUntil([&] { return GetRingQCount(queue) == 0 && context_->lineCount.load() == 0; }));
    WriteLog(KMB_LOG_FATAL, "first\nafter rotation");
    ASSERT_TRUE(WaitUntil([&] { return GetRingQCount(queue) == 0; }));
    // Waits for the thread to end, as the last line may be taken but not yet written.
    ASSERT_TRUE(StopLogThread(context_));
    EXPECT_FALSE(context_->thread.joinable());
    FreeLogContext(context_);
    context_ = nullptr;

    // Each line is [TRACE] 7, time stamp with colon and space 25, text 9, CR LF 2: 43 bytes, so
    // 5344032 in all. The old backup's 10 bytes are gone: it was replaced, not extended.
    EXPECT_EQ(fs::file_size(temp_.path() / "ServerLogBack.log"), 5300000u + 1024u * (7 + 25 + 9 + 2));
    // Text mode would turn each LF into CR LF.
    EXPECT_EQ(ReadWholeFile(temp_.path() / "ServerLog.log"),
              "[FATAL]2024-03-05 09:07:03.045: first\nafter rotation\r\n");
}

}  // namespace
