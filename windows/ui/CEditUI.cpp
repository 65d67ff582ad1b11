/*
 * A text field that paints itself like a label until it gets the focus, and then puts a native
 * EDIT window over its text area. m_hEdit tells the two states apart: it is set while the EDIT is
 * in use. Typing comes back through HandleNativeMessage into m_sText, and losing the focus reads
 * the text once more and removes the EDIT. Setters store the value in a member and pass it on to a
 * live EDIT, so that the next one created starts from the same settings.
 */
#include "windows/ui/CEditUI.h"

#include <cwchar>

#include "windows/ui/CPaintManagerUI.h"
#include "windows/ui/CRenderEngine.h"

namespace DuiLib {

CEditUI::CEditUI() { m_rcTextPadding = {4, 3, 4, 3}; }

CEditUI::~CEditUI()
{
    if (m_hEdit) {
        // Unregistered first, so that messages from the EDIT no longer lead to a control being
        // destroyed.
        if (m_pManager) m_pManager->UnregisterNativeWindow(m_hEdit);
        // A window can be destroyed only by the thread that created it. From another thread
        // WM_CLOSE is posted instead, and its default handling destroys the EDIT there.
        if (m_pManager && !m_pManager->IsOwnerThread()) {
            PostMessageW(m_hEdit, WM_CLOSE, 0, 0);
        } else {
            DestroyWindow(m_hEdit);
        }
    }
    if (m_hEditBrush) DeleteObject(m_hEditBrush);
}

LPCWSTR CEditUI::GetClass() const { return L"EditUI"; }

void* CEditUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"Edit") == 0) return this;
    return CLabelUI::GetInterface(pstrName);
}

UINT CEditUI::GetControlFlags() const { return IsEnabled() ? UIFLAG_TABSTOP : 0; }

void CEditUI::SetText(LPCWSTR pstrText)
{
    // Copied at once, because the caller's buffer may be gone by the time a posted call runs. Null
    // becomes empty text.
    CDuiString text(pstrText);
    // From another thread this same setter is posted; when it runs again on the window's thread,
    // RunOnOwner gives false and the rest is carried out.
    if (RunOnOwner([this, text] { SetText(text.c_str()); })) return;
    m_sText = text;
    if (m_hEdit) {
        // The EDIT sends EN_CHANGE before SetWindowTextW returns. The flag keeps
        // HandleNativeMessage from reporting text set by the program as typing.
        m_bSettingText = true;
        SetWindowTextW(m_hEdit, m_sText.c_str());
        m_bSettingText = false;
    }
    Invalidate();
}

void CEditUI::SetReadOnly(bool bReadOnly)
{
    if (RunOnOwner([this, bReadOnly] { SetReadOnly(bReadOnly); })) return;
    m_bReadOnly = bReadOnly;
    if (m_hEdit) SendMessageW(m_hEdit, EM_SETREADONLY, bReadOnly ? TRUE : FALSE, 0);
    Invalidate();
}

void CEditUI::SetMaxChar(UINT uMax)
{
    if (RunOnOwner([this, uMax] { SetMaxChar(uMax); })) return;
    m_uMaxChar = uMax;
    // The limit holds for what the user enters, not for text already present or set by the
    // program. Zero selects the EDIT's own maximum.
    if (m_hEdit) SendMessageW(m_hEdit, EM_LIMITTEXT, m_uMaxChar, 0);
}

void CEditUI::SetPasswordMode(bool bPasswordMode)
{
    if (RunOnOwner([this, bPasswordMode] { SetPasswordMode(bPasswordMode); })) return;
    m_bPasswordMode = bPasswordMode;
    // A zero character turns masking off and shows the text.
    if (m_hEdit) SendMessageW(m_hEdit, EM_SETPASSWORDCHAR, bPasswordMode ? L'*' : 0, 0);
    Invalidate();
}

void CEditUI::SetNumberOnly(bool bNumberOnly)
{
    if (RunOnOwner([this, bNumberOnly] { SetNumberOnly(bNumberOnly); })) return;
    m_bNumberOnly = bNumberOnly;
    if (m_hEdit) {
        LONG_PTR style = GetWindowLongPtrW(m_hEdit, GWL_STYLE);
        // Changes just the one style bit. It filters typed characters and does not check the text
        // already there.
        SetWindowLongPtrW(m_hEdit, GWL_STYLE, bNumberOnly ? (style | ES_NUMBER) : (style & ~ES_NUMBER));
    }
}

CDuiString CEditUI::GetTipValue() const { return ReadOnOwner(m_sTipValue); }

// The pointer becomes a CDuiString when it is passed, so a posted call carries its own copy.
void CEditUI::SetTipValue(LPCWSTR pStrTipValue) { SetAndInvalidate(m_sTipValue, pStrTipValue); }

void CEditUI::SetTipValueColor(DWORD dwColor) { SetAndInvalidate(m_dwTipValueColor, dwColor); }

