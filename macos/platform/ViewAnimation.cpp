#include "macos/platform/ViewAnimation.h"

#include <algorithm>
#include <map>

#include "core/KMBClock.h"
#include "macos/platform/MainThreadChecker.h"
#include "macos/platform/Timer.h"

namespace mk {

namespace {

struct Run : std::enable_shared_from_this<Run> {
    const View* key = nullptr;
    std::weak_ptr<View> view;
    Rect from;
    Rect to;
    uint64_t startMs = 0;
    uint64_t durationMs = 0;
    // What this run set last: a different frame means someone else has set it since.
    Rect lastSet;

    void step();
    void scheduleNext(uint64_t nowMs);
};

// The running animations by view; touched on the main thread only.
std::map<const View*, std::shared_ptr<Run>>& Runs()
{
    static std::map<const View*, std::shared_ptr<Run>> runs;
    return runs;
}

double Mix(double a, double b, double t) { return a + (b - a) * t; }

Rect Between(const Rect& a, const Rect& b, double t)
{
    return Rect(Mix(a.minX(), b.minX(), t), Mix(a.minY(), b.minY(), t), Mix(a.width(), b.width(), t),
                Mix(a.height(), b.height(), t));
}

void Run::scheduleNext(uint64_t nowMs)
{
    const uint64_t end = startMs + durationMs;
    const uint64_t delay = std::max<uint64_t>(1, std::min(ViewAnimation::kStepMs, end > nowMs ? end - nowMs : 1));
    Timer::scheduled(delay, false, [self = shared_from_this()](Timer&) { self->step(); });
}

void Run::step()
{
    auto& runs = Runs();
    auto it = runs.find(key);
    // Replaced by a newer animation of the same view.
    if (it == runs.end() || it->second.get() != this) return;
    std::shared_ptr<View> v = view.lock();
    if (!v || !(v->frame() == lastSet)) {
        runs.erase(it);
        return;
    }
    const uint64_t now = KMBNowMs();
    const uint64_t elapsed = now > startMs ? now - startMs : 0;
    const double t = elapsed >= durationMs ? 1.0 : static_cast<double>(elapsed) / static_cast<double>(durationMs);
    lastSet = t >= 1.0 ? to : Between(from, to, t);
    v->setFrame(lastSet);
    if (t >= 1.0) {
        runs.erase(it);
        return;
    }
    scheduleNext(now);
}

}  // namespace

void ViewAnimation::animateFrame(const std::shared_ptr<View>& view, Rect to, uint64_t durationMs)
{
    MainThreadChecker::check("ViewAnimation::animateFrame");
    if (!view) return;
    auto& runs = Runs();
    runs.erase(view.get());
    if (durationMs == 0) {
        view->setFrame(to);
        return;
    }
    auto run = std::make_shared<Run>();
    run->key = view.get();
    run->view = view;
    run->from = view->frame();
    run->to = to;
    run->startMs = KMBNowMs();
    run->durationMs = durationMs;
    run->lastSet = run->from;
    runs[view.get()] = run;
    run->scheduleNext(run->startMs);
}

bool ViewAnimation::isAnimating(const View& view)
{
    auto& runs = Runs();
    auto it = runs.find(&view);
    if (it == runs.end()) return false;
    std::shared_ptr<View> v = it->second->view.lock();
    return v && v->frame() == it->second->lastSet;
}

}  // namespace mk
