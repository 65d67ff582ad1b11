#include "macos/app/settings/EmptyWindowPicItem.h"

#include "macos/app/settings/EmptyWindowItemMark.h"
#include "macos/platform/Image.h"

EmptyWindowPicItem::EmptyWindowPicItem()
{
    outlet("myImageView", myImageView);
    outlet("closeButton", closeButton);
    action("closeButtonClick", [this](mk::View&) { closeButtonClick(); });
}

void EmptyWindowPicItem::viewDidLoad()
{
    CollectionViewItem::viewDidLoad();
    mk::View& cell = *view();
    cell.setWantsLayer(true);
    cell.layer()->setBackgroundColor(mk::Color::white());
    cell.layer()->setCornerRadius(4);
}

void EmptyWindowPicItem::refreshPicPath(const std::optional<std::string>& picPath,
                                        const std::optional<std::string>& selectedPath)
{
    picPath_ = picPath;
    if (picPath_) {
        // The stored copy keeps the chosen file's bytes, so a JPEG may hide behind a png name. A
        // thumbnail at the largest backing scale, decoded once per file.
        const mk::Size box = myImageView->bounds().size;
        myImageView->setImage(
            mk::Image::thumbnailFromFile(*picPath_, mk::Size{box.width * 2, box.height * 2}));
        closeButton->setHidden(false);
    } else {
        myImageView->setImage(mk::Image());
        closeButton->setHidden(true);
    }
    ShowEmptyWindowItemMark(*view(), picPath_ && selectedPath && *picPath_ == *selectedPath);
}

void EmptyWindowPicItem::closeButtonClick()
{
    if (delegate) delegate->picDeleteWithPicPath(picPath_.value_or(""));
}
