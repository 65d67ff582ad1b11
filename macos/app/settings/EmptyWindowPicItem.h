// One picture slot of the blank-screen panel's grid: the uploaded picture with a close button to
// delete it, or an empty slot. Made from its item interface by the grid.
#pragma once

#include <optional>
#include <string>

#include "macos/app/settings/EmptyWindowItemDelegate.h"
#include "macos/platform/Button.h"
#include "macos/platform/CollectionView.h"
#include "macos/platform/ImageView.h"

class EmptyWindowPicItem : public mk::CollectionViewItem {
public:
    EmptyWindowPicItem();
    std::string className() const override { return "EmptyWindowPicItem"; }

    void viewDidLoad() override;
    // Shows the picture at the path (none: an empty slot), marked when it is the chosen one.
    void refreshPicPath(const std::optional<std::string>& picPath,
                        const std::optional<std::string>& selectedPath);
    void closeButtonClick();

    // Not owned: the panel, which clears it before it goes.
    EmptyWindowItemDelegate* delegate = nullptr;
    mk::ImageView* myImageView = nullptr;
    mk::Button* closeButton = nullptr;
    const std::optional<std::string>& picPath() const { return picPath_; }

private:
    std::optional<std::string> picPath_;
};
