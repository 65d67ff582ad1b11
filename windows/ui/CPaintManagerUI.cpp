/*
 * Runs one window's tree of windowless controls: it turns window messages into control events,
 * lays out and paints the tree through an offscreen bitmap, and sends notifications to listeners.
 * MessageHandler is the entry for the window's messages; it offers them to the filters first, then
 * updates the layout before hit tests. Controls, focus and hover belong to the window's thread.
 * Other threads reach it through CWindowLink, which shares a small locked life record with the
 * manager and sends or posts functions as one registered message. Init must come first, and
 * WM_NCDESTROY ends the link.
 */
#include "windows/ui/CPaintManagerUI.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <mutex>

#include "windows/ui/CControlUI.h"
#include "windows/ui/CRenderEngine.h"
#include "windows/ui/IMessageFilterUI.h"
#include "windows/ui/INotifyUI.h"
#include "windows/ui/UIGdiplus.h"

namespace DuiLib {

namespace {

// The lParam of the invoke message tells what wParam points to and who owns it: a sent call lies
// on the waiting caller's stack, a posted one on the heap, to be deleted by the receiver.
constexpr LPARAM kInvokeSent = 0;
constexpr LPARAM kInvokePosted = 1;

// Shared by the managers of all threads, so each access to the fields takes the mutex.
struct SharedState {
    KMBMutex mutex;
    HINSTANCE instance = nullptr;
    std::wstring resourcePath;
    // Managers with a window, and the thread owning it, for TranslateMessage.
    std::vector<std::pair<CPaintManagerUI*, DWORD>> managers;
};

SharedState& Shared()
{
    // Made on first use, so it is ready even for code that runs during static initialisation.
    static SharedState state;
    return state;
}

bool IsAbsolutePath(const std::wstring& path)
{
    // Any path with a colon in second place, or with a leading slash, counts as absolute;
    // "skin\a.png" does not.
    if (path.size() >= 2 && path[1] == L':') return true;
    return !path.empty() && (path[0] == L'\\' || path[0] == L'/');
}

std::wstring WithBackslash(std::wstring path)
{
    // An empty path stays empty. A lone backslash would pass for an absolute path and point an
    // unset resource folder at the drive's root.
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
    return path;
}

bool FileExists(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Makes lookup keys that ignore case, for file paths and class names; null gives an empty key.
std::wstring Lower(const wchar_t* text)
{
    std::wstring lower(text ? text : L"");
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    return lower;
}

bool IsWithin(CControlUI* pControl, CControlUI* pAncestor)
{
    // Walks up the parents starting with the control itself, so a control counts as within itself.
    for (CControlUI* p = pControl; p; p = p->GetParent()) {
        if (p == pAncestor) return true;
    }
    return false;
}

void ForgetManager(CPaintManagerUI* pManager)
{
    SharedState& shared = Shared();
    std::lock_guard<KMBMutex> lock(shared.mutex);
    auto& list = shared.managers;
    list.erase(
        std::remove_if(list.begin(), list.end(), [pManager](const auto& e) { return e.first == pManager; }),
        list.end());
}

// The lists of notifiers and message filters: each one at most once.
template <typename T>
bool AddOnce(std::vector<T*>& list, T* item)
{
    if (!item || std::find(list.begin(), list.end(), item) != list.end()) return false;
    list.push_back(item);
    return true;
}

template <typename T>
bool RemoveOnce(std::vector<T*>& list, T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// Offers a message to each filter in turn until one handles it. A copy, as filters may remove
// themselves meanwhile.
bool OfferToFilters(std::vector<IMessageFilterUI*> filters, UINT uMsg, WPARAM wParam, LPARAM lParam,
                    LRESULT& lRes)
{
    for (IMessageFilterUI* filter : filters) {
        bool handled = false;
        LRESULT result = filter->MessageHandler(uMsg, wParam, lParam, handled);
        if (handled) {
            lRes = result;
            return true;
        }
    }
    return false;
}

// The one tool of a window's tool tip.
TTTOOLINFOW ToolInfo(HWND hWnd)
{
    TTTOOLINFOW ti{};
    // The shorter structure size is also accepted by common controls older than version 6, which
    // reject the full one. The window and uId together identify the tool in later messages.
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.hwnd = hWnd;
    ti.uId = 1;
    return ti;
}

}  // namespace

void CPaintManagerUI::BitmapDeleter::operator()(Gdiplus::Bitmap* bitmap) const { delete bitmap; }

CPaintManagerUI::CPaintManagerUI() = default;

CPaintManagerUI::~CPaintManagerUI()
{
    {
        // Marked dead first, so that other threads can post nothing more while the members are
        // taken down. The record itself may outlive the manager, as links share it.
        std::lock_guard<KMBMutex> guard(m_life->lock);
        m_life->alive = false;
        m_life->hWnd = nullptr;
    }
    ForgetManager(this);
    m_pFocus = m_pEventHover = m_pEventClick = nullptr;
    // The tree is deleted here, while the manager's maps still exist: the destructor of an option
    // calls back into RemoveOptionGroup.
    delete m_pRoot;
    m_pRoot = nullptr;
    for (auto& font : m_fonts) DeleteObject(font.second);
    if (m_hDefaultFont) DeleteObject(m_hDefaultFont);
    FreeOffscreen();
    if (m_hDcPaint) DeleteDC(m_hDcPaint);
}

void CPaintManagerUI::Init(HWND hWnd)
{
    m_hWndPaint = hWnd;
    // A null window gives thread 0, and the life record is then marked as not alive.
    const DWORD thread = GetWindowThreadProcessId(hWnd, nullptr);
    m_dwThreadId = thread;
    {
        std::lock_guard<KMBMutex> guard(m_life->lock);
        m_life->hWnd = hWnd;
        m_life->thread = thread;
        m_life->alive = hWnd != nullptr;
    }
    if (!m_hDcPaint) m_hDcPaint = CreateCompatibleDC(nullptr);
    CRenderEngine::StartGdiplus();
    SharedState& shared = Shared();
    std::lock_guard<KMBMutex> lock(shared.mutex);
    // A second Init only renews the thread, so that each manager is listed once.
    for (auto& entry : shared.managers) {
        if (entry.first == this) {
            entry.second = thread;
            return;
        }
    }
    shared.managers.emplace_back(this, thread);
}

bool CPaintManagerUI::IsOwnerThread() const
{
    // Zero means Init has not run; until then any thread may build and change controls.
    const DWORD owner = m_dwThreadId.load();
    return owner == 0 || owner == GetCurrentThreadId();
}

// ---- process-wide paths ----

void CPaintManagerUI::SetInstance(HINSTANCE hInst)
{
    SharedState& shared = Shared();
    std::lock_guard<KMBMutex> lock(shared.mutex);
    shared.instance = hInst;
}

HINSTANCE CPaintManagerUI::GetInstance()
{
    SharedState& shared = Shared();
    std::lock_guard<KMBMutex> lock(shared.mutex);
    return shared.instance ? shared.instance : GetModuleHandleW(nullptr);
}

CDuiString CPaintManagerUI::GetInstancePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(GetInstance(), path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return CDuiString();
        // On truncation the function returns the full buffer size, so only a smaller count is a
        // complete path. Otherwise the buffer doubles, from 260 to 520 characters and on.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    // Keeps the last slash: "C:\App\x.exe" gives "C:\App\". A path without a slash gives an empty
    // string.
    size_t slash = path.find_last_of(L"\\/");
    return path.substr(0, slash == std::wstring::npos ? 0 : slash + 1);
}

void CPaintManagerUI::SetCurrentPath(LPCWSTR path)
{
    if (path && *path) SetCurrentDirectoryW(path);
}

CDuiString CPaintManagerUI::GetCurrentPath()
{
    // The first call counts the closing null and the second does not, so the resize drops it.
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::wstring path(n, L'\0');
    n = GetCurrentDirectoryW(n, path.data());
    path.resize(n);
    return path;
}

void CPaintManagerUI::SetResourcePath(LPCWSTR path)
{
    SharedState& shared = Shared();
    std::lock_guard<KMBMutex> lock(shared.mutex);
    shared.resourcePath = WithBackslash(path ? path : L"");
}

CDuiString CPaintManagerUI::GetResourcePath()
{
    SharedState& shared = Shared();
    std::lock_guard<KMBMutex> lock(shared.mutex);
    return shared.resourcePath;
}

CDuiString CPaintManagerUI::GetResourceFolder()
{
    std::wstring folder = GetResourcePath();
    // A relative folder is resolved against the current directory at each call: "skin\" with
    // "C:\App" gives "C:\App\skin\". It follows later changes of that directory.
    if (!IsAbsolutePath(folder)) folder = WithBackslash(GetCurrentPath()) + folder;
    return folder;
}

CDuiString CPaintManagerUI::GetResourceFile(LPCWSTR file)
{
    // Looks in the resource folder, then in the current directory. When neither has the file, the
    // resource path is returned all the same, so the result need not exist.
    std::wstring name(file ? file : L"");
    if (name.empty() || IsAbsolutePath(name)) return name;
    const std::wstring current = WithBackslash(GetCurrentPath());
    const std::wstring inResources = GetResourceFolder() + name;
    if (FileExists(inResources)) return inResources;
    // Some pictures are named from the program folder ("ImgRes\...").
    const std::wstring inCurrent = current + name;
    if (FileExists(inCurrent)) return inCurrent;
    return inResources;
}

// ---- window set-up ----

void CPaintManagerUI::SetInitSize(int cx, int cy)
{
    m_szInitWindowSize = {cx, cy};
    if (m_hWndPaint && cx > 0 && cy > 0) {
        SetWindowPos(m_hWndPaint, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    }
}

void CPaintManagerUI::SetRoundCorner(int cx, int cy)
{
    m_szRoundCorner = {cx, cy};
    UpdateWindowRegion();
}

void CPaintManagerUI::UpdateWindowRegion()
{
    if (!m_hWndPaint || m_szRoundCorner.cx <= 0 || m_szRoundCorner.cy <= 0) return;
    // A minimised or maximised window is left alone; WM_SIZE comes here again when the size
    // changes.
    if (IsIconic(m_hWndPaint) || IsZoomed(m_hWndPaint)) return;
    RECT rc;
    GetWindowRect(m_hWndPaint, &rc);
    // The region leaves out its right and bottom edges, hence the 1: a window of 200 by 100 needs
    // 201 by 101. SetWindowRgn takes ownership, so the region must not be deleted here.
    HRGN region = CreateRoundRectRgn(0, 0, rc.right - rc.left + 1, rc.bottom - rc.top + 1, m_szRoundCorner.cx,
                                     m_szRoundCorner.cy);
    SetWindowRgn(m_hWndPaint, region, TRUE);
}

void CPaintManagerUI::SetTransparent(int alpha)
{
    if (!m_hWndPaint) return;
    alpha = std::clamp(alpha, 0, 255);
    LONG_PTR exStyle = GetWindowLongPtrW(m_hWndPaint, GWL_EXSTYLE);
    // A fully opaque window that is not layered is left so. One that is already layered keeps the
    // style and just gets alpha 255.
    if (alpha >= 255 && !(exStyle & WS_EX_LAYERED)) return;
    SetWindowLongPtrW(m_hWndPaint, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    SetLayeredWindowAttributes(m_hWndPaint, 0, static_cast<BYTE>(alpha), LWA_ALPHA);
}

bool CPaintManagerUI::SetLayeredAttributes(COLORREF key, BYTE alpha, DWORD flags)
{
    if (!m_hWndPaint) return false;
    const LONG_PTR exStyle = GetWindowLongPtrW(m_hWndPaint, GWL_EXSTYLE);
    if (!(exStyle & WS_EX_LAYERED)) SetWindowLongPtrW(m_hWndPaint, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    const bool keyed = (flags & LWA_COLORKEY) != 0;
    // A new key, or keying switched on or off, needs a repaint; a mere change of alpha does not.
    if (keyed != m_bColorKeyed || (keyed && key != m_colorKey)) Invalidate();
    m_bColorKeyed = keyed;
    m_colorKey = key;
    return SetLayeredWindowAttributes(m_hWndPaint, key, alpha, flags) != FALSE;
}

bool CPaintManagerUI::GetLayeredColorKey(COLORREF* key) const
{
    if (!m_bColorKeyed) return false;
    if (key) *key = m_colorKey;
    return true;
}

namespace {

// Process-wide: while set, SetTimer records ids without starting system timers.
std::atomic<bool> g_manualTimers{false};

}  // namespace

bool CPaintManagerUI::SetTimer(UINT_PTR id, UINT elapseMs)
{
    if (!m_hWndPaint) return false;
    // The id is recorded only after the system timer has started, or at once in manual mode.
    if (!g_manualTimers && ::SetTimer(m_hWndPaint, id, elapseMs, nullptr) == 0) return false;
    m_timers.insert(id);
    return true;
}

void CPaintManagerUI::KillTimer(UINT_PTR id)
{
    m_timers.erase(id);
    if (m_hWndPaint) ::KillTimer(m_hWndPaint, id);
}

void CPaintManagerUI::SetManualTimers(bool manual) { g_manualTimers = manual; }

bool CPaintManagerUI::IsManualTimers() { return g_manualTimers; }

// ---- fonts ----

HFONT CPaintManagerUI::CreateFontFrom(LPCWSTR name, int size, bool bold, bool underline, bool italic) const
{
    LOGFONTW lf{};
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    // Starts from the system's message font, so that an empty name or a size of 0 keeps its face
    // or height.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        lf = metrics.lfMessageFont;
    if (name && *name) {
        // wcsncpy adds no null when the name fills the space, so the last place is set by hand;
        // longer names are cut to 31 characters.
        wcsncpy(lf.lfFaceName, name, LF_FACESIZE - 1);
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
    }
    lf.lfCharSet = DEFAULT_CHARSET;
    // A negative height asks for the character height without internal leading: size 12 becomes
    // -12.
    if (size > 0) lf.lfHeight = -size;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = underline ? TRUE : FALSE;
    lf.lfItalic = italic ? TRUE : FALSE;
    return CreateFontIndirectW(&lf);
}

HFONT CPaintManagerUI::AddFont(int id, LPCWSTR name, int size, bool bold, bool underline, bool italic)
{
    HFONT font = CreateFontFrom(name, size, bold, underline, italic);
    // The old font is given up only once the new one exists, so a failure leaves the id as it was.
    // Replacing an id deletes its handle, so callers should not keep handles from GetFont.
    if (!font) return nullptr;
    auto it = m_fonts.find(id);
    if (it != m_fonts.end()) {
        DeleteObject(it->second);
        it->second = font;
    } else {
        m_fonts.emplace(id, font);
    }
    Invalidate();
    return font;
}

HFONT CPaintManagerUI::GetFont(int id)
{
    auto it = m_fonts.find(id);
    if (it != m_fonts.end()) return it->second;
    return GetDefaultFont();
}

// One above the highest id, with gaps left open: ids 0, 1 and 5 give 6.
int CPaintManagerUI::GetNextFontId() const { return m_fonts.empty() ? 0 : m_fonts.rbegin()->first + 1; }

HFONT CPaintManagerUI::GetDefaultFont()
{
    // Made on first need. If that fails, a stock font is returned but not stored, so the
    // destructor never deletes it.
    if (!m_hDefaultFont) m_hDefaultFont = CreateFontFrom(nullptr, 12, false, false, false);
    return m_hDefaultFont ? m_hDefaultFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void CPaintManagerUI::SetDefaultFont(LPCWSTR name, int size, bool bold, bool underline, bool italic)
{
    HFONT font = CreateFontFrom(name, size, bold, underline, italic);
    if (!font) return;
    if (m_hDefaultFont) DeleteObject(m_hDefaultFont);
    m_hDefaultFont = font;
    Invalidate();
}

// ---- default attributes and pictures ----

void CPaintManagerUI::AddDefaultAttributeList(LPCWSTR controlClass, LPCWSTR list)
{
    m_defaultAttributes[Lower(controlClass)] = list ? list : L"";
}

LPCWSTR CPaintManagerUI::GetDefaultAttributeList(LPCWSTR controlClass) const
{
    // The pointer belongs to the map and holds only until the list of that class is set again.
    // Class names are compared without case.
    auto it = m_defaultAttributes.find(Lower(controlClass));
    return it == m_defaultAttributes.end() ? nullptr : it->second.c_str();
}

Gdiplus::Bitmap* CPaintManagerUI::GetImage(LPCWSTR file)
{
    if (!file || !*file) return nullptr;
    // The resolved path is the key, so different spellings that lead to one path share a bitmap.
    // The manager owns it; the pointer is good until RemoveImage or RemoveAllImages.
    const std::wstring path = GetResourceFile(file);
    auto it = m_images.find(Lower(path.c_str()));
    if (it != m_images.end()) return it->second.get();
    // Missing files are not remembered, so that a picture written later still shows.
    Gdiplus::Bitmap* bitmap = CRenderEngine::LoadBitmapFile(path.c_str());
    if (!bitmap) return nullptr;
    m_images[Lower(path.c_str())].reset(bitmap);
    return bitmap;
}

void CPaintManagerUI::RemoveImage(LPCWSTR file)
{
    if (!file) return;
    // Scaled copies are not touched; GetScaledImage checks the file's time and length by itself.
    m_images.erase(Lower(GetResourceFile(file).c_str()));
    Invalidate();
}

void CPaintManagerUI::RemoveAllImages()
{
    m_images.clear();
    m_scaledImages.clear();
    Invalidate();
}

CPaintManagerUI::ScaledImage::~ScaledImage()
{
    if (image.hBitmap) DeleteObject(image.hBitmap);
}

// Keeps one scaled copy per file and makes it again when the file or the wanted size changes. The
// result belongs to the cache and may be gone after the next call for the same file.
const TScaledImageUI* CPaintManagerUI::GetScaledImage(LPCWSTR file, SIZE size)
{
    if (!file || !*file || size.cx <= 0 || size.cy <= 0) return nullptr;
    const std::wstring path = GetResourceFile(file);
    const std::wstring key = Lower(path.c_str());
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes) ||
        (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // Missing files are not remembered, so that a picture written later still shows.
        m_scaledImages.erase(key);
        return nullptr;
    }
    // Joins the two 32-bit halves: high 1 and low 0 mean 4294967296 bytes.
    const ULONGLONG length =
        (static_cast<ULONGLONG>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
    std::unique_ptr<ScaledImage>& cached = m_scaledImages[key];
    // A failed decode is remembered too, as an entry without a bitmap. It matches any size, so a
    // broken file is tried again only when its time or length changes.
    if (cached && cached->length == length &&
        CompareFileTime(&cached->written, &attributes.ftLastWriteTime) == 0 &&
        (!cached->image.hBitmap || (cached->image.size.cx == size.cx && cached->image.size.cy == size.cy))) {
        return cached->image.hBitmap ? &cached->image : nullptr;
    }
    // The old copy goes first: a camera's picture is decoded beside one scaled copy, not two.
    cached.reset();
    auto made = std::make_unique<ScaledImage>();
    made->written = attributes.ftLastWriteTime;
    made->length = length;
    made->image.hBitmap =
        CRenderEngine::LoadScaledBitmap(path.c_str(), size.cx, size.cy, &made->image.bAlpha);
    made->image.size = size;
    cached = std::move(made);
    return cached->image.hBitmap ? &cached->image : nullptr;
}

// ---- control tree ----

bool CPaintManagerUI::AttachDialog(CControlUI* pRoot)
{
    if (!pRoot) return false;
    if (m_pRoot && m_pRoot != pRoot) {
        // Focus, hover and the other bare pointers into the old tree must be dropped before it is
        // deleted. Attaching the same root again deletes nothing and just sets it up anew.
        ReapObjects(m_pRoot);
        delete m_pRoot;
    }
    m_pRoot = pRoot;
    m_bUpdateNeeded = true;
    InitControls(pRoot);
    Invalidate();
    return true;
}

bool CPaintManagerUI::InitControls(CControlUI* pControl, CControlUI* pParent)
{
    if (!pControl) return false;
    // Without a given parent the control keeps the one it has.
    pControl->SetManager(this, pParent ? pParent : pControl->GetParent(), true);
    return true;
}

void CPaintManagerUI::ReapObjects(CControlUI* pControl)
{
    if (!pControl) return;
    // Clears each pointer the manager holds to the control or its descendants. It walks their
    // parent links, so it must run while the subtree is still whole and before it is deleted.
    if (m_pFocus && IsWithin(m_pFocus, pControl)) m_pFocus = nullptr;
    if (m_pEventHover && IsWithin(m_pEventHover, pControl)) {
        m_pEventHover = nullptr;
        HideToolTip();
    }
    if (m_pEventClick && IsWithin(m_pEventClick, pControl)) m_pEventClick = nullptr;
    for (auto it = m_nativeWindows.begin(); it != m_nativeWindows.end();) {
        if (IsWithin(it->second, pControl)) {
            it = m_nativeWindows.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& group : m_optionGroups) {
        auto& list = group.second;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [pControl](CControlUI* c) { return IsWithin(c, pControl); }),
                   list.end());
    }
    NeedUpdate();
}

CControlUI* CPaintManagerUI::FindControl(LPCWSTR name) const
{
    // Called from a foreign thread this reports the breach and finds nothing, as the tree may be
    // changing meanwhile.
    if (!name || CheckOwnerThread("FindControl off the window's thread")) return nullptr;
    return m_pRoot ? m_pRoot->FindControlByName(name) : nullptr;
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const
{
    if (!m_pRoot) return nullptr;
    return m_pRoot->FindControlAt(pt);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* pParent, LPCWSTR name) const
{
    if (!pParent || !name) return nullptr;
    return pParent->FindControlByName(name);
}

bool CPaintManagerUI::IsControlAlive(CControlUI* pControl) const
{
    if (!pControl || !m_pRoot) return false;
    for (CControlUI* p = pControl; p; p = p->GetParent()) {
        if (p == m_pRoot) return true;
    }
    return false;
}

void CPaintManagerUI::SetFocus(CControlUI* pControl)
{
    if (pControl == m_pFocus) return;
    CControlUI* old = m_pFocus;
    // The new focus is stored before the old control hears of its loss, so handlers already see
    // the final state.
    m_pFocus = pControl;
    if (old) {
        FireEvent(old, UIEVENT_KILLFOCUS, m_ptLastMousePos);
        SendNotify(old, DUI_MSGTYPE_KILLFOCUS);
    }
    // A handler may have moved the focus or removed the control meanwhile.
    if (pControl && m_pFocus == pControl) {
        FireEvent(pControl, UIEVENT_SETFOCUS, m_ptLastMousePos);
        // Checked again because the control's own event handler may have moved the focus.
        if (m_pFocus == pControl) SendNotify(pControl, DUI_MSGTYPE_SETFOCUS);
    }
}

bool CPaintManagerUI::AddOptionGroup(LPCWSTR group, CControlUI* pControl)
{
    if (!group || !*group || !pControl) return false;
    auto& list = m_optionGroups[group];
    // Registering twice is harmless, as a control enters a group's list once.
    if (std::find(list.begin(), list.end(), pControl) == list.end()) list.push_back(pControl);
    return true;
}

const std::vector<CControlUI*>* CPaintManagerUI::GetOptionGroup(LPCWSTR group) const
{
    if (!group) return nullptr;
    auto it = m_optionGroups.find(group);
    // This is the live list, not a copy. Adding or removing members changes it, and removing the
    // last one destroys it.
    return it == m_optionGroups.end() ? nullptr : &it->second;
}

void CPaintManagerUI::RemoveOptionGroup(LPCWSTR group, CControlUI* pControl)
{
    if (!group) return;
    auto it = m_optionGroups.find(group);
    if (it == m_optionGroups.end()) return;
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), pControl), list.end());
    // Empty groups are dropped, so GetOptionGroup then returns null for the name.
    if (list.empty()) m_optionGroups.erase(it);
}

// ---- layout and painting ----

void CPaintManagerUI::NeedUpdate()
{
    // Only marks the layout as stale; the work waits for the next UpdateLayout, so many changes
    // cost one pass.
    m_bUpdateNeeded = true;
    Invalidate();
}

void CPaintManagerUI::Invalidate()
{
    if (m_hWndPaint) InvalidateRect(m_hWndPaint, nullptr, FALSE);
}

void CPaintManagerUI::Invalidate(const RECT& rc)
{
    if (m_hWndPaint) InvalidateRect(m_hWndPaint, &rc, FALSE);
}

void CPaintManagerUI::UpdateLayout()
{
    if (!m_bUpdateNeeded || !m_pRoot || !m_hWndPaint) return;
    // Cleared before the pass, so that a NeedUpdate made during SetPos is kept for the next one.
    m_bUpdateNeeded = false;
    RECT client;
    GetClientRect(m_hWndPaint, &client);
    m_pRoot->SetPos(client, false);
}

void CPaintManagerUI::PaintTo(HDC hDC, const RECT& rcPaint)
{
    RECT client;
    GetClientRect(m_hWndPaint, &client);
    const SIZE size = {client.right - client.left, client.bottom - client.top};
    if (size.cx <= 0 || size.cy <= 0) return;
    // The bitmap is kept while the client size stays the same and is made anew when it differs.
    if (!m_hDcOffscreen || m_szOffscreen.cx != size.cx || m_szOffscreen.cy != size.cy) {
        FreeOffscreen();
        void* bits = nullptr;
        m_hDcOffscreen = CreateCompatibleDC(hDC);
        m_hbmpOffscreen = CRenderEngine::CreateTopDownDib(hDC, size.cx, size.cy, &bits);
        m_hbmpOld = SelectObject(m_hDcOffscreen, m_hbmpOffscreen);
        m_szOffscreen = size;
    }
    // Areas no control covers are white.
    FillRect(m_hDcOffscreen, &rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Controls cannot draw outside the area that is copied to the window. SelectClipRgn works on a
    // copy of the region, so it can be deleted at once.
    HRGN clip = CreateRectRgnIndirect(&rcPaint);
    SelectClipRgn(m_hDcOffscreen, clip);
    DeleteObject(clip);
    if (m_pRoot && m_pRoot->IsVisible()) m_pRoot->DoPaint(m_hDcOffscreen, rcPaint);
    SelectClipRgn(m_hDcOffscreen, nullptr);
    BitBlt(hDC, rcPaint.left, rcPaint.top, rcPaint.right - rcPaint.left, rcPaint.bottom - rcPaint.top,
           m_hDcOffscreen, rcPaint.left, rcPaint.top, SRCCOPY);
}

void CPaintManagerUI::FreeOffscreen()
{
    if (m_hDcOffscreen) {
        // A bitmap cannot be deleted while it is selected into a DC, so the original one goes back
        // first.
        SelectObject(m_hDcOffscreen, m_hbmpOld);
        DeleteDC(m_hDcOffscreen);
    }
    if (m_hbmpOffscreen) DeleteObject(m_hbmpOffscreen);
}

void CPaintManagerUI::Paint()
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(m_hWndPaint, &ps);
    // BeginPaint has already validated the area, so whatever the layout invalidates now brings
    // another WM_PAINT.
    UpdateLayout();
    if (!IsRectEmpty(&ps.rcPaint)) PaintTo(hdc, ps.rcPaint);
    EndPaint(m_hWndPaint, &ps);
}

// ---- notifications and filters ----

bool CPaintManagerUI::AddNotifier(INotifyUI* pNotifier) { return AddOnce(m_notifiers, pNotifier); }

bool CPaintManagerUI::RemoveNotifier(INotifyUI* pNotifier) { return RemoveOnce(m_notifiers, pNotifier); }

void CPaintManagerUI::DispatchNotify(TNotifyUI& msg)
{
    // Walks a copy, as a handler may add or remove notifiers. The test in the loop skips those
    // removed meanwhile; those added get the next message.
    const std::vector<INotifyUI*> notifiers = m_notifiers;
    for (INotifyUI* notifier : notifiers) {
        if (std::find(m_notifiers.begin(), m_notifiers.end(), notifier) == m_notifiers.end()) continue;
        notifier->Notify(msg);
    }
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool bAsync)
{
    // The mouse position and time are stamped here, when the message is raised, also for one
    // delivered later.
    msg.ptMouse = m_ptLastMousePos;
    msg.dwTimestamp = GetTickCount();
    // Without a window there is no queue to post to, so the message is then delivered at once.
    if (bAsync && m_hWndPaint) {
        TNotifyUI copy = msg;
        Post([this, copy]() mutable {
            if (IsControlAlive(copy.pSender)) DispatchNotify(copy);
        });
        return;
    }
    DispatchNotify(msg);
}

void CPaintManagerUI::SendNotify(CControlUI* pControl, LPCWSTR type, WPARAM wParam, LPARAM lParam,
                                 bool bAsync)
{
    TNotifyUI msg;
    msg.pSender = pControl;
    msg.sType = type;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, bAsync);
}

bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* pFilter)
{
    return AddOnce(m_preFilters, pFilter);
}

bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* pFilter)
{
    return RemoveOnce(m_preFilters, pFilter);
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* pFilter) { return AddOnce(m_filters, pFilter); }

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* pFilter)
{
    return RemoveOnce(m_filters, pFilter);
}

bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    // The list is passed by value, which gives OfferToFilters the copy it needs.
    return OfferToFilters(m_preFilters, uMsg, wParam, lParam, lRes);
}

bool CPaintManagerUI::TranslateMessage(const LPMSG pMsg)
{
    if (!pMsg || !pMsg->hwnd) return false;
    const DWORD thread = GetCurrentThreadId();
    // Collected under the lock but called after it is released, so that filters can create or end
    // windows, which takes the same mutex. Only managers of this thread are asked.
    std::vector<CPaintManagerUI*> candidates;
    {
        SharedState& shared = Shared();
        std::lock_guard<KMBMutex> lock(shared.mutex);
        for (const auto& entry : shared.managers) {
            if (entry.second == thread) candidates.push_back(entry.first);
        }
    }
    // A window without the child style is nobody's child. Under Wine IsChild asks the server, and every
    // timer tick of the thread's top-level windows comes through here.
    const bool child = (GetWindowLongPtrW(pMsg->hwnd, GWL_STYLE) & WS_CHILD) != 0;
    for (CPaintManagerUI* manager : candidates) {
        HWND hWnd = manager->m_hWndPaint;
        // The message must be for the manager's own window or one of its children, such as a
        // native edit box.
        if (!hWnd || (pMsg->hwnd != hWnd && (!child || !IsChild(hWnd, pMsg->hwnd)))) continue;
        LRESULT lRes = 0;
        if (manager->PreMessageHandler(pMsg->message, pMsg->wParam, pMsg->lParam, lRes)) return true;
    }
    return false;
}

