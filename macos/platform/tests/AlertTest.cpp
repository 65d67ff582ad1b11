// The modal alert: what it answers headless and with a user stand-in, and what it records.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "macos/platform/Alert.h"
#include "macos/platform/MainThreadChecker.h"

namespace {

class AlertTest : public ::testing::Test {
protected:
    void SetUp() override { mk::Alert::reset(); }
    void TearDown() override { mk::Alert::reset(); }
};

}  // namespace

TEST_F(AlertTest, AnswersTheButtonTheUserPressesAndRecordsWhatWasShown)
{
    mk::Alert plain;
    plain.messageText = "Nothing to add";
    // Nobody answers: dismissed, never the first button.
    EXPECT_EQ(plain.runModal(), mk::Alert::kCancelReturn);

    mk::Alert choice;
    choice.alertStyle = mk::Alert::Style::Informational;
    choice.messageText = "Replace it?";
    choice.informativeText = "The old one goes.";
    choice.addButtonWithTitle("Replace");
    choice.addButtonWithTitle("Cancel");
    struct Case {
        size_t pressed;
        int64_t answer;
    };
    // A press the alert has no button for dismisses it.
    for (const Case c : {Case{1, 1001}, Case{0, 1000}, Case{7, mk::Alert::kCancelReturn}}) {
        mk::Alert::setUser([&](const mk::Alert& shown) {
            EXPECT_EQ(shown.messageText, "Replace it?");
            return c.pressed;
        });
        EXPECT_EQ(choice.runModal(), c.answer) << c.pressed;
    }

    const std::vector<mk::Alert::Shown> shown = mk::Alert::shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].buttonTitles, std::vector<std::string>{"OK"});
    EXPECT_EQ(shown[0].alertStyle, mk::Alert::Style::Warning);
    EXPECT_EQ(shown[1].alertStyle, mk::Alert::Style::Informational);
    EXPECT_EQ(shown[1].informativeText, "The old one goes.");
    EXPECT_EQ(shown[1].buttonTitles, (std::vector<std::string>{"Replace", "Cancel"}));
}

TEST_F(AlertTest, RunningOffTheMainThreadIsCaught)
{
    std::vector<std::string> caught;
    mk::MainThreadChecker::setHandler([&](const std::string& api) { caught.push_back(api); });
    std::thread([] { mk::Alert().runModal(); }).join();
    mk::MainThreadChecker::setHandler(nullptr);
    EXPECT_EQ(caught, std::vector<std::string>{"-[NSAlert runModal]"});
}
