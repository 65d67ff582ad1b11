// A scroll view that shows no scrollers and takes only wheel events with a sideways part.
#pragma once

#include "macos/platform/ScrollView.h"

class NoScrollerScrollView : public mk::ScrollView {
public:
    using mk::ScrollView::ScrollView;

    void tile() override;
    void scrollWheel(const mk::Event& event) override;
};
