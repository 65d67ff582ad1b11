#include "windows/app/util/FramePacer.h"

#include "core/KMBClock.h"

namespace {

constexpr uint64_t kFrameMs = 16;

}  // namespace

bool FramePacer::MayGoNow(HWND window)
{
    if (m_timerSet) return false;
    const uint64_t since = KMBNowMs() - m_lastMs;
    // A refused timer leaves nothing to wait for: the change goes at once.
    if (!m_wentOnce || since >= kFrameMs ||
        !::SetTimer(window, m_timerId, static_cast<UINT>(kFrameMs - since), nullptr))
        return true;
    m_timerSet = true;
    return false;
}

void FramePacer::Went()
{
    m_wentOnce = true;
    m_lastMs = KMBNowMs();
}

bool FramePacer::Waits() const { return m_timerSet || (m_wentOnce && KMBNowMs() - m_lastMs < kFrameMs); }

void FramePacer::Cancel(HWND window)
{
    if (!m_timerSet) return;
    ::KillTimer(window, m_timerId);
    m_timerSet = false;
}

bool FramePacer::IsFrameEnd(HWND window, UINT msg, WPARAM wParam)
{
    if (msg != WM_TIMER || wParam != m_timerId) return false;
    ::KillTimer(window, m_timerId);
    m_timerSet = false;
    return true;
}
