// The timer tab: a reminder at a clock time of today and a count-down of minutes, one running at a
// time; at the end the remote vibrates (presenters) or the alarm sounds (mice, when switched on).
// The page and its one-second tick live until the program ends.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "macos/app/services/FunctionSetService.h"
#include "macos/app/services/TimerService.h"
#include "macos/app/settings/BaseViewController.h"
#include "macos/app/settings/MyButton.h"
#include "macos/app/settings/MyTextField.h"
#include "macos/platform/Date.h"
#include "macos/platform/ImageView.h"
#include "macos/platform/Slider.h"
#include "macos/platform/TextView.h"
#include "macos/platform/Timer.h"

class TimerViewController : public BaseViewController,
                            private mk::TextFieldDelegate,
                            private mk::TextViewDelegate {
public:
    TimerViewController();
    ~TimerViewController() override;
    std::string className() const override { return "TimerViewController"; }

    void setFunctionSetService(std::shared_ptr<FunctionSetService> service)
    {
        functionSetService_ = std::move(service);
    }
    const std::shared_ptr<FunctionSetService>& functionSetService() const { return functionSetService_; }
    TimerService& timerService();

    void initSubviews() override;
    void viewDidAppear() override { refreshSlider(); }
    void initTextField();
    void refreshSlider();
    void refreshSubviews();
    void setAbsoluteSpeechButtonStatus(bool enabled);
    void setRelativeSpeechButtonStatus(bool enabled);
    void speechButtonClick(const mk::View& sender);
    void timeSliderChanged(const mk::Slider& slider);
    void soundSwitchButtonClick();
    void timerAction();
    void timeDown();
    bool isTimeAvailableWithTimeInterval(double seconds, mk::TextField* errorLabel);
    void errorMessage(const std::string& text, mk::TextField* errorLabel);
    void updateTextFieldStatus();
    void refreshViewWithDate(const mk::Date& date);
    // Factory state: no timer, sound on, the restored vibration time shown; the stored type stays.
    void reset();

    mk::TextField* timer_absolute_label = nullptr;
    mk::TextField* systemTitleLabel = nullptr;
    mk::TextField* systemHourTextField = nullptr;
    mk::TextField* systemMinuteTextField = nullptr;
    mk::TextField* shakeTitleLabel = nullptr;
    MyTextField* absoluteHourTextField = nullptr;
    MyTextField* absoluteMinuteTextField = nullptr;
    mk::TextField* errorMessageLabel = nullptr;
    mk::View* customView = nullptr;
    mk::TextField* timer_relative_label = nullptr;
    mk::TextField* relativeTitleLabel = nullptr;
    mk::TextView* relativeMinuteTextView = nullptr;
    mk::TextField* relativeUnitLabel = nullptr;
    mk::ImageView* absoluteSpeechButtonBackImageView = nullptr;
    mk::TextField* absoluteSpeechButtonTitle = nullptr;
    MyButton* absoluteSpeechButton = nullptr;
    mk::ImageView* relativeSpeechBackImageView = nullptr;
    mk::TextField* relativeSpeechButtonTitle = nullptr;
    MyButton* relativeSpeechButton = nullptr;
    mk::TextField* durationTitleLabel = nullptr;
    mk::Slider* shakeTimeSlider = nullptr;
    mk::TextField* errorMessage1Label = nullptr;
    StyledButton* soundButton = nullptr;

private:
    void controlTextDidChange(mk::TextField& field) override;
    bool shouldChangeTextInRanges(mk::TextView& view, const std::vector<mk::TextRange>& ranges,
                                  const std::vector<std::string>* replacementStrings) override;
    void textDidChange(mk::TextView& view) override;
    // The minutes sit on the ring's centre whatever their count of digits: the view is fitted to its
    // text and centred in the ring.
    void centreMinutes();
    void showDuration();
    bool running() const;

    std::shared_ptr<mk::Timer> timer_;
    std::unique_ptr<TimerService> timerService_;
    std::shared_ptr<FunctionSetService> functionSetService_;
    // The running timer's end on the monotonic clock: a wall-clock change neither shortens nor
    // stretches a run, and the seconds shown never drift from the real time left.
    uint64_t deadlineMs_ = 0;
};
