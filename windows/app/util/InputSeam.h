// Synthetic keys and the system cursor: where the program acts on the user's input devices. Tests
// install fakes to see the keys and to own the cursor.
#pragma once

#include <windows.h>

struct KMBKeyEvent {
    WORD vk;
    bool up;
    bool extended;
};

class IKMBKeySink {
public:
    virtual ~IKMBKeySink() = default;
    // The events in order, as one batch.
    virtual void Send(const KMBKeyEvent* events, int count) = 0;
};

class IKMBCursor {
public:
    virtual ~IKMBCursor() = default;
    virtual bool GetPos(POINT* point) = 0;
    virtual bool SetPos(int x, int y) = 0;
};

// The installed sink, else one that sends the keys with SendInput, each with the scan code of its own
// virtual key.
IKMBKeySink* KMBGetKeySink();
// Not owned; null restores the system's.
void KMBSetKeySink(IKMBKeySink* sink);

IKMBCursor* KMBGetCursor();
void KMBSetCursor(IKMBCursor* cursor);

// Key down and key up of one key through the sink.
void KMBPressKey(WORD vk, bool extended = false);
