#include "windows/app/util/DateUtils.h"

#include <cstdio>
#include <cwchar>

#include "core/KMBClock.h"

time_t GetNowTime()
{
    time_t now = static_cast<time_t>(KMBWallMs() / 1000);
    struct tm parts {};
    localtime_s(&parts, &now);
    return mktime(&parts);
}

time_t MakeDate(int year, int month, int day)
{
    struct tm parts {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_isdst = 0;
    return mktime(&parts);
}

int DiffDays(const char* a, const char* b)
{
    int ya = 0, ma = 0, da = 0, yb = 0, mb = 0, db = 0;
    if (a) sscanf(a, "%d-%d-%d", &ya, &ma, &da);
    if (b) sscanf(b, "%d-%d-%d", &yb, &mb, &db);
    return static_cast<int>((MakeDate(yb, mb, db) - MakeDate(ya, ma, da)) / 86400);
}

int DiffDays(const wchar_t* a, const wchar_t* b)
{
    int ya = 0, ma = 0, da = 0, yb = 0, mb = 0, db = 0;
    if (a) swscanf(a, L"%d-%d-%d", &ya, &ma, &da);
    if (b) swscanf(b, L"%d-%d-%d", &yb, &mb, &db);
    return static_cast<int>((MakeDate(yb, mb, db) - MakeDate(ya, ma, da)) / 86400);
}

time_t AddDays(time_t time, int days) { return time + static_cast<time_t>(days) * 86400 + 28800; }

std::string TodayText()
{
    time_t now = GetNowTime();
    struct tm parts {};
    localtime_s(&parts, &now);
    char text[32];
    snprintf(text, sizeof(text), "%d-%d-%d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    return text;
}
