// The spotlight function (id 2): darkens the presentation monitor except a rounded hole that the remote
// moves. The play/stop thread shows, hides and resizes it, the move dispatcher moves it; each call
// posts the window work to the window's thread with the values it needs and waits for nothing.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/CriticalSection.h"
#include "windows/app/functions/IPresenterFunction.h"
#include "windows/app/functions/Searchlight_UI.h"
#include "windows/ui/UIlib.h"

class CPresenterSearchLight : public IPresenterFunction {
public:
    // stopFunction is what a right click on the window calls (the function manager's StopFunction);
    // moveObserver, when given, sees every move the window draws (for measuring).
    explicit CPresenterSearchLight(StopFunctionCallback stopFunction = {},
                                   SearchlightMoveObserver moveObserver = {});
    // The window goes on its own thread.
    ~CPresenterSearchLight() override;
    CPresenterSearchLight(const CPresenterSearchLight&) = delete;
    CPresenterSearchLight& operator=(const CPresenterSearchLight&) = delete;

    void Release() override;
    // On the thread whose message loop the window will live on.
    void Create() override;
    bool Show(POINT point) override;
    void Move(POINT point) override;
    bool Hide(bool force) override;
    bool IsShow() override;
    void SetDoAndUp(POINT point) override;
    void SetDoAndDown(POINT point) override;

    // What other threads (and tests) reach the window through; empty before Create.
    DuiLib::CWindowLink GetLink();
    // The window's thread only.
    Searchlight_UI* GetWindow() { return m_pWindow; }

private:
    // One Do+up or Do+down step around the point.
    void StepSize(POINT point, bool up);

    const std::shared_ptr<SearchlightMoves> m_moves = std::make_shared<SearchlightMoves>();

    CriticalSection m_lock;
    std::atomic<bool> m_bShow{false};
    // Used on the window's thread only; other threads hold the link.
    Searchlight_UI* m_pWindow = nullptr;
    DuiLib::CWindowLink m_link;
    StopFunctionCallback m_stopFunction;
    SearchlightMoveObserver m_moveObserver;
};
