#include "macos/app/settings/AboutViewController.h"

#include "macos/app/services/LanguageManager.h"
#include "macos/app/settings/SettingsClasses.h"
#include "macos/platform/Bundle.h"
#include "macos/platform/SoftwareUpdater.h"

AboutViewController::AboutViewController()
{
    RegisterSettingsClasses();
    outlet("versionTitleLabel", versionTitleLabel);
    outlet("versionLabel", versionLabel);
    outlet("updateButton", updateButton);
    outlet("updateAutoTitleLabel", updateAutoTitleLabel);
    outlet("updateAutoButton", updateAutoButton);
    action("updateButtonClick", [this](mk::View&) { updateButtonClick(); });
    action("updateAutoButtonClick", [this](mk::View&) { updateAutoButtonClick(); });
}

void AboutViewController::initSubviews()
{
    BaseViewController::initSubviews();
    versionTitleLabel->setStringValue(LanguageManager::localizedStringWithKey("about_version_title"));
    versionLabel->setStringValue("V" + mk::Bundle::main().shortVersionString());
    updateButton->setTitle(LanguageManager::localizedStringWithKey("about_updating_button_title"));
    updateAutoTitleLabel->setStringValue(LanguageManager::localizedStringWithKey("about_updating_auto_title"));
    refreshView();
    updateButton->setHidden(true);
    updateAutoTitleLabel->setHidden(true);
    updateAutoButton->setHidden(true);
}

void AboutViewController::refreshView()
{
    if (!ready() || !service_) return;
    updateAutoButton->setImage(service_->updateAutoStatus() ? "switch_on" : "switch_off");
}

void AboutViewController::updateAutoButtonClick()
{
    if (!service_) return;
    service_->setUpdateAutoStatus(!service_->updateAutoStatus());
    refreshView();
}

void AboutViewController::updateButtonClick() { mk::SoftwareUpdater::sharedUpdater().checkForUpdates(); }
