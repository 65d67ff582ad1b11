// The blank-screen settings panel: for the presenter or the mouse, one of ten colours or one of up to
// three uploaded pictures, chosen in a grid; pictures are uploaded and deleted at once, the choice is
// stored by OK and dropped by Cancel. It lies over the main view while open (its view has a
// superview) and is closed by either button. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "macos/app/services/EmptyWindowSettingServer.h"
#include "macos/app/settings/BaseViewController.h"
#include "macos/app/settings/EmptyWindowItemDelegate.h"
#include "macos/app/windows/StyledButton.h"
#include "macos/platform/CollectionView.h"
#include "macos/platform/TextField.h"

class EmptyWindowSettingController : public BaseViewController,
                                     public mk::CollectionViewDataSource,
                                     public mk::CollectionViewDelegateFlowLayout,
                                     public EmptyWindowItemDelegate {
public:
    EmptyWindowSettingController();
    ~EmptyWindowSettingController() override;
    std::string className() const override { return "EmptyWindowSettingController"; }

    uint64_t deviceType() const { return deviceType_; }
    // Loads that kind's pictures and stored choice (unsaved picks are dropped) and shows them.
    void setDeviceType(uint64_t deviceType);
    // Both kinds back to the first colour without a picture.
    void emptySettingReset();
    EmptyWindowSettingServer& settingServer();

    void initSubviews() override;
    void submitButtonClick();
    void sureButtonClick();
    void cancelButtonClick();
    void picDeleteWithPicPath(const std::string& picPath) override;

    // The grid.
    int64_t numberOfSectionsInCollectionView(mk::CollectionView& collectionView) override;
    int64_t numberOfItemsInSection(mk::CollectionView& collectionView, int64_t section) override;
    std::shared_ptr<mk::CollectionViewItem> itemForRepresentedObjectAtIndexPath(
        mk::CollectionView& collectionView, const mk::IndexPath& indexPath) override;
    std::optional<mk::Size> sizeForItemAtIndexPath(mk::CollectionView&, mk::CollectionViewFlowLayout&,
                                                   const mk::IndexPath& indexPath) override;
    std::optional<double> minimumLineSpacingForSectionAtIndex(mk::CollectionView&,
                                                              mk::CollectionViewFlowLayout&,
                                                              int64_t section) override;
    std::optional<double> minimumInteritemSpacingForSectionAtIndex(mk::CollectionView&,
                                                                   mk::CollectionViewFlowLayout&,
                                                                   int64_t section) override;
    std::optional<mk::Size> referenceSizeForHeaderInSection(mk::CollectionView&,
                                                            mk::CollectionViewFlowLayout&,
                                                            int64_t section) override;
    std::optional<mk::Size> referenceSizeForFooterInSection(mk::CollectionView&,
                                                            mk::CollectionViewFlowLayout&,
                                                            int64_t section) override;
    void didSelectItemsAtIndexPaths(mk::CollectionView& collectionView,
                                    const std::set<mk::IndexPath>& indexPaths) override;

    mk::View* backGroundView = nullptr;
    mk::TextField* settingTitleLabel = nullptr;
    mk::TextField* submitTitleLabel = nullptr;
    StyledButton* submitButton = nullptr;
    mk::CollectionView* colorCollectionView = nullptr;
    StyledButton* sureButton = nullptr;
    StyledButton* cancelButton = nullptr;

private:
    // Fills the grid again and keeps its selection on the chosen cell, so that a click on any other
    // cell is a new choice.
    void reloadGrid();
    void close();

    uint64_t deviceType_ = 0;
    std::unique_ptr<EmptyWindowSettingServer> settingServer_;
};
