#include "macos/app/services/HelpService.h"

#include "macos/app/services/LanguageManager.h"

namespace {

struct StepRow {
    const char* gifKey;
    const char* endKey;
    double duration;
    bool loops;
};

// In step order; the names are texts so each language can have its own pictures.
const StepRow kSteps[] = {
    {TextKey("help_introduce1_gif"), TextKey("help_introduce1_end"), 2.0, false},
    {TextKey("help_introduce2_gif"), TextKey("help_introduce2_end"), 4.0, false},
    {TextKey("help_next1_gif"), nullptr, 0.2, false},
    {TextKey("help_next2_gif"), nullptr, 0.8, true},
    {TextKey("help_pre1_gif"), nullptr, 0.2, false},
    {TextKey("help_pre2_gif"), nullptr, 0.8, true},
    {TextKey("help_fun1_gif"), nullptr, 0.2, false},
    {TextKey("help_fun2_gif"), nullptr, 0.8, true},
    {TextKey("help_searchlight1_gif"), nullptr, 2.62, false},
    {TextKey("help_searchlight12_gif"), nullptr, 0.4, true},
    {TextKey("help_searchlight2_gif"), nullptr, 0.82, false},
    {TextKey("help_searchlight22_gif"), nullptr, 0.4, true},
    {TextKey("help_laser1_gif"), nullptr, 2.62, false},
    {TextKey("help_laser12_gif"), nullptr, 0.4, true},
    {TextKey("help_laser2_gif"), nullptr, 0.82, false},
    {TextKey("help_laser22_gif"), nullptr, 0.4, true},
    {TextKey("help_magnify1_gif"), nullptr, 2.62, false},
    {TextKey("help_magnify12_gif"), nullptr, 0.4, true},
    {TextKey("help_magnify2_gif"), nullptr, 0.82, false},
    {TextKey("help_magnify22_gif"), nullptr, 0.4, true},
    {TextKey("help_animation_end1_gif"), nullptr, 2.22, false},
    {TextKey("help_animation_end2_gif"), nullptr, 2.02, false},
    {TextKey("help_animation_end22_gif"), nullptr, 0.4, true},
};

}  // namespace

void HelpService::initialization()
{
    animationSource_.clear();
    uint64_t type = 0;
    for (const StepRow& row : kSteps) {
        HelpActionModel step;
        step.isAnimationRepeat = row.loops;
        step.gifName = LanguageManager::localizedStringWithKey(row.gifKey);
        step.animationEndImage = row.endKey ? LanguageManager::localizedStringWithKey(row.endKey) : "";
        step.duration = row.duration;
        step.animationType = ++type;
        animationSource_.push_back(step);
    }
    userinterfaceActionSource_ = {1, 2, 4, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    animationEndType_ = userinterfaceActionSource_.front();
    helpSourceImageForPresenter_.clear();
    helpSourceImageForMouse_ = LanguageManager::localizedStringWithKey("help_source_image");
}

const HelpActionModel* HelpService::stepOfType(uint64_t type) const
{
    for (const HelpActionModel& step : animationSource_) {
        if (step.animationType == type) return &step;
    }
    return nullptr;
}
