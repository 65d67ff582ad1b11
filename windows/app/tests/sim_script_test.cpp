// The report scripts of ClikoraSim: what each step does to the simulated receiver, and lines that
// cannot be read.
#include <gtest/gtest.h>
#include <windows.h>

#include "core/KMBProtocol.h"
#include "testing/FakeClock.h"
#include "testing/SimulatedReceiver.h"
#include "windows/app/sim/SimScript.h"

namespace {

TEST(SimScript, BadLinesAreReportedAndSkipped)
{
    const SimScript script = ParseSimScript(
        "# a comment\n"
        "press do   # held\n"
        "press 16\n"
        "motion 5\n"
        "motion 200 0\n"
        "jump\n"
        "\n"
        "wait -1\n"
        "release\n");
    ASSERT_EQ(script.steps.size(), 2u);
    EXPECT_EQ(script.steps[0].kind, SimStep::Kind::Press);
    EXPECT_EQ(script.steps[0].a, 4);
    EXPECT_EQ(script.steps[1].kind, SimStep::Kind::Release);
    ASSERT_EQ(script.errors.size(), 5u);
    EXPECT_EQ(script.errors[0].rfind("line 3:", 0), 0u);
    EXPECT_EQ(script.errors[4].rfind("line 8:", 0), 0u);
}

TEST(SimScript, StepsBecomeReports)
{
    FakeClock clock(FakeClock::Mode::AutoAdvance);
    clock.Install();
    SimulatedReceiver receiver;
    const uint64_t before = clock.NowMs();
    RunSimScript(
        ParseSimScript("link presenter\npress fun\nmotion -3 4\nwait 250\nrelease\ncharging on\nstate\n"),
        receiver);
    EXPECT_EQ(clock.NowMs() - before, 250u);

    std::vector<std::vector<uint8_t>> reports;
    uint8_t buffer[64];
    int n = 0;
    while ((n = receiver.Read(buffer, 0)) > 0) reports.emplace_back(buffer, buffer + n);
    ASSERT_EQ(reports.size(), 5u);
    EXPECT_EQ(reports[0][KMB_INPUT_IS_CONNECT], KMB_LINK_LINKED | KMB_LINK_PRESENTER);
    EXPECT_EQ(reports[1][KMB_INPUT_KEY_EVENT] & KMB_KEY_CODE_MASK, 8);
    EXPECT_EQ(static_cast<int8_t>(reports[2][KMB_INPUT_POINT_X]), -3);
    EXPECT_EQ(static_cast<int8_t>(reports[2][KMB_INPUT_POINT_Y]), 4);
    EXPECT_EQ(reports[2][KMB_INPUT_KEY_EVENT] & KMB_KEY_CODE_MASK, 8);
    EXPECT_EQ(reports[3][KMB_INPUT_KEY_EVENT] & KMB_KEY_CODE_MASK, 0);
    EXPECT_NE(reports[4][KMB_INPUT_KEY_EVENT] & KMB_STATUS_CHARGING, 0);
}

TEST(SimScript, AwaitWaitsForTheNamedEventOrItsBound)
{
    const SimScript script =
        ParseSimScript("await Go_1\nawait go 250\nawait\nawait go x\nawait go 5 6\nawait go -1\n");
    ASSERT_EQ(script.steps.size(), 2u);
    EXPECT_EQ(script.steps[0].kind, SimStep::Kind::Await);
    EXPECT_EQ(script.steps[0].name, "Go_1") << "names keep their case";
    EXPECT_EQ(script.steps[0].a, kSimAwaitDefaultMs);
    EXPECT_EQ(script.steps[1].a, 250);
    EXPECT_EQ(script.errors.size(), 4u);

    // Set before the script gets there: the press follows at once. Never set: the bound lets it go on.
    HANDLE go = CreateEventW(nullptr, FALSE, TRUE, L"ClikoraSimTestGo");
    ASSERT_NE(go, nullptr);
    SimulatedReceiver receiver;
    RunSimScript(ParseSimScript("await ClikoraSimTestGo 20000\npress do\n"
                                "await ClikoraSimTestNever 10\nrelease\n"),
                 receiver);
    EXPECT_EQ(WaitForSingleObject(go, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the await took the set";
    CloseHandle(go);
    uint8_t buffer[64];
    int reports = 0;
    while (receiver.Read(buffer, 0) > 0) ++reports;
    EXPECT_EQ(reports, 2);
}

}  // namespace
