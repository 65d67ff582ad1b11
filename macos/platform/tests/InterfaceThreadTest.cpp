/*
 * Checks that window and view calls made away from the main thread are reported, and that queues,
 * windows and the application keep to their rules. The fixture installs a handler that collects
 * the reported names, so a test makes calls on a worker, joins it and compares the list. Work
 * posted to the main queue runs once the test turns the main loop with runUntilIdle. The
 * application object is shared by the process, so its test resets it before and after.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "macos/platform/Application.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/MainThreadChecker.h"
#include "macos/platform/SystemLog.h"
#include "macos/platform/Window.h"

using namespace mk;

namespace {

class InterfaceThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reports come in while a worker runs, hence the lock around the list. The handler
        // captures this fixture, so TearDown has to unset it before the fixture is destroyed.
        MainThreadChecker::setHandler([this](const std::string& api) {
            std::lock_guard<std::mutex> lock(mutex_);
            caught_.push_back(api);
        });
    }
    void TearDown() override { MainThreadChecker::setHandler(nullptr); }

    std::vector<std::string> Caught()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return caught_;
    }

    std::mutex mutex_;
    std::vector<std::string> caught_;
};

// A panel as the function windows use it: borderless, yet it may become key.
class Panel : public Window {
public:
    Panel() : Window(Rect(0, 0, 10, 10), kStyleNonactivatingPanel) {}
    bool canBecomeKeyWindow() const override { return true; }
    void setFrame(const Rect& frame) override
    {
        ++frames;
        Window::setFrame(frame);
    }
    int frames = 0;
};

}  // namespace

TEST_F(InterfaceThreadTest, ChangesOffTheMainThreadAreCaught)
{
    auto window = std::make_shared<Window>(Rect(0, 0, 100, 100), Window::kStyleTitled);
    auto view = std::make_shared<View>();
    // On the main thread: nothing to report.
    window->setFrame(Rect(1, 1, 50, 50));
    window->contentView()->addSubview(view);
    view->setHidden(true);
    EXPECT_TRUE(Caught().empty());

    std::thread worker([&] {
        window->setTitle("from a worker");
        window->orderFront();
        view->setHidden(false);
        view->setFrame(Rect(0, 0, 5, 5));
    });
    worker.join();
    EXPECT_EQ(Caught(), (std::vector<std::string>{"Window::setTitle", "Window::orderFront", "View::setHidden",
                                                  "View::setFrame"}));

    // Posted to the main queue, as the house does it: nothing to report.
    std::thread poster([&] { DispatchQueue::main().async([&] { window->setTitle("on main"); }); });
    // Joining first makes sure the block is queued before the loop runs; otherwise runUntilIdle
    // could find nothing to do and the title would stay as it was.
    poster.join();
    MainLoop::runUntilIdle();
    EXPECT_EQ(window->title(), "on main");
    EXPECT_EQ(Caught().size(), 4u);
    Application::shared().unhide();
}

TEST_F(InterfaceThreadTest, AWindowReleasedOffTheMainThreadIsCaught)
{
    // Released where it was made, on the main thread: nothing to report.
    std::make_shared<Window>(Rect(0, 0, 10, 10)).reset();
    EXPECT_TRUE(Caught().empty());

    // The last reference dropped by a worker.
    auto window = std::make_shared<Window>(Rect(0, 0, 10, 10));
    // The reference is moved into the lambda, not copied, so the worker holds the last one and the
    // window dies there. The lambda is mutable because reset changes the captured pointer.
    std::thread worker([held = std::move(window)]() mutable { held.reset(); });
    worker.join();
    EXPECT_EQ(Caught(), std::vector<std::string>{"Window::dealloc"});
}

TEST_F(InterfaceThreadTest, TheProgramLogsWhatItCatches)
{
    MainThreadChecker::setHandler(nullptr);
    const std::string line = "Main Thread Checker: UI API called on a background thread: Window::setLevel";
    // The log may already hold this line, so the test compares counts.
    const size_t before = SystemLog::count(line);
    Window window(Rect(0, 0, 10, 10));
    std::thread worker([&] { window.setLevel(3); });
    worker.join();
    EXPECT_EQ(SystemLog::count(line), before + 1);
}

TEST_F(InterfaceThreadTest, SubclassesOverrideWindowBehaviour)
{
    Panel panel;
    Window plain(Rect(0, 0, 10, 10), Window::kStyleNonactivatingPanel);
    Window& asWindow = panel;
    // Panel does not override setFrameOrigin; the count of 1 shows that it goes through the
    // virtual setFrame once.
    asWindow.setFrameOrigin(Point{5, 5});
    EXPECT_EQ(panel.frames, 1);
    asWindow.makeKeyAndOrderFront();
    plain.makeKeyAndOrderFront();
    EXPECT_TRUE(panel.isKeyWindow());
    // Both windows have the same style, so the canBecomeKeyWindow override makes the difference.
    // The plain one is ordered front last and still does not take the key state.
    EXPECT_FALSE(plain.isKeyWindow());
    EXPECT_TRUE(plain.isVisible());
}

TEST(DispatchSyncTest, SyncReturnsAfterTheBlockRanOnItsQueue)
{
    DispatchQueue serial = DispatchQueue::serial("com.example.sync");
    std::string label;
    int value = 0;
    serial.sync([&] {
        label = DispatchQueue::currentLabel();
        value = 1;
    });
    EXPECT_EQ(label, "com.example.sync");
    EXPECT_EQ(value, 1);

    // From a worker onto the main queue: the main loop runs it while the worker waits.
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> after{false};
    DispatchQueue::global().async([&] {
        DispatchQueue::main().sync([&] { ranOnMain = MainLoop::isMainThread(); });
        after = ranOnMain.load();
    });
    // The main thread must be in its loop for the worker's sync to finish. Nothing else waits for
    // the worker, so the checks below rely on this call returning after both flags are set.
    MainLoop::runUntilIdle();
    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(after);
}

TEST(ApplicationTest, ActivationHidingAndTerminationTellTheDelegate)
{
    struct Recorder : ApplicationDelegate {
        void applicationDidFinishLaunching() override { calls.push_back("launched"); }
        void applicationWillBecomeActive() override { calls.push_back("active"); }
        void applicationWillTerminate() override { calls.push_back("terminate"); }
        std::vector<std::string> calls;
    } recorder;
    Application& app = Application::shared();
    app.reset();
    app.setDelegate(&recorder);
    app.finishLaunching();
    app.activate();
    app.activate();
    EXPECT_TRUE(app.isActive());
    app.hide();
    EXPECT_TRUE(app.isHidden());
    EXPECT_FALSE(app.isActive());
    // Ordering a window front shows the application again.
    Window window(Rect(0, 0, 10, 10), Window::kStyleTitled);
    window.orderFront();
    EXPECT_FALSE(app.isHidden());
    // Three activate calls give two reports: the second finds the application already active,
    // while this one follows hide, which ended the active state. The second terminate likewise
    // reports nothing.
    app.activate();
    app.terminate();
    app.terminate();
    EXPECT_TRUE(app.isTerminated());
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"launched", "active", "active", "terminate"}));
    app.reset();
}
