#include "macos/platform/ViewAnimation.h"

#include <algorithm>
#include <array>
#include <utility>
#include <map>

#include "core/KMBClock.h"
#include "macos/platform/MainThreadChecker.h"
#include "macos/platform/Timer.h"

namespace mk {

namespace {

// What one run moves: a frame as (x, y, width, height), an alpha value in the first place.
using Values = std::array<double, 4>;

struct Property {
    Values (*get)(const View&);
    void (*set)(View&, const Values&);
};

const Property kFrame{
    [](const View& v) {
        const Rect f = v.frame();
        return Values{f.minX(), f.minY(), f.width(), f.height()};
    },
    [](View& v, const Values& x) { v.setFrame(Rect(x[0], x[1], x[2], x[3])); }};

const Property kAlpha{[](const View& v) { return Values{v.alphaValue(), 0, 0, 0}; },
                      [](View& v, const Values& x) { v.setAlphaValue(x[0]); }};

// A view's frame and its alpha run apart from each other.
using Key = std::pair<const View*, const Property*>;

struct Run : std::enable_shared_from_this<Run> {
    Key key;
    std::weak_ptr<View> view;
    Values from{};
    Values to{};
    uint64_t startMs = 0;
    uint64_t durationMs = 0;
    // What this run set last: a different value means someone else has set it since.
    Values lastSet{};

    void step();
    void scheduleNext(uint64_t nowMs);
};

// The running animations; touched on the main thread only.
std::map<Key, std::shared_ptr<Run>>& Runs()
{
    static std::map<Key, std::shared_ptr<Run>> runs;
    return runs;
}

Values Between(const Values& a, const Values& b, double t)
{
    Values out{};
    for (size_t i = 0; i < out.size(); ++i) out[i] = a[i] + (b[i] - a[i]) * t;
    return out;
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
    if (!v || key.second->get(*v) != lastSet) {
        runs.erase(it);
        return;
    }
    const uint64_t now = KMBNowMs();
    const uint64_t elapsed = now > startMs ? now - startMs : 0;
    const double t = elapsed >= durationMs ? 1.0 : static_cast<double>(elapsed) / static_cast<double>(durationMs);
    key.second->set(*v, t >= 1.0 ? to : Between(from, to, t));
    // Read back: the view may keep the value in its own form (an alpha held in 0...1).
    lastSet = key.second->get(*v);
    if (t >= 1.0) {
        runs.erase(it);
        return;
    }
    scheduleNext(now);
}

void Animate(const std::shared_ptr<View>& view, const Property& property, const Values& to, uint64_t durationMs)
{
    if (!view) return;
    auto& runs = Runs();
    const Key key{view.get(), &property};
    runs.erase(key);
    if (durationMs == 0) {
        property.set(*view, to);
        return;
    }
    auto run = std::make_shared<Run>();
    run->key = key;
    run->view = view;
    run->from = property.get(*view);
    run->to = to;
    run->startMs = KMBNowMs();
    run->durationMs = durationMs;
    run->lastSet = run->from;
    runs[key] = run;
    run->scheduleNext(run->startMs);
}

bool Running(const View& view, const Property& property)
{
    auto& runs = Runs();
    auto it = runs.find(Key{&view, &property});
    if (it == runs.end()) return false;
    std::shared_ptr<View> v = it->second->view.lock();
    return v && property.get(*v) == it->second->lastSet;
}

}  // namespace

void ViewAnimation::animateFrame(const std::shared_ptr<View>& view, Rect to, uint64_t durationMs)
{
    MainThreadChecker::check("ViewAnimation::animateFrame");
    Animate(view, kFrame, Values{to.minX(), to.minY(), to.width(), to.height()}, durationMs);
}

void ViewAnimation::animateAlphaValue(const std::shared_ptr<View>& view, double to, uint64_t durationMs)
{
    MainThreadChecker::check("ViewAnimation::animateAlphaValue");
    Animate(view, kAlpha, Values{to, 0, 0, 0}, durationMs);
}

bool ViewAnimation::isAnimating(const View& view) { return Running(view, kFrame); }

bool ViewAnimation::isAnimatingAlphaValue(const View& view) { return Running(view, kAlpha); }

}  // namespace mk
