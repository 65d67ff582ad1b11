#include "windows/app/PresenterFunctionFactory.h"

#include "windows/app/CPresenterScreenShot.h"
#include "windows/device/ServiceManager.h"

namespace {

// What a function's window calls to stop the current function (a right click on the spotlight).
[[maybe_unused]] void StopCurrentFunction(int force)
{
    if (IFunctionMgr* manager = ServiceManager::GetInstance()->GetFunctionMgr()) manager->StopFunction(force);
}

}  // namespace

PresenterFunctions CreatePresenterFunctions()
{
    PresenterFunctions functions;
    // The spotlight goes here once it is built:
    //   functions.searchlight = std::make_unique<CPresenterSearchLight>(StopCurrentFunction);
    functions.searchlight = nullptr;
    // Laser, magnifier and annotation follow the same way.
    functions.screenshot = std::make_unique<CPresenterScreenShot>();
    return functions;
}
