/*
 * Writes the frame log. instance opens the file once per run. beginFrame stamps the thread's CPU
 * clock, and endFrame writes that CPU time in microseconds next to the monotonic time.
 */
#include "ui/FrameLog.h"

#include <QByteArray>

#include <time.h>

namespace tb {
namespace {

long long clockNs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

}  // namespace

FrameLog* FrameLog::instance() {
    // The file is opened on the first call only. A missing variable or a file that cannot be
    // opened stays null for the rest of the run.
    static FrameLog* const log = []() -> FrameLog* {
        const QByteArray path = qgetenv("TILEBLOOM_FRAME_LOG");
        if (path.isEmpty()) {
            return nullptr;
        }
        std::FILE* file = std::fopen(path.constData(), "a");
        if (!file) {
            std::fprintf(stderr, "Cannot write the frame log %s\n", path.constData());
            return nullptr;
        }
        // Line buffering makes each record reach the file as soon as its line is complete.
        std::setvbuf(file, nullptr, _IOLBF, 0);
        return new FrameLog(file);
    }();
    return log;
}

void FrameLog::beginFrame() {
    if (frameCpuStartNs_ < 0) {
        frameCpuStartNs_ = clockNs(CLOCK_THREAD_CPUTIME_ID);
    }
}

void FrameLog::endFrame(int iconsPainted, int cellsShown) {
    // A value of -1 means no beginFrame has run since the last frame, and the CPU time is then
    // written as 0.
    const long long cpu = frameCpuStartNs_ < 0 ? 0 : clockNs(CLOCK_THREAD_CPUTIME_ID) - frameCpuStartNs_;
    frameCpuStartNs_ = -1;
    std::fprintf(file_, "frame %lld cpu_us=%lld icons=%d/%d\n", clockNs(CLOCK_MONOTONIC), cpu / 1000, iconsPainted,
                 cellsShown);
}

void FrameLog::mark(const char* what) { std::fprintf(file_, "mark %lld %s\n", clockNs(CLOCK_MONOTONIC), what); }

}  // namespace tb
