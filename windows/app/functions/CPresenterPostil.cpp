/*
 * Draws the remote's motion as lines on an overlay window. Move copies each point into a pooled
 * record and offers it to the queue; PostilMove, repeated by the move thread, takes the records in
 * turn, draws to each point and gives the record back. Create must make the window before it
 * starts that thread, and the destructor ends the thread with an exit record. The calls that reach
 * the window from outside share m_lock, which PostilMove does not take.
 */
#include "windows/app/functions/CPresenterPostil.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/SettingRanges.h"
#include "windows/device/KMBLog.h"

namespace {

// x and y (int32 each) at the start of a 16-byte record.
constexpr int kRecordSize = 16;
constexpr uint32_t kThreadEndMs = 2000;

}  // namespace

CPresenterPostil::CPresenterPostil(PostilStopCallback stop) : m_stop(std::move(stop)) {}

CPresenterPostil::~CPresenterPostil()
{
    // True only if Create started the thread; otherwise nobody would take the exit record and
    // there is nothing to wait for.
    if (m_run.exchange(false)) {
        // The thread waits on the queue: an exit record ends it after what is queued.
        if (MoveRecord* exitRecord = m_pool.takeObj(kRecordSize)) {
            exitRecord->exit_tag = 1;
            m_queue.put(exitRecord);
        }
        m_thread.WaitEnd(kThreadEndMs);
    }
    while (MoveRecord* record = m_queue.poll(0)) m_pool.giveBack(record);
    // Closed last, after the records left in the queue have gone back to it.
    m_pool.close();
}

void CPresenterPostil::Release() { CLockGuard guard(m_lock); }

void CPresenterPostil::Create()
{
    CLockGuard guard(m_lock);
    if (m_wnd) return;
    auto wnd = std::make_unique<CPostilWnd>(m_stop);
    // On failure m_wnd stays null and no thread starts, so Show and Hide return false and a later
    // Create can try again.
    if (!wnd->Create()) return;
    // Stored before the thread starts, because PostilMove uses m_wnd without the lock or a null
    // check.
    m_wnd = std::move(wnd);
    m_run = true;
    m_thread.Start();
}

bool CPresenterPostil::Show(POINT point)
{
    CLockGuard guard(m_lock);
    if (!m_wnd) return false;
    m_bShow = true;
    m_wnd->Show(point);
    return true;
}

void CPresenterPostil::Move(POINT point)
{
    CLockGuard guard(m_lock);
    MoveRecord* record = m_pool.takeObj(kRecordSize);
    if (!record) return;
    const int32_t xy[2] = {static_cast<int32_t>(point.x), static_cast<int32_t>(point.y)};
    std::memcpy(record->buffer, xy, sizeof(xy));
    record->dataLen = static_cast<int>(sizeof(xy));
    // Must be set on each motion record, since PostilMove ends the thread when it finds 1 here.
    record->exit_tag = 0;
    // Offered with no waiting. A refused record still belongs to this call and goes back to the
    // pool, and its point is lost.
    if (m_queue.offer(record, 0) != 0) {
        m_pool.giveBack(record);
        WriteLog(KMB_LOG_INFO, "****** CPresenterPostil offer size:%d", m_queue.size());
    }
}

bool CPresenterPostil::PostilMove()
{
    MoveRecord* record = m_queue.take();
    if (!record) {
        WriteLog(KMB_LOG_INFO, "CPresenterPostil::PostilMove continue by: (p_MemNode == NULL)");
        // True keeps the loop going: only an exit record ends it.
        return true;
    }
    if (record->exit_tag == 1) {
        m_pool.giveBack(record);
        WriteLog(KMB_LOG_ERROR, "CPresenterPostil::PostilMove break, because: (1 == p_MemNode->exit_tag).");
        return false;
    }
    int32_t xy[2];
    std::memcpy(xy, record->buffer, sizeof(xy));
    // The point is already copied out, so the record is free for Move again while the line is
    // being drawn.
    m_pool.giveBack(record);
    // Made before the thread started and kept until it ended.
    m_wnd->DrawTo({static_cast<LONG>(xy[0]), static_cast<LONG>(xy[1])});
    return true;
}

bool CPresenterPostil::Hide(bool)
{
    CLockGuard guard(m_lock);
    if (!m_wnd) return false;
    m_wnd->Hide();
    m_bShow = false;
    return true;
}

bool CPresenterPostil::IsShow() { return m_bShow; }

void CPresenterPostil::SetDoAndUp(POINT) { StepLineSize(true); }

void CPresenterPostil::SetDoAndDown(POINT) { StepLineSize(false); }

// Works without a window too: the new width is stored, and only the tip is left out.
void CPresenterPostil::StepLineSize(bool up)
{
    CLockGuard guard(m_lock);
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    // A hand-edited width steps from the nearest one the page offers.
    int width = ClampLineSize(config->GetLineSize());
    if (up) {
        width = width + 1 > kMaxLineSize ? kMaxLineSize : width + 1;
    } else {
        width -= 1;
        if (width < kMinLineSize + 1) width = kMinLineSize;
    }
    config->SetLineSize(width, false);
    if (m_wnd) m_wnd->SetLineSizeTip(width);
    WriteLog(
        KMB_LOG_INFO,
        up ? "CPresenterPostil::SetDoAndUp() LineSize:%d" : "CPresenterPostil::SetDoAndDown() LineSize:%d",
        width);
}

// Goes straight to the window on the caller's thread, past the queue, and adds no line.
void CPresenterPostil::MoveNoDraw(POINT point)
{
    CLockGuard guard(m_lock);
    if (m_wnd) m_wnd->MovePencil(point);
}