// ---- marshalling ----

namespace {

// Work posted to a window; dropped unless its window (and control, when it has one) still lives.
struct PostedCall {
    // Holding the record keeps the lock and the alive flag valid, however late the message is
    // handled.
    std::shared_ptr<WindowLife> life;
    const CControlUI* control = nullptr;
    std::function<void()> fn;
};

// A synchronous call: the caller waits in SendMessage, so the call lives on its stack.
struct SentCall {
    WindowLife* life = nullptr;
    const std::function<void()>* fn = nullptr;
    // Stays false when the window drops the call, which is how Invoke learns that it did not run.
    bool ran = false;
};

struct ThreadRule {
    KMBMutex lock;
    CPaintManagerUI::ThreadRuleHook hook;
};

ThreadRule& Rule()
{
    static ThreadRule rule;
    return rule;
}

}  // namespace

bool CWindowLink::IsWindowThread() const
{
    if (!m_life) return false;
    std::lock_guard<KMBMutex> guard(m_life->lock);
    return m_life->thread != 0 && m_life->thread == GetCurrentThreadId();
}

bool CWindowLink::IsAlive() const
{
    if (!m_life) return false;
    // The answer can be out of date as soon as the lock is released; PostFor therefore checks
    // again under its own lock.
    std::lock_guard<KMBMutex> guard(m_life->lock);
    return m_life->alive;
}

