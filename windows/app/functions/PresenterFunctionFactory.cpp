#include "windows/app/functions/PresenterFunctionFactory.h"

#include "windows/app/functions/CPresenterDigitalLaser.h"
#include "windows/app/functions/CPresenterPostil.h"
#include "windows/app/functions/CPresenterScreenShot.h"
#include "windows/app/functions/CPresenterSearchLight.h"
#include "windows/app/functions/KMBMagnifyManager.h"
#include "windows/device/ServiceManager.h"

namespace {

// What a function's window calls to stop the current function (a right click on the spotlight).
void StopCurrentFunction(int force)
{
    if (IFunctionMgr* manager = ServiceManager::GetInstance()->GetFunctionMgr()) manager->StopFunction(force);
}

// Where the function manager's point is now (the laser and the magnifier show there).
POINT CurrentFunctionPoint()
{
    ServiceManager* services = ServiceManager::GetInstance();
    auto* manager = services ? dynamic_cast<FunctionMgr*>(services->GetFunctionMgr()) : nullptr;
    return manager ? manager->GetCursorPoint() : POINT{0, 0};
}

}  // namespace

PresenterFunctions CreatePresenterFunctions()
{
    PresenterFunctions functions;
    functions.searchlight = std::make_unique<CPresenterSearchLight>(StopCurrentFunction);
    functions.laser = std::make_unique<CPresenterDigitalLaser>(StopCurrentFunction, CurrentFunctionPoint);
    functions.magnify = std::make_unique<KMBMagnifyManager>(StopCurrentFunction, CurrentFunctionPoint);
    functions.screenshot = std::make_unique<CPresenterScreenShot>();
    functions.postil = std::make_unique<CPresenterPostil>(StopCurrentFunction);
    return functions;
}
