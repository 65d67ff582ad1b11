// Calendar arithmetic in local time; times are calendar seconds.
#pragma once

#include <ctime>
#include <string>

// Now (from the clock seam), passed through localtime and mktime.
time_t GetNowTime();
// mktime of the date at 00:00:00, daylight saving off.
time_t MakeDate(int year, int month, int day);
// Whole days from a to b, both "%d-%d-%d" (year-month-day), truncated.
int DiffDays(const char* a, const char* b);
int DiffDays(const wchar_t* a, const wchar_t* b);
// time + days, plus the 8 hours that turn a UTC formatting into the UTC+8 date.
time_t AddDays(time_t time, int days);
// Today's local date as "%d-%d-%d" (no leading zeros).
std::string TodayText();
