#include "macos/app/settings/EmptyWindowSettingController.h"

#include <algorithm>

#include "macos/app/services/LanguageManager.h"
#include "macos/app/settings/EmptyWindowColorItem.h"
#include "macos/app/settings/EmptyWindowPicItem.h"
#include "macos/app/settings/SettingsClasses.h"
#include "macos/platform/SystemLog.h"

namespace {

constexpr int64_t kPictureSection = 0;
constexpr int64_t kColorSection = 1;
constexpr size_t kPictureSlots = 3;
constexpr char kPicItem[] = "EmptyWindowPicItem";
constexpr char kColorItem[] = "EmptyWindowColorItem";

}  // namespace

EmptyWindowSettingController::EmptyWindowSettingController()
{
    RegisterSettingsClasses();
    outlet("backGroundView", backGroundView);
    outlet("settingTitleLabel", settingTitleLabel);
    outlet("submitTitleLabel", submitTitleLabel);
    outlet("submitButton", submitButton);
    outlet("colorCollectionView", colorCollectionView);
    outlet("sureButton", sureButton);
    outlet("cancelButton", cancelButton);
    action("submitButtonClick", [this](mk::View&) { submitButtonClick(); });
    action("sureButtonClick", [this](mk::View&) { sureButtonClick(); });
    action("cancelButtonClick", [this](mk::View&) { cancelButtonClick(); });
}

EmptyWindowSettingController::~EmptyWindowSettingController()
{
    // The view may outlive the controller in the main view; nothing in it may call back here.
    if (!isViewLoaded() || !colorCollectionView) return;
    colorCollectionView->setDataSource(nullptr);
    colorCollectionView->setDelegate(nullptr);
    for (size_t i = 0; i < kPictureSlots; ++i) {
        auto item = std::dynamic_pointer_cast<EmptyWindowPicItem>(
            colorCollectionView->itemAtIndexPath(mk::IndexPath{kPictureSection, int64_t(i)}));
        if (item) item->delegate = nullptr;
    }
}

EmptyWindowSettingServer& EmptyWindowSettingController::settingServer()
{
    if (!settingServer_) settingServer_ = std::make_unique<EmptyWindowSettingServer>();
    return *settingServer_;
}

void EmptyWindowSettingController::setDeviceType(uint64_t deviceType)
{
    deviceType_ = deviceType;
    settingServer().setDeviceType(deviceType);
    // What was picked and not stored must not stay marked when the panel opens again.
    if (isViewLoaded()) reloadGrid();
}

void EmptyWindowSettingController::emptySettingReset()
{
    settingServer().reset();
    if (isViewLoaded()) reloadGrid();
}

void EmptyWindowSettingController::initSubviews()
{
    BaseViewController::initSubviews();
    mk::View& root = *view();
    root.setWantsLayer(true);
    root.layer()->setBackgroundColor(mk::Color::clear());
    backGroundView->setWantsLayer(true);
    backGroundView->layer()->setBackgroundColor(mk::Color::rgba(25 / 255.0, 89 / 255.0, 139 / 255.0, 0.8));

    settingTitleLabel->setStringValue(
        LanguageManager::localizedStringWithKey("function_advanced_empty_view_setting"));
    submitTitleLabel->setStringValue(
        LanguageManager::localizedStringWithKey("function_advanced_empty_title_pic"));
    submitButton->setTitle(LanguageManager::localizedStringWithKey("function_advanced_empty_submit_pic"));
    sureButton->setTitle(LanguageManager::localizedStringWithKey("fun_set_reset_alert_sure"));
    cancelButton->setTitle(LanguageManager::localizedStringWithKey("fun_set_reset_alert_cancel"));
    for (StyledButton* button : {submitButton, sureButton, cancelButton})
        button->setTitleColor(mk::Color::white());

    mk::CollectionView& grid = *colorCollectionView;
    grid.setSelectable(true);
    grid.setDelegate(this);
    grid.setDataSource(this);
    if (!grid.backgroundView()) grid.setBackgroundView(std::make_shared<mk::View>());
    grid.backgroundView()->setWantsLayer(true);
    grid.backgroundView()->layer()->setBackgroundColor(mk::Color::clear());
    auto layout = std::make_shared<mk::CollectionViewFlowLayout>();
    layout->scrollDirection = mk::CollectionViewFlowLayout::ScrollDirection::Vertical;
    grid.setCollectionViewLayout(layout);
    grid.registerNib(kPicItem, kPicItem);
    grid.registerNib(kColorItem, kColorItem);
    reloadGrid();
}

void EmptyWindowSettingController::reloadGrid()
{
    if (!colorCollectionView) return;
    colorCollectionView->reloadData();
    EmptyWindowSettingServer& server = settingServer();
    std::set<mk::IndexPath> chosen;
    const auto& colors = server.colorDataSource();
    for (size_t i = 0; i < colors.size(); ++i) {
        if (colors[i].emptyColorType() == server.selectedColorType())
            chosen.insert({kColorSection, int64_t(i)});
    }
    const auto& pictures = server.picPathSource();
    for (size_t i = 0; i < pictures.size() && i < kPictureSlots; ++i) {
        if (server.selectedPicPath() == pictures[i]) chosen.insert({kPictureSection, int64_t(i)});
    }
    colorCollectionView->setSelectionIndexPaths(chosen);
}

