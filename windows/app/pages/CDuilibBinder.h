// What every control binder of the pages shares: the main window's paint manager the binders look
// their controls up in, the attribute-list parser, and the binding itself (find once, style from the
// language file, show or hide). Main window's thread only.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "windows/ui/UIlib.h"

// Set when the main window is initialised; until then binders bind nothing.
void SetMainPaintManager(DuiLib::CPaintManagerUI* pm);
DuiLib::CPaintManagerUI* GetMainPaintManager();

// name="value" pairs separated by exactly one blank; 0 (or the empty rectangle) when the name is not
// found before the list ends or breaks.
int ParseAttributeInt(const std::wstring& list, const wchar_t* name);
// "x,y,w,h" as {x, y, x + w, y + h}.
RECT ParseAttributePos(const std::wstring& list, const wchar_t* name);

// What binding missed since the last call: control names the skin lacks ("name") and attribute lists the
// language file lacks ("section/key"). A missed binder does nothing, which no page would show.
std::vector<std::wstring> TakeBindingMisses();
void NoteBindingMiss(const std::wstring& what);
// The attribute list of (section, key) from the language file; a missing one is noted.
std::wstring StyleListOf(const char* section, const char* key);

class CDuilibBinder {
public:
    CDuilibBinder() = default;
    virtual ~CDuilibBinder() = default;
    CDuilibBinder(const CDuilibBinder&) = delete;
    CDuilibBinder& operator=(const CDuilibBinder&) = delete;

    bool IsBound() const { return m_pControl != nullptr; }
    DuiLib::CControlUI* GetControl() const { return m_pControl; }

    void SetVisible(bool visible);
    void SetToolTip(const std::wstring& text);
    void SetTextDirect(const std::wstring& text);

protected:
    // Finds the control (once), styles it from (section, key) when visible, and shows or hides it.
    // False when nothing is bound.
    bool Bind(LPCWSTR name, const char* section, const char* key, bool visible, bool reset);
    // Shows the caption of (section, key), fetched once (again when reload is set).
    void SetCaption(const char* section, const char* key, bool reload);
    template <typename T>
    T* As(LPCWSTR interfaceName) const
    {
        return m_pControl ? static_cast<T*>(m_pControl->GetInterface(interfaceName)) : nullptr;
    }

    DuiLib::CControlUI* m_pControl = nullptr;
    std::wstring m_attributes;
    std::wstring m_caption;
};
