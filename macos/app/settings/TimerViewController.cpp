#include "macos/app/settings/TimerViewController.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "core/KMBClock.h"
#include "macos/app/services/DateFormatterSingleton.h"
#include "macos/app/services/DeviceKind.h"
#include "macos/app/services/DeviceManager.h"
#include "macos/app/services/LanguageManager.h"
#include "macos/app/settings/SettingsClasses.h"
#include "macos/app/settings/StringRegular.h"
#include "macos/app/settings/SwitchLook.h"
#include "macos/platform/GraphicsContext.h"
#include "macos/platform/Layer.h"

namespace {

constexpr uint64_t kClockTimeTimer = 1;
constexpr uint64_t kCountDownTimer = 2;

// The text's integer as Foundation reads it: leading blanks, a sign, the digits up to the first other
// character; 0 without digits, held at the ends of the range instead of overflowing.
int64_t TimerTextInteger(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        if (value > (kMax - digit) / 10) return negative ? std::numeric_limits<int64_t>::min() : kMax;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

// The leading run of digits, empty when the text begins with anything else.
std::string TimerLeadingDigits(const std::string& text)
{
    size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
    return text.substr(0, n);
}

}  // namespace

TimerViewController::TimerViewController()
{
    RegisterSettingsClasses();
    outlet("timer_absolute_label", timer_absolute_label);
    outlet("systemTitleLabel", systemTitleLabel);
    outlet("systemHourTextField", systemHourTextField);
    outlet("systemMinuteTextField", systemMinuteTextField);
    outlet("shakeTitleLabel", shakeTitleLabel);
    outlet("absoluteHourTextField", absoluteHourTextField);
    outlet("absoluteMinuteTextField", absoluteMinuteTextField);
    outlet("errorMessageLabel", errorMessageLabel);
    outlet("customView", customView);
    outlet("timer_relative_label", timer_relative_label);
    outlet("relativeTitleLabel", relativeTitleLabel);
    outlet("relativeMinuteTextView", relativeMinuteTextView);
    outlet("relativeUnitLabel", relativeUnitLabel);
    outlet("absoluteSpeechButtonBackImageView", absoluteSpeechButtonBackImageView);
    outlet("absoluteSpeechButtonTitle", absoluteSpeechButtonTitle);
    outlet("absoluteSpeechButton", absoluteSpeechButton);
    outlet("relativeSpeechBackImageView", relativeSpeechBackImageView);
    outlet("relativeSpeechButtonTitle", relativeSpeechButtonTitle);
    outlet("relativeSpeechButton", relativeSpeechButton);
    outlet("durationTitleLabel", durationTitleLabel);
    outlet("shakeTimeSlider", shakeTimeSlider);
    outlet("errorMessage1Label", errorMessage1Label);
    outlet("soundButton", soundButton);
    action("speechButtonClick", [this](mk::View& sender) { speechButtonClick(sender); });
    action<mk::Slider>("timeSliderChanged", [this](mk::Slider& s) { timeSliderChanged(s); });
    action("soundSwitchButtonClick", [this](mk::View&) { soundSwitchButtonClick(); });
}

TimerViewController::~TimerViewController()
{
    if (timer_) timer_->invalidate();
    if (!isInterfaceLoaded()) return;
    for (mk::TextField* f : {static_cast<mk::TextField*>(absoluteHourTextField),
                             static_cast<mk::TextField*>(absoluteMinuteTextField)}) {
        if (f && f->delegate() == this) f->setDelegate(nullptr);
    }
    if (relativeMinuteTextView && relativeMinuteTextView->delegate() == this)
        relativeMinuteTextView->setDelegate(nullptr);
}

TimerService& TimerViewController::timerService()
{
    if (!timerService_) timerService_ = std::make_unique<TimerService>();
    return *timerService_;
}

bool TimerViewController::running() const { return timerService_ && timerService_->isSpeeching(); }

void TimerViewController::initSubviews()
{
    BaseViewController::initSubviews();
    TimerService& ts = timerService();
    systemHourTextField->setEditable(false);
    systemMinuteTextField->setEditable(false);
    absoluteHourTextField->setDelegate(this);
    absoluteMinuteTextField->setDelegate(this);
    relativeMinuteTextView->setDelegate(this);
    absoluteHourTextField->setPlaceholderString("");
    absoluteMinuteTextField->setPlaceholderString("");
    relativeMinuteTextView->setTextColor(mk::Color::white());
    relativeMinuteTextView->setFont(mk::Font::systemFont(25));
    customView->setWantsLayer(true);
    customView->layer()->setCornerRadius(70);
    customView->layer()->setBorderWidth(2);
    customView->layer()->setBorderColor(mk::Color::white());

    timer_absolute_label->setStringValue(ts.absolute_button_title());
    systemTitleLabel->setStringValue(ts.systemTitle());
    shakeTitleLabel->setStringValue(ts.shakeTimeAlertTitle());
    timer_relative_label->setStringValue(ts.relative_button_title());
    relativeTitleLabel->setStringValue(ts.countDownTitle());
    relativeUnitLabel->setStringValue(ts.minuteUnit());
    absoluteSpeechButtonTitle->setStringValue(ts.speechButtonNormalTitle());
    relativeSpeechButtonTitle->setStringValue(ts.speechButtonNormalTitle());
    showDuration();

    timer_ = mk::Timer::scheduled(1000, true, [this](mk::Timer&) { timerAction(); });
    soundButton->setTitle(LanguageManager::localizedStringWithKey("timer_sound_title"));
    soundButton->setTitleColor(mk::Color::white());

    refreshSubviews();
    initTextField();
    refreshViewWithDate(mk::Date::now());
}

void TimerViewController::initTextField()
{
    absoluteHourTextField->setStringValue("0");
    absoluteMinuteTextField->setStringValue("0");
    relativeMinuteTextView->setString("45");
    centreMinutes();
}

void TimerViewController::showDuration()
{
    const double shakeTime = functionSetService_ ? functionSetService_->shakeTime() : 1000.0;
    char seconds[48];
    std::snprintf(seconds, sizeof seconds, "(%.1fs)", shakeTime / 1000.0);
    durationTitleLabel->setStringValue(timerService().shakeTimeTitle() + seconds);
}

void TimerViewController::refreshSlider()
{
    if (!isInterfaceLoaded()) return;
    TimerService& ts = timerService();
    const double shakeTime = functionSetService_ ? functionSetService_->shakeTime() : 1000.0;
    shakeTimeSlider->setDoubleValue((shakeTime - ts.shakeTimeMin()) /
                                    (ts.shakeTimeMax() - ts.shakeTimeMin()));
    if (IsMouseKind(DeviceManager::sharedInstance().deviceType())) {
        soundButton->setState(ts.isSoundAvailable() ? 1 : 0);
        ShowSwitch(soundButton, ts.isSoundAvailable());
    }
    showDuration();
}

void TimerViewController::setAbsoluteSpeechButtonStatus(bool enabled)
{
    absoluteSpeechButtonBackImageView->setImageNamed(enabled ? "timer_button_normal"
                                                             : "timer_button_disable");
}

void TimerViewController::setRelativeSpeechButtonStatus(bool enabled)
{
    relativeSpeechBackImageView->setImageNamed(enabled ? "timer_button_normal" : "timer_button_disable");
}

void TimerViewController::refreshSubviews()
{
    if (!isInterfaceLoaded()) return;
    bool clockTime = true;
    bool countDown = true;
    if (running()) {
        const uint64_t type = functionSetService_ ? functionSetService_->timerType() : 0;
        clockTime = type == kClockTimeTimer;
        countDown = !clockTime;
    }
    absoluteSpeechButton->setEnabled(clockTime);
    relativeSpeechButton->setEnabled(countDown);
    setAbsoluteSpeechButtonStatus(clockTime);
    setRelativeSpeechButtonStatus(countDown);
}

void TimerViewController::speechButtonClick(const mk::View& sender)
{
    TimerService& ts = timerService();
    if (ts.isSpeeching()) {
        // Stopped by hand: no alarm.
        ts.setIsSpeeching(false);
        if (functionSetService_) functionSetService_->setTimerType(0);
    } else {
        const uint64_t type = sender.tag() == 1 ? kClockTimeTimer : kCountDownTimer;
        if (functionSetService_) functionSetService_->setTimerType(type);
        const mk::Date now = mk::Date::now();
        double interval = 0;
        mk::TextField* errorLabel = errorMessage1Label;
        if (type == kClockTimeTimer) {
            errorLabel = errorMessageLabel;
            const auto end = ts.endDateForClockTime(TimerTextInteger(absoluteHourTextField->stringValue()),
                                                    TimerTextInteger(absoluteMinuteTextField->stringValue()));
            ts.setEndDate(end);
            // Fields that make no time of day (a trimmed "99") get the interval error.
            interval = end ? end->timeIntervalSinceDate(now) : 0;
        } else {
            interval = static_cast<double>(TimerTextInteger(relativeMinuteTextView->string())) * 60.0;
        }
        if (!isTimeAvailableWithTimeInterval(interval, errorLabel)) return;
        if (type != kClockTimeTimer) ts.setEndDate(now.dateByAddingTimeInterval(interval));
        deadlineMs_ = KMBNowMs() + static_cast<uint64_t>(std::llround(interval * 1000.0));
        ts.setIsSpeeching(true);
        ts.setIsShaked(false);
    }
    refreshSubviews();
    updateTextFieldStatus();
}

bool TimerViewController::isTimeAvailableWithTimeInterval(double seconds, mk::TextField* errorLabel)
{
    const std::string error = timerService().errorForTimeInterval(seconds);
    errorMessage(error, errorLabel);
    return error.empty();
}

void TimerViewController::errorMessage(const std::string& text, mk::TextField* errorLabel)
{
    if (text.empty()) {
        errorMessageLabel->setHidden(true);
        errorMessage1Label->setHidden(true);
        return;
    }
    errorLabel->setStringValue(text);
    errorLabel->setHidden(false);
    (errorLabel == errorMessageLabel ? errorMessage1Label : errorMessageLabel)->setHidden(true);
}

void TimerViewController::timerAction()
{
    if (!isInterfaceLoaded()) return;
    TimerService& ts = timerService();
    const uint64_t type = functionSetService_ ? functionSetService_->timerType() : 0;
    if (!(ts.isSpeeching() && type == kClockTimeTimer)) refreshViewWithDate(mk::Date::now());
    if (!ts.isSpeeching()) {
        absoluteSpeechButtonTitle->setStringValue(ts.speechButtonNormalTitle());
        relativeSpeechButtonTitle->setStringValue(ts.speechButtonNormalTitle());
        return;
    }
    const bool clockTime = type == kClockTimeTimer;
    mk::TextField* runningTitle = clockTime ? absoluteSpeechButtonTitle : relativeSpeechButtonTitle;
    (clockTime ? relativeSpeechButtonTitle : absoluteSpeechButtonTitle)
        ->setStringValue(ts.speechButtonNormalTitle());
    // A reminder is for a time on the wall clock and follows it when the clock is set; a count-down
    // is a length of time and keeps to the steady clock whatever the wall clock does.
    double left = 0.0;
    if (clockTime) {
        if (ts.endDate()) left = ts.endDate()->timeIntervalSinceDate(mk::Date::now());
    } else {
        const uint64_t nowMs = KMBNowMs();
        left = nowMs >= deadlineMs_ ? 0.0 : static_cast<double>(deadlineMs_ - nowMs) / 1000.0;
    }
    if (left <= 0) {
        if (!ts.isShaked()) {
            ts.setIsShaked(true);
            ts.setIsSpeeching(false);
            timeDown();
        }
        refreshSubviews();
        updateTextFieldStatus();
        return;
    }
    runningTitle->setStringValue(ts.downTimeWithTimeInterval(left));
}

void TimerViewController::timeDown()
{
    const uint64_t strength = functionSetService_ ? functionSetService_->shockproofnessType() : 70;
    const double shakeTime = functionSetService_ ? functionSetService_->shakeTime() : 1000.0;
    timerService().timeDown(DeviceManager::sharedInstance().deviceType(), shakeTime, strength);
}

void TimerViewController::timeSliderChanged(const mk::Slider& slider)
{
    TimerService& ts = timerService();
    const float value = static_cast<float>(slider.doubleValue());
    const double shakeTime = std::floor(ts.shakeTimeMin() + (ts.shakeTimeMax() - ts.shakeTimeMin()) * value);
    if (functionSetService_) functionSetService_->setShakeTime(shakeTime);
    showDuration();
}

void TimerViewController::soundSwitchButtonClick()
{
    const bool on = soundButton->state() == 1;
    timerService().setIsSoundAvailable(on);
    ShowSwitch(soundButton, on);
}

void TimerViewController::updateTextFieldStatus()
{
    if (!isInterfaceLoaded()) return;
    const bool editable = !running();
    absoluteHourTextField->setEditable(editable);
    absoluteMinuteTextField->setEditable(editable);
    relativeMinuteTextView->setEditable(editable);
}

void TimerViewController::refreshViewWithDate(const mk::Date& date)
{
    DateFormatterSingleton& formatter = DateFormatterSingleton::sharedInstance();
    formatter.kmb_dateFormat("HH:mm");
    const std::string text = formatter.kmb_stringFromDate(date);
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
        systemHourTextField->setStringValue("");
        systemMinuteTextField->setStringValue("");
        return;
    }
    systemHourTextField->setStringValue(text.substr(0, colon));
    systemMinuteTextField->setStringValue(text.substr(colon + 1, text.find(':', colon + 1) - colon - 1));
}

