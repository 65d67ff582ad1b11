/*
 * Holds the output volume and the mute switch in two independent process-wide atomics; setVolume
 * clamps before storing, so 1.7 becomes 1.0.
 */
#include "macos/platform/AudioOutput.h"

#include <algorithm>
#include <atomic>

namespace mk {

namespace {

std::atomic<float> g_volume{0.5f};
std::atomic<bool> g_muted{false};

}  // namespace

float AudioOutput::volume() { return g_volume.load(); }

void AudioOutput::setVolume(float volume) { g_volume.store(std::clamp(volume, 0.0f, 1.0f)); }

bool AudioOutput::isMuted() { return g_muted.load(); }

void AudioOutput::setMuted(bool muted) { g_muted.store(muted); }

}  // namespace mk
