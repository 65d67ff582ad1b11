#include <gtest/gtest.h>

#include "windows/app/CPresenterHelp.h"

namespace {

TEST(PresenterHelp, ClearKeepsTheFlagAndDeleteForgetsTheInstance)
{
    CPresenterHelp* help = CPresenterHelp::GetInstance();
    ASSERT_NE(nullptr, help);
    EXPECT_EQ(help, CPresenterHelp::GetInstance());

    help->SetFlag(true);
    help->Clear();
    EXPECT_TRUE(help->GetFlag());
    EXPECT_EQ(0, help->GetFirstCount());
    EXPECT_EQ(0, help->GetSecondCount());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(help->GetProgressFlag(i)) << i;
    help->SetFlag(false);
    EXPECT_FALSE(help->GetFlag());

    CPresenterHelp::DeleteInstance();
    CPresenterHelp::DeleteInstance();  // a second delete finds nothing
    CPresenterHelp* fresh = CPresenterHelp::GetInstance();
    ASSERT_NE(nullptr, fresh);
    EXPECT_FALSE(fresh->GetFlag());
}

}  // namespace
