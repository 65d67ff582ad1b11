// A HUD message: position 1 for function and colour names, 0 for the volume. Does nothing until its
// window lands: it remembers the message it shows and whether it was dismissed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class MyAlertView {
public:
    static std::shared_ptr<MyAlertView> initWithAlertViewPosition(uint64_t position)
    {
        return std::shared_ptr<MyAlertView>(new MyAlertView(position));
    }

    uint64_t position() const { return position_; }
    // Do nothing until the window lands; the state is kept.
    void showMessage(const std::string& message)
    {
        message_ = message;
        isShowing_ = true;
        ++showCount_;
    }
    void dismiss()
    {
        isShowing_ = false;
        ++dismissCount_;
    }

    const std::string& message() const { return message_; }
    bool isShowing() const { return isShowing_; }
    int showCount() const { return showCount_; }
    int dismissCount() const { return dismissCount_; }

private:
    explicit MyAlertView(uint64_t position) : position_(position) {}

    uint64_t position_;
    std::string message_;
    bool isShowing_ = false;
    int showCount_ = 0;
    int dismissCount_ = 0;
};
