#include "windows/app/tests/PagesTestSupport.h"

#include "windows/app/pages/CMainPages.h"
#include "windows/app/program/CMainPageUI.h"
#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/ConfigFile.h"
#include "windows/app/util/MainWindow.h"
#include "windows/ui/tests/MessagePump.h"

namespace {

// The main window without the start of the device link, the hook, the crash reporter and the threads.
class WindowOnly final : public CMainControl {
public:
    WindowOnly() : CMainControl(L"MainUI.xml") {}

protected:
    void StartServices() override {}
};

}  // namespace

std::string FileValue(const char* section, const char* key) { return RawConfigValue(section, key); }

void PagesTest::SetUp()
{
    ASSERT_TRUE(resources.Ready());
    ASSERT_TRUE(WriteBytes(ConfigPath(), "[UpdateVersion]\nIsFirstRun=0\n" + ConfigSections()));
    InitConfigDefaults();
    CPresenterConfig::GetInstance()->Load();
    OpenWindow();
}

void PagesTest::TearDown()
{
    CloseWindow();
    CLanguageConfig::SetLanguage(2);
    DeleteFileA(ConfigPath().c_str());
    // The settings keep the device kind of their last load: a kind a test gave goes with the test.
    CPresenterConfig::SetServiceHook(nullptr);
    CPresenterConfig::GetInstance()->Load();
}

void PagesTest::OpenWindow(int language)
{
    CloseWindow();
    CLanguageConfig::SetLanguage(language);
    m_control = std::make_unique<WindowOnly>();
    window = m_control->Create(nullptr, L"Clikora", WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                               WS_EX_TOPMOST, 0, 0, 0, 0);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    Settle();
}

void PagesTest::CloseWindow()
{
    if (!m_control) return;
    if (CMainPageUI* page = m_control->GetMainPage()) page->Release();
    m_control.reset();
    window = nullptr;
    SetMainWindowHandle(nullptr);
    PumpFor(20);
}

CMainPages* PagesTest::Pages() { return m_control ? m_control->GetMainPage()->GetPages() : nullptr; }

void PagesTest::SelectPage(int page)
{
    m_control->GetMainPage()->SelectPage(page);
    Settle();
}

DuiLib::CControlUI* PagesTest::Control(const wchar_t* name)
{
    return m_control->GetPaintManager()->FindControl(name);
}

RECT PagesTest::PosOf(const wchar_t* name)
{
    DuiLib::CControlUI* control = Control(name);
    return control ? control->GetPos() : RECT{};
}

void PagesTest::Click(const wchar_t* name)
{
    const RECT rc = PosOf(name);
    const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    SendMessageW(window, WM_MOUSEMOVE, 0, at);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
    Settle();
}

void PagesTest::SlideTo(const wchar_t* sliderName, int value)
{
    auto* slider = static_cast<DuiLib::CSliderUI*>(Control(sliderName)->GetInterface(L"Slider"));
    ASSERT_NE(slider, nullptr) << "no slider";
    const RECT rc = slider->GetPos();
    const int usable = (rc.right - rc.left) - slider->GetThumbSize().cx;
    const int range = slider->GetMaxValue() - slider->GetMinValue();
    const int offset = (2 * (value - slider->GetMinValue()) * usable + range) / (2 * range);
    const LPARAM at = MAKELPARAM(rc.left + slider->GetThumbSize().cx / 2 + offset, (rc.top + rc.bottom) / 2);
    SendMessageW(window, WM_MOUSEMOVE, 0, at);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
    Settle();
}

void PagesTest::Settle() { PumpFor(30); }

void PagesTest::Paint()
{
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpFor(100);
}