void CEditUI::SetNativeEditBkColor(DWORD dwBkColor)
{
    if (RunOnOwner([this, dwBkColor] { SetNativeEditBkColor(dwBkColor); })) return;
    m_dwEditBkColor = dwBkColor;
    // Repainting makes the EDIT ask for its colours again, which is when the new one is picked up.
    if (m_hEdit) InvalidateRect(m_hEdit, nullptr, TRUE);
}

// Starts from the label's text area. The font can be measured only with a paint DC; without one
// the full height is used.
RECT CEditUI::GetNativeRect() const
{
    RECT rc = GetTextRect();
    // A single-line EDIT draws at its top: give it one line's height, centred.
    if (m_pManager && m_pManager->GetPaintDC()) {
        HDC hdc = m_pManager->GetPaintDC();
        HGDIOBJ old = SelectObject(hdc, m_pManager->GetFont(m_iFont));
        TEXTMETRICW tm{};
        GetTextMetricsW(hdc, &tm);
        SelectObject(hdc, old);
        // With a font height of 16 the line is 18, so an area 30 high moves its top down by (30 -
        // 18) / 2 = 6 and keeps 18 of height.
        const LONG line = tm.tmHeight + 2;
        if (line < rc.bottom - rc.top) {
            rc.top += (rc.bottom - rc.top - line) / 2;
            rc.bottom = rc.top + line;
        }
    }
    // Padding larger than the control can turn the rectangle inside out; this gives it zero size
    // instead of a negative one.
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    return rc;
}

CDuiString CEditUI::ReadNativeText() const
{
    if (!m_hEdit) return m_sText;
    int length = GetWindowTextLengthW(m_hEdit);
    // The reported length leaves out the terminator, which GetWindowTextW also writes. The length
    // may exceed the real text, so the string is cut to what was copied.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    int copied = GetWindowTextW(m_hEdit, text.data(), length + 1);
    text.resize(copied > 0 ? copied : 0);
    return text;
}

