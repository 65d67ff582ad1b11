#include "macos/platform/SoftwareUpdater.h"

#include "macos/platform/MainThreadChecker.h"

namespace mk {

SoftwareUpdater& SoftwareUpdater::sharedUpdater() { return KMBSingleton<SoftwareUpdater>::Shared(); }

void SoftwareUpdater::checkForUpdates()
{
    MainThreadChecker::check("SoftwareUpdater::checkForUpdates");
    ++checks_;
    if (handler_) handler_();
}

}  // namespace mk
