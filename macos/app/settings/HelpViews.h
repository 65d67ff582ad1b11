// The two pages of the help tab, each from its own interface: the presenter remote with its buttons
// named around it, and the mouse's guide picture. They draw nothing of their own.
#pragma once

#include <memory>
#include <string>

#include "macos/platform/ImageView.h"
#include "macos/platform/LayoutConstraint.h"
#include "macos/platform/Nib.h"
#include "macos/platform/TextField.h"
#include "macos/platform/View.h"

class HelpForPresenterView : public mk::View, public mk::NibObject {
public:
    // The language whose texts need the labels placed apart.
    static constexpr int64_t kWideLanguageType = 5;

    HelpForPresenterView();
    void awakeFromNib() override { initSubviews(); }
    // The wide language's places, then every label's text.
    void initSubviews();

    mk::TextField* pageUpTitle = nullptr;
    mk::TextField* pageUpDes = nullptr;
    mk::TextField* switchTitle = nullptr;
    mk::TextField* switchDes = nullptr;
    mk::TextField* pageDownTitle = nullptr;
    mk::TextField* pageDownDes = nullptr;
    mk::TextField* doTitle = nullptr;
    mk::TextField* doDes = nullptr;
    mk::TextField* functionTitle = nullptr;
    mk::TextField* functionDes = nullptr;
    mk::TextField* funAndDownTitle = nullptr;
    mk::TextField* doAndUpTitle = nullptr;
    mk::TextField* doAndDownTitle = nullptr;
    mk::TextField* usbReceiver = nullptr;
    mk::TextField* typeCReceiver = nullptr;
    std::shared_ptr<mk::LayoutConstraint> pageUpLeftConstraint;
    std::shared_ptr<mk::LayoutConstraint> switchLeftConstraint;
    std::shared_ptr<mk::LayoutConstraint> typeCRightConstraint;
    std::shared_ptr<mk::LayoutConstraint> usbRightConstraint;
    std::shared_ptr<mk::LayoutConstraint> pairRightConstraint;
    std::shared_ptr<mk::LayoutConstraint> pageDownLeftConstraint;
    // Its picture comes from the interface.
    mk::ImageView* backImageView = nullptr;
    std::string imageStr;
};

class HelpForMouseView : public mk::View, public mk::NibObject {
public:
    HelpForMouseView();
    void awakeFromNib() override { initSbuviews(); }
    // The guide picture named by the language.
    void initSbuviews();

    mk::ImageView* contentImageView = nullptr;
    std::string imageStr;
};
