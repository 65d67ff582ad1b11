// The system's default output device: its volume (0 to 1, single precision, as the audio hardware
// properties hold it) and its mute switch. Headless a model: volume 0.5, not muted, until set.
// Thread-safe.
#pragma once

namespace mk {

class AudioOutput {
public:
    static float volume();
    // Kept within 0 to 1, as the device does.
    static void setVolume(float volume);
    static bool isMuted();
    static void setMuted(bool muted);
};

}  // namespace mk
