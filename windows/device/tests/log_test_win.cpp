/*
 * Checks the Windows file log from the WriteLog call down to the bytes on disk. WriteLog filters
 * and formats a line and queues it, the log thread takes it from the queue, and the single CLog
 * object writes it to the open file. Most tests open a file in a temporary folder, start the
 * thread, log some lines and call Finish before reading the result, because the writing happens on
 * another thread. The level and the CLog object are shared by the whole process, so the fixture
 * resets them around each test. A fixed wall clock makes time stamps, file names and file ages
 * predictable.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <cstring>
#include <string>

#include "core/KMBDataQueueMgr.h"
#include "core/KMBMemPool.h"
#include "core/tests/LogTestSupport.h"
#include "windows/device/CLog.h"
#include "windows/device/KMBLog.h"

namespace fs = std::filesystem;

namespace {

// Matches LocalWallMs(2024, 3, 5, 9, 7, 3, 45): each part is padded with zeros, so 45 milliseconds
// appear as 045.
const char kStamp[] = "2024-03-05 09:07:03.045: ";

CLog* Log() { return CLog::GetInstance(); }

// Gives a file a chosen age, in local time at the full hour. SetFileTime expects UTC, hence the
// conversion. The creation and access times are passed as null and stay as they are.
void SetLastWrite(const fs::path& path, int year, int month, int day, int hour)
{
    SYSTEMTIME when{};
    when.wYear = static_cast<WORD>(year);
    when.wMonth = static_cast<WORD>(month);
    when.wDay = static_cast<WORD>(day);
    when.wHour = static_cast<WORD>(hour);
    FILETIME local;
    FILETIME utc;
    ASSERT_TRUE(SystemTimeToFileTime(&when, &local));
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
    // The right to write attributes is enough to change the times, and the sharing flags let the
    // open succeed while another handle reads or writes the file.
    HANDLE file =
        CreateFileA(path.string().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &utc));
    CloseHandle(file);
}

// Adds a temporary folder and level handling to the shared log tests. The log context is created
// in Start and not in SetUp, so a test can log or open a file before the thread exists.
class WindowsLog : public LogWriterTest<KMBLogContext> {
protected:
    void SetUp() override
    {
        LogWriterTest::SetUp();
        SetLogLevel(kDefaultLogLevel);
        logFile_ = (temp_.path() / "run.log").string();
    }

    // The file is closed here, before temp_ is destroyed, because an open log file could keep
    // Windows from deleting the folder.
    void TearDown() override
    {
        LogWriterTest::TearDown();
        Log()->Close();
        SetLogLevel(kDefaultLogLevel);
    }

    void Start()
    {
        context_ = CreateLogContext();
        ASSERT_NE(context_, nullptr);
        ASSERT_EQ(StartLogThread(context_), 0);
    }

    TempFolder temp_;
    std::string logFile_;
};

// Levels 0 to 4 have tags; 5 and 7 are written without one. Level 1 gives "[INFO]2024-03-05
// 09:07:03.045: level 1", a bare line feed, then "says hi" and CR LF. The line feed inside the
// message must stay as it is.
TEST_F(WindowsLog, EachLevelGetsItsTagAndLinesEndInOneCrLf)
{
    FixedWallClock clock(LocalWallMs(2024, 3, 5, 9, 7, 3, 45));
    SetLogLevel(0);
    ASSERT_TRUE(Log()->Open(logFile_.c_str(), false));
    Start();
    const char* tags[] = {"[DEBUG]", "[INFO]", "[WARN]", "[ERROR]", "[FATAL]", "", ""};
    const int levels[] = {0, 1, 2, 3, 4, 5, 7};
    std::string expected;
    for (size_t i = 0; i < std::size(levels); ++i) {
        EXPECT_EQ(WriteLog(levels[i], "level %d\nsays %s", levels[i], "hi"), 0);
        expected += std::string(tags[i]) + kStamp + "level " + std::to_string(levels[i]) + "\nsays hi\r\n";
    }
    // Below the lowest level: dropped even with the filter at 0.
    WriteLog(-1, "negative");
    Finish();
    std::string file = ReadWholeFile(logFile_);
    EXPECT_EQ(file, expected);
    // A doubled carriage return would mean the file was opened in text mode, which turns the line
    // feed of a finished CR LF into another CR LF.
    EXPECT_EQ(file.find("\r\r"), std::string::npos);
}

// The default level hides DEBUG and lets INFO through. "shown info" may still be queued when the
// level rises to ERROR, yet it must reach the file, so the level counts when WriteLog is called
// and not when the thread writes. A filtered call still returns 0.
TEST_F(WindowsLog, LinesBelowTheLevelStayOutOfTheFile)
{
    ASSERT_TRUE(Log()->Open(logFile_.c_str(), false));
    Start();
    EXPECT_EQ(WriteLog(KMB_LOG_DEBUG, "hidden debug"), 0);
    WriteLog(KMB_LOG_INFO, "shown info");
    WriteLog(7, "shown seven");
    SetLogLevel(KMB_LOG_ERROR);
    WriteLog(KMB_LOG_WARN, "hidden warn");
    WriteLog(KMB_LOG_FATAL, "shown fatal");
    Finish();
    std::string file = ReadWholeFile(logFile_);
    EXPECT_EQ(file.find("hidden"), std::string::npos);
    EXPECT_NE(file.find("[INFO]"), std::string::npos);
    EXPECT_NE(file.find("shown info\r\n"), std::string::npos);
    EXPECT_NE(file.find("shown fatal\r\n"), std::string::npos);
    // Level 7: no tag, the line starts with the date.
    size_t seven = file.find("shown seven");
    ASSERT_NE(seven, std::string::npos);
    // Finds the end of the previous line and steps over its two characters. The distance from
    // there to the text must be the length of the stamp alone, which leaves no room for a tag.
    size_t lineStart = file.rfind("\r\n", seven) + 2;
    EXPECT_EQ(seven - lineStart, std::string(kStamp).size());
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(file[lineStart])));
}

// Index 966 is the 967th character, so the E has to be the last one kept; a limit one lower would
// lose it. The empty message returns 0 but adds no line, not even a stamp.
TEST_F(WindowsLog, LongTextIsCutAt967Characters)
{
    FixedWallClock clock(LocalWallMs(2024, 3, 5, 9, 7, 3, 45));
    ASSERT_TRUE(Log()->Open(logFile_.c_str(), false));
    Start();
    std::string text(2000, 'x');
    text[966] = 'E';
    WriteLog(KMB_LOG_WARN, "%s", text.c_str());
    EXPECT_EQ(WriteLog(KMB_LOG_WARN, "%s", ""), 0);
    Finish();
    EXPECT_EQ(ReadWholeFile(logFile_), std::string("[WARN]") + kStamp + text.substr(0, 967) + "\r\n");
}

// The file goes into a log folder below the given path, which InitLogFile creates along with the
// missing parents, and is named after the clock's date. The other arguments are the days to keep,
// the level and the language, as the first line of the file repeats them.
TEST_F(WindowsLog, InitLogFileOpensTheStartDaysFile)
{
    FixedWallClock clock(LocalWallMs(2024, 3, 5, 10, 0, 0, 0));
    Start();
    fs::path program = temp_.path() / "Program" / "Bin";
    ASSERT_TRUE(InitLogFile(program.string().c_str(), 7, 1, 1033));
    fs::path expectedFile = program / "log" / "20240305.log";
    EXPECT_EQ(Log()->GetFileName(), expectedFile.string());
    EXPECT_EQ(Log()->GetModuleName(), L"Presenter");
    EXPECT_EQ(Log()->GetLevel(), 1);
    EXPECT_EQ(Log()->GetEnable(), 1);
    Finish();
    EXPECT_EQ(ReadWholeFile(expectedFile),
              "[INFO]2024-03-05 10:00:00.000: CMainPageUI::InitLog LogFilename:" + expectedFile.string() +
                  " DeleteDay:7 LogLevel:1 language:1033\r\n");
}

// Both calls fall on the same day and so use the same file; the second must not empty it, or the
// DEBUG line would be lost.
TEST_F(WindowsLog, InitLogFileSetsTheLevelWriteLogFiltersBy)
{
    FixedWallClock clock(LocalWallMs(2024, 3, 5, 10, 0, 0, 0));
    Start();
    fs::path program = temp_.path() / "Program";
    ASSERT_TRUE(InitLogFile(program.string().c_str(), 7, 0, 1033));
    WriteLog(KMB_LOG_DEBUG, "debug kept");
    // Applied again with level 2: its own INFO line goes too.
    ASSERT_TRUE(InitLogFile(program.string().c_str(), 7, 2, 1033));
    WriteLog(KMB_LOG_INFO, "info dropped");
    WriteLog(KMB_LOG_WARN, "warn kept");
    Finish();
    std::string file = ReadWholeFile(program / "log" / "20240305.log");
    EXPECT_NE(file.find("LogLevel:0 language:1033\r\n"), std::string::npos);
    EXPECT_NE(file.find("[DEBUG]2024-03-05 10:00:00.000: debug kept\r\n"), std::string::npos);
    EXPECT_EQ(file.find("LogLevel:2"), std::string::npos);
    EXPECT_EQ(file.find("info dropped"), std::string::npos);
    EXPECT_NE(file.find("warn kept\r\n"), std::string::npos);
}

TEST_F(WindowsLog, OldLogsAreDeletedByLocalCalendarDays)
{
    // 02:00 on 5 March: a file of 27 February 22:00 is only six days and four hours old but seven
    // calendar days; one of 28 February 03:00 is six calendar days old.
    FixedWallClock clock(LocalWallMs(2024, 3, 5, 2, 0, 0, 0));
    fs::path folder = temp_.path() / "log";
    fs::create_directories(folder / "archive.log");
    // The text file gets the same age as a log that is deleted, and the folder has a name ending
    // in .log. Both must survive, so age or name alone is not enough for deletion.
    for (const char* name : {"20240227.log", "20240228.log", "notes.txt", "20240101.log"}) {
        WriteWholeFile(folder / name, "old\r\n");
    }
    // The times are set after the contents are written, because writing would renew them.
    SetLastWrite(folder / "20240227.log", 2024, 2, 27, 22);
    SetLastWrite(folder / "20240228.log", 2024, 2, 28, 3);
    SetLastWrite(folder / "notes.txt", 2024, 2, 27, 22);
    SetLastWrite(folder / "20240101.log", 2024, 1, 1, 12);

    // A limit of 7 includes the seventh day: 27 February is seven calendar days before 5 March in
    // this leap year and goes, while 28 February is six and stays.
    ASSERT_TRUE(InitLogFile(temp_.path().string().c_str(), 7, 1, 1033));
    EXPECT_FALSE(fs::exists(folder / "20240227.log"));
    EXPECT_FALSE(fs::exists(folder / "20240101.log"));
    EXPECT_TRUE(fs::exists(folder / "20240228.log"));
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
    EXPECT_TRUE(fs::is_directory(folder / "archive.log"));
    EXPECT_TRUE(fs::exists(folder / "20240305.log"));

    // The folder may already end with a backslash.
    Log()->DeleteOldLogs((folder.string() + "\\").c_str(), 6);
    EXPECT_FALSE(fs::exists(folder / "20240228.log"));
}

// Two unusual queue entries sit between ordinary lines: a node marked with stop_tag, whose text
// must not be written, and a null pointer, which must produce an error line. "after" proves that
// neither ends the thread. Once queued, the stop node is no longer the test's to free.
TEST_F(WindowsLog, StopNodesAreDroppedAndNullNodesReported)
{
    ASSERT_TRUE(Log()->Open(logFile_.c_str(), false));
    Start();
    RingQ* queue = GetDataQueue(kQueueLog);
    WriteLog(KMB_LOG_INFO, "before");
    MemNode* stop = nullptr;
    ASSERT_EQ(KMB_MEM_ALLOC(&stop, 128), 0);
    stop->stop_tag = 1;
    std::memcpy(stop->data, "STOPNODE", 8);
    stop->data_len = 8;
    ASSERT_EQ(EnRingQWait(queue, stop), 0);
    ASSERT_EQ(EnRingQWait(queue, nullptr), 0);
    WriteLog(KMB_LOG_INFO, "after");
    // The null entry is reported by the log thread itself, so the test waits for that line to
    // reach the file before calling Finish.
    ASSERT_TRUE(WaitUntil([&] { return ReadWholeFile(logFile_).find("pMemNode") != std::string::npos; }));
    Finish();
    std::string file = ReadWholeFile(logFile_);
    EXPECT_EQ(file.find("STOPNODE"), std::string::npos);
    EXPECT_NE(file.find("before\r\n"), std::string::npos);
    EXPECT_NE(file.find("after\r\n"), std::string::npos);
    EXPECT_NE(file.find("[ERROR]"), std::string::npos);
    EXPECT_NE(file.find(": ThreadWriteLogFunc() pMemNode = Null !\r\n"), std::string::npos);
}

// The file is open from the start, so a missing line cannot be put down to a missing file. With
// the queues and the pool gone, WriteLog must still return 0 and touch neither.
TEST_F(WindowsLog, NothingIsWrittenBeforeInitOrAfterFree)
{
    ASSERT_TRUE(Log()->Open(logFile_.c_str(), false));
    ExpectWritesOnlyWhileRunning([this] { Start(); },
                                 [](const char* text) { return WriteLog(KMB_LOG_INFO, "%s", text); });

    // The way ExitKMBControler leaves things: queues and pool gone.
    DestroyDataQueueMgr();
    ExitMemPool();
    EXPECT_EQ(WriteLog(KMB_LOG_ERROR, "after exit"), 0);
    // Built again so that the fixture's tear-down finds a pool and queues, as after the other
    // tests.
    ASSERT_EQ(InitMemPool(), 0);
    ASSERT_EQ(CreateDataQueueMgr(), 0);

    std::string file = ReadWholeFile(logFile_);
    EXPECT_NE(file.find("kept\r\n"), std::string::npos);
    EXPECT_EQ(file.find("too"), std::string::npos);
    EXPECT_EQ(file.find("after exit"), std::string::npos);
}

// The second argument of Open decides what happens to existing content: true appends, false
// empties the file. Neither applies when that file is already open. The file is also read while
// still open, so each Write has to be visible at once.
TEST_F(WindowsLog, OpenKeepsTheSameFileAndSwitchesToAnother)
{
    std::string other = (temp_.path() / "deep" / "er" / "other.log").string();
    ASSERT_TRUE(Log()->Open(logFile_.c_str(), false));
    Log()->Write("one", 3);
    ASSERT_TRUE(Log()->Open(logFile_.c_str(), false));  // same name: kept, not truncated
    Log()->Write("two", 3);
    ASSERT_TRUE(Log()->Open(other.c_str(), true));  // folder chain made
    Log()->Write("three", 5);
    EXPECT_EQ(ReadWholeFile(logFile_), "onetwo");
    ASSERT_TRUE(Log()->Open(logFile_.c_str(), true));
    Log()->Write("\r\nfour", 6);
    EXPECT_EQ(ReadWholeFile(logFile_), "onetwo\r\nfour");
    ASSERT_TRUE(Log()->Open(other.c_str(), false));  // truncating
    EXPECT_EQ(ReadWholeFile(other), "");
    Log()->Close();
    // Without an open file, Write does nothing; it does not reopen the last one.
    Log()->Write("nowhere", 7);
    EXPECT_EQ(ReadWholeFile(other), "");

    // Longer module names are cut to their first 31 characters and not rejected.
    Log()->SetModuleName(L"A module name longer than thirty-one characters");
    EXPECT_EQ(Log()->GetModuleName(),
              std::wstring(L"A module name longer than thirty-one characters").substr(0, 31));
}

}  // namespace
