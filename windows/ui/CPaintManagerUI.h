#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "windows/ui/CDuiString.h"
#include "windows/ui/TEventUI.h"
#include "windows/ui/TNotifyUI.h"

namespace Gdiplus {
class Bitmap;
}

namespace DuiLib {

class CControlUI;
class INotifyUI;
class IMessageFilterUI;

// Owns the controls of one window: lays them out, paints them, turns the window's mouse and keyboard
// messages into control events and sends the notifications. Calls that reach it from another thread
// than the window's own are carried to that thread (Invoke, Post).
class CPaintManagerUI {
public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    void Init(HWND hWnd);
    HWND GetPaintWindow() const { return m_hWndPaint; }
    // A memory DC for measuring text (select a font of GetFont into it).
    HDC GetPaintDC() const { return m_hDcPaint; }
    // True on the thread that owns the window, and before the window exists.
    bool IsOwnerThread() const;

    // Process-wide: the module, the current folder and the resource folder the skins and pictures are in.
    static void SetInstance(HINSTANCE hInst);
    static HINSTANCE GetInstance();
    static CDuiString GetInstancePath();  // folder of the module, ends with a backslash
    static void SetCurrentPath(LPCWSTR path);
    static CDuiString GetCurrentPath();
    static void SetResourcePath(LPCWSTR path);
    static CDuiString GetResourcePath();  // as set, ends with a backslash; relative to the current path
    // The full path of a skin or picture: absolute paths as given; others in the resource folder, or
    // (when not there) relative to the current path.
    static CDuiString GetResourceFile(LPCWSTR file);

    // Window set-up from the skin's <Window> element.
    SIZE GetInitSize() const { return m_szInitWindowSize; }
    void SetInitSize(int cx, int cy);
    RECT GetCaptionRect() const { return m_rcCaption; }
    void SetCaptionRect(const RECT& rc) { m_rcCaption = rc; }
    SIZE GetRoundCorner() const { return m_szRoundCorner; }
    void SetRoundCorner(int cx, int cy);
    void SetTransparent(int alpha);
    DWORD GetDefaultFontColor() const { return m_dwDefaultFontColor; }
    void SetDefaultFontColor(DWORD color) { m_dwDefaultFontColor = color; }
    DWORD GetDefaultDisabledColor() const { return m_dwDefaultDisabledColor; }
    void SetDefaultDisabledColor(DWORD color) { m_dwDefaultDisabledColor = color; }

    // Fonts by index; an unknown index gives the default font. size is the character height in pixels.
    HFONT AddFont(int id, LPCWSTR name, int size, bool bold, bool underline, bool italic);
    HFONT GetFont(int id);
    bool HasFont(int id) const { return m_fonts.count(id) != 0; }
    int GetNextFontId() const;
    HFONT GetDefaultFont();
    void SetDefaultFont(LPCWSTR name, int size, bool bold, bool underline, bool italic);

    // <Default name="Button" value="..."/>: attributes applied to every control of that class first.
    void AddDefaultAttributeList(LPCWSTR controlClass, LPCWSTR list);
    LPCWSTR GetDefaultAttributeList(LPCWSTR controlClass) const;

    // Pictures, cached by full path; nullptr when the file is missing or unreadable.
    Gdiplus::Bitmap* GetImage(LPCWSTR file);
    void RemoveImage(LPCWSTR file);
    void RemoveAllImages();

    // The control tree (owned by the manager).
    bool AttachDialog(CControlUI* pRoot);
    CControlUI* GetRoot() const { return m_pRoot; }
    bool InitControls(CControlUI* pControl, CControlUI* pParent = nullptr);
    // Forgets a control (and its children) that is about to be deleted.
    void ReapObjects(CControlUI* pControl);
    CControlUI* FindControl(LPCWSTR name) const;
    CControlUI* FindControl(POINT pt) const;
    CControlUI* FindSubControlByName(CControlUI* pParent, LPCWSTR name) const;

    CControlUI* GetFocus() const { return m_pFocus; }
    // Moves the focus; the controls get "killfocus" and "setfocus".
    void SetFocus(CControlUI* pControl);

