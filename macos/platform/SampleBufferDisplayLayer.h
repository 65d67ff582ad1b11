// A layer that shows compressed video samples (AVSampleBufferDisplayLayer). Headless, it keeps what is
// enqueued, oldest first, for tests to read; it is ready for more data while fewer than
// kQueueCapacity samples wait, and flush empties it. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "macos/platform/CoreMedia.h"
#include "macos/platform/Layer.h"

namespace mk {

class SampleBufferDisplayLayer : public Layer {
public:
    static constexpr size_t kQueueCapacity = 16;

    bool isReadyForMoreMediaData() const;
    // A sample enqueued while the layer is not ready is dropped, as the system drops it.
    void enqueueSampleBuffer(std::shared_ptr<SampleBuffer> sample);
    void flush();
    const std::vector<std::shared_ptr<SampleBuffer>>& enqueuedSamples() const { return queue_; }

private:
    std::vector<std::shared_ptr<SampleBuffer>> queue_;
};

}  // namespace mk