HWND CWindowLink::GetHWND() const
{
    if (!m_life) return nullptr;
    std::lock_guard<KMBMutex> guard(m_life->lock);
    return m_life->hWnd;
}

bool CWindowLink::Post(std::function<void()> fn) const { return PostFor(nullptr, std::move(fn)); }

bool CWindowLink::PostFor(const CControlUI* pControl, std::function<void()> fn) const
{
    if (!m_life || !fn) return false;
    auto call = std::make_unique<PostedCall>();
    call->life = m_life;
    call->control = pControl;
    call->fn = std::move(fn);
    // Posted under the lock, so that a window going meanwhile either sees this message in its queue
    // (and drops it) or is already marked gone here. PostMessage waits for nobody.
    std::lock_guard<KMBMutex> guard(m_life->lock);
    if (!m_life->alive) return false;
    if (!PostMessageW(m_life->hWnd, CPaintManagerUI::GetInvokeMessage(), reinterpret_cast<WPARAM>(call.get()),
                      kInvokePosted))
        return false;
    // From here the message owns the call, and RunCall or DropPendingPosts deletes it. On the
    // failing paths above, the unique_ptr still frees it.
    call.release();
    return true;
}

bool CWindowLink::Call(std::function<void()> fn) const
{
    if (!m_life || !fn) return false;
    // On the window's own thread the function runs before Call returns; from another it is queued,
    // and true then only means it was posted.
    if (!IsWindowThread()) return Post(std::move(fn));
    if (!IsAlive()) return false;
    fn();
    return true;
}

