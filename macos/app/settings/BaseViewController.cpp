#include "macos/app/settings/BaseViewController.h"

BaseViewController::BaseViewController(const std::string& nibName) : mk::ViewController(nibName)
{
    BaseViewController::didInitialize();
}

void BaseViewController::viewDidLoad() { initSubviews(); }
