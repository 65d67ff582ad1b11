// The advanced actions that need the controller's windows, the blank screen on every screen, the
// request to the mirroring program and the volume HUD.
#include <string>
#include <vector>

#include "macos/app/controller/MainViewController.h"
#include "macos/app/services/LanguageManager.h"
#include "macos/app/services/UserDefaultsManager.h"
#include "macos/app/windows/EmptyWindowController.h"
#include "macos/app/windows/LaserWindowController.h"
#include "macos/app/windows/MyAlertView.h"
#include "macos/app/windows/PostilWindowController.h"
#include "macos/platform/Alert.h"
#include "macos/platform/Application.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/Screen.h"
#include "macos/platform/StaticCode.h"
#include "macos/platform/SystemLog.h"
#include "macos/platform/Workspace.h"

namespace {

// The non-coalesced flag alone: the modifiers of a combination are held for its key-down only.
constexpr uint64_t kKeyUpFlags = 0x100;

// The candidates that may be launched, in order. Some candidate folders (Desktop, Downloads) take
// anything a download drops there, and whoever made a bundle chose its identifier: only a bundle whose
// intact signature is the maker's team's passes.
std::vector<std::string> SignedMirroringPrograms(const std::vector<std::string>& candidates)
{
    const std::string team =
        UserDefaultsManager::objectForKey(kLumavexionTeamIdentifier,
                                          UserDefaultsManager::defaultValueForKey(kLumavexionTeamIdentifier))
            .stringValue();
    std::vector<std::string> found;
    for (const std::string& path : candidates) {
        int32_t status = mk::StaticCode::kSuccess;
        const std::shared_ptr<mk::StaticCode> code = mk::StaticCode::createWithPath(path, &status);
        if (!code) continue;
        const std::string identifier = mk::Workspace::bundleIdentifierOfBundle(path);
        status = code->checkValidity();
        const std::string signer = status == mk::StaticCode::kSuccess ? code->teamIdentifier() : "";
        if (identifier != MainViewController::kLumavexionBundleIdentifier || team.empty() || signer != team) {
            mk::SystemLog::log(
                "mirroring program skipped, bundle identifier \"%s\", signature %d, team \"%s\": %s",
                identifier.c_str(), static_cast<int>(status), signer.c_str(), path.c_str());
            continue;
        }
        found.push_back(path);
    }
    return found;
}

// Main queue. A launched program is only started: the next press mirrors.
void LaunchOrTell(const std::vector<std::string>& programs)
{
    for (const std::string& path : programs) {
        if (mk::Workspace::shared().launchApplication(path)) return;
    }
    mk::Alert alert;
    alert.alertStyle = mk::Alert::Style::Informational;
    alert.messageText = LanguageManager::localizedStringWithKey("lumavexion_not_found");
    alert.addButtonWithTitle(LanguageManager::localizedStringWithKey("fun_set_reset_alert_sure"));
    alert.informativeText = "";
    alert.runModal();
}

}  // namespace

void MainViewController::actionWithAdvancedType(uint64_t advancedType, bool increase)
{
    MainService& state = *mainService_;
    FunctionSetService& settings = *functionSetService_;
    switch (advancedType) {
        case 0:
            state.appActivate(true);
            hidenActionWindowWithoutActionType(0);
            emptyWindowHiden(!state.isEmptyWindowHiden());
            break;
        case 1:
            state.pptFullScreenAction();
            emptyWindowHiden(true);
            break;
        case 8:
            state.appActivate(true);
            if (increase) {
                settings.laserColorIncrease();
            } else {
                settings.laserColorDecrease();
            }
            // A held laser shows its new colour itself; otherwise the colour is named.
            if (state.isActionWindowShow() && state.currentActionType() == 2 && settings.l_holdState()) {
                for (const auto& controller : laserSource()) controller->refreshLaserColor();
            } else {
                alertView()->showMessage(settings.laserColorString());
            }
            break;
        case 9:
            state.appActivate(true);
            if (increase) {
                settings.postilColorIncrease();
            } else {
                settings.postilColorDecrease();
            }
            if (state.isActionWindowShow() && state.currentActionType() == 4) {
                for (const auto& controller : postilSource()) controller->refreshPostilView();
            } else {
                alertView()->showMessage(settings.postilColorString());
            }
            break;
        case 11: {
            // Modifiers alone are no combination to send: key code 0 would type an A.
            if (!settings.customFunctionKeysHaveNormalKey()) break;
            const uint16_t key = settings.normalKeyCodeFromCustomFunctionKeys();
            MainService::postKeyboardEventWithKeyCode(key, true, settings.eventFlagsFromCustomFunctionKeys());
            MainService::postKeyboardEventWithKeyCode(key, false, kKeyUpFlags);
            break;
        }
        case 13: {
            mk::Application& application = mk::Application::shared();
            std::shared_ptr<mk::Window> window = application.mainWindow();
            if (!window) break;
            if (window->isVisible()) {
                if (application.isActive()) {
                    window->miniaturize();
                } else {
                    application.activate();
                }
            } else {
                window->makeKeyAndOrderFront();
                application.activate();
            }
            break;
        }
        default:
            break;
    }
}

void MainViewController::emptyWindowHiden(bool hidden)
{
    // The flag answers the next report at once; the windows follow on the main queue.
    mainService_->setIsEmptyWindowHiden(hidden);
    mk::DispatchQueue::main().async(
        whileAlive([hidden](MainViewController& c) { c.emptyWindowsShow(!hidden); }));
}

void MainViewController::emptyWindowsShow(bool show)
{
    const EmptySource source = emptySource();
    if (!show) {
        for (const auto& controller : source) {
            std::weak_ptr<BaseWindow> window = controller->window();
            controller->windowHidenCompletion([window] {
                if (std::shared_ptr<BaseWindow> w = window.lock()) w->setIsVisible(false);
            });
        }
        return;
    }
    const size_t screens = mk::Screen::count();
    for (size_t i = 0; i < source.size(); ++i) {
        const auto& controller = source[i];
        std::shared_ptr<BaseWindow> window = controller->window();
        window->setFrame(i < screens ? mk::Screen::frameOf(i) : mk::Rect());
        window->setViewsNeedDisplay();
        window->toggleFullScreen();
        window->orderFront();
        controller->windowShow();
    }
}

void MainViewController::mvekmiraScreen()
{
    // Anyone can drop a bundle into some candidate folders, and reading one may take long: none of it
    // on the thread that carries the remote's reports.
    std::shared_ptr<MainService> state = mainService_;
    mirroringQueue_.async([state] {
        mk::Workspace& workspace = mk::Workspace::shared();
        if (workspace.countOfApplicationsWithBundleIdentifier(kLumavexionBundleIdentifier) > 0) {
            state->mvekmiraScreen();
            return;
        }
        mk::DispatchQueue::main().async(
            [found = SignedMirroringPrograms(state->lumavexionAppPath())] { LaunchOrTell(found); });
    });
}

void MainViewController::systemVolumeChangedWithCurrentVolume(int32_t volume)
{
    hudAlertView()->showMessage(LanguageManager::localizedStringWithKey("fun_advanced_volume_message") + ":" +
                                std::to_string(volume));
}
