/*
 * Turns a skin, given as a file or as text, into a tree of controls. Create brings either form to
 * UTF-8 and parses it. It then walks the top level in document order: window attributes, fonts and
 * default lists go to the paint manager, and other elements go to BuildControl, which recurses
 * through their children. Order matters, because default lists are looked up while a control is
 * being built: a Default must stand before the controls it is meant for. Names and values are
 * widened into new strings on the way, so controls are never handed pointers into the parse
 * buffer.
 */
#include "windows/ui/CDialogBuilder.h"

#include <cwchar>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <rapidxml/rapidxml.hpp>
#include <string>
#include <vector>

#include "windows/ui/CButtonUI.h"
#include "windows/ui/CComboUI.h"
#include "windows/ui/CContainerUI.h"
#include "windows/ui/CControlUI.h"
#include "windows/ui/CEditUI.h"
#include "windows/ui/CHorizontalLayoutUI.h"
#include "windows/ui/CLabelUI.h"
#include "windows/ui/CListLabelElementUI.h"
#include "windows/ui/COptionUI.h"
#include "windows/ui/CPaintManagerUI.h"
#include "windows/ui/CProgressUI.h"
#include "windows/ui/CRenderEngine.h"
#include "windows/ui/CSliderUI.h"
#include "windows/ui/CTabLayoutUI.h"
#include "windows/ui/CTextUI.h"
#include "windows/ui/CVerticalLayoutUI.h"
#include "windows/ui/IDialogBuilderCallback.h"

namespace DuiLib {

namespace {

using XmlNode = rapidxml::xml_node<char>;

// The first conversion call measures and the second fills a string of exactly that size. With an
// explicit length no terminator is counted, so two UTF-8 bytes for an accented letter give a
// string of size 1. Empty input returns early because the API treats a length of zero as an error.
std::wstring Widen(const char* text, size_t length)
{
    if (!text || length == 0) return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), wide.data(), n);
    return wide;
}

// The reverse of Widen, with the same measure-then-fill pair of calls.
std::string Narrow(const wchar_t* text, size_t length)
{
    if (!text || length == 0) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), narrow.data(), n, nullptr, nullptr);
    return narrow;
}

// Skins are UTF-8 (with or without a byte-order mark) or UTF-16 with a mark.
std::string ToUtf8(const std::string& bytes)
{
    // The size is tested first, so a file shorter than the mark counts as not having it.
    auto starts = [&](const char* mark, size_t n) {
        return bytes.size() >= n && bytes.compare(0, n, mark, n) == 0;
    };
    if (starts("\xEF\xBB\xBF", 3)) return bytes.substr(3);
    const bool little = starts("\xFF\xFE", 2);
    const bool big = starts("\xFE\xFF", 2);
    if (!little && !big) return bytes;
    std::wstring wide;
    // Starts at 2 to skip the mark and stops before a lone last byte. The bytes 3C 00 after a
    // little-endian mark give 0x3C | (0x00 << 8) = 0x003C, which is '<'; after a big-endian mark
    // the same character is stored as 00 3C.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        // Without the unsigned casts a byte above 0x7F could be sign-extended and overwrite the
        // other half of the unit.
        unsigned char a = static_cast<unsigned char>(bytes[i]);
        unsigned char b = static_cast<unsigned char>(bytes[i + 1]);
        wide.push_back(static_cast<wchar_t>(little ? (a | (b << 8)) : ((a << 8) | b)));
    }
    // The units are converted together, not one at a time, so that surrogate pairs are joined into
    // single characters.
    return Narrow(wide.c_str(), wide.size());
}

// Binary mode keeps line-end translation from shifting the byte pairs of a UTF-16 skin. False
// means the file could not be opened; an empty file succeeds with empty bytes, and Create then
// finds no element in it.
bool ReadFile(const std::wstring& path, std::string& bytes)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::wstring NameOf(const XmlNode* node) { return Widen(node->name(), node->name_size()); }

// Calls fn once per attribute in document order. Both strings are temporaries, so fn must copy
// whatever it wants to keep.
template <typename Fn>
void ForEachAttribute(const XmlNode* node, Fn fn)
{
    for (auto* a = node->first_attribute(); a; a = a->next_attribute()) {
        fn(Widen(a->name(), a->name_size()), Widen(a->value(), a->value_size()));
    }
}

