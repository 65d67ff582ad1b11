#include "macos/app/settings/SettingsClasses.h"

#include <memory>
#include <mutex>

#include "macos/app/settings/AdvancedCellView.h"
#include "macos/app/settings/BaseSliderCell.h"
#include "macos/app/settings/ConfigurationCellView.h"
#include "macos/app/settings/ElectricView.h"
#include "macos/app/settings/EmptyWindowColorItem.h"
#include "macos/app/settings/EmptyWindowPicItem.h"
#include "macos/app/settings/FunSetAdvancedView.h"
#include "macos/app/settings/FunSetLaserView.h"
#include "macos/app/settings/FunSetMagnifyView.h"
#include "macos/app/settings/FunSetPostilView.h"
#include "macos/app/settings/FunSetSearchLightView.h"
#include "macos/app/settings/FunSetSettingView.h"
#include "macos/app/settings/FunctionSetCell.h"
#include "macos/app/settings/HelpViews.h"
#include "macos/app/settings/MyButton.h"
#include "macos/app/settings/MySearchFieldCell.h"
#include "macos/app/settings/MyTextField.h"
#include "macos/app/settings/NoScrollerScrollView.h"
#include "macos/app/windows/HSearchlightView.h"
#include "macos/platform/Nib.h"

namespace {

template <class T>
void Register(const char* name)
{
    mk::Nib::registerClass(name, [] { return std::make_shared<T>(); });
}

}  // namespace

void RegisterSettingsClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Register<StyledButton>("StyledButton");
        Register<MyButton>("MyButton");
        Register<MyTextField>("MyTextField");
        Register<NoScrollerScrollView>("NoScrollerScrollView");
        Register<HSearchlightView>("HSearchlightView");
        Register<ConfigurationCellView>("ConfigurationCellView");
        Register<FunctionSetCell>("FunctionSetCell");
        Register<FunSetSearchLightView>("FunSetSearchLightView");
        Register<FunSetLaserView>("FunSetLaserView");
        Register<FunSetMagnifyView>("FunSetMagnifyView");
        Register<FunSetPostilView>("FunSetPostilView");
        Register<FunSetSettingView>("FunSetSettingView");
        Register<AdvancedCellView>("AdvancedCellView");
        Register<FunSetAdvancedView>("FunSetAdvancedView");
        Register<ElectricView>("ElectricView");
        mk::Nib::registerItemClass("EmptyWindowPicItem", [] { return std::make_shared<EmptyWindowPicItem>(); });
        mk::Nib::registerItemClass("EmptyWindowColorItem", [] { return std::make_shared<EmptyWindowColorItem>(); });
        Register<HelpForPresenterView>("HelpForPresenterView");
        Register<HelpForMouseView>("HelpForMouseView");
        mk::Nib::registerSliderCell("BaseSliderCell", [] { return std::make_unique<BaseSliderCell>(); });
        mk::Nib::registerSearchFieldCell("MySearchFieldCell", [] { return std::make_unique<MySearchFieldCell>(); });
    });
}
