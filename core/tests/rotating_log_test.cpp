/*
 * Checks the rotating log from the caller's side, by the exact bytes that reach the disk. WriteLog
 * formats a line and queues it, and a separate thread takes lines off the queue, writes them and
 * swaps the file for a backup when it has grown too large. Since writing happens later and
 * elsewhere, a test lets the thread finish, or waits for a visible condition, before it reads a
 * file. Each test works in a temporary folder of its own.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/KMBDataQueueMgr.h"
#include "core/KMBLog.h"
#include "core/KMBMemPool.h"
#include "core/tests/LogTestSupport.h"

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
// Holding a stream's lock from the test keeps any other thread inside its next write to it. (MinGW's
// _lock_file does not hold the runtime's own writes back, so this runs in the native tree only.)
void LockStream(FILE* file) { flockfile(file); }
// Has to run on the thread that took the lock, because a stdio stream lock belongs to its thread.
void UnlockStream(FILE* file) { funlockfile(file); }
#endif

// The 25 characters that the fixed clock in the tests below must produce; 45 milliseconds are
// padded to 045.
const char kStamp[] = "2024-03-05 09:07:03.045: ";

// Cuts at CR LF only, so a lone line feed stays inside its line. A last piece without an ending is
// kept as a line, while a final CR LF adds no empty one: "a" CR LF gives one line.
std::vector<std::string> SplitLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The folder for the log is made in SetUp, but starting is left to each test, so that old log
// files or a fixed clock can be put in place first.
class RotatingLog : public LogWriterTest<KMBLogContext> {
protected:
    void SetUp() override
    {
        LogWriterTest::SetUp();
        presenter_ = temp_.path() / "Presenter";
        fs::create_directories(presenter_);
    }

    void Start()
    {
        context_ = CreateLogContext(temp_.path().string().c_str());
        ASSERT_NE(context_, nullptr);
        ASSERT_NE(context_->file, nullptr);
        ASSERT_EQ(StartLogThread(context_), 0);
    }

    // Waits until every queued line is written and the line counter shows the expected value.
    void WaitForCounter(int expected)
    {
        RingQ* queue = GetDataQueue(kQueueLog);
        // Neither half is enough alone: an empty queue may leave lines in the thread's hands, and
        // a counter of 0 is also true before the first line.
        ASSERT_TRUE(WaitUntil([&] {
            return GetRingQCount(queue) == 0 && context_->lineCount.load() == expected;
        })) << "counter "
            << context_->lineCount.load();
    }

    fs::path LogPath() const { return presenter_ / "Log.log"; }
    fs::path BackPath() const { return presenter_ / "LogBack.log"; }

    TempFolder temp_;
    fs::path presenter_;
};

TEST_F(RotatingLog, PathsFollowTheLibraryFolder)
{
    Start();
    EXPECT_EQ(std::string(context_->logPath), temp_.path().string() + "/Presenter/Log.log");
    EXPECT_EQ(std::string(context_->backPath), temp_.path().string() + "/Presenter/LogBack.log");
    FreeLogContext(context_);

    // A folder too long for the 512-byte buffers is cut, never overrun.
    std::string longFolder(600, 'L');
    context_ = CreateLogContext(longFolder.c_str());
    // 511 characters and the closing null fill the buffer, so the folder alone uses it up and the
    // file name is lost. The file can't be opened, yet a context is still returned.
    EXPECT_EQ(std::strlen(context_->logPath), 511u);
    EXPECT_EQ(std::string(context_->logPath), longFolder.substr(0, 511));
    EXPECT_EQ(context_->file, nullptr);
}

TEST_F(RotatingLog, EachLevelGetsItsTagAndTheLocalTime)
{
    FixedWallClock clock(LocalWallMs(2024, 3, 5, 9, 7, 3, 45));
    Start();
    // Paired by position with the levels below. Levels 0, 7 and -1 have no tag, but their lines
    // are still written with time and text.
    const char* tags[] = {"", "[TRACE]", "[DEBUG]", "[INFO]", "[WARN]", "[ERROR]", "[FATAL]", "", ""};
    const int levels[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
    std::string expected;
    for (size_t i = 0; i < std::size(levels); ++i) {
        EXPECT_EQ(WriteLog(levels[i], "level %d says %s", levels[i], "hi"), 0);
        expected += std::string(tags[i]) + kStamp + "level " + std::to_string(levels[i]) + " says hi\r\n";
    }
    Finish();
    EXPECT_EQ(ReadWholeFile(LogPath()), expected);
}

TEST_F(RotatingLog, LongTextIsCutAndEmptyTextIsNotQueued)
{
    FixedWallClock clock(LocalWallMs(2024, 3, 5, 9, 7, 3, 45));
    Start();
    std::string text(2000, 'x');
    // Marks the last character that may survive, at index 966. A cut one short would lose the E,
    // and a cut one long would add an x.
    text[966] = 'E';
    EXPECT_EQ(WriteLog(KMB_LOG_WARN, "%s", text.c_str()), 0);
    // Returns 0 like the others although nothing is queued, so the file below holds two lines, not
    // three.
    EXPECT_EQ(WriteLog(KMB_LOG_WARN, "%s", ""), 0);
    // Exactly 967 characters, the longest text that passes uncut.
    EXPECT_EQ(WriteLog(KMB_LOG_WARN, "%s", std::string(967, 'y').c_str()), 0);
    Finish();
    std::string expected = std::string("[WARN]") + kStamp + text.substr(0, 967) + "\r\n" + "[WARN]" + kStamp +
                           std::string(967, 'y') + "\r\n";
    EXPECT_EQ(ReadWholeFile(LogPath()), expected);
}

TEST_F(RotatingLog, LargeLogIsRotatedAfterTheNext1024Lines)
{
    // The log is already over the limit before the start, yet it is not swapped until the counter
    // has reached 1024 lines.
    WriteWholeFile(LogPath(), std::string(5300000, 'a'));
    WriteWholeFile(BackPath(), "old backup\r\n");
    Start();
    std::string written;
    for (int i = 0; i < 1024; ++i) {
        WriteLog(KMB_LOG_INFO, "line %04d", i);
    }
    WaitForCounter(0);

    // The old backup is gone, the backup holds the old log and the log starts empty.
    std::string back = ReadWholeFile(BackPath());
    // The new lines were appended to the old log before the swap, so the backup begins with the
    // old bytes and all 1024 lines follow them.
    EXPECT_EQ(back.compare(0, 5300000, std::string(5300000, 'a')), 0);
    std::vector<std::string> lines = SplitLines(back.substr(5300000));
    ASSERT_EQ(lines.size(), 1024u);
    EXPECT_NE(lines.front().find("line 0000"), std::string::npos);
    EXPECT_NE(lines.back().find("line 1023"), std::string::npos);
    EXPECT_EQ(back.find("old backup"), std::string::npos);
    EXPECT_EQ(fs::file_size(LogPath()), 0u);

    // Writing goes on in the new file.
    WriteLog(KMB_LOG_INFO, "after rotation");
    Finish();
    std::string log = ReadWholeFile(LogPath());
    ASSERT_EQ(SplitLines(log).size(), 1u);
    EXPECT_NE(log.find("after rotation\r\n"), std::string::npos);
}

TEST_F(RotatingLog, SmallerLogIsNotRotatedAndTheCounterStartsAgain)
{
    // 200-byte lines: "[INFO]" + time (25) + 167 characters + CR LF.
    const std::string text(167, 't');
    WriteWholeFile(LogPath(), std::string(5000000, 'a'));
    Start();
    for (int i = 0; i < 1024; ++i) {
        WriteLog(KMB_LOG_INFO, "%s", text.c_str());
    }
    WaitForCounter(0);
    EXPECT_FALSE(fs::exists(BackPath()));
    EXPECT_EQ(fs::file_size(LogPath()), 5000000u + 1024u * 200u);

    // Past 5 MB now, but the size is tested again only at the next 1024th line.
    for (int i = 0; i < 1023; ++i) {
        WriteLog(KMB_LOG_INFO, "%s", text.c_str());
    }
    WaitForCounter(1023);
    EXPECT_FALSE(fs::exists(BackPath()));

    WriteLog(KMB_LOG_INFO, "%s", text.c_str());
    WaitForCounter(0);
    // The 2048th line brings the file to 5,409,600 bytes and triggers the second check. That line
    // is still in the backup, so the swap comes after the write.
    EXPECT_EQ(fs::file_size(BackPath()), 5000000u + 2048u * 200u);
    EXPECT_EQ(fs::file_size(LogPath()), 0u);
}

TEST_F(RotatingLog, LinesFromTwoThreadsStayWhole)
{
    Start();
    constexpr int kLines = 600;
    auto writer = [](char name) {
        for (int i = 0; i < kLines; ++i) {
            // The writer's letter comes at the start and 60 times at the end, so two lines mixed
            // together would fail either the pattern or the letter check below.
            WriteLog(KMB_LOG_DEBUG, "writer %c line %04d %s", name, i, std::string(60, name).c_str());
        }
    };
    std::thread a(writer, 'A');
    std::thread b(writer, 'B');
    a.join();
    b.join();
    Finish();

    std::regex shape(
        R"(\[DEBUG\]\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}: writer ([AB]) line (\d{4}) ([AB]{60}))");
    std::vector<std::string> lines = SplitLines(ReadWholeFile(LogPath()));
    ASSERT_EQ(lines.size(), 2u * kLines);
    // The next index expected from each writer. The two may interleave in any way, but the lines
    // of one writer must keep their order, with none lost.
    int next[2] = {0, 0};
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
        char name = m[1].str()[0];
        EXPECT_EQ(m[3].str(), std::string(60, name));
        int& expectedIndex = next[name - 'A'];
        EXPECT_EQ(std::stoi(m[2].str()), expectedIndex) << line;
        ++expectedIndex;
    }
    EXPECT_EQ(next[0], kLines);
    EXPECT_EQ(next[1], kLines);
}

TEST_F(RotatingLog, NullNodeIsReportedInTheLog)
{
    Start();
    // Goes round WriteLog and puts a null straight into the queue. The thread must report it as a
    // line of its own and keep running.
    ASSERT_EQ(EnRingQWait(GetDataQueue(kQueueLog), nullptr), 0);
    ASSERT_TRUE(WaitUntil([&] { return fs::file_size(LogPath()) > 0; }));
    Finish();
    std::vector<std::string> lines = SplitLines(ReadWholeFile(LogPath()));
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // the prefix.
    EXPECT_EQ(lines[0].rfind("[ERROR]", 0), 0u);
    EXPECT_NE(lines[0].find(": ThreadWriteLogFunc() pMemNode = Null !"), std::string::npos);
}

TEST_F(RotatingLog, NothingIsQueuedWithoutAContext)
{
    // The text is passed as an argument and not as the format, so a percent sign in it would do no
    // harm.
    ExpectWritesOnlyWhileRunning([this] { Start(); },
                                 [](const char* text) { return WriteLog(KMB_LOG_INFO, "%s", text); });
    std::string log = ReadWholeFile(LogPath());
    EXPECT_NE(log.find("kept"), std::string::npos);
    EXPECT_EQ(log.find("too"), std::string::npos);
}

TEST_F(RotatingLog, LinesAreTakenEvenWhenTheFileCannotBeOpened)
{
    // Removes the folder made in SetUp so that opening the log fails. Start() can't be used here,
    // because it insists on an open file.
    fs::remove_all(presenter_);
    context_ = CreateLogContext(temp_.path().string().c_str());
    ASSERT_EQ(context_->file, nullptr);
    ASSERT_EQ(StartLogThread(context_), 0);
    for (int i = 0; i < 300; ++i) {
        WriteLog(KMB_LOG_INFO, "dropped %d", i);
    }
    // The thread has to go on taking lines even with nowhere to write them, or they would stay in
    // the queue.
    Finish();
    EXPECT_FALSE(fs::exists(presenter_));
}

TEST_F(RotatingLog, StopEndsAnIdleThread)
{
    Start();
    // Blocked in its batch get without limit: the stop node wakes it.
    ASSERT_TRUE(WaitUntil([&] { return context_->thread.joinable(); }));
    // A joinable thread has been started but may not have reached its wait yet; the pause gives it
    // time to get there.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(StopLogThread(context_));
    EXPECT_FALSE(context_->thread.joinable());
}

#ifndef _WIN32
TEST_F(RotatingLog, AThreadStuckInAWriteKeepsItsContextUntilItEnds)
{
    Start();
    // The thread will block inside its write while the test holds the stream. Once the queue is
    // empty it has taken the line and can't get past that write.
    LockStream(context_->file);
    WriteLog(KMB_LOG_INFO, "held");
    ASSERT_TRUE(WaitUntil(LogQueueEmpty));

    // Waits out the whole stop bound (a few seconds).
    if (FreeLogContext(context_)) {
        // Cleared because the context would be gone by then, and cleanup must not free it again.
        context_ = nullptr;
        FAIL() << "freed while its thread was still writing";
    }
    EXPECT_TRUE(context_->thread.joinable());
    // The call still returns 0, but the text must not appear in the file, as the last check shows.
    EXPECT_EQ(WriteLog(KMB_LOG_INFO, "after stop"), 0);

    // Must come before the second attempt: the thread can then finish its write and end, and the
    // context can be freed.
    UnlockStream(context_->file);
    EXPECT_TRUE(FreeLogContext(context_));
    context_ = nullptr;
    std::string log = ReadWholeFile(LogPath());
    EXPECT_NE(log.find("held\r\n"), std::string::npos);
    EXPECT_EQ(log.find("after stop"), std::string::npos);
}
#endif

}  // namespace
