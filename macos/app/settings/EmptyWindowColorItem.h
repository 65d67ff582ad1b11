// One colour disc of the blank-screen panel's grid. Made from its item interface by the grid.
#pragma once

#include <cstdint>
#include <string>

#include "macos/app/services/ColorModel.h"
#include "macos/platform/CollectionView.h"

class EmptyWindowColorItem : public mk::CollectionViewItem {
public:
    std::string className() const override { return "EmptyWindowColorItem"; }

    void viewDidLoad() override;
    // Fills the disc with the model's colour, marked when it is the chosen colour type.
    void refreshItemWithModel(const ColorModel& model, uint64_t selectedColorType);
};