bool CWindowLink::Invoke(const std::function<void()>& fn) const
{
    if (!m_life || !fn) return false;
    HWND hWnd = nullptr;
    {
        std::lock_guard<KMBMutex> guard(m_life->lock);
        // Thread 0 means no window was set up yet. In that case, and on the window's own thread,
        // the function runs right here, even when the window is already gone.
        const bool direct = m_life->thread == 0 || m_life->thread == GetCurrentThreadId();
        if (!direct && !m_life->alive) return false;
        if (!direct) hWnd = m_life->hWnd;
    }
    if (!hWnd) {
        fn();
        return true;
    }
    // Sent after the lock is released: the window's thread takes the same lock in RunCall, and
    // holding it while waiting would block both. SendMessage returns only when the call is done,
    // so a stack object will do.
    SentCall call;
    call.life = m_life.get();
    call.fn = &fn;
    SendMessageW(hWnd, CPaintManagerUI::GetInvokeMessage(), reinterpret_cast<WPARAM>(&call), kInvokeSent);
    return call.ran;
}

bool CWindowLink::InvokeForStartup(const std::function<void()>& fn) const { return Invoke(fn); }

bool CWindowLink::InvokeForTest(const std::function<void()>& fn) const { return Invoke(fn); }

UINT CPaintManagerUI::GetInvokeMessage()
{
    // A registered number is the same throughout the session and does not collide with the private
    // message numbers of a window class.
    static const UINT message = RegisterWindowMessageW(L"DuiKitInvoke");
    return message;
}

