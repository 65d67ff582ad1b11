#include "windows/app/pages/CDuilibLabel.h"

void CDuilibLabel::Init(LPCWSTR name, const char* section, const char* key, bool visible, bool reset)
{
    Bind(name, section, key, visible, reset);
}

void CDuilibLabel::SetText(const char* section, const char* key, bool reload)
{
    SetCaption(section, key, reload);
}

void CDuilibLabel::SetTextColor(DWORD color)
{
    if (auto* label = As<DuiLib::CLabelUI>(L"Label")) label->SetTextColor(color);
}

void CDuilibLabel::SetBkImage(LPCWSTR image)
{
    if (m_pControl) m_pControl->SetBkImage(image);
}

RECT CDuilibLabel::GetPos() const { return m_pControl ? m_pControl->GetPos() : RECT{}; }

void CDuilibLabel::SetPos(int left, int top, int right, int bottom)
{
    if (m_pControl) m_pControl->SetPos(RECT{left, top, right, bottom});
}

void CDuilibLabel::SetBorderRound(int cx, int cy)
{
    if (m_pControl) m_pControl->SetBorderRound(SIZE{cx, cy});
}