void CEditUI::CreateNativeEdit()
{
    if (m_hEdit || !m_pManager || !m_pManager->GetPaintWindow()) return;
    // WS_VISIBLE is left out so that the font, limit and mask are in place before the EDIT is
    // first shown.
    DWORD style = WS_CHILD | ES_AUTOHSCROLL;
    if (m_bReadOnly) style |= ES_READONLY;
    if (m_bPasswordMode) style |= ES_PASSWORD;
    if (m_bNumberOnly) style |= ES_NUMBER;
    if (m_uTextStyle & DT_CENTER) style |= ES_CENTER;
    if (m_uTextStyle & DT_RIGHT) style |= ES_RIGHT;
    const RECT rc = GetNativeRect();
    m_bSettingText = true;
    m_hEdit = CreateWindowExW(0, L"EDIT", m_sText.c_str(), style, rc.left, rc.top, rc.right - rc.left,
                              rc.bottom - rc.top, m_pManager->GetPaintWindow(), nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (!m_hEdit) {
        m_bSettingText = false;
        return;
    }
    // Registered before it is shown and focused, so that its colour requests and notifications
    // reach this control from the start.
    m_pManager->RegisterNativeWindow(m_hEdit, this);
    SendMessageW(m_hEdit, WM_SETFONT, reinterpret_cast<WPARAM>(m_pManager->GetFont(m_iFont)), FALSE);
    SendMessageW(m_hEdit, EM_LIMITTEXT, m_uMaxChar, 0);
    if (m_bPasswordMode) SendMessageW(m_hEdit, EM_SETPASSWORDCHAR, L'*', 0);
    m_bSettingText = false;
    ShowWindow(m_hEdit, SW_SHOW);
    ::SetFocus(m_hEdit);
    // Equal start and end select nothing and put the caret after the last character.
    const int length = GetWindowTextLengthW(m_hEdit);
    SendMessageW(m_hEdit, EM_SETSEL, length, length);
    Invalidate();
}

// The order matters. The text is read while m_hEdit is still set, since ReadNativeText otherwise
// returns the old m_sText. The member is then cleared before hiding and moving the focus, so that
// a nested call caused by either returns at once.
void CEditUI::DestroyNativeEdit()
{
    if (!m_hEdit) return;
    // The posted destruction captures this local handle and not the control, which may be gone by
    // then.
    HWND hEdit = m_hEdit;
    m_sText = ReadNativeText();
    m_hEdit = nullptr;
    m_pManager->UnregisterNativeWindow(hEdit);
    // The window takes the focus back only if the EDIT had it; otherwise it would be pulled away
    // from where the user went.
    const bool hadFocus = ::GetFocus() == hEdit;
    ShowWindow(hEdit, SW_HIDE);
    if (hadFocus) ::SetFocus(m_pManager->GetPaintWindow());
    // This may run inside the EDIT's own focus notification: destroy it once that has returned.
    m_pManager->Post([hEdit] { DestroyWindow(hEdit); });
    Invalidate();
}

void CEditUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    if (RunOnOwner([this, rc, bNeedInvalidate] { SetPos(rc, bNeedInvalidate); })) return;
    CLabelUI::SetPos(rc, bNeedInvalidate);
    if (m_hEdit) {
        // Taken after the base class has stored the new place, from which the text area is worked
        // out.
        const RECT native = GetNativeRect();
        SetWindowPos(m_hEdit, nullptr, native.left, native.top, native.right - native.left,
                     native.bottom - native.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CEditUI::SetEnabled(bool bEnable)
{
    if (RunOnOwner([this, bEnable] { SetEnabled(bEnable); })) return;
    CLabelUI::SetEnabled(bEnable);
    // A disabled field must not go on taking input, so it gives up the focus.
    if (!bEnable && IsFocused()) m_pManager->SetFocus(nullptr);
}

void CEditUI::DoEvent(TEventUI& event)
{
    switch (event.Type) {
        case UIEVENT_SETFOCUS:
            // A disabled field may receive the event but gets no EDIT.
            if (IsEnabled()) CreateNativeEdit();
            return;
        case UIEVENT_KILLFOCUS:
            DestroyNativeEdit();
            return;
        default:
            CLabelUI::DoEvent(event);
    }
}

void CEditUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    // Null is ruled out before the strings are used or posted. Names not known here go on to
    // CLabelUI.
    if (!pstrName || !pstrValue || RunAttributeOnOwner(pstrName, pstrValue)) return;
    const std::wstring name = pstrName;
    DWORD color = 0;
    if (name == L"readonly") {
        SetReadOnly(CRenderEngine::ParseBool(pstrValue));
    } else if (name == L"maxchar") {
        SetMaxChar(static_cast<UINT>(_wtoi(pstrValue)));
    } else if (name == L"password") {
        SetPasswordMode(CRenderEngine::ParseBool(pstrValue));
    } else if (name == L"numberonly") {
        SetNumberOnly(CRenderEngine::ParseBool(pstrValue));
    } else if (name == L"tipvalue") {
        SetTipValue(pstrValue);
    } else if (name == L"tipvaluecolor") {
        if (CRenderEngine::ParseColor(pstrValue, color)) SetTipValueColor(color);
    } else if (name == L"nativebkcolor") {
        if (CRenderEngine::ParseColor(pstrValue, color)) SetNativeEditBkColor(color);
    } else {
        CLabelUI::SetAttribute(pstrName, pstrValue);
    }
}

void CEditUI::PaintText(HDC hDC)
{
    // The EDIT draws the text itself while it exists.
    if (m_hEdit) return;
    // The tip comes before the password test, so an empty password field still shows it.
    if (m_sText.empty()) {
        if (!m_sTipValue.empty()) DrawLabelText(hDC, m_sTipValue.c_str(), m_dwTipValueColor);
        return;
    }
    if (m_bPasswordMode) {
        // One star for each wide character: "abc" is drawn as "***".
        std::wstring masked(m_sText.size(), L'*');
        DrawLabelText(hDC, masked.c_str(), ResolveTextColor(m_dwTextColor));
        return;
    }
    CLabelUI::PaintText(hDC);
}

bool CEditUI::HandleNativeMessage(UINT uMsg, WPARAM wParam, LPARAM, LRESULT& lRes)
{
    if (uMsg == WM_COMMAND) {
        const WORD code = HIWORD(wParam);
        if (code == EN_CHANGE && !m_bSettingText && m_hEdit) {
            CDuiString text = ReadNativeText();
            // Compared first, so that a notification which leaves the text as it was raises no
            // event. m_sText is updated before listeners are told, so they read the new text.
            if (text != m_sText) {
                m_sText = text;
                if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
            }
        } else if (code == EN_KILLFOCUS && m_pManager && IsFocused()) {
            // The typing went elsewhere (another control, window or program): leave the field.
            m_pManager->SetFocus(nullptr);
        }
        // Other notification codes are also reported as handled.
        lRes = 0;
        return true;
    }
    // A read-only EDIT asks with WM_CTLCOLORSTATIC instead of WM_CTLCOLOREDIT.
    if (uMsg == WM_CTLCOLOREDIT || uMsg == WM_CTLCOLORSTATIC) {
        HDC hdc = reinterpret_cast<HDC>(wParam);
        // A colour counts as set when its top byte is not zero. The EDIT's own colour comes first,
        // then the control's background, then opaque white: 0 and 0xFFEEEEEE give 0xFFEEEEEE.
        DWORD bk = m_dwEditBkColor > 0x00FFFFFF ? m_dwEditBkColor
                                                : (m_dwBackColor > 0x00FFFFFF ? m_dwBackColor : 0xFFFFFFFF);
        // The system does not free a brush returned here, so one is kept and replaced only when
        // the colour changes.
        if (!m_hEditBrush || m_dwEditBrushColor != bk) {
            if (m_hEditBrush) DeleteObject(m_hEditBrush);
            m_hEditBrush = CreateSolidBrush(CRenderEngine::ToColorRef(bk));
            m_dwEditBrushColor = bk;
        }
        ::SetTextColor(hdc, CRenderEngine::ToColorRef(ResolveTextColor(m_dwTextColor)));
        ::SetBkColor(hdc, CRenderEngine::ToColorRef(bk));
        lRes = reinterpret_cast<LRESULT>(m_hEditBrush);
        return true;
    }
    return false;
}

}  // namespace DuiLib
