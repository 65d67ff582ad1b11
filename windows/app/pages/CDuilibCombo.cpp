#include "windows/app/pages/CDuilibCombo.h"

void CDuilibCombo::Init(LPCWSTR name, const char* section, const char* key, bool visible)
{
    Bind(name, section, key, visible, false);
}

void CDuilibCombo::AddItem(const std::wstring& text)
{
    auto* combo = As<DuiLib::CComboUI>(L"Combo");
    if (combo == nullptr) return;
    auto* item = new DuiLib::CListLabelElementUI;
    item->SetText(text.c_str());
    if (!combo->Add(item)) delete item;
}

void CDuilibCombo::RemoveAll()
{
    if (auto* combo = As<DuiLib::CComboUI>(L"Combo")) combo->RemoveAll();
}

void CDuilibCombo::SelectItem(int index)
{
    if (auto* combo = As<DuiLib::CComboUI>(L"Combo")) combo->SelectItem(index < 0 ? 0 : index, false, false);
}

int CDuilibCombo::GetCurSel() const
{
    auto* combo = As<DuiLib::CComboUI>(L"Combo");
    return combo ? combo->GetCurSel() : 0;
}
