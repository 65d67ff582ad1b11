/*
 * Keeps one log file open behind a lock, so that opening, closing, writing and reading the names
 * can come from different threads. Level and enabled flag are atomics outside that lock, and Write
 * consults neither. InitLogFile ties it together at start-up: it builds today's path, opens it,
 * clears old logs, then applies the settings and logs them.
 */
#include "windows/device/CLog.h"

#include <cwchar>

#include "core/KMBClock.h"
#include "windows/device/KMBLog.h"

CLog::~CLog() { Close(); }

bool CLog::Open(const char* fileName, bool append)
{
    CLockGuard guard(m_cs);
    // A different name closes the current file first. With the same name the open handle stays and
    // append has no effect.
    if (m_file != nullptr && m_fileName != fileName) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (m_file != nullptr) {
        return true;
    }
    // Stored before the open, so GetFileName returns this name even when the open fails.
    m_fileName = fileName;
    CreateFolderChain(m_fileName);
    m_file = std::fopen(fileName, append ? "ab+" : "wb+");
    return m_file != nullptr;
}

void CLog::Close()
{
    CLockGuard guard(m_cs);
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void CLog::Write(const void* data, size_t length)
{
    // Open and Close swap the file under the lock while the log thread writes.
    CLockGuard guard(m_cs);
    if (m_file == nullptr) {
        return;
    }
    std::fwrite(data, 1, length, m_file);
    std::fflush(m_file);
}

void CLog::SetModuleName(const wchar_t* name)
{
    CLockGuard guard(m_cs);
    // Null clears the name; a longer one is cut to kModuleNameMax characters.
    std::wcsncpy(m_moduleName, name != nullptr ? name : L"", kModuleNameMax);
    m_moduleName[kModuleNameMax] = L'\0';
}

void CLog::SetLevel(int level) { m_level.store(level); }

void CLog::SetEnable(uint8_t enable) { m_enable.store(enable); }

bool CLog::IsOpen()
{
    CLockGuard guard(m_cs);
    return m_file != nullptr;
}

std::string CLog::GetFileName()
{
    CLockGuard guard(m_cs);
    // The copy is made while the lock is held, so a later Open cannot change what the caller got.
    return m_fileName;
}

std::wstring CLog::GetModuleName()
{
    CLockGuard guard(m_cs);
    return m_moduleName;
}

// Month and day are padded to two digits, so names sort by day. A null folder leaves a path
// starting at "\log".
std::string DayLogFilePath(const char* programFolder)
{
    KMBLocalTime today = KMBLocalNow();
    char name[32];
    std::snprintf(name, sizeof(name), "\\log\\%04d%02d%02d.log", today.year, today.month, today.day);
    return std::string(programFolder != nullptr ? programFolder : "") + name;
}

bool InitLogFile(const char* programFolder, int deleteDays, int level, int localeId)
{
    std::string file = DayLogFilePath(programFolder);
    std::string folder = file.substr(0, file.find_last_of('\\'));

    CLog* log = CLog::GetInstance();
    // A failed open does not end the start-up: the remaining steps still run, and only the return
    // value tells.
    bool opened = log->Open(file.c_str(), true);
    log->DeleteOldLogs(folder.c_str(), deleteDays);
    log->SetModuleName(L"Presenter");
    log->SetLevel(level);
    // The same Log_Level decides which lines WriteLog queues for the file.
    SetLogLevel(level);
    log->SetEnable(1);
    WriteLog(KMB_LOG_INFO, "CMainPageUI::InitLog LogFilename:%s DeleteDay:%d LogLevel:%d language:%d",
             file.c_str(), deleteDays, level, localeId);
    return opened;
}
