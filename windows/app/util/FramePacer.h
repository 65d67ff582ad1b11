// At most one change of a window a display frame: under Wine each move or keyed paint of a window costs
// its thread about a millisecond, and motion asks far more often than a frame. A change asked for
// within the frame of the last one waits for the frame's end on a window timer. The window's thread
// only.
#pragma once

#include <windows.h>

#include <cstdint>

class FramePacer {
public:
    explicit FramePacer(UINT_PTR timerId) : m_timerId(timerId) {}

    // True when the change may go out now (the caller makes it, then calls Went); false when it waits
    // for the frame's timer, set now or before.
    bool MayGoNow(HWND window);
    // A change went out now: the frame starts.
    void Went();
    // Whether a change asked for now would wait.
    bool Waits() const;
    bool TimerSet() const { return m_timerSet; }
    // The timer, if set, is dropped: nothing waits any more.
    void Cancel(HWND window);
    // The message is the frame's end: its timer is gone, and what waited may go out.
    bool IsFrameEnd(HWND window, UINT msg, WPARAM wParam);

private:
    UINT_PTR m_timerId;
    bool m_timerSet = false;
    bool m_wentOnce = false;
    uint64_t m_lastMs = 0;
};
