#include "macos/app/settings/BaseViewController.h"

BaseViewController::BaseViewController(const std::string& nibName) : mk::ViewController(nibName)
{
    BaseViewController::didInitialize();
}

void BaseViewController::viewDidLoad()
{
    if (isInterfaceLoaded()) initSubviews();
}

bool BaseViewController::ready()
{
    view();
    return isInterfaceLoaded();
}
