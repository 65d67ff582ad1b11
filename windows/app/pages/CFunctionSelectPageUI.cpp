#include "windows/app/pages/CFunctionSelectPageUI.h"

#include <string>

#include "windows/app/functions/CPresenterService.h"
#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/ConfigFile.h"
#include "windows/app/util/MainWindowMessages.h"
#include "windows/device/KMBLog.h"

namespace {

constexpr const char* kStyle = "funsel_style";
constexpr DWORD kEnabledName = 0xFFFFFFFF;
constexpr DWORD kDisabledName = 0xFF828282;
constexpr int kScreenshot = 6;
constexpr int kAnnotation = 5;
constexpr int kLowVersion = 1;
constexpr const char* kNameKeys[5] = {"function_searchlight", "function_laser", "function_magnify",
                                      "function_postil", "function_sceenshot"};

std::wstring RowName(const wchar_t* part, int row)
{
    return L"SelFun_" + std::wstring(part) + std::to_wstring(row + 1);
}

std::string RowKey(const char* part, int row)
{
    return "funsel_style_" + std::string(part) + std::to_string(row + 1);
}

// Controls that never show: the mouse row is fixed, the second row cannot move up, the last two
// cannot move down.
bool AlwaysHidden(const wchar_t* part, int row)
{
    const std::wstring name = RowName(part, row);
    return name == L"SelFun_Up1" || name == L"SelFun_Down1" || name == L"SelFun_Select1" ||
           name == L"SelFun_Up2" || name == L"SelFun_Down5" || name == L"SelFun_Down6";
}

}  // namespace

const std::wstring& CFunctionSelectPageUI::FunctionName(int id)
{
    if (id < 2 || id > 6) return m_empty;
    std::wstring& name = m_names[id - 2];
    if (name.empty()) name = CLanguageConfig::GetString("funsel", kNameKeys[id - 2]);
    return name;
}

void CFunctionSelectPageUI::ShowRow(int row, bool show)
{
    m_bk[row].Init(RowName(L"bk", row).c_str(), kStyle, RowKey("bk", row).c_str(), show);
    m_number[row].Init(RowName(L"Number", row).c_str(), kStyle, RowKey("Number", row).c_str(), show);
    m_text[row].Init(RowName(L"Text", row).c_str(), kStyle, RowKey("Text", row).c_str(), show);
    m_tip[row].Init(RowName(L"ToolTip", row).c_str(), kStyle, RowKey("ToolTip", row).c_str(), show);
    m_select[row].Init(RowName(L"Select", row).c_str(), kStyle, RowKey("Select", row).c_str(),
                       show && !AlwaysHidden(L"Select", row));
    m_up[row].Init(RowName(L"Up", row).c_str(), kStyle, RowKey("Up", row).c_str(),
                   show && !AlwaysHidden(L"Up", row));
    m_down[row].Init(RowName(L"Down", row).c_str(), kStyle, RowKey("Down", row).c_str(),
                     show && !AlwaysHidden(L"Down", row));
}

void CFunctionSelectPageUI::Show(bool show)
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    if (show) config->SetCurrentPage(0);
    for (int row = 0; row < kRows; ++row) ShowRow(row, show);
    m_title.Init(L"SelFun_SelectText1", kStyle, "funsel_style_Select5", show);
    m_hotKeyLabel.Init(L"HotKey_Setting", kStyle, "funsel_style_HotKey_Setting", false);
    m_hotKeyCombo.Init(L"HotKey_Combox", kStyle, "funsel_style_HotKey_Combox", false);
    m_reset.Init(L"SelFun_Reset", kStyle, "funsel_style_Reset", show);
    m_bShown = show;
    if (!show) return;

    m_title.SetText("funsel", "function_choose_title");
    m_hotKeyLabel.SetText("funsel", "function_hot_key_setting");
    m_text[0].SetText("funsel", "function_mouse");
    m_reset.SetText("funsel", "function_style_Reset");
    RefreshRows();

    m_hotKeyCombo.RemoveAll();
    for (int id = 2; id <= 4; ++id) m_hotKeyCombo.AddItem(FunctionName(id));
    m_hotKeyCombo.AddItem(CLanguageConfig::GetString("funsel", "function_postil"));
    m_hotKeyCombo.SelectItem(config->GetHotKey() - 2);
    // The connected kind's rows at every showing: the connection's message usually came while another
    // tab showed, and binding above showed the reset whatever the kind.
    const bool mouse = config->IsMouseDevice();
    m_hotKeyLabel.SetVisible(mouse);
    m_hotKeyCombo.SetVisible(mouse);
    m_reset.SetVisible(!mouse);
}

