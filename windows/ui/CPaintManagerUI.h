#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/KMBSync.h"
#include "windows/ui/CDuiString.h"
#include "windows/ui/TDrawInfoUI.h"
#include "windows/ui/TEventUI.h"
#include "windows/ui/TNotifyUI.h"

namespace Gdiplus {
class Bitmap;
}

namespace DuiLib {

class CControlUI;
class INotifyUI;
class IMessageFilterUI;

// Where one window lives, as other threads see it. Shared by the manager and every link to it.
struct WindowLife {
    KMBMutex lock;
    HWND hWnd = nullptr;
    DWORD thread = 0;
    bool alive = false;
};

// A window as a thread other than its own holds it: copy it and keep it freely, also after the
// window is gone. Nothing here touches the window's object on the calling thread; work for the window
// goes to the window's thread and runs there only while the window lives, so it may use the object.
class CWindowLink {
public:
    CWindowLink() = default;

    // Queues fn for the window's thread and returns at once. False (fn dropped) when the window is
    // gone; a window that goes before fn's turn drops it too.
    bool Post(std::function<void()> fn) const;
    // On the window's own thread fn runs at once (while the window lives); from any other it is posted.
    bool Call(std::function<void()> fn) const;
    // Run fn on the window's thread and wait for it; false when the window is gone. A thread the
    // window's thread may be waiting for deadlocks here, so these are only for a window's own start-up
    // and for tests.
    bool InvokeForStartup(const std::function<void()>& fn) const;
    bool InvokeForTest(const std::function<void()>& fn) const;

    bool IsWindowThread() const;
    // A hint only: the window may go right after.
    bool IsAlive() const;
    HWND GetHWND() const;
    bool IsEmpty() const { return !m_life; }

private:
    friend class CPaintManagerUI;
    explicit CWindowLink(std::shared_ptr<WindowLife> life) : m_life(std::move(life)) {}
    bool Invoke(const std::function<void()>& fn) const;
    bool PostFor(const CControlUI* pControl, std::function<void()> fn) const;

    std::shared_ptr<WindowLife> m_life;
};

// Owns the controls of one window: lays them out, paints them, turns the window's mouse and keyboard
// messages into control events and sends the notifications. Its methods belong to the window's
// thread; other threads post their work there (GetLink, Post) and read nothing.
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
    // True on the thread that owns the window, and before the window exists. Any thread.
    bool IsOwnerThread() const;
    // What other threads keep to reach this window. Any thread.
    CWindowLink GetLink() const { return CWindowLink(m_life); }

    // Process-wide: the module, the current folder and the resource folder the skins and pictures are in.
    static void SetInstance(HINSTANCE hInst);
    static HINSTANCE GetInstance();
    static CDuiString GetInstancePath();  // folder of the module, ends with a backslash
    static void SetCurrentPath(LPCWSTR path);
    static CDuiString GetCurrentPath();
    static void SetResourcePath(LPCWSTR path);
    static CDuiString GetResourcePath();  // as set, ends with a backslash; relative to the current path
    // The resource folder as an absolute path, ending with a backslash.
    static CDuiString GetResourceFolder();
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
    // A layered window with a colour key and/or a constant alpha (LWA_COLORKEY, LWA_ALPHA), as
    // SetLayeredWindowAttributes takes them. Controls whose background is exactly the key colour are
    // then filled without smoothing, so that every pixel of the keyed area matches the key. Window's
    // thread.
    bool SetLayeredAttributes(COLORREF key, BYTE alpha, DWORD flags);
    // True, with the key, while the window is keyed by colour.
    bool GetLayeredColorKey(COLORREF* key) const;

    // Window timers: WM_TIMER reaches the window as with SetTimer. While manual timers are on
    // (process-wide, for tests that step ticks by hand) no system timer is started and the test
    // delivers each tick itself. Window's thread.
    bool SetTimer(UINT_PTR id, UINT elapseMs);
    void KillTimer(UINT_PTR id);
    // A timer set here (manual or not) and not killed here since. Window's thread.
    bool IsTimerSet(UINT_PTR id) const { return m_timers.count(id) != 0; }
    static void SetManualTimers(bool manual);
    static bool IsManualTimers();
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
    // A picture scaled to size (CRenderEngine::LoadScaledBitmap), made on the first call and kept while
    // the size and the file (its time and length) stay the same; only the last size of each file is
    // kept, never its own pixels. A file that cannot be read is tried again only once it changes.
    // nullptr when there is no picture. Window's thread.
    const TScaledImageUI* GetScaledImage(LPCWSTR file, SIZE size);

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

