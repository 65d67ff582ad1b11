#pragma once

#include <string>
#include <vector>

#include "windows/ui/UIlib.h"

// A skinned window for the tests: records the notifications and custom messages it gets.
class TestWindow : public DuiLib::WindowImplBase {
public:
    struct Note {
        std::wstring type;
        std::wstring sender;
        WPARAM wParam;
        LPARAM lParam;
    };

    explicit TestWindow(std::wstring skin) : m_skin(std::move(skin)) {}

    // Creates the window hidden, at (x, y), sized by the skin.
    HWND CreateHidden(int x = 100, int y = 100);
    POINT CentreOf(LPCWSTR name);
    void ClickAt(POINT pt);
    void Click(LPCWSTR name) { ClickAt(CentreOf(name)); }
    bool HasNote(const std::wstring& type, const std::wstring& sender) const;
    int CountNotes(const std::wstring& type) const;

    std::vector<Note> notes;
    std::vector<UINT> customMessages;
    bool initWindowCalled = false;

    void InitWindow() override { initWindowCalled = true; }
    void Notify(DuiLib::TNotifyUI& msg) override;
    DuiLib::CControlUI* CreateControl(LPCWSTR pstrClass) override;

protected:
    DuiLib::CDuiString GetSkinFile() override { return m_skin; }
    LPCWSTR GetWindowClassName() const override { return L"DuiKitTestWindow"; }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

private:
    std::wstring m_skin;
};

// A label that notes the threads its SetText runs on (skin tag "ThreadLabel").
class ThreadLabel : public DuiLib::CLabelUI {
public:
    void SetText(LPCWSTR pstrText) override
    {
        threads.push_back(GetCurrentThreadId());
        DuiLib::CLabelUI::SetText(pstrText);
    }
    std::vector<DWORD> threads;
};
