// Sub-page 0 of the function settings: the spotlight's corners, shape and darkness, the centre mark
// and the keep switch. The demonstration layer over the page shows the result.
#pragma once

#include "windows/app/pages/CFunctionShapePageUI.h"

class CSearchlightPageUI : public CFunctionShapePageUI {
public:
    CSearchlightPageUI();
};