void CFunctionSelectPageUI::RefreshRows()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    for (int row = 0; row < kRows; ++row) {
        const int id = config->GetSelValueAt(row);
        if (id >= 2 && id <= 6) m_text[row].SetTextDirect(FunctionName(id));
        const bool enabled = config->GetIsUsedAt(row) == 1;
        if (!enabled && id == kScreenshot) {
            for (CDuilibBinder* control :
                 {static_cast<CDuilibBinder*>(&m_bk[row]), static_cast<CDuilibBinder*>(&m_number[row]),
                  static_cast<CDuilibBinder*>(&m_text[row]), static_cast<CDuilibBinder*>(&m_tip[row]),
                  static_cast<CDuilibBinder*>(&m_select[row]), static_cast<CDuilibBinder*>(&m_up[row]),
                  static_cast<CDuilibBinder*>(&m_down[row])}) {
                control->SetVisible(false);
            }
            continue;
        }
        // A row hidden for a disabled screenshot shows again once it holds something else.
        if (m_bShown && m_bk[row].IsBound() && !m_bk[row].GetControl()->IsVisible()) ShowRow(row, true);
        if (enabled) {
            m_select[row].SetNormalImage(L"file='button\\FunctionSet\\on.png'");
            m_text[row].SetTextColor(kEnabledName);
            m_tip[row].SetTextDirect(L"");
            m_up[row].SetNormalImage(L"file='button\\FunctionSet\\Up3.png'");
            m_up[row].SetEnabled(true);
            m_down[row].SetNormalImage(L"file='button\\FunctionSet\\Down3.png'");
            m_down[row].SetEnabled(true);
            m_bk[row].SetBkImage(L"file='Setting\\bk2.png'");
        } else {
            if (m_disabledText.empty())
                m_disabledText = CLanguageConfig::GetString("funsel", "function_status_unable");
            m_tip[row].SetTextDirect(m_disabledText);
            m_select[row].SetNormalImage(L"file='button\\FunctionSet\\off.png'");
            m_text[row].SetTextColor(kDisabledName);
            m_up[row].SetNormalImage(L"file='button\\FunctionSet\\Up1.png'");
            m_up[row].SetEnabled(false);
            m_down[row].SetNormalImage(L"file='button\\FunctionSet\\Down1.png'");
            m_down[row].SetEnabled(false);
            m_bk[row].SetBkImage(L"file='Setting\\bk1.png'");
        }
    }
}