void CPaintManagerUI::PostToControl(const CControlUI* pControl, std::function<void()> fn) const
{
    GetLink().PostFor(pControl, std::move(fn));
}

CPaintManagerUI::ThreadRuleHook CPaintManagerUI::SetThreadRuleHook(ThreadRuleHook hook)
{
    ThreadRule& rule = Rule();
    std::lock_guard<KMBMutex> guard(rule.lock);
    // After the swap the parameter holds the previous hook, which the caller can put back later.
    std::swap(rule.hook, hook);
    return hook;
}

void CPaintManagerUI::ReportThreadRule(const char* what)
{
    ThreadRuleHook hook;
    {
        ThreadRule& rule = Rule();
        std::lock_guard<KMBMutex> guard(rule.lock);
        // Copied so that the hook runs without the lock and may itself call SetThreadRuleHook.
        hook = rule.hook;
    }
    if (hook) {
        hook(what);
        return;
    }
    std::string line = "duikit thread rule: ";
    line += what ? what : "";
    line += "\n";
    OutputDebugStringA(line.c_str());
}

bool CPaintManagerUI::CheckOwnerThread(const char* what) const
{
    // True means the wrong thread, so callers give up on true.
    if (IsOwnerThread()) return false;
    ReportThreadRule(what);
    return true;
}

