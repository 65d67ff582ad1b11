#include "macos/app/settings/HelpViews.h"

#include "macos/app/services/LanguageManager.h"
#include "macos/platform/Value.h"

HelpForPresenterView::HelpForPresenterView()
{
    outlet("pageUpTitle", pageUpTitle);
    outlet("pageUpDes", pageUpDes);
    outlet("switchTitle", switchTitle);
    outlet("switchDes", switchDes);
    outlet("pageDownTitle", pageDownTitle);
    outlet("pageDownDes", pageDownDes);
    outlet("doTitle", doTitle);
    outlet("doDes", doDes);
    outlet("functionTitle", functionTitle);
    outlet("functionDes", functionDes);
    outlet("funAndDownTitle", funAndDownTitle);
    outlet("doAndUpTitle", doAndUpTitle);
    outlet("doAndDownTitle", doAndDownTitle);
    outlet("usbReceiver", usbReceiver);
    outlet("typeCReceiver", typeCReceiver);
    outlet("pageUpLeftConstraint", pageUpLeftConstraint);
    outlet("switchLeftConstraint", switchLeftConstraint);
    outlet("typeCRightConstraint", typeCRightConstraint);
    outlet("usbRightConstraint", usbRightConstraint);
    outlet("pairRightConstraint", pairRightConstraint);
    outlet("pageDownLeftConstraint", pageDownLeftConstraint);
    outlet("backImageView", backImageView);
}

void HelpForPresenterView::initSubviews()
{
    auto text = [](const char* key) { return LanguageManager::localizedStringWithKey(key); };
    if (mk::Value(text("language_type")).integerValue() == kWideLanguageType) {
        pageUpLeftConstraint->setConstant(657);
        switchLeftConstraint->setConstant(684);
        typeCRightConstraint->setConstant(696);
        usbRightConstraint->setConstant(577);
        pairRightConstraint->setConstant(670);
        pageDownLeftConstraint->setConstant(336);
    }
    pageUpTitle->setStringValue(text("help_for_presenter_up_title"));
    pageUpDes->setStringValue(text("help_for_presenter_up_sub_title"));
    switchTitle->setStringValue(text("help_for_presenter_switch_title"));
    switchDes->setStringValue(text("help_for_presenter_switch_sub_title1") + "\n" +
                              text("help_for_presenter_switch_sub_title2"));
    pageDownTitle->setStringValue(text("help_for_presenter_down_title"));
    pageDownDes->setStringValue(text("help_for_presenter_down_sub_title"));
    doTitle->setStringValue(text("help_for_presenter_do_title"));
    doDes->setStringValue(text("help_for_presenter_do_sub_title"));
    functionTitle->setStringValue(text("function_choose_menu"));
    functionDes->setStringValue(text("help_for_presenter_function_sub_title"));
    funAndDownTitle->setStringValue(text("help_for_presenter_pair"));
    doAndUpTitle->setStringValue(text("help_for_presenter_do_up"));
    doAndDownTitle->setStringValue(text("help_for_presenter_do_down"));
    usbReceiver->setStringValue(text("help_for_presenter_usb_receiver"));
    typeCReceiver->setStringValue(text("help_for_presenter_typec_receiver"));
}

HelpForMouseView::HelpForMouseView() { outlet("contentImageView", contentImageView); }

void HelpForMouseView::initSbuviews()
{
    contentImageView->setImageNamed(LanguageManager::localizedStringWithKey("help_source_image"));
}