void CFunctionSelectPageUI::OnClick(DuiLib::TNotifyUI& msg)
{
    if (msg.pSender == nullptr) return;
    const std::wstring name = msg.pSender->GetName().c_str();
    if (msg.sType == L"itemselect") {
        if (name != L"HotKey_Combox") return;
        const int index = m_hotKeyCombo.GetCurSel();
        CPresenterConfig::GetInstance()->SetHotKey(index + 2, true);
        WriteLog(KMB_LOG_DEBUG, "CFunctionSelectPageUI::OnClick %d", index);
        return;
    }
    if (msg.sType != L"click") return;
    struct Move {
        const wchar_t* name;
        int a;
        int b;
    };
    static constexpr Move kMoves[] = {
        {L"SelFun_Down2", 1, 2}, {L"SelFun_Up3", 2, 1},   {L"SelFun_Down3", 2, 3}, {L"SelFun_Up4", 3, 2},
        {L"SelFun_Down4", 3, 4}, {L"SelFun_Down5", 4, 5}, {L"SelFun_Up5", 4, 3},   {L"SelFun_Up6", 5, 4}};
    for (const Move& move : kMoves) {
        if (name == move.name) {
            SwapRows(move.a, move.b);
            return;
        }
    }
    for (int row = 0; row < kRows; ++row) {
        if (name == RowName(L"Select", row)) {
            ToggleRow(row);
            return;
        }
    }
    if (name == L"SelFun_Reset") Reset();
}

void CFunctionSelectPageUI::SwapRows(int a, int b)
{
    if (a > 0 && b > 0 && a < kRows && b < kRows) {
        CPresenterConfig* config = CPresenterConfig::GetInstance();
        const int idA = config->GetSelValueAt(a);
        const int idB = config->GetSelValueAt(b);
        config->SetSelValueAt(a, static_cast<char>('0' + idB));
        config->SetSelValueAt(b, static_cast<char>('0' + idA));
        if (a != b) {
            // The enable digits belong to the positions: they move with the functions.
            const int usedA = config->GetIsUsedAt(a);
            const int usedB = config->GetIsUsedAt(b);
            config->SetIsUsedAt(a, static_cast<char>('0' + usedB));
            config->SetIsUsedAt(b, static_cast<char>('0' + usedA));
        }
    }
    Save();
}

void CFunctionSelectPageUI::ToggleRow(int row)
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    config->SetIsUsedAt(row, config->GetIsUsedAt(row) == 1 ? '0' : '1');
    Save();
}

void CFunctionSelectPageUI::Reset()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    for (int row = 0; row < kRows; ++row) config->SetIsUsedAt(row, row == kRows - 1 ? '0' : '1');
    for (int row = 1; row < kRows; ++row) config->SetSelValueAt(row, static_cast<char>('1' + row));
    Save();
}

void CFunctionSelectPageUI::Save()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    char order[7] = {};
    char enable[7] = {};
    config->GetSelValue(order);
    config->GetIsUsed(enable);
    WriteSelValue(order);
    WriteIsUsed(enable);
    RefreshRows();
    if (CPresenterService* service = CPresenterService::GetInstance()) service->ExitCurrentMode(1);
}

LRESULT CFunctionSelectPageUI::HandleCustomMessage(UINT uMsg, WPARAM, LPARAM, BOOL&)
{
    if (uMsg == WM_ON_DEVICE_CONNECTED) SwitchVersion();
    return 0;
}

void CFunctionSelectPageUI::SwitchVersion()
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    const bool low = config->GetDeviceVersion() == kLowVersion;
    WriteLog(KMB_LOG_INFO, low ? "CFunctionSelectPageUI::SwitchVersion() KMB_LOW_VERSION"
                               : "CFunctionSelectPageUI::SwitchVersion() KMB_HIGHT_VERSION");
    const bool mouse = config->IsMouseDevice();
    m_hotKeyLabel.SetVisible(m_bShown && mouse);
    m_hotKeyCombo.SetVisible(m_bShown && mouse);
    m_reset.SetVisible(m_bShown && config->IsPresenterDevice());

    char order[7] = {};
    ReadSelValue(order, sizeof(order));
    for (int i = 0; i < kRows; ++i) config->SetSelValueAt(i, order[i]);
    config->LoadIsUsed();

    for (int row = 0; row < kRows; ++row) {
        if (config->GetSelValueAt(row) != kAnnotation) continue;
        if (low) config->SetIsUsedAt(row, '0');
        m_select[row].SetEnabled(!low);
        break;
    }
    RefreshRows();
}
