#include "macos/app/settings/EmptyWindowColorItem.h"

#include "macos/app/settings/EmptyWindowItemMark.h"

void EmptyWindowColorItem::viewDidLoad()
{
    CollectionViewItem::viewDidLoad();
    mk::View& cell = *view();
    cell.setWantsLayer(true);
    // Half the 50-point cell: a disc.
    cell.layer()->setCornerRadius(25);
}

void EmptyWindowColorItem::refreshItemWithModel(const ColorModel& model, uint64_t selectedColorType)
{
    mk::View& cell = *view();
    cell.setWantsLayer(true);
    cell.layer()->setBackgroundColor(model.color());
    ShowEmptyWindowItemMark(cell, model.emptyColorType() == selectedColorType);
}