// Names are matched exactly, including case, and unknown ones are ignored. A colour that does not
// parse leaves the manager's present one in place.
void ApplyWindowAttributes(const XmlNode* node, CPaintManagerUI* pm)
{
    ForEachAttribute(node, [pm](const std::wstring& name, const std::wstring& value) {
        RECT rc{};
        SIZE sz{};
        DWORD color = 0;
        if (name == L"size") {
            CRenderEngine::ParseSize(value.c_str(), sz);
            pm->SetInitSize(sz.cx, sz.cy);
        } else if (name == L"caption") {
            CRenderEngine::ParseRect(value.c_str(), rc);
            pm->SetCaptionRect(rc);
        } else if (name == L"roundcorner") {
            CRenderEngine::ParseSize(value.c_str(), sz);
            pm->SetRoundCorner(sz.cx, sz.cy);
        } else if (name == L"alpha") {
            pm->SetTransparent(_wtoi(value.c_str()));
        } else if (name == L"defaultfontcolor") {
            if (CRenderEngine::ParseColor(value.c_str(), color)) pm->SetDefaultFontColor(color);
        } else if (name == L"disabledfontcolor") {
            if (CRenderEngine::ParseColor(value.c_str(), color)) pm->SetDefaultDisabledColor(color);
        }
    });
}

// The attributes may come in any order, so they are gathered over the starting values before the
// font is registered. A negative id counts as none, but text that is not a number becomes 0
// through _wtoi and does claim index 0.
void AddFont(const XmlNode* node, CPaintManagerUI* pm)
{
    int id = -1;
    std::wstring face;
    int size = 12;
    bool bold = false;
    bool underline = false;
    bool italic = false;
    bool isDefault = false;
    ForEachAttribute(node, [&](const std::wstring& name, const std::wstring& value) {
        if (name == L"id") {
            id = _wtoi(value.c_str());
        } else if (name == L"name") {
            face = value;
        } else if (name == L"size") {
            size = _wtoi(value.c_str());
        } else if (name == L"bold") {
            bold = CRenderEngine::ParseBool(value.c_str());
        } else if (name == L"underline") {
            underline = CRenderEngine::ParseBool(value.c_str());
        } else if (name == L"italic") {
            italic = CRenderEngine::ParseBool(value.c_str());
        } else if (name == L"default") {
            isDefault = CRenderEngine::ParseBool(value.c_str());
        }
    });
    // Fonts without an id take the next free index, in the order of the skin.
    if (id < 0) id = pm->GetNextFontId();
    pm->AddFont(id, face.c_str(), size, bold, underline, italic);
    // The default font is set from the same values, in addition to the numbered entry.
    if (isDefault) pm->SetDefaultFont(face.c_str(), size, bold, underline, italic);
}

// The value is itself a list of name="value" pairs, stored under the tag and applied later by
// BuildControl. Without a name there is nothing to store it under, so the element is skipped.
void AddDefault(const XmlNode* node, CPaintManagerUI* pm)
{
    std::wstring controlName;
    std::wstring list;
    ForEachAttribute(node, [&](const std::wstring& name, const std::wstring& value) {
        if (name == L"name") controlName = value;
        if (name == L"value") list = value;
    });
    if (!controlName.empty()) pm->AddDefaultAttributeList(controlName.c_str(), list.c_str());
}

// Builds one element and everything below it, depth first. Returns nullptr for a tag that neither
// the kit nor the callback knows, which drops the whole subtree without an error.
CControlUI* BuildControl(const XmlNode* node, IDialogBuilderCallback* callback, CPaintManagerUI* pm,
                         CControlUI* parent)
{
    const std::wstring tag = NameOf(node);
    CControlUI* control = CDialogBuilder::CreateControlByClass(tag.c_str());
    // The callback is asked second, so it can add tags but not replace the kit's own.
    if (!control && callback) control = callback->CreateControl(tag.c_str());
    if (!control) return nullptr;
    if (pm) {
        // The manager is set before any attribute is applied, and the defaults go before the
        // element's own attributes so that the latter win: a default maxchar="10" followed by
        // maxchar="20" on an Edit leaves 20.
        control->SetManager(pm, parent, false);
        if (LPCWSTR defaults = pm->GetDefaultAttributeList(tag.c_str()))
            control->ApplyAttributeList(defaults);
    }
    ForEachAttribute(node, [control](const std::wstring& name, const std::wstring& value) {
        control->SetAttribute(name.c_str(), value.c_str());
    });
    // GetInterface returns void*, so this cast relies on the name "Container" giving a
    // CContainerUI pointer. Controls that give nullptr have their child elements ignored.
    auto* container = static_cast<CContainerUI*>(control->GetInterface(L"Container"));
    if (container) {
        for (const XmlNode* child = node->first_node(); child; child = child->next_sibling()) {
            // Text between tags arrives as nodes of its own and is passed over.
            if (child->type() != rapidxml::node_element) continue;
            if (CControlUI* item = BuildControl(child, callback, pm, container)) container->Add(item);
        }
    }
    return control;
}

}  // namespace

