// The program's custom key, blank-screen and demonstration-layer actions for the key state machine
// and the function manager (installed with SetAppActions at start-up).
#pragma once

#include "windows/app/functions/AppActions.h"

class ClikoraActions final : public IAppActions {
public:
    int OnPressPageDownKey(int variant) override;
    void SetKeyDirection(int direction) override;
    void SetHookPressFunAndUp(bool flag) override;
    void HideBlankScreen() override;
    // Posted to the main window, which owns the layer.
    void CollapseFloatingLayer() override;
};
