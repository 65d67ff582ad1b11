// The about tab: the program's version. It also carries an update button and an automatic-update
// switch, hidden once the view is set up, so the tab shows only the version.
#pragma once

#include <memory>
#include <string>

#include "macos/app/services/FunctionSetService.h"
#include "macos/app/settings/BaseViewController.h"
#include "macos/app/windows/StyledButton.h"
#include "macos/platform/Button.h"
#include "macos/platform/TextField.h"

class AboutViewController : public BaseViewController {
public:
    AboutViewController();
    std::string className() const override { return "AboutViewController"; }

    void setService(std::shared_ptr<FunctionSetService> service) { service_ = std::move(service); }
    const std::shared_ptr<FunctionSetService>& service() const { return service_; }

    void initSubviews() override;
    // The switch after the stored automatic-update flag.
    void refreshView();
    void updateAutoButtonClick();
    // Hands the check to the software-update framework.
    void updateButtonClick();

    mk::TextField* versionTitleLabel = nullptr;
    mk::TextField* versionLabel = nullptr;
    mk::Button* updateButton = nullptr;
    mk::TextField* updateAutoTitleLabel = nullptr;
    StyledButton* updateAutoButton = nullptr;

private:
    std::shared_ptr<FunctionSetService> service_;
};
