#include "windows/app/util/InputSeam.h"

#include <atomic>
#include <vector>

namespace {

class SystemKeySink final : public IKMBKeySink {
public:
    void Send(const KMBKeyEvent* events, int count) override
    {
        if (count <= 0) return;
        std::vector<INPUT> inputs(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            INPUT& input = inputs[static_cast<size_t>(i)];
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = events[i].vk;
            input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(events[i].vk, MAPVK_VK_TO_VSC));
            input.ki.dwFlags =
                (events[i].up ? KEYEVENTF_KEYUP : 0) | (events[i].extended ? KEYEVENTF_EXTENDEDKEY : 0);
        }
        SendInput(static_cast<UINT>(count), inputs.data(), sizeof(INPUT));
    }
};

class SystemCursor final : public IKMBCursor {
public:
    bool GetPos(POINT* point) override { return GetCursorPos(point) != 0; }
    bool SetPos(int x, int y) override { return SetCursorPos(x, y) != 0; }
};

SystemKeySink g_systemSink;
SystemCursor g_systemCursor;
std::atomic<IKMBKeySink*> g_sink{nullptr};
std::atomic<IKMBCursor*> g_cursor{nullptr};

}  // namespace

IKMBKeySink* KMBGetKeySink()
{
    IKMBKeySink* sink = g_sink.load();
    return sink != nullptr ? sink : &g_systemSink;
}

void KMBSetKeySink(IKMBKeySink* sink) { g_sink.store(sink); }

IKMBCursor* KMBGetCursor()
{
    IKMBCursor* cursor = g_cursor.load();
    return cursor != nullptr ? cursor : &g_systemCursor;
}

void KMBSetCursor(IKMBCursor* cursor) { g_cursor.store(cursor); }

void KMBPressKey(WORD vk, bool extended)
{
    const KMBKeyEvent events[2] = {{vk, false, extended}, {vk, true, extended}};
    KMBGetKeySink()->Send(events, 2);
}
