#include "macos/app/settings/MyTextField.h"

MyTextField::MyTextField(mk::Rect frame) : mk::TextField(frame) { initialization(); }

void MyTextField::controlTextDidChange(mk::TextField&)
{
    if (auto delegate = myDelegate_.lock()) delegate->textFieldDidChanged(*this);
}
