// A text field that is its own editing delegate and hands each change of its text to a delegate of
// its own.
#pragma once

#include <memory>

#include "macos/platform/TextField.h"

class MyTextField;

class MyTextFieldDelegate {
public:
    virtual ~MyTextFieldDelegate() = default;
    virtual void textFieldDidChanged(MyTextField& field) = 0;
};

class MyTextField : public mk::TextField, private mk::TextFieldDelegate {
public:
    explicit MyTextField(mk::Rect frame = mk::Rect());

    std::shared_ptr<MyTextFieldDelegate> myDelegate() const { return myDelegate_.lock(); }
    void setMyDelegate(const std::shared_ptr<MyTextFieldDelegate>& delegate) { myDelegate_ = delegate; }

    // Does nothing.
    void textFieldDidChange(MyTextField&) {}

private:
    void initialization() { setDelegate(this); }
    void controlTextDidChange(mk::TextField& field) override;

    std::weak_ptr<MyTextFieldDelegate> myDelegate_;
};
