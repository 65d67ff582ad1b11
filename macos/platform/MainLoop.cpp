#include "macos/platform/MainLoop.h"

#include "macos/platform/DispatchEngine.h"

namespace mk {

using detail::DispatchEngine;

size_t MainLoop::runUntilIdle() { return DispatchEngine::instance().runUntilIdle(); }
void MainLoop::run() { DispatchEngine::instance().runMain(); }
void MainLoop::stop() { DispatchEngine::instance().stopMain(); }
bool MainLoop::isMainThread() { return DispatchEngine::instance().isMainThread(); }
void MainLoop::bindMainThread() { DispatchEngine::instance().bindMainThread(); }

}  // namespace mk
