#pragma once

#include <windows.h>

#include <functional>
#include <type_traits>

#include "windows/ui/CDuiString.h"
#include "windows/ui/TEventUI.h"
#include "windows/ui/UIDefine.h"

namespace DuiLib {

class CPaintManagerUI;

// Base of every windowless control: name, text, place, colours, pictures and attributes.
// Setters called from another thread than the window's own are posted to the window's thread (and
// dropped if the window or the control goes first); getters belong to the window's thread.
class CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    virtual LPCWSTR GetClass() const;
    virtual void* GetInterface(LPCWSTR pstrName);
    virtual UINT GetControlFlags() const;

    CDuiString GetName() const { return m_sName; }
    void SetName(LPCWSTR pstrName);
    virtual CDuiString GetText() const;
    virtual void SetText(LPCWSTR pstrText);
    CDuiString GetToolTip() const;
    void SetToolTip(LPCWSTR pstrText);
    CDuiString GetUserData() const { return m_sUserData; }
    void SetUserData(LPCWSTR pstrText) { m_sUserData = pstrText; }
    UINT_PTR GetTag() const { return m_pTag; }
    void SetTag(UINT_PTR pTag) { m_pTag = pTag; }

    // Place, in client coordinates of the window.
    RECT GetPos() const { return m_rcItem; }
    virtual void SetPos(RECT rc, bool bNeedInvalidate = true);
    int GetWidth() const { return m_rcItem.right - m_rcItem.left; }
    int GetHeight() const { return m_rcItem.bottom - m_rcItem.top; }
    int GetX() const { return m_rcItem.left; }
    int GetY() const { return m_rcItem.top; }
    RECT GetPadding() const { return m_rcPadding; }
    void SetPadding(RECT rcPadding);
    // Offset from the parent's top-left, for floating controls.
    SIZE GetFixedXY() const { return m_cXY; }
    void SetFixedXY(SIZE szXY);
    int GetFixedWidth() const { return m_cxyFixed.cx; }
    void SetFixedWidth(int cx);
    int GetFixedHeight() const { return m_cxyFixed.cy; }
    void SetFixedHeight(int cy);
    bool IsFloat() const { return m_bFloat; }
    void SetFloat(bool bFloat = true);
    virtual SIZE EstimateSize(SIZE szAvailable);

    // Looks.
    DWORD GetBkColor() const { return m_dwBackColor; }
    void SetBkColor(DWORD dwBackColor);
    CDuiString GetBkImage() const;
    void SetBkImage(LPCWSTR pStrImage);
    DWORD GetBorderColor() const { return m_dwBorderColor; }
    void SetBorderColor(DWORD dwBorderColor);
    int GetBorderSize() const { return m_nBorderSize; }
    void SetBorderSize(int nSize);
    SIZE GetBorderRound() const { return m_cxyBorderRound; }
    void SetBorderRound(SIZE cxyRound);
    // The control's pictures drawn whole are scaled once to the size they are drawn at and kept so
    // (skin attribute scaleonce="true"): for pictures of any size, such as the user's own photos, which
    // would otherwise be kept at full size and resampled at every paint.
    bool IsImageScaledOnce() const { return m_bImageScaledOnce; }
    void SetImageScaledOnce(bool bScaledOnce);

    // State.
    virtual bool IsVisible() const { return m_bVisible; }
    virtual void SetVisible(bool bVisible = true);
    virtual bool IsEnabled() const { return m_bEnabled; }
    virtual void SetEnabled(bool bEnable = true);
    bool IsMouseEnabled() const { return m_bMouseEnabled; }
    void SetMouseEnabled(bool bEnable = true) { m_bMouseEnabled = bEnable; }
    bool IsFocused() const;
    void SetFocus();
    virtual bool Activate();

    // Tree.
    CPaintManagerUI* GetManager() const { return m_pManager; }
    CControlUI* GetParent() const { return m_pParent; }
    virtual void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true);
    virtual CControlUI* FindControlByName(LPCWSTR pstrName);
    // The deepest visible, mouse-enabled control at pt; nullptr when none.
    virtual CControlUI* FindControlAt(POINT pt);

    // Attributes as the skins and the language files give them: name="value" pairs.
    virtual void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue);
    void ApplyAttributeList(LPCWSTR pstrList);

    void Invalidate();
    void NeedUpdate();
    void NeedParentUpdate();

    virtual void DoEvent(TEventUI& event);
    virtual void DoPaint(HDC hDC, const RECT& rcPaint);
    virtual void PaintBkColor(HDC hDC);
    virtual void PaintBkImage(HDC hDC);
    virtual void PaintStatusImage(HDC hDC);
    virtual void PaintText(HDC hDC);
    virtual void PaintBorder(HDC hDC);

    // For controls with a native child window: its WM_COMMAND and WM_CTLCOLOR* messages.
    virtual bool HandleNativeMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

protected:
    // From another thread than the window's: posts fn (with the values it captured) to the window's
    // thread and returns true. On the window's thread (or before the window exists): false.
    bool RunOnOwner(std::function<void()> fn);
    // SetAttribute, posted to the window's thread; true when called from another thread.
    bool RunAttributeOnOwner(LPCWSTR pstrName, LPCWSTR pstrValue);
    // The plain setters of looks: on the window's thread, then a repaint.
    template <typename T>
    void SetAndInvalidate(T& member, std::type_identity_t<T> value)
    {
        if (RunOnOwner([this, &member, value] { SetAndInvalidate(member, value); })) return;
        member = value;
        Invalidate();
    }
    // A text member, read on the window's thread; from another thread the read breaks the thread rule
    // (reported) and gives an empty text.
    CDuiString ReadOnOwner(const CDuiString& member) const;
    // Keeps UISTATE_HOT in uState as the mouse enters and leaves; true when the event was one of those.
    bool TrackHot(const TEventUI& event, UINT& uState, bool bEnabledOnly);
    bool DrawImage(HDC hDC, LPCWSTR pStrImage);
    bool DrawImage(HDC hDC, LPCWSTR pStrImage, const RECT& rcClip);
    bool IsOwnerThread() const;

    CPaintManagerUI* m_pManager = nullptr;
    CControlUI* m_pParent = nullptr;
    CDuiString m_sName;
    CDuiString m_sText;
    CDuiString m_sToolTip;
    CDuiString m_sUserData;
    UINT_PTR m_pTag = 0;
    RECT m_rcItem{};
    RECT m_rcPadding{};
    RECT m_rcPaint{};
    SIZE m_cXY{};
    SIZE m_cxyFixed{};
    bool m_bFloat = false;
    bool m_bVisible = true;
    bool m_bEnabled = true;
    bool m_bMouseEnabled = true;
    DWORD m_dwBackColor = 0;
    DWORD m_dwBorderColor = 0;
    int m_nBorderSize = 0;
    SIZE m_cxyBorderRound{};
    bool m_bImageScaledOnce = false;
    CDuiString m_sBkImage;
};

}  // namespace DuiLib
