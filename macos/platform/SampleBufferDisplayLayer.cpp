#include "macos/platform/SampleBufferDisplayLayer.h"

#include "macos/platform/MainThreadChecker.h"

namespace mk {

bool SampleBufferDisplayLayer::isReadyForMoreMediaData() const { return queue_.size() < kQueueCapacity; }

void SampleBufferDisplayLayer::enqueueSampleBuffer(std::shared_ptr<SampleBuffer> sample)
{
    MainThreadChecker::check("SampleBufferDisplayLayer::enqueueSampleBuffer");
    if (!sample || !isReadyForMoreMediaData()) return;
    queue_.push_back(std::move(sample));
    changed();
}

void SampleBufferDisplayLayer::flush()
{
    MainThreadChecker::check("SampleBufferDisplayLayer::flush");
    queue_.clear();
    changed();
}

}  // namespace mk
