#pragma once

#include <windows.h>

namespace DuiLib {

// Window styles the skinned windows are usually created with.
constexpr DWORD UI_WNDSTYLE_CONTAINER = 0;
constexpr DWORD UI_WNDSTYLE_FRAME = WS_VISIBLE | WS_OVERLAPPEDWINDOW;
constexpr DWORD UI_WNDSTYLE_CHILD = WS_VISIBLE | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr DWORD UI_WNDSTYLE_DIALOG =
    WS_VISIBLE | WS_POPUPWINDOW | WS_CAPTION | WS_DLGFRAME | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr DWORD UI_WNDSTYLE_EX_FRAME = WS_EX_WINDOWEDGE;
constexpr DWORD UI_WNDSTYLE_EX_DIALOG = WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME;
constexpr UINT UI_CLASSSTYLE_CONTAINER = 0;
constexpr UINT UI_CLASSSTYLE_FRAME = CS_VREDRAW | CS_HREDRAW;
constexpr UINT UI_CLASSSTYLE_CHILD = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
constexpr UINT UI_CLASSSTYLE_DIALOG = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;

// Notification types (TNotifyUI::sType).
constexpr const wchar_t* DUI_MSGTYPE_CLICK = L"click";
constexpr const wchar_t* DUI_MSGTYPE_SELECTCHANGED = L"selectchanged";
constexpr const wchar_t* DUI_MSGTYPE_ITEMSELECT = L"itemselect";
constexpr const wchar_t* DUI_MSGTYPE_VALUECHANGED = L"valuechanged";
constexpr const wchar_t* DUI_MSGTYPE_MOVEVALUECHANGED = L"movevaluechanged";
constexpr const wchar_t* DUI_MSGTYPE_SETFOCUS = L"setfocus";
constexpr const wchar_t* DUI_MSGTYPE_KILLFOCUS = L"killfocus";
constexpr const wchar_t* DUI_MSGTYPE_TEXTCHANGED = L"textchanged";
constexpr const wchar_t* DUI_MSGTYPE_DROPDOWN = L"dropdown";

// Control flags (CControlUI::GetControlFlags).
constexpr UINT UIFLAG_TABSTOP = 0x01;    // takes the keyboard focus on a click
constexpr UINT UIFLAG_SETCURSOR = 0x02;  // shows the hand cursor

// Button and option states.
constexpr UINT UISTATE_FOCUSED = 0x01;
constexpr UINT UISTATE_SELECTED = 0x02;
constexpr UINT UISTATE_DISABLED = 0x04;
constexpr UINT UISTATE_HOT = 0x08;
constexpr UINT UISTATE_PUSHED = 0x10;
constexpr UINT UISTATE_CAPTURED = 0x40;

// Events the paint manager hands to CControlUI::DoEvent.
enum EVENTTYPE_UI {
    UIEVENT__FIRST = 1,
    UIEVENT_MOUSEMOVE,
    UIEVENT_MOUSELEAVE,
    UIEVENT_MOUSEENTER,
    UIEVENT_MOUSEHOVER,
    UIEVENT_BUTTONDOWN,
    UIEVENT_BUTTONUP,
    UIEVENT_DBLCLICK,
    UIEVENT_SCROLLWHEEL,
    UIEVENT_KEYDOWN,
    UIEVENT_SETFOCUS,
    UIEVENT_KILLFOCUS,
    UIEVENT_SETCURSOR,
    UIEVENT__LAST,
};

}  // namespace DuiLib
