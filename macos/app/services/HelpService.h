// The help tab's tutorial: its steps (an animation each, some looping until a remote button moves on)
// and the points where it rests waiting for a button, with the run's state. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One tutorial step.
struct HelpActionModel {
    // The animation loops until a button advances.
    bool isAnimationRepeat = false;
    // Name of a GIF resource.
    std::string gifName;
    // Name of the picture shown when a non-looping step ends; empty for most steps.
    std::string animationEndImage;
    double duration = 0.0;
    // The step's number, 1..23.
    uint64_t animationType = 0;
};

class HelpService {
public:
    HelpService() { initialization(); }

    // The step table and the rest points; animationEndType back at the first rest point.
    void initialization();

    // The tutorial switch: nothing in the program turns it on.
    bool shouldLeadPageAnimation() const { return shouldLeadPageAnimation_; }
    void setShouldLeadPageAnimation(bool on) { shouldLeadPageAnimation_ = on; }
    bool isAnimationStarted() const { return isAnimationStarted_; }
    void setIsAnimationStarted(bool started) { isAnimationStarted_ = started; }
    // An animation is being started: button presses are ignored.
    bool demonstrationingLocked() const { return demonstrationingLocked_; }
    void setDemonstrationingLocked(bool locked) { demonstrationingLocked_ = locked; }
    const std::vector<HelpActionModel>& animationSource() const { return animationSource_; }
    const std::vector<uint64_t>& userinterfaceActionSource() const { return userinterfaceActionSource_; }
    uint64_t animationEndType() const { return animationEndType_; }
    void setAnimationEndType(uint64_t type) { animationEndType_ = type; }
    const std::string& helpSourceImageForPresenter() const { return helpSourceImageForPresenter_; }
    const std::string& helpSourceImageForMouse() const { return helpSourceImageForMouse_; }

    // The step of that number; null when there is none.
    const HelpActionModel* stepOfType(uint64_t type) const;

private:
    bool shouldLeadPageAnimation_ = false;
    bool isAnimationStarted_ = false;
    bool demonstrationingLocked_ = false;
    std::vector<HelpActionModel> animationSource_;
    std::vector<uint64_t> userinterfaceActionSource_;
    uint64_t animationEndType_ = 0;
    std::string helpSourceImageForPresenter_;
    std::string helpSourceImageForMouse_;
};
