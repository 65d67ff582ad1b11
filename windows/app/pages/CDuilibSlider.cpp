#include "windows/app/pages/CDuilibSlider.h"

namespace {

// Finds (once), styles with a list read afresh, and shows or hides; the list applied, or empty.
std::wstring BindFresh(DuiLib::CControlUI*& control, LPCWSTR name, const char* section, const char* key,
                       bool visible)
{
    DuiLib::CPaintManagerUI* pm = GetMainPaintManager();
    if (pm == nullptr) return {};
    if (control == nullptr && name != nullptr) {
        control = pm->FindControl(name);
        if (control == nullptr) NoteBindingMiss(name);
    }
    if (control == nullptr) return {};
    std::wstring list;
    if (visible) {
        list = StyleListOf(section, key);
        if (!list.empty()) control->ApplyAttributeList(list.c_str());
    }
    control->SetVisible(visible);
    return list;
}

}  // namespace

void CDuilibSlider::Place(DuiLib::CControlUI* control, const std::wstring& list)
{
    RECT rc = ParseAttributePos(list, L"pos");
    rc.right = rc.left + ParseAttributeInt(list, L"width");
    rc.bottom = rc.top + ParseAttributeInt(list, L"height");
    control->SetPos(rc);
}

void CDuilibSlider::Init(LPCWSTR name, const char* section, const char* key, bool visible)
{
    if (!Bind(name, section, key, visible, false)) return;
    if (visible) Place(m_pControl, m_attributes);
}

void CDuilibSlider::InitFill(LPCWSTR name, const char* section, const char* key, bool visible)
{
    const std::wstring list = BindFresh(m_pFill, name, section, key, visible);
    if (visible && m_pFill) Place(m_pFill, list);
}

void CDuilibSlider::InitSlider(LPCWSTR name, const char* section, const char* key, bool visible)
{
    BindFresh(m_pSlider, name, section, key, visible);
}

DuiLib::CSliderUI* CDuilibSlider::Slider() const
{
    return m_pSlider ? static_cast<DuiLib::CSliderUI*>(m_pSlider->GetInterface(L"Slider")) : nullptr;
}

void CDuilibSlider::SetMinValue(int value)
{
    if (auto* slider = Slider()) slider->SetMinValue(value);
}

void CDuilibSlider::SetMaxValue(int value)
{
    if (auto* slider = Slider()) slider->SetMaxValue(value);
}

int CDuilibSlider::GetValue() const
{
    auto* slider = Slider();
    return slider ? slider->GetValue() : 0;
}

void CDuilibSlider::SetValue(int value)
{
    auto* slider = Slider();
    if (slider == nullptr) return;
    const int min = slider->GetMinValue();
    const int max = slider->GetMaxValue();
    if (max == min) return;
    if (value < min) value = min;
    if (value > max) value = max;
    if (m_pControl && m_pFill) {
        const RECT track = m_pControl->GetPos();
        RECT fill = m_pFill->GetPos();
        fill.right = fill.left + static_cast<LONG>(static_cast<long long>(track.right - track.left) *
                                                   (value - min) / (max - min));
        m_pFill->SetPos(fill);
    }
    slider->SetValue(value);
}

void CDuilibSlider::SetToolTip(const std::wstring& text)
{
    if (m_pSlider) m_pSlider->SetToolTip(text.c_str());
}

void CDuilibSlider::SetVisible(bool visible)
{
    if (m_pControl && m_pFill && m_pSlider) m_pSlider->SetVisible(visible);
}
