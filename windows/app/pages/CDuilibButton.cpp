#include "windows/app/pages/CDuilibButton.h"

void CDuilibButton::Init(LPCWSTR name, const char* section, const char* key, bool visible, bool reset)
{
    Bind(name, section, key, visible, reset);
}

void CDuilibButton::SetText(const char* section, const char* key) { SetCaption(section, key, false); }

void CDuilibButton::SetNormalImage(LPCWSTR image)
{
    if (auto* button = As<DuiLib::CButtonUI>(L"Button")) button->SetNormalImage(image);
}

void CDuilibButton::SetTextColor(DWORD color)
{
    if (auto* button = As<DuiLib::CButtonUI>(L"Button")) button->SetTextColor(color);
}

void CDuilibButton::SetHotTextColor(DWORD color)
{
    if (auto* button = As<DuiLib::CButtonUI>(L"Button")) button->SetHotTextColor(color);
}

void CDuilibButton::SetEnabled(bool enabled)
{
    if (m_pControl) m_pControl->SetEnabled(enabled);
}

bool CDuilibButton::IsEnabled() const { return m_pControl != nullptr && m_pControl->IsEnabled(); }
