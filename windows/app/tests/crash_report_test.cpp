// The crash reporter's set-up: the version the program reports, and the record it installs with.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "windows/app/program/CrashReport.h"
#include "windows/app/util/TextUtils.h"

namespace {

std::wstring SetupVersionPath() { return GetModuleDir() + L"\\SetupVersion.txt"; }

TEST(CrashReport, SetupVersionIsTheFirstLineOfItsFile)
{
    struct Case {
        const char* content;
        const wchar_t* version;
    };
    const Case cases[] = {
        {"2.4.4.17\r\n3.0.0.1\r\n", L"2.4.4.17"},
        {"2.4.4.17\n", L"2.4.4.17"},
        {"2.4.4.17", L"2.4.4.17"},
        {"", L""},
        {"\r\n2.4.4.17\r\n", L""},
    };
    for (const Case& c : cases) {
        {
            std::ofstream(SetupVersionPath().c_str(), std::ios::binary) << c.content;
        }
        EXPECT_EQ(GetSetupVersion(), c.version) << "file holds \"" << c.content << "\"";
    }
    DeleteFileW(SetupVersionPath().c_str());
    EXPECT_EQ(GetSetupVersion(), L"") << "no file";
}

TEST(CrashReport, RecordCarriesWhatTheProgramHandsOver)
{
    {
        std::ofstream(SetupVersionPath().c_str(), std::ios::binary) << "2.4.4.17\r\n";
    }
    CR_INSTALL_INFOW info;
    std::memset(&info, 0xAB, sizeof(info));
    FillCrashReportRecord(&info);
    DeleteFileW(SetupVersionPath().c_str());

    EXPECT_EQ(info.cb, sizeof(CR_INSTALL_INFOW));
    EXPECT_STREQ(info.pszAppName, L"Presenter");
    EXPECT_STREQ(info.pszAppVersion, L"2.4.4.17");
    EXPECT_EQ(info.dwFlags, 0x55fffu);
    EXPECT_STREQ(info.pszRestartCmdLine, L"/restart");
    ASSERT_NE(info.pfnCrashCallback, nullptr);
    EXPECT_TRUE(info.pfnCrashCallback(nullptr));
    // Everything else zero.
    EXPECT_EQ(info.pszErrorReportSaveDir, nullptr);
    EXPECT_EQ(info.pszEmailTo, nullptr);
    EXPECT_EQ(info.pszUrl, nullptr);
    EXPECT_EQ(info.uPriorities[0], 0u);
    EXPECT_EQ(info.uMiniDumpType, MiniDumpNormal);
    EXPECT_EQ(info.nRestartTimeout, 0);
}

TEST(CrashReport, InstallsOnceAndUninstalls)
{
    ASSERT_EQ(InstallCrashReport(), 0);
    // A second install is refused by the reporter and only reported.
    EXPECT_EQ(InstallCrashReport(), 1);
    UninstallCrashReport();
    EXPECT_EQ(InstallCrashReport(), 0);
    UninstallCrashReport();
}

}  // namespace
