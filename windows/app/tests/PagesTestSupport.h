// The real main window on the test thread, over the unpacked resources and a config.ini of the test's
// own, without the device link and threads that start-up brings: its pages are driven with real mouse
// messages at the place the kit's lookup gives for a control.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "windows/app/program/CMainControl.h"
#include "windows/app/tests/NoticeTestSupport.h"
#include "windows/ui/UIlib.h"

class CMainPages;

class PagesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // config.ini holds these sections before the window starts (besides the defaults start-up writes).
    virtual std::string ConfigSections() const { return ""; }

    // Opens the main window (again) in a language; its pages read their lists afresh.
    void OpenWindow(int language = 2);
    void CloseWindow();

    DuiLib::CControlUI* Control(const wchar_t* name);
    RECT PosOf(const wchar_t* name);
    // Mouse move, button down and up at the control's centre, each handled before the next.
    void Click(const wchar_t* name);
    // The slider pressed where the value lies and let go there.
    void SlideTo(const wchar_t* sliderName, int value);
    // Runs what the window posted to itself.
    void Settle();
    CMainPages* Pages();
    // The host selects a top page as its tab's click would (the timer and help tabs are hidden).
    void SelectPage(int page);
    // The page's controls over a white screen, painted.
    void Paint();

    UnpackedResources resources;
    HWND window = nullptr;

private:
    std::unique_ptr<CMainControl> m_control;
};

// The value as config.ini on disk holds it.
std::string FileValue(const char* section, const char* key);