void TimerViewController::controlTextDidChange(mk::TextField& field)
{
    std::string text = field.stringValue();
    if (!IsNumber(text)) {
        // A pasted "25a" keeps its digits, and they go through the same limits as typed ones: no
        // hour of 25, no megabyte of digits left in the field.
        text = TimerLeadingDigits(text);
        if (text.size() < 2) {
            field.setStringValue(text);
            return;
        }
    }
    if (text.size() < 2) return;
    int64_t value = TimerTextInteger(text.substr(0, 2));
    const int64_t whole = TimerTextInteger(text);
    if (&field == absoluteHourTextField && whole >= 24) value = 23;
    if (&field == absoluteMinuteTextField && whole >= 60) value = 59;
    field.setStringValue(std::to_string(value));
}

bool TimerViewController::shouldChangeTextInRanges(mk::TextView& view, const std::vector<mk::TextRange>&,
                                                   const std::vector<std::string>* replacementStrings)
{
    if (!replacementStrings || replacementStrings->empty() || replacementStrings->front().empty())
        return true;
    const std::string& replacement = replacementStrings->front();
    // At most three digits in all.
    return replacement.size() < 4 && IsNumber(replacement) && view.string().size() + replacement.size() < 4;
}

void TimerViewController::textDidChange(mk::TextView& view)
{
    if (&view == relativeMinuteTextView) centreMinutes();
}

void TimerViewController::centreMinutes()
{
    const mk::Font font = relativeMinuteTextView->font();
    const std::string& text = relativeMinuteTextView->string();
    // An empty view keeps one digit's room, where the caret shows and a click lands.
    const mk::TextMetrics m = mk::GraphicsContext::measureText(text.empty() ? "0" : text, font);
    const mk::Rect ring = customView->bounds();
    const double width = m.width + 2;  // the caret after the last digit
    // The line's ink between baseline and ascent, centred as a button centres its title.
    const double baseline = ring.midY() - (m.ascent - m.descent) / 2;
    const double top = baseline + m.ascent;
    relativeMinuteTextView->setFrame(
        mk::Rect(ring.midX() - m.width / 2, top - m.lineHeight, width, m.lineHeight));
}

void TimerViewController::reset()
{
    TimerService& ts = timerService();
    ts.setIsSpeeching(false);
    ts.setIsSoundAvailable(true);
    if (!isInterfaceLoaded()) return;
    refreshSubviews();
    refreshSlider();
    updateTextFieldStatus();
    initTextField();
}
