/*
 * Makes players for files that begin with a WAVE header and logs each play instead of sounding it.
 * The constructor is private, so a player comes from withContentsOfFile; play then adds an entry
 * to one list shared by all players.
 */
#include "macos/platform/AudioPlayer.h"

#include <algorithm>
#include <string>

#include "core/KMBClock.h"
#include "macos/platform/RegularFile.h"

namespace mk {

namespace {

std::mutex g_playsMutex;
std::vector<AudioPlayer::Play> g_plays;

}  // namespace

std::shared_ptr<AudioPlayer> AudioPlayer::withContentsOfFile(const std::string& path)
{
    // Far above any alarm sound.
    constexpr uint64_t kMaxSoundBytes = 64ULL << 20;
    std::string header;
    const bool read = RegularFile::read(path, kMaxSoundBytes, [&](const char* bytes, size_t size) {
        // The bytes may arrive in pieces, so the header is topped up to 12: after a piece of 5, at
        // most 7 more are taken.
        header.append(bytes, std::min<size_t>(size, 12 - header.size()));
        return header.size() < 12;
    });
    if (!read || header.size() < 12) return nullptr;
    // Bytes 4 to 7 hold the RIFF size and are not compared.
    if (header.compare(0, 4, "RIFF") != 0 || header.compare(8, 4, "WAVE") != 0) return nullptr;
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
        // Copied under the player's own mutex, which is released before the shared one is taken,
        // so play never holds both.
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
