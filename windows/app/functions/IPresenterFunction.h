// An on-screen presentation function. The function manager calls it from the play/stop thread (show,
// hide, resize) and from the move dispatcher (motion), never while holding a lock of its own. An
// implementation posts its window work to the window's thread and never waits for that thread while
// it holds its own lock.
#pragma once

#include <windows.h>

// Function ids.
constexpr int KMB_FUNCTION_MOUSE = 1;
constexpr int KMB_FUNCTION_SEARCHLIGHT = 2;
constexpr int KMB_FUNCTION_LASER = 3;
constexpr int KMB_FUNCTION_MAGNIFY = 4;
constexpr int KMB_FUNCTION_POSTIL = 5;
constexpr int KMB_FUNCTION_SCREENSHOT = 6;

class IPresenterFunction {
public:
    virtual ~IPresenterFunction() = default;

    virtual void Release() = 0;
    virtual void Create() = 0;
    // True when shown.
    virtual bool Show(POINT point) = 0;
    // The annotation draws a stroke to the point.
    virtual void Move(POINT point) = 0;
    // Without force a function may stay (its keep setting); true when it hid.
    virtual bool Hide(bool force) = 0;
    virtual bool IsShow() = 0;
    // Bigger (or the function's "up" step) around the point.
    virtual void SetDoAndUp(POINT point) = 0;
    virtual void SetDoAndDown(POINT point) = 0;
    // Annotation only: moves the pen without drawing.
    virtual void MoveNoDraw(POINT) {}
    // Screenshot only: a capture is being saved.
    virtual bool IsScreenShotSaving() { return false; }
};
