#include <gtest/gtest.h>

#include "core/KMBSingleton.h"
#include "windows/app/notices/CPresenterHelp.h"

namespace {

TEST(PresenterHelp, ClearKeepsTheFlagAndDeleteEndsTheInstance)
{
    // Another test may have ended the instance the way the program's exit does.
    KMBSingleton<CPresenterHelp>::ResetForTest();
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
    // Deleted at exit: a late caller gets nothing rather than a new instance nobody deletes.
    EXPECT_EQ(nullptr, CPresenterHelp::GetInstance());
    // The page tests that may follow in this process use the help state as the program has it.
    KMBSingleton<CPresenterHelp>::ResetForTest();
}

}  // namespace
