#include "windows/app/pages/CDuilibBinder.h"

#include <cwchar>

#include "windows/app/settings/CLanguageConfig.h"

namespace {

DuiLib::CPaintManagerUI* g_mainPaintManager = nullptr;
std::vector<std::wstring> g_misses;

// The value of the wanted pair; false when the scan ends or breaks before it.
bool FindAttribute(const std::wstring& list, const wchar_t* name, std::wstring& value)
{
    size_t at = 0;
    while (at < list.size()) {
        const size_t equals = list.find(L'=', at);
        if (equals == std::wstring::npos) return false;
        const std::wstring key = list.substr(at, equals - at);
        if (equals + 1 >= list.size() || list[equals + 1] != L'"') return false;
        const size_t close = list.find(L'"', equals + 2);
        if (close == std::wstring::npos) return false;
        if (key == name) {
            value = list.substr(equals + 2, close - equals - 2);
            return true;
        }
        if (close + 1 >= list.size() || list[close + 1] != L' ') return false;
        at = close + 2;
    }
    return false;
}

}  // namespace

std::vector<std::wstring> TakeBindingMisses()
{
    std::vector<std::wstring> misses;
    misses.swap(g_misses);
    return misses;
}

void NoteBindingMiss(const std::wstring& what) { g_misses.push_back(what); }

std::wstring StyleListOf(const char* section, const char* key)
{
    std::wstring list = CLanguageConfig::GetString(section, key);
    if (list.empty()) {
        const std::string where = std::string(section ? section : "") + "/" + (key ? key : "");
        NoteBindingMiss(std::wstring(where.begin(), where.end()));
    }
    return list;
}

void SetMainPaintManager(DuiLib::CPaintManagerUI* pm) { g_mainPaintManager = pm; }

DuiLib::CPaintManagerUI* GetMainPaintManager() { return g_mainPaintManager; }

int ParseAttributeInt(const std::wstring& list, const wchar_t* name)
{
    std::wstring value;
    if (!FindAttribute(list, name, value)) return 0;
    return static_cast<int>(std::wcstol(value.c_str(), nullptr, 10));
}

RECT ParseAttributePos(const std::wstring& list, const wchar_t* name)
{
    std::wstring value;
    if (!FindAttribute(list, name, value)) return RECT{};
    int parts[4] = {};
    const wchar_t* p = value.c_str();
    for (int i = 0; i < 4 && *p; ++i) {
        wchar_t* end = nullptr;
        parts[i] = static_cast<int>(std::wcstod(p, &end));
        p = end;
        while (*p && *p != L',') ++p;
        if (*p == L',') ++p;
    }
    return RECT{parts[0], parts[1], parts[0] + parts[2], parts[1] + parts[3]};
}

bool CDuilibBinder::Bind(LPCWSTR name, const char* section, const char* key, bool visible, bool reset)
{
    DuiLib::CPaintManagerUI* pm = GetMainPaintManager();
    if (pm == nullptr) return false;
    if (m_pControl == nullptr && name != nullptr) {
        m_pControl = pm->FindControl(name);
        if (m_pControl == nullptr) NoteBindingMiss(name);
    }
    if (m_pControl == nullptr) return false;
    if (reset) m_attributes.clear();
    if (visible && m_attributes.empty()) m_attributes = StyleListOf(section, key);
    if (visible && !m_attributes.empty()) m_pControl->ApplyAttributeList(m_attributes.c_str());
    m_pControl->SetVisible(visible);
    return true;
}

void CDuilibBinder::SetCaption(const char* section, const char* key, bool reload)
{
    if (m_pControl == nullptr) return;
    if (reload || m_caption.empty()) m_caption = CLanguageConfig::GetString(section, key);
    m_pControl->SetText(m_caption.c_str());
}

void CDuilibBinder::SetTextDirect(const std::wstring& text)
{
    if (m_pControl) m_pControl->SetText(text.c_str());
}

void CDuilibBinder::SetVisible(bool visible)
{
    if (m_pControl) m_pControl->SetVisible(visible);
}

void CDuilibBinder::SetToolTip(const std::wstring& text)
{
    if (m_pControl) m_pControl->SetToolTip(text.c_str());
}
