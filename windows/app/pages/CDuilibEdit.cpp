#include "windows/app/pages/CDuilibEdit.h"

void CDuilibEdit::Init(LPCWSTR name, const char* section, const char* key, bool visible)
{
    Bind(name, section, key, visible, false);
}

void CDuilibEdit::SetBkColor(DWORD color)
{
    if (m_pControl) m_pControl->SetBkColor(color);
}

void CDuilibEdit::SetTipValue(const std::wstring& text)
{
    if (auto* edit = As<DuiLib::CEditUI>(L"Edit")) edit->SetTipValue(text.c_str());
}

std::wstring CDuilibEdit::GetText() const
{
    return m_pControl ? std::wstring(m_pControl->GetText().c_str()) : std::wstring();
}

void CDuilibEdit::SetReadOnly(bool readOnly)
{
    if (auto* edit = As<DuiLib::CEditUI>(L"Edit")) edit->SetReadOnly(readOnly);
}