    bool AddOptionGroup(LPCWSTR group, CControlUI* pControl);
    const std::vector<CControlUI*>* GetOptionGroup(LPCWSTR group) const;
    void RemoveOptionGroup(LPCWSTR group, CControlUI* pControl);

    void NeedUpdate();  // lay out again before the next paint or hit test
    void Invalidate();
    void Invalidate(const RECT& rc);
    void UpdateLayout();

    bool AddNotifier(INotifyUI* pNotifier);
    bool RemoveNotifier(INotifyUI* pNotifier);
    void SendNotify(TNotifyUI& msg, bool bAsync = false);
    void SendNotify(CControlUI* pControl, LPCWSTR type, WPARAM wParam = 0, LPARAM lParam = 0,
                    bool bAsync = false);

    bool AddPreMessageFilter(IMessageFilterUI* pFilter);
    bool RemovePreMessageFilter(IMessageFilterUI* pFilter);
    bool AddMessageFilter(IMessageFilterUI* pFilter);
    bool RemoveMessageFilter(IMessageFilterUI* pFilter);
    // The window procedure hands every message here; true when it was handled (result in lRes).
    bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    // For message loops: offers a message to the pre-filters of this thread's windows.
    static bool TranslateMessage(const LPMSG pMsg);

    // Runs fn on the window's thread and waits for it (directly when already there or without window).
    void Invoke(const std::function<void()>& fn);
    // Queues fn for the window's thread and returns at once; dropped if the window goes first.
    void Post(std::function<void()> fn);
    static UINT GetInvokeMessage();

    // Native child windows (the edit box) whose WM_COMMAND and colour messages go to a control.
    void RegisterNativeWindow(HWND hWnd, CControlUI* pControl);
    void UnregisterNativeWindow(HWND hWnd);

private:
    struct BitmapDeleter {
        void operator()(Gdiplus::Bitmap* bitmap) const;
    };

    void Paint();
    void FreeOffscreen();
    void UpdateWindowRegion();
    void PaintTo(HDC hDC, const RECT& rcPaint);
    void DispatchNotify(TNotifyUI& msg);
    bool IsControlAlive(CControlUI* pControl) const;
    void FireEvent(CControlUI* pControl, int type, POINT pt, WPARAM wParam = 0, LPARAM lParam = 0);
    void TrackMouse();
    void ShowToolTip();
    void HideToolTip();
    void DropPendingPosts();
    void OnWindowGone();
    HFONT CreateFontFrom(LPCWSTR name, int size, bool bold, bool underline, bool italic) const;

    HWND m_hWndPaint = nullptr;
    DWORD m_dwThreadId = 0;
    HDC m_hDcPaint = nullptr;
    HDC m_hDcOffscreen = nullptr;
    HBITMAP m_hbmpOffscreen = nullptr;
    HGDIOBJ m_hbmpOld = nullptr;
    SIZE m_szOffscreen{};

    SIZE m_szInitWindowSize{};
    RECT m_rcCaption{};
    SIZE m_szRoundCorner{};
    DWORD m_dwDefaultFontColor = 0xFF000000;
    DWORD m_dwDefaultDisabledColor = 0xFFA7A6AA;

    std::map<int, HFONT> m_fonts;
    HFONT m_hDefaultFont = nullptr;
    std::map<std::wstring, std::wstring> m_defaultAttributes;
    std::map<std::wstring, std::unique_ptr<Gdiplus::Bitmap, BitmapDeleter>> m_images;
    std::map<std::wstring, std::vector<CControlUI*>> m_optionGroups;
    std::map<HWND, CControlUI*> m_nativeWindows;

    CControlUI* m_pRoot = nullptr;
    CControlUI* m_pFocus = nullptr;
    CControlUI* m_pEventHover = nullptr;
    CControlUI* m_pEventClick = nullptr;
    bool m_bUpdateNeeded = true;
    bool m_bMouseTracking = false;
    POINT m_ptLastMousePos{};

    HWND m_hwndTooltip = nullptr;
    bool m_bTooltipShown = false;

    std::vector<INotifyUI*> m_notifiers;
    std::vector<IMessageFilterUI*> m_preFilters;
    std::vector<IMessageFilterUI*> m_filters;
};

}  // namespace DuiLib