    // Queues fn for the window's thread and returns at once; dropped if the window goes first.
    void Post(std::function<void()> fn) { GetLink().Post(std::move(fn)); }
    // Posts work for a control of this window: dropped unless the window and the control still live
    // when its turn comes. Any thread.
    void PostToControl(const CControlUI* pControl, std::function<void()> fn) const;
    // Synchronous calls into the window, see CWindowLink. Directly when already on its thread or before
    // the window exists.
    bool InvokeForStartup(const std::function<void()>& fn) { return GetLink().InvokeForStartup(fn); }
    bool InvokeForTest(const std::function<void()>& fn) { return GetLink().InvokeForTest(fn); }
    static UINT GetInvokeMessage();

    // The debug check of the thread rule: a synchronous call into another thread's window (other
    // than the start-up and test calls above), and a read of its state, is reported here. Returns the
    // hook it replaces; without a hook a report goes to the debugger output.
    using ThreadRuleHook = std::function<void(const char* what)>;
    static ThreadRuleHook SetThreadRuleHook(ThreadRuleHook hook);
    static void ReportThreadRule(const char* what);
    // Reports what when called off the window's thread (once it exists); true when it did.
    bool CheckOwnerThread(const char* what) const;

    // Native child windows (the edit box) whose WM_COMMAND and colour messages go to a control.
    void RegisterNativeWindow(HWND hWnd, CControlUI* pControl);
    void UnregisterNativeWindow(HWND hWnd);

private:
    struct BitmapDeleter {
        void operator()(Gdiplus::Bitmap* bitmap) const;
    };
    struct ScaledImage {
        TScaledImageUI image;
        FILETIME written{};
        ULONGLONG length = 0;
        ScaledImage() = default;
        ScaledImage(const ScaledImage&) = delete;
        ScaledImage& operator=(const ScaledImage&) = delete;
        ~ScaledImage();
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
    friend class CControlUI;
    void RegisterControl(const CControlUI* pControl) { m_controls.insert(pControl); }
    void UnregisterControl(const CControlUI* pControl) { m_controls.erase(pControl); }
    void RunCall(WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    void DropPendingPosts();
    void OnWindowGone();
    HFONT CreateFontFrom(LPCWSTR name, int size, bool bold, bool underline, bool italic) const;

    HWND m_hWndPaint = nullptr;
    std::unordered_set<UINT_PTR> m_timers;
    // 0 until the window exists; kept after it is gone, so that late calls from other threads are posted
    // (and dropped) rather than run on the caller's thread.
    std::atomic<DWORD> m_dwThreadId{0};
    const std::shared_ptr<WindowLife> m_life = std::make_shared<WindowLife>();
    // Controls of this window that still live: what posted work for a control checks first.
    std::unordered_set<const CControlUI*> m_controls;
    HDC m_hDcPaint = nullptr;
    HDC m_hDcOffscreen = nullptr;
    HBITMAP m_hbmpOffscreen = nullptr;
    HGDIOBJ m_hbmpOld = nullptr;
    SIZE m_szOffscreen{};

    SIZE m_szInitWindowSize{};
    RECT m_rcCaption{};
    SIZE m_szRoundCorner{};
    bool m_bColorKeyed = false;
    COLORREF m_colorKey = 0;
    DWORD m_dwDefaultFontColor = 0xFF000000;
    DWORD m_dwDefaultDisabledColor = 0xFFA7A6AA;

    std::map<int, HFONT> m_fonts;
    HFONT m_hDefaultFont = nullptr;
    std::map<std::wstring, std::wstring> m_defaultAttributes;
    std::map<std::wstring, std::unique_ptr<Gdiplus::Bitmap, BitmapDeleter>> m_images;
    std::map<std::wstring, std::unique_ptr<ScaledImage>> m_scaledImages;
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
