#pragma once

#include <QString>

#include <cstdio>

namespace tb {

// A record of the window's frames for benchmarks, written only when TILEBLOOM_FRAME_LOG names a
// file: per frame the monotonic time at the end of its paint, the main thread's CPU time from the
// start of handling the tick or event that led to it, and how many of the shown cells have their
// real icon; plus named marks ("search-applied"). Main thread only.
class FrameLog {
public:
    // Null unless the environment asks for a log.
    [[nodiscard]] static FrameLog* instance();

    // Handling of a tick or input event that will repaint begins (the first call of a frame counts).
    void beginFrame();
    // The paint ended: writes "frame <ns> cpu_us=<µs> icons=<painted>/<cells>".
    void endFrame(int iconsPainted, int cellsShown);
    // Writes "mark <ns> <what>".
    void mark(const char* what);

private:
    explicit FrameLog(std::FILE* file) : file_(file) {}

    std::FILE* file_;
    long long frameCpuStartNs_ = -1;
};

}  // namespace tb
