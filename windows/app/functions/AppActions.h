// Actions of the custom keys, the blank screen and the demonstration layer that the key state machine
// and the function manager call. Start-up installs the program's set; until then nothing happens.
#pragma once

class IAppActions {
public:
    virtual ~IAppActions() = default;

    // The custom key action of the variant (0 presenter, 1 mouse kinds).
    virtual int OnPressPageDownKey(int variant) = 0;
    // Direction of the timed media actions; 0 on every key release.
    virtual void SetKeyDirection(int direction) = 0;
    // Tells the keyboard-hook library that Fun+Up is held.
    virtual void SetHookPressFunAndUp(bool flag) = 0;
    virtual void HideBlankScreen() = 0;
    // Shrinks the demonstration layer out of sight (position 0, 0, no size).
    virtual void CollapseFloatingLayer() = 0;
};

// The installed set, else one that does nothing (never null).
IAppActions* GetAppActions();
// Not owned; null restores the empty set.
void SetAppActions(IAppActions* actions);
