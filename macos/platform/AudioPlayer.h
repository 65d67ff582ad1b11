// A sound-file player (AVAudioPlayer). Headless, playing is recorded instead of heard: tests read
// plays(). A player is only made for a readable WAVE file.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mk {

class AudioPlayer {
public:
    struct Play {
        std::string path;
        int numberOfLoops;
        int64_t wallMs;
    };

    // Null when the file is missing, unreadable or not a WAVE file.
    static std::shared_ptr<AudioPlayer> withContentsOfFile(const std::string& path);

    const std::string& path() const { return path_; }
    // Extra repetitions after the first play; 0 plays once.
    int numberOfLoops() const;
    void setNumberOfLoops(int loops);
    // Starts the sound from its beginning, also when it is playing.
    bool play();

    // Every play of every player, oldest first.
    static std::vector<Play> plays();
    static void clearPlays();

private:
    explicit AudioPlayer(std::string path) : path_(std::move(path)) {}

    std::string path_;
    mutable std::mutex mutex_;
    int numberOfLoops_ = 0;
};

}  // namespace mk
