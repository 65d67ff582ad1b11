// What the tests of the central controller's key and event-tap actions share: a controller serving a
// device kind with a function current, and the waits for the requests it sends to the main thread.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "core/KMBProtocol.h"
#include "macos/app/controller/MainViewController.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/ManualClock.h"
#include "testing/TestWait.h"

// The link bytes of a linked presenter and a linked mouse.
constexpr int kPresenterLink = KMB_LINK_LINKED | KMB_LINK_PRESENTER;
constexpr int kMouseLink = KMB_LINK_LINKED | KMB_LINK_MOUSE;

// No version handshake: the configuration level stays as the test set it. The function is chosen
// from another action, so it starts as a fresh choice does.
inline std::unique_ptr<MainViewController> MakeServing(uint64_t kind, uint64_t function)
{
    auto controller = MainViewController::makeDetached();
    controller->functionSetService()->setIsVersionInfoRequestSuccess(true);
    controller->mainService()->setDeviceType(kind);
    controller->mainService()->setActionType(function == 0 ? 1 : 0);
    controller->mainService()->setActionType(function);
    mk::MainLoop::runUntilIdle();
    return controller;
}

// Until the requests in flight have reached the main thread and are done there.
inline void Settle()
{
    for (int i = 0; i < 3; ++i) {
        WaitUntil([] { return mk::MainLoop::runUntilIdle() == 0; }, std::chrono::milliseconds(20));
    }
}

// The function's windows up, as a show request from the device side brings them.
inline void ShowFunction(MainViewController& controller, mk::ManualClock& clock, uint64_t function)
{
    controller.isFunctionWindowActive(false, true, false, false, function);
    Settle();
    clock.advance(100);
    ASSERT_TRUE(controller.mainService()->isActionWindowShow());
}
