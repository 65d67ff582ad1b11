/*
 * Checks how StyledButton swaps its picture on press and release, and where it must act like the
 * kit's plain button. The tests call the mouse methods and performClick directly, with no window.
 * The picture shown and the normal and highlight names are set separately, and the swap needs
 * those names.
 */
#include <gtest/gtest.h>

#include "macos/app/windows/StyledButton.h"

TEST(StyledButtonTest, PressedPictureWhileTheMouseIsDown)
{
    StyledButton button;
    button.setImage("timer_button_normal");
    button.setNormalImage("timer_button_normal");
    button.setHighlightImage("timer_button_press");
    int clicks = 0;
    button.setAction([&](mk::Control&) { ++clicks; });

    button.mouseDown();
    EXPECT_EQ(button.image(), "timer_button_press");
    // The action waits for the release; the press changes only the picture.
    EXPECT_EQ(clicks, 0);
    button.mouseUp();
    EXPECT_EQ(button.image(), "timer_button_normal");
    EXPECT_EQ(clicks, 1);
}

TEST(StyledButtonTest, DisabledButtonKeepsItsPicture)
{
    StyledButton button;
    // The picture shown differs from both names, so a swap in either direction would be noticed.
    button.setImage("timer_button_disable");
    button.setNormalImage("timer_button_normal");
    button.setHighlightImage("timer_button_press");
    int clicks = 0;
    button.setAction([&](mk::Control&) { ++clicks; });
    button.setEnabled(false);
    button.performClick();
    EXPECT_EQ(button.image(), "timer_button_disable");
    EXPECT_EQ(clicks, 0);
}

TEST(StyledButtonTest, WithoutImageNamesItIsAPlainButton)
{
    StyledButton styled;
    mk::Button plain;
    // Both buttons get the same steps, so the plain one supplies the expected picture and state.
    for (mk::Button* b : {static_cast<mk::Button*>(&styled), &plain}) {
        b->setImage("switch_on");
        b->setButtonType(mk::Button::Type::Switch);
        b->performClick();
    }
    EXPECT_EQ(styled.image(), plain.image());
    EXPECT_EQ(styled.state(), plain.state());
    // One click takes the switch from 0 to 1, which rules out two buttons that agree because
    // neither reacted.
    EXPECT_EQ(styled.state(), 1);
    EXPECT_FALSE(styled.isHighlighted());
}

TEST(StyledButtonTest, TitleColourChangesOnlyTheColour)
{
    StyledButton button;
    button.setFont(mk::Font::systemFont(13.0));
    button.setAlignment(mk::TextAlignment::Center);
    button.setTitle("Start");
    // Taken before the colour is set, to compare text and font afterwards.
    const mk::AttributedString before = button.attributedTitle();

    button.setTitleColor(mk::Color::white());
    const mk::AttributedString after = button.attributedTitle();
    EXPECT_EQ(button.title(), "Start");
    EXPECT_EQ(after.text, before.text);
    EXPECT_EQ(after.font, before.font);
    EXPECT_EQ(after.alignment, mk::TextAlignment::Center);
    EXPECT_EQ(after.foregroundColor, mk::Color::white());

    // Again with another colour: still the same title, the new colour.
    button.setTitleColor(mk::Color::rgba(0.16, 0.67, 0.98));
    EXPECT_EQ(button.attributedTitle().text, "Start");
    EXPECT_EQ(button.attributedTitle().foregroundColor, mk::Color::rgba(0.16, 0.67, 0.98));
}
