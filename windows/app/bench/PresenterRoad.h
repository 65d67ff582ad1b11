// How the road benchmarks bring Clikora's pieces up to a linked presenter: the simulated receiver
// behind the device library, the program's start-up pieces over it, the window's thread, the link, and
// Fun and Do pressed to pick a function and show it.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "windows/app/program/ClikoraServices.h"
#include "windows/device/bench/RoadMeasure.h"
#include "windows/device/bench/WineBench.h"

class SimulatedReceiver;

// The receiver and Clikora's start-up pieces over it, as the program brings them up: the pictures,
// the services with the factory's functions, the settings and the log level.
struct PresenterRoad {
    SimulatedReceiver* receiver = nullptr;
    // Null when the services made none.
    FunctionMgr* manager = nullptr;
};
PresenterRoad StartPresenterRoad(PresenterFunctionFactory functions);
// Do let go and the input stopped, as a run ends.
void EndPresenterRoad(const PresenterRoad& road);

// The window's thread, as the start-up thread is in the program: create() makes the windows and says
// whether they are there; then each message is translated and handed to dispatch. False when create()
// did not say so within 5 s. The thread lives as long as the process.
bool StartWindowThread(std::function<bool()> create, std::function<void(const MSG&)> dispatch);
// Dispatches msg. Timed, the wall time and the thread's CPU it took go to wallUs and cpuMs, and the
// moment it ended is returned.
winebench::Clock::time_point DispatchTimed(const MSG& msg, bool timed, double& wallUs, double& cpuMs);

// A floor's bare window, on the calling thread: shown, its pending messages handled and settleMs let
// pass; then start() (to zero the window's counters), and the CPU meter runs while a 16 ms timer drives
// the window until its procedure posts quit. Returns the share of a core; the meter's text to report.
double RunFloorWindow(const winebench::WinePids& pids, HWND window, UINT_PTR timerId, int settleMs,
                      const std::function<void()>& start, std::string* report);

// Starts the device library over the receiver and links the presenter; false, printed, when the
// receiver was not opened or did not connect.
bool LinkPresenter(SimulatedReceiver& receiver);

// Which function Fun picks, with how many presses, and its name in what a failed run prints.
struct FunctionPick {
    int presses;
    std::chrono::milliseconds gap;
    int function;
    const char* name;
};
// Fun picks the function; Do, held from then on, shows it: shown() holds and the window has a size,
// within shownMs. Half a second to settle after. False, printed, when either does not happen.
bool PickAndShow(const PresenterRoad& road, const FunctionPick& pick, HWND window,
                 const std::function<bool()>& shown, int shownMs);

// When each report was first on screen: a paint of the window taken from the queue covers the reports
// that had reached the window's thread, and a marker posted behind it comes out of the queue only
// after that paint has been handled. The window's thread only, from its message loop: a message hook
// would cost a round trip through Wine's server for every message, counted as the function's.
class PaintStamps {
public:
    PaintStamps(size_t reports, UINT marker) : m_painted(reports), m_marker(marker) {}

    // A message the thread took; paint: a paint of the window that counts. reached: the reports that
    // have reached the window's thread so far.
    void Taken(const MSG& msg, bool paint, size_t reached);
    void Reset();
    size_t Paints() const { return m_paints; }
    const std::vector<winebench::Clock::time_point>& Painted() const { return m_painted; }

private:
    std::vector<winebench::Clock::time_point> m_painted;
    UINT m_marker;
    size_t m_paintedCount = 0;
    size_t m_paintCovers = 0;
    size_t m_paints = 0;
};
