#pragma once

#include <windows.h>

#include "windows/ui/CDuiString.h"

namespace DuiLib {

class CControlUI;
class CPaintManagerUI;
class IDialogBuilderCallback;

// Builds a control tree from a skin: <Window size="w,h" caption="l,t,r,b" roundcorner="cx,cy" ...> with
// <Font id= name= size= bold= underline= italic= default=/>, <Default name= value=/> and nested controls
// whose tags are the control names (Control, Label, Text, Button, Option, Edit, Combo, ListLabelElement,
// Progress, Slider, Container, VerticalLayout, HorizontalLayout, TabLayout) or names the callback knows.
class CDialogBuilder {
public:
    // xml: a skin file (resolved with CPaintManagerUI::GetResourceFile) or, when it starts with '<', the
    // skin text itself. type is unused. The <Window> attributes and fonts go to pManager when given.
    // Returns the root control (the caller or the paint manager owns it), nullptr on failure.
    CControlUI* Create(LPCWSTR xml, LPCWSTR type = nullptr, IDialogBuilderCallback* pCallback = nullptr,
                       CPaintManagerUI* pManager = nullptr, CControlUI* pParent = nullptr);
    CDuiString GetLastErrorMessage() const { return m_sError; }

    // The kit's control for a skin tag; nullptr for an unknown tag.
    static CControlUI* CreateControlByClass(LPCWSTR pstrClass);

private:
    CDuiString m_sError;
};

}  // namespace DuiLib
