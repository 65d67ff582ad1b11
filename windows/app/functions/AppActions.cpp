/*
 * An atomic pointer holds the installed action set, and a static do-nothing object stands in while
 * it is null.
 */
#include "windows/app/functions/AppActions.h"

#include <atomic>

namespace {

class NoActions final : public IAppActions {
public:
    int OnPressPageDownKey(int) override { return 0; }
    void SetKeyDirection(int) override {}
    void SetHookPressFunAndUp(bool) override {}
    void HideBlankScreen() override {}
    void CollapseFloatingLayer() override {}
};

NoActions g_noActions;
std::atomic<IAppActions*> g_actions{nullptr};

}  // namespace

IAppActions* GetAppActions()
{
    // Read once, so a SetAppActions between test and return cannot yield null.
    IAppActions* actions = g_actions.load();
    return actions != nullptr ? actions : &g_noActions;
}

void SetAppActions(IAppActions* actions) { g_actions.store(actions); }