void EmptyWindowSettingController::submitButtonClick()
{
    EmptyWindowSettingServer& server = settingServer();
    if (server.picPathsFromRootPath(EmptyWindowSettingServer::rootPicPath()).size() >= kPictureSlots) {
        mk::SystemLog::log("上传图片最大3张");
        return;
    }
    // The server, which keeps this block, lives no longer than this controller.
    server.openPicPanel([this](const std::vector<std::string>& picPaths) {
        settingServer().setPicPathSource(picPaths);
        reloadGrid();
    });
}

void EmptyWindowSettingController::picDeleteWithPicPath(const std::string& picPath)
{
    EmptyWindowSettingServer& server = settingServer();
    std::string error;
    if (!server.picDeleteWithPicPath(picPath, &error)) {
        mk::SystemLog::log("删除失败：%s", error.c_str());
        return;
    }
    server.refreshPicPathSource();
    // The colour stays 0: nothing is chosen until the user picks again.
    if (server.selectedPicPath() == picPath) server.setSelectedPicPath(std::nullopt);
    reloadGrid();
    mk::SystemLog::log("删除成功！");
}

void EmptyWindowSettingController::sureButtonClick()
{
    settingServer().dataInfoSave();
    close();
}

void EmptyWindowSettingController::cancelButtonClick() { close(); }

void EmptyWindowSettingController::close() { view()->removeFromSuperview(); }

int64_t EmptyWindowSettingController::numberOfSectionsInCollectionView(mk::CollectionView&) { return 2; }

int64_t EmptyWindowSettingController::numberOfItemsInSection(mk::CollectionView&, int64_t section)
{
    if (section == kPictureSection) return int64_t(kPictureSlots);
    return int64_t(settingServer().colorDataSource().size());
}

std::shared_ptr<mk::CollectionViewItem> EmptyWindowSettingController::itemForRepresentedObjectAtIndexPath(
    mk::CollectionView& collectionView, const mk::IndexPath& indexPath)
{
    EmptyWindowSettingServer& server = settingServer();
    const size_t i = size_t(indexPath.item);
    if (indexPath.section == kPictureSection) {
        auto item = std::dynamic_pointer_cast<EmptyWindowPicItem>(
            collectionView.makeItemWithIdentifier(kPicItem, indexPath));
        if (!item) return nullptr;
        const auto& pictures = server.picPathSource();
        item->refreshPicPath(i < pictures.size() ? std::optional<std::string>(pictures[i]) : std::nullopt,
                             server.selectedPicPath());
        item->delegate = this;
        return item;
    }
    auto item = std::dynamic_pointer_cast<EmptyWindowColorItem>(
        collectionView.makeItemWithIdentifier(kColorItem, indexPath));
    if (!item || i >= server.colorDataSource().size()) return item;
    item->refreshItemWithModel(server.colorDataSource()[i], server.selectedColorType());
    return item;
}

std::optional<mk::Size> EmptyWindowSettingController::sizeForItemAtIndexPath(mk::CollectionView&,
                                                                             mk::CollectionViewFlowLayout&,
                                                                             const mk::IndexPath& indexPath)
{
    return indexPath.section == kPictureSection ? mk::Size{90, 60} : mk::Size{50, 50};
}

std::optional<double> EmptyWindowSettingController::minimumLineSpacingForSectionAtIndex(
    mk::CollectionView&, mk::CollectionViewFlowLayout&, int64_t section)
{
    return section == kPictureSection ? 0.0 : 10.0;
}

std::optional<double> EmptyWindowSettingController::minimumInteritemSpacingForSectionAtIndex(
    mk::CollectionView&, mk::CollectionViewFlowLayout&, int64_t)
{
    return 10.0;
}

std::optional<mk::Size> EmptyWindowSettingController::referenceSizeForHeaderInSection(
    mk::CollectionView&, mk::CollectionViewFlowLayout&, int64_t section)
{
    // A spacer between the pictures and the colours.
    return section == kColorSection ? mk::Size{290, 10} : mk::Size{0, 0};
}

std::optional<mk::Size> EmptyWindowSettingController::referenceSizeForFooterInSection(
    mk::CollectionView&, mk::CollectionViewFlowLayout&, int64_t)
{
    return mk::Size{0, 0};
}

void EmptyWindowSettingController::didSelectItemsAtIndexPaths(mk::CollectionView&,
                                                              const std::set<mk::IndexPath>& indexPaths)
{
    if (indexPaths.empty()) return;
    const mk::IndexPath first = *indexPaths.begin();
    EmptyWindowSettingServer& server = settingServer();
    const size_t i = size_t(first.item);
    if (first.section == kColorSection && i < server.colorDataSource().size()) {
        server.setSelectedColorType(server.colorDataSource()[i].emptyColorType());
        reloadGrid();
    } else if (first.section == kPictureSection && i < server.picPathSource().size()) {
        server.setSelectedPicPath(server.picPathSource()[i]);
        reloadGrid();
    }
}