void CPaintManagerUI::RunCall(WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    lRes = 0;
    bool alive = false;
    {
        std::lock_guard<KMBMutex> guard(m_life->lock);
        alive = m_life->alive;
    }
    if (lParam == kInvokePosted) {
        // Takes ownership before any test, so that a call that is dropped is freed as well.
        std::unique_ptr<PostedCall> call(reinterpret_cast<PostedCall*>(wParam));
        if (!call || call->life != m_life || !alive) return;
        // The pointer is only looked up, never followed, as the control may have been deleted
        // since the post.
        if (call->control && !m_controls.count(call->control)) return;
        call->fn();
        return;
    }
    auto* call = reinterpret_cast<SentCall*>(wParam);
    // A refused call leaves ran false, and Invoke then returns false to the waiting thread.
    if (!call || call->life != m_life.get() || !alive) return;
    (*call->fn)();
    call->ran = true;
}

void CPaintManagerUI::DropPendingPosts()
{
    MSG msg;
    const UINT invoke = GetInvokeMessage();
    while (PeekMessageW(&msg, m_hWndPaint, invoke, invoke, PM_REMOVE | PM_QS_POSTMESSAGE)) {
        // Posted calls that will no longer be delivered are freed without running. Sent calls
        // belong to their callers and are not in this queue.
        if (msg.lParam == kInvokePosted) delete reinterpret_cast<PostedCall*>(msg.wParam);
    }
}

void CPaintManagerUI::RegisterNativeWindow(HWND hWnd, CControlUI* pControl)
{
    if (hWnd && pControl) m_nativeWindows[hWnd] = pControl;
}

void CPaintManagerUI::UnregisterNativeWindow(HWND hWnd) { m_nativeWindows.erase(hWnd); }

// ---- mouse, keyboard and tool tips ----

void CPaintManagerUI::FireEvent(CControlUI* pControl, int type, POINT pt, WPARAM wParam, LPARAM lParam)
{
    if (!pControl) return;
    TEventUI event;
    event.Type = type;
    event.pSender = pControl;
    event.dwTimestamp = GetTickCount();
    event.ptMouse = pt;
    event.wParam = wParam;
    event.lParam = lParam;
    // Only the low word is kept, which for mouse messages holds the key flags: a wheel message
    // with wParam 0x00780008 gives 8. The wheel distance stays in wParam.
    event.wKeyState = static_cast<WORD>(wParam);
    if (type == UIEVENT_KEYDOWN) event.chKey = static_cast<wchar_t>(wParam);
    pControl->DoEvent(event);
}

void CPaintManagerUI::TrackMouse()
{
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof(tme);
    // Windows ends a tracking request once it has reported, so hover has to be asked for again for
    // each newly entered control.
    tme.dwFlags = TME_LEAVE | TME_HOVER;
    tme.hwndTrack = m_hWndPaint;
    tme.dwHoverTime = 400;
    TrackMouseEvent(&tme);
    m_bMouseTracking = true;
}

