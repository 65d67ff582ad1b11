// The process-wide log file of the Windows control program (CLog::GetInstance).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/CriticalSection.h"
#include "core/KMBSingleton.h"

class CLog {
public:
    static constexpr size_t kModuleNameMax = 31;

    // Made on first use; lives until the process ends (each write is flushed).
    static CLog* GetInstance() { return KMBSingleton<CLog>::GetInstance(); }

    CLog() = default;
    ~CLog();
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    // Opens the file, creating its folder chain; a file already open under this name is kept.
    // Binary mode, so the CR LF of each line reaches the file unchanged.
    bool Open(const char* fileName, bool append);
    void Close();
    // Writes and flushes when a file is open.
    void Write(const void* data, size_t length);

    void SetModuleName(const wchar_t* name);
    void SetLevel(int level);
    void SetEnable(uint8_t enable);

    // Deletes the "*.log" files of folder whose last write lies the given number of days or more
    // before today, counted in local calendar days.
    void DeleteOldLogs(const char* folder, int days);

    bool IsOpen();
    std::string GetFileName();
    std::wstring GetModuleName();
    int GetLevel() const { return m_level; }
    uint8_t GetEnable() const { return m_enable; }

private:
    // Each missing level of the folder part of path in turn.
    static void CreateFolderChain(const std::string& path);

    FILE* m_file = nullptr;
    wchar_t m_moduleName[kModuleNameMax + 1] = {};
    std::string m_fileName;
    CriticalSection m_cs;
    std::atomic<int> m_level{0};
    std::atomic<uint8_t> m_enable{1};
};

// "<programFolder>\log\YYYYMMDD.log" for today (local time): the file InitLogFile opens.
std::string DayLogFilePath(const char* programFolder);

// The start-up steps of the main page's InitLog: opens "<programFolder>\log\YYYYMMDD.log" for today
// (local time), deletes log files of deleteDays days or older, applies module name, level (also
// WriteLog's filter) and enabled flag, and logs the settings. False when the file could not be opened.
bool InitLogFile(const char* programFolder, int deleteDays, int level, int localeId);