// Tags are compared without regard to case. The new control has no manager or parent yet and
// belongs to the caller.
CControlUI* CDialogBuilder::CreateControlByClass(LPCWSTR pstrClass)
{
    if (!pstrClass) return nullptr;
    auto is = [pstrClass](const wchar_t* name) { return _wcsicmp(pstrClass, name) == 0; };
    if (is(L"Control")) return new CControlUI;
    if (is(L"Label")) return new CLabelUI;
    if (is(L"Text")) return new CTextUI;
    if (is(L"Button")) return new CButtonUI;
    if (is(L"Option") || is(L"CheckBox")) return new COptionUI;
    if (is(L"Edit")) return new CEditUI;
    if (is(L"Combo")) return new CComboUI;
    if (is(L"ListLabelElement")) return new CListLabelElementUI;
    if (is(L"Progress")) return new CProgressUI;
    if (is(L"Slider")) return new CSliderUI;
    if (is(L"Container")) return new CContainerUI;
    if (is(L"VerticalLayout")) return new CVerticalLayoutUI;
    if (is(L"HorizontalLayout")) return new CHorizontalLayoutUI;
    if (is(L"TabLayout")) return new CTabLayoutUI;
    return nullptr;
}

// The error text is cleared on entry and set on every path that returns nullptr. Unknown tags set
// none as long as at least one control was built.
CControlUI* CDialogBuilder::Create(LPCWSTR xml, LPCWSTR, IDialogBuilderCallback* pCallback,
                                   CPaintManagerUI* pManager, CControlUI* pParent)
{
    m_sError.clear();
    if (!xml) {
        m_sError = L"no skin";
        return nullptr;
    }
    // Leading white space is skipped only to tell the two forms apart: L"  <Window/>" is skin
    // text, while L"main.xml" goes to GetResourceFile as it was given.
    const wchar_t* start = xml;
    while (*start && std::iswspace(*start)) ++start;
    std::string text;
    if (*start == L'<') {
        text = Narrow(start, std::wcslen(start));
    } else {
        CDuiString path = CPaintManagerUI::GetResourceFile(xml);
        std::string bytes;
        if (!ReadFile(path, bytes)) {
            m_sError = L"cannot read " + path;
            return nullptr;
        }
        text = ToUtf8(bytes);
    }

    // rapidxml parses in place: it writes into this buffer and its nodes point there. The buffer
    // must therefore be writable, end in a zero and stay alive and unresized for as long as doc is
    // used.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    rapidxml::xml_document<char> doc;
    try {
        doc.parse<rapidxml::parse_default>(buffer.data());
    } catch (const rapidxml::parse_error& e) {
        std::string what = e.what();
        m_sError = L"XML error: " + Widen(what.c_str(), what.size());
        return nullptr;
    }
    // The first element is the skin; further elements beside it are not built.
    const XmlNode* top = doc.first_node();
    while (top && top->type() != rapidxml::node_element) top = top->next_sibling();
    if (!top) {
        m_sError = L"no element in the skin";
        return nullptr;
    }

    // Controls are collected first and attached at the end. A pParent that is not a container
    // leaves parentContainer null, and the result is then returned as if no parent had been given.
    std::vector<CControlUI*> controls;
    auto* parentContainer =
        pParent ? static_cast<CContainerUI*>(pParent->GetInterface(L"Container")) : nullptr;
    auto build = [&](const XmlNode* node) {
        if (CControlUI* control = BuildControl(node, pCallback, pManager, parentContainer)) {
            controls.push_back(control);
        }
    };
    // Window is only a wrapper and yields no control itself. With any other top element, that
    // element is the one control.
    if (_wcsicmp(NameOf(top).c_str(), L"Window") == 0) {
        if (pManager) ApplyWindowAttributes(top, pManager);
        for (const XmlNode* child = top->first_node(); child; child = child->next_sibling()) {
            if (child->type() != rapidxml::node_element) continue;
            const std::wstring name = NameOf(child);
            if (_wcsicmp(name.c_str(), L"Font") == 0) {
                if (pManager) AddFont(child, pManager);
            } else if (_wcsicmp(name.c_str(), L"Default") == 0) {
                if (pManager) AddDefault(child, pManager);
            } else if (_wcsicmp(name.c_str(), L"Image") == 0) {
                // Pictures load on first use.
            } else {
                build(child);
            }
        }
    } else {
        build(top);
    }
    // A Window holding only fonts and defaults ends here as a failure, although the manager has
    // already received them.
    if (controls.empty()) {
        m_sError = L"no control in the skin";
        return nullptr;
    }
    // With a parent all the controls are added to it, but only the first is returned.
    if (parentContainer) {
        for (CControlUI* control : controls) parentContainer->Add(control);
        return controls.front();
    }
    // A lone control is returned as it is, without a container around it.
    if (controls.size() == 1) return controls.front();
    // Several top-level controls share one container filling the window.
    auto* root = new CContainerUI;
    if (pManager) root->SetManager(pManager, nullptr, false);
    for (CControlUI* control : controls) root->Add(control);
    return root;
}

}  // namespace DuiLib
