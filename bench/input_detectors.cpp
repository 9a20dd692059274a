// Per-frame cost of the pinch and swipe detectors and per-event cost of the hot-corner test.
// Each iteration delivers one frame (or pointer event) and runs the queues it feeds, in virtual
// time, so the figure is the detector's own work plus the hand-off between its queues.
#include "base/VirtualScheduler.h"
#include "input/GestureDetector.h"
#include "input/HotCornerDetector.h"
#include "input/ReplayTouchSource.h"
#include "input/SwipeDetector.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace tb;

MTTouch touchAt(double x, double y) {
    MTTouch touch;
    touch.normalizedX = static_cast<float>(x);
    touch.normalizedY = static_cast<float>(y);
    touch.state = 4;
    return touch;
}

// A hand of `fingers` on a circle whose radius breathes in and out over 60 frames, so sessions
// warm up, sample, report live pinches and re-baseline as they do in use.
std::vector<ContactFrame> breathingHand(int fingers, int count) {
    std::vector<ContactFrame> frames;
    for (int i = 0; i < count; ++i) {
        const double radius = 0.2 + 0.1 * std::sin(2 * M_PI * i / 60.0);
        std::vector<MTTouch> touches;
        for (int f = 0; f < fingers; ++f) {
            const double angle = 2 * M_PI * f / fingers;
            touches.push_back(touchAt(0.5 + radius * std::cos(angle), 0.5 + radius * std::sin(angle)));
        }
        frames.push_back({i * 0.008, i + 1, std::move(touches)});
    }
    return frames;
}

void BM_PinchDetectorFrame(benchmark::State& state) {
    const int fingers = static_cast<int>(state.range(0));
    VirtualScheduler scheduler;
    auto source = std::make_shared<ReplayTouchSource>();
    GestureDetector::Environment environment;
    environment.scheduler = &scheduler;
    environment.makeTouchSource = [source] { return source; };
    auto detector = GestureDetector::create(environment);
    GestureDetector::Tunables tunables;
    tunables.minFingers = tunables.maxFingers = fingers;
    detector->setTunables(tunables);
    std::int64_t reports = 0;
    detector->onGesture = [&](const GestureResult&) { ++reports; };
    (void)detector->start();
    const auto frames = breathingHand(fingers, 600);
    std::size_t next = 0;
    for (auto _ : state) {
        source->deliver(frames[next]);
        scheduler.advance(seconds(0.008));
        next = (next + 1) % frames.size();
    }
    state.counters["reports"] = static_cast<double>(reports);
}
BENCHMARK(BM_PinchDetectorFrame)->Arg(3)->Arg(5)->Unit(benchmark::kMicrosecond);

void BM_SwipeDetectorFrame(benchmark::State& state) {
    VirtualScheduler scheduler;
    auto source = std::make_shared<ReplayTouchSource>();
    auto detector = SwipeDetector::create(scheduler, source);
    std::int64_t updates = 0;
    detector->onSwipe = [&](const SwipeUpdate&) { ++updates; };
    (void)detector->service().start();
    // Two fingers sweeping right for 40 frames, then lifted for one.
    std::vector<ContactFrame> frames;
    for (int i = 0; i < 41; ++i) {
        std::vector<MTTouch> touches;
        if (i < 40) {
            const double x = 0.2 + 0.015 * i;
            touches = {touchAt(x - 0.05, 0.5), touchAt(x + 0.05, 0.5)};
        }
        frames.push_back({i * 0.008, i + 1, std::move(touches)});
    }
    std::size_t next = 0;
    for (auto _ : state) {
        source->deliver(frames[next]);
        scheduler.runReady();
        next = (next + 1) % frames.size();
    }
    state.counters["updates"] = static_cast<double>(updates);
}
BENCHMARK(BM_SwipeDetectorFrame)->Unit(benchmark::kMicrosecond);

void BM_HotCornerHitTest(benchmark::State& state) {
    const auto zones = hot_corners::triggerCorners({{1, Rect::make(0, 0, 2560, 1440)},
                                                    {2, Rect::make(2560, 0, 1920, 1080)},
                                                    {3, Rect::make(-1920, 200, 1920, 1080)}},
                                                   HotCornerOptions{15});
    // Mostly positions in the middle of a display (every zone is tested), some in a corner.
    const Point points[] = {{1280, 720}, {3000, 500}, {-900, 700}, {4479, 1079}, {100, 900}, {5, 5}};
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hot_corners::hitTest(zones, points[next]));
        next = (next + 1) % std::size(points);
    }
    state.counters["zones"] = static_cast<double>(zones.size());
}
BENCHMARK(BM_HotCornerHitTest)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
