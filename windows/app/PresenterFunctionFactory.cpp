#include "windows/app/PresenterFunctionFactory.h"

#include "windows/app/CPresenterScreenShot.h"
#include "windows/app/CPresenterSearchLight.h"
#include "windows/device/ServiceManager.h"

namespace {

// What a function's window calls to stop the current function (a right click on the spotlight).
void StopCurrentFunction(int force)
{
    if (IFunctionMgr* manager = ServiceManager::GetInstance()->GetFunctionMgr()) manager->StopFunction(force);
}

}  // namespace

PresenterFunctions CreatePresenterFunctions()
{
    PresenterFunctions functions;
    functions.searchlight = std::make_unique<CPresenterSearchLight>(StopCurrentFunction);
    functions.screenshot = std::make_unique<CPresenterScreenShot>();
    // Laser, magnifier and annotation follow the same way.
    return functions;
}
