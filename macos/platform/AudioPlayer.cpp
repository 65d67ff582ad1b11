#include "macos/platform/AudioPlayer.h"

#include <cstring>
#include <fstream>

#include "core/KMBClock.h"

namespace mk {

namespace {

std::mutex g_playsMutex;
std::vector<AudioPlayer::Play> g_plays;

}  // namespace

std::shared_ptr<AudioPlayer> AudioPlayer::withContentsOfFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char header[12] = {};
    if (!in.read(header, sizeof header)) return nullptr;
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) return nullptr;
    return std::shared_ptr<AudioPlayer>(new AudioPlayer(path));
}

int AudioPlayer::numberOfLoops() const
{
    std::lock_guard lock(mutex_);
    return numberOfLoops_;
}

void AudioPlayer::setNumberOfLoops(int loops)
{
    std::lock_guard lock(mutex_);
    numberOfLoops_ = loops;
}

bool AudioPlayer::play()
{
    int loops;
    {
        std::lock_guard lock(mutex_);
        loops = numberOfLoops_;
    }
    std::lock_guard lock(g_playsMutex);
    g_plays.push_back({path_, loops, KMBWallMs()});
    return true;
}

std::vector<AudioPlayer::Play> AudioPlayer::plays()
{
    std::lock_guard lock(g_playsMutex);
    return g_plays;
}

void AudioPlayer::clearPlays()
{
    std::lock_guard lock(g_playsMutex);
    g_plays.clear();
}

}  // namespace mk
