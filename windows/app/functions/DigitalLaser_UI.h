// The laser dot's window: a small top-most window showing the dot picture of the configured colour
// and size, centred on the function point. It is never hidden, only shrunk to nothing at 0,0.
// Everything here runs on the window's own thread; CPresenterDigitalLaser's worker posts the work.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "windows/app/functions/Searchlight_UI.h"
#include "windows/app/util/PendingMove.h"
#include "windows/ui/UIlib.h"

// Magenta as a COLORREF: the window's background, keyed out so that only the disc shows.
constexpr COLORREF kDigitalLaserColorKey = 0xFF00FF;
// Side of the dot picture at scale 1.
constexpr int kDigitalLaserUnit = 28;

// The dot picture for a colour (1 red, 2 green, anything else blue) at a scale.
std::wstring DigitalLaserImage(int colour, int scale);
// Picture scale of a dot width: width / 28, within 0..10.
int DigitalLaserScale(int width);

class DigitalLaser_UI : public DuiLib::WindowImplBase {
public:
    explicit DigitalLaser_UI(StopFunctionCallback stopFunction = {});

    // Reloads the size and colour, and centres the dot on the point (screen coordinates).
    void Show(POINT point);
    // Top-most, no size, at 0,0.
    void Hide();
    // A new size and picture, centred on x, y while the dot is out.
    void SetWidthAndHeight(int width, int height, int x, int y);
    // Motion (posted by PostLatestPoint when the tick is not running): the dot's centre goes to the
    // newest point at once, its size stays; from then on a steady tick of a display frame moves it to
    // the newest point while motion lasts.
    void StartMoves(const std::shared_ptr<PendingMove>& moves);

    bool IsOut() const { return m_out; }
    // The motion tick runs.
    bool MoveTicking() const { return m_moves.Running(); }
    const std::wstring& GetImage() const { return m_image; }

    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;

protected:
    DuiLib::CDuiString GetSkinFolder() override { return L"skin\\"; }
    DuiLib::CDuiString GetSkinFile() override { return m_skinFile; }
    LPCWSTR GetWindowClassName() const override { return L"DigitalLaser_UI"; }
    // Alt+F4, the system menu or another program's close: refused, the window lasts until the program
    // itself destroys it.
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

private:
    void LoadSettings();
    void SetPicture();
    void Place(POINT centre, UINT flags);
    // Forgets a move still waiting for the frame's end: what comes now places the dot itself.
    void DropPendingMove();

    DuiLib::CDuiString m_skinFile = L"DigitalLaserUI.xml";
    DuiLib::CControlUI* m_pBackground = nullptr;
    StopFunctionCallback m_stopFunction;

    int m_width = kDigitalLaserUnit;
    int m_height = kDigitalLaserUnit;
    int m_scale = 1;
    int m_colour = 1;
    bool m_saveStatu = false;
    // Shown at its size (not shrunk to nothing).
    bool m_out = false;
    std::wstring m_image;

    // Move pacing: under Wine each move of the window costs about half a millisecond on this thread.
    MoveTick m_moves;
};