void CPaintManagerUI::ShowToolTip()
{
    if (!m_pEventHover) return;
    const CDuiString text = m_pEventHover->GetToolTip();
    if (text.empty()) return;
    // The tip window is made once, on first need, and serves all controls; just its text and place
    // change.
    if (!m_hwndTooltip) {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        m_hwndTooltip = CreateWindowExW(
            WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWndPaint, nullptr, GetInstance(), nullptr);
        if (!m_hwndTooltip) return;
        TTTOOLINFOW ti = ToolInfo(m_hWndPaint);
        ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
        ti.lpszText = const_cast<LPWSTR>(L"");
        SendMessageW(m_hwndTooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        // A maximum width also lets the tip break long text into several lines.
        SendMessageW(m_hwndTooltip, TTM_SETMAXTIPWIDTH, 0, 400);
    }
    TTTOOLINFOW ti = ToolInfo(m_hWndPaint);
    ti.lpszText = const_cast<LPWSTR>(text.c_str());
    SendMessageW(m_hwndTooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    POINT pt;
    GetCursorPos(&pt);
    // Placed 20 pixels below the cursor so that the pointer does not cover it: a cursor at 300,
    // 200 puts the tip at 300, 220.
    SendMessageW(m_hwndTooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(pt.x, pt.y + 20));
    SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
    m_bTooltipShown = true;
}

void CPaintManagerUI::HideToolTip()
{
    if (!m_hwndTooltip || !m_bTooltipShown) return;
    TTTOOLINFOW ti = ToolInfo(m_hWndPaint);
    SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    m_bTooltipShown = false;
}

void CPaintManagerUI::OnWindowGone()
{
    {
        // Comes before the queue is emptied, so that no post can slip in afterwards.
        std::lock_guard<KMBMutex> guard(m_life->lock);
        m_life->alive = false;
        m_life->hWnd = nullptr;
    }
    // Needs m_hWndPaint, which is cleared below: with a null handle PeekMessage would also take
    // the calls of the thread's other windows.
    DropPendingPosts();
    m_pFocus = m_pEventHover = m_pEventClick = nullptr;
    m_nativeWindows.clear();
    // The tip is owned by this window and destroyed along with it, so only the handle is
    // forgotten.
    m_hwndTooltip = nullptr;
    m_hWndPaint = nullptr;
    ForgetManager(this);
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    // Handled before the window check and the filters: a posted call must reach RunCall to be
    // freed, even when no window is left.
    if (uMsg == GetInvokeMessage()) {
        RunCall(wParam, lParam, lRes);
        return true;
    }
    if (!m_hWndPaint) return false;
    if (OfferToFilters(m_filters, uMsg, wParam, lParam, lRes)) return true;
    switch (uMsg) {
        case WM_ERASEBKGND:
            // Claims the background as erased; PaintTo fills it itself, and erasing first would
            // flicker.
            lRes = 1;
            return true;
        case WM_PAINT:
            Paint();
            lRes = 0;
            return true;
        case WM_PRINTCLIENT: {
            // Draws the whole client area into the DC given in wParam, through the same path as
            // WM_PAINT.
            UpdateLayout();
            RECT client;
            GetClientRect(m_hWndPaint, &client);
            PaintTo(reinterpret_cast<HDC>(wParam), client);
            lRes = 0;
            return true;
        }
        case WM_SIZE:
            UpdateWindowRegion();
            // The layout is only marked here and is done at the next paint or mouse message.
            NeedUpdate();
            return false;
        case WM_MOUSEMOVE: {
            if (!m_bMouseTracking) TrackMouse();
            const POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            m_ptLastMousePos = pt;
            // Pending layout is done first, so that the hit test sees the controls where they will
            // be shown.
            UpdateLayout();
            CControlUI* hover = FindControl(pt);
            if (hover && !hover->IsEnabled()) hover = nullptr;
            if (hover != m_pEventHover) {
                HideToolTip();
                CControlUI* old = m_pEventHover;
                m_pEventHover = hover;
                if (old) FireEvent(old, UIEVENT_MOUSELEAVE, pt, wParam, lParam);
                // The leave handler may have changed the hovered control, so enter is sent only if
                // it still stands.
                if (hover && m_pEventHover == hover) FireEvent(hover, UIEVENT_MOUSEENTER, pt, wParam, lParam);
                TrackMouse();
            }
            // While the button is held, moves go to the pressed control even when the mouse is
            // elsewhere. The coordinates are signed, so positions left of or above the window come
            // out negative.
            if (m_pEventClick) {
                FireEvent(m_pEventClick, UIEVENT_MOUSEMOVE, pt, wParam, lParam);
            } else if (m_pEventHover) {
                FireEvent(m_pEventHover, UIEVENT_MOUSEMOVE, pt, wParam, lParam);
            }
            return false;
        }
        case WM_MOUSELEAVE:
            m_bMouseTracking = false;
            HideToolTip();
            // With the button held the hover is kept, as the pressed control still follows the
            // mouse through the capture.
            if (m_pEventHover && !m_pEventClick) {
                CControlUI* old = m_pEventHover;
                m_pEventHover = nullptr;
                FireEvent(old, UIEVENT_MOUSELEAVE, m_ptLastMousePos, wParam, lParam);
            }
            return false;
        case WM_MOUSEHOVER:
            if (m_pEventHover && !m_pEventClick) ShowToolTip();
            return false;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            const POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            m_ptLastMousePos = pt;
            HideToolTip();
            UpdateLayout();
            // Taking the keyboard from a native edit box ends its editing; windows that must not be
            // activated (overlays over other programs) keep their hands off the focus.
            if (::GetFocus() != m_hWndPaint &&
                !(GetWindowLongPtrW(m_hWndPaint, GWL_EXSTYLE) & WS_EX_NOACTIVATE)) {
                ::SetFocus(m_hWndPaint);
            }
            CControlUI* control = FindControl(pt);
            if (!control || !control->IsEnabled()) {
                SetFocus(nullptr);
                return false;
            }
            // A click on a control that takes no keyboard input clears the focus, so the former
            // control ends its editing.
            SetFocus((control->GetControlFlags() & UIFLAG_TABSTOP) ? control : nullptr);
            if (!IsControlAlive(control)) return false;
            m_pEventClick = control;
            // With the capture the button's release arrives here even outside the window.
            SetCapture(m_hWndPaint);
            FireEvent(control, uMsg == WM_LBUTTONDBLCLK ? UIEVENT_DBLCLICK : UIEVENT_BUTTONDOWN, pt, wParam,
                      lParam);
            return false;
        }
        case WM_LBUTTONUP: {
            const POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            m_ptLastMousePos = pt;
            CControlUI* control = m_pEventClick;
            // Cleared before the capture is released and the event is sent, so handlers no longer
            // find a pressed control.
            m_pEventClick = nullptr;
            if (GetCapture() == m_hWndPaint) ReleaseCapture();
            if (control) FireEvent(control, UIEVENT_BUTTONUP, pt, wParam, lParam);
            return false;
        }
        case WM_MOUSEWHEEL: {
            POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // Unlike the other mouse messages, the wheel reports screen coordinates.
            ScreenToClient(m_hWndPaint, &pt);
            UpdateLayout();
            if (CControlUI* control = FindControl(pt))
                FireEvent(control, UIEVENT_SCROLLWHEEL, pt, wParam, lParam);
            return false;
        }
        case WM_KEYDOWN:
            if (m_pFocus) FireEvent(m_pFocus, UIEVENT_KEYDOWN, m_ptLastMousePos, wParam, lParam);
            return false;
        case WM_SETCURSOR: {
            // Borders and native child windows keep their own cursors.
            if (LOWORD(lParam) != HTCLIENT || reinterpret_cast<HWND>(wParam) != m_hWndPaint) return false;
            POINT pt;
            GetCursorPos(&pt);
            ScreenToClient(m_hWndPaint, &pt);
            UpdateLayout();
            CControlUI* control = FindControl(pt);
            if (control && control->IsEnabled() && (control->GetControlFlags() & UIFLAG_SETCURSOR)) {
                ::SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
                lRes = TRUE;
                return true;
            }
            return false;
        }
        case WM_COMMAND:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC: {
            // Menus and accelerators send WM_COMMAND with a zero lParam; otherwise it is the
            // handle of the native child, which leads to the control that registered it.
            if (!lParam) return false;
            auto it = m_nativeWindows.find(reinterpret_cast<HWND>(lParam));
            if (it == m_nativeWindows.end()) return false;
            return it->second->HandleNativeMessage(uMsg, wParam, lParam, lRes);
        }
        case WM_DESTROY:
            HideToolTip();
            if (GetCapture() == m_hWndPaint) ReleaseCapture();
            return false;
        case WM_NCDESTROY:
            // The last message a window gets, so the link is cut here and not at WM_DESTROY, when
            // child windows still exist.
            OnWindowGone();
            return false;
        default:
            return false;
    }
}

}  // namespace DuiLib
