/*
 * Exercises MultitouchService against fake framework libraries chosen by path: loading, start
 * failures, the two callback registration paths, conversion of records into touches, and raw
 * dumps. Tests look up the fakes' control functions (send a frame, counters, join) on the library
 * the service already loaded, and feed encoded touch records that arrive on another thread. A
 * Recorder collects what the service reports and lets a test wait with a timeout. The last test
 * checks the layout of touch_record::rawDump.
 */
#include "input/MultitouchService.h"
#include "input/TouchRecord.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tb {
namespace {

using SendFrame = int (*)(int, const void*, std::int32_t, double, std::int32_t);
using CountFn = int (*)();

// Collects what a service reports: status lines, dump lines and delivered frames, and lets the
// test wait (with a timeout) for a frame from the fake framework's thread.
struct Recorder {
    // Guards what the framework thread writes: dump, frames, stamps and callbackThread. `status`
    // is appended without locking.
    std::mutex mutex;
    std::condition_variable delivered;
    QStringList status;
    QStringList dump;
    std::vector<std::vector<MTTouch>> frames;
    std::vector<std::pair<double, std::int32_t>> stamps;
    // The thread that ran the latest touch callback, compared with the test thread to show
    // delivery comes from elsewhere.
    std::thread::id callbackThread;

    // Status lines go to `status` and dump lines to `dump`. Each frame's touches, timestamp and
    // frame number are stored together before notify_all wakes any waiter.
    std::shared_ptr<MultitouchService> makeService(std::vector<std::string> paths) {
        auto service = MultitouchService::create([this](const QString& line) { status << line; }, std::move(paths),
                                                 [this](const QString& line) {
                                                     std::lock_guard lock(mutex);
                                                     dump << line;
                                                 });
        service->setOnTouchUpdate([this](const std::vector<MTTouch>& touches, double timestamp, std::int32_t frame) {
            std::lock_guard lock(mutex);
            frames.push_back(touches);
            stamps.emplace_back(timestamp, frame);
            callbackThread = std::this_thread::get_id();
            delivered.notify_all();
        });
        return service;
    }

    // Waits up to 5 s for at least `count` frames, rechecking on each wakeup. It returns false on
    // timeout, so an ASSERT fails instead of hanging.
    bool waitForFrames(std::size_t count) {
        std::unique_lock lock(mutex);
        return delivered.wait_for(lock, std::chrono::seconds(5), [&] { return frames.size() >= count; });
    }
};

template <typename T>
T controlSymbol(const char* path, const char* name) {
    // RTLD_NOLOAD gives a handle only if the library is already loaded, here by the service. The
    // dlclose below just drops that extra reference, so the symbol stays usable only while
    // something else keeps the library loaded.
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr) << "the service should have loaded " << path;
    T symbol = handle != nullptr ? reinterpret_cast<T>(dlsym(handle, name)) : nullptr;
    if (handle != nullptr) {
        dlclose(handle);
    }
    return symbol;
}

// Keeps the fake framework mapped while its delivery threads may run, and joins them before
// letting it go. Create it after the service, so it is released first.
class FrameworkHold {
public:
    // dlopen adds a reference, so the library stays mapped even after the service stops.
    explicit FrameworkHold(const char* path) : handle_(dlopen(path, RTLD_NOW)) {}
    ~FrameworkHold() {
        if (handle_ != nullptr) {
            // Joins the fake's delivery threads before dlclose, so no thread is left running code
            // from an unmapped library. If the symbol is missing, the library is simply closed.
            if (auto join = reinterpret_cast<void (*)()>(dlsym(handle_, "fake_mt_join_all"))) {
                join();
            }
            dlclose(handle_);
        }
    }
    // A copy would dlclose the same handle twice.
    FrameworkHold(const FrameworkHold&) = delete;
    FrameworkHold& operator=(const FrameworkHold&) = delete;

private:
    void* handle_;
};

// Lays out `count` encoded records back to back. Record i has frame 40+i, timestamp 12.5+i,
// identifier i+1, fingerID i and x 0.25·i. For i = 1 that gives frame 41, timestamp 13.5,
// identifier 2 and x 0.25, the values checked in the refcon test.
std::vector<unsigned char> records(int count) {
    std::vector<unsigned char> bytes;
    for (int i = 0; i < count; ++i) {
        MTTouch touch;
        touch.frame = 40 + i;
        touch.timestamp = 12.5 + i;
        touch.identifier = i + 1;
        touch.state = 4;
        touch.fingerID = i;
        touch.handID = 1;
        touch.normalizedX = 0.25f * static_cast<float>(i);
        touch.normalizedY = 0.75f;
        touch.velocityX = -1.5f;
        touch.size = 0.5f;
        touch.zDensity = 3.25f;
        const auto record = touch_record::encode(touch);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

TEST(MultitouchServiceTest, FailsWithTheLoaderMessageWhenNoFrameworkLoads) {
    Recorder recorder;
    auto service = recorder.makeService(MultitouchService::defaultFrameworkPaths());
    // None of the default paths loads here, so start fails with one status line naming
    // MultitouchSupport.
    EXPECT_FALSE(service->start());
    ASSERT_EQ(recorder.status.size(), 1);
    EXPECT_TRUE(recorder.status[0].startsWith(QStringLiteral("❌ dlopen failed: "))) << recorder.status[0].toStdString();
    EXPECT_TRUE(recorder.status[0].contains(QStringLiteral("MultitouchSupport")));
    EXPECT_FALSE(service->isLoaded());
}

TEST(MultitouchServiceTest, StartFailuresReportOneLineAndLeaveTheRightState) {
    struct Case {
        const char* path;
        const char* line;
        bool staysLoaded;
    };
    // Missing symbols leave the library unloaded. A nil device list or no devices leave it loaded
    // until stop().
    const Case cases[] = {
        {TILEBLOOM_FAKE_MULTITOUCH_NOCORE, "❌ Core symbols not found", false},
        {TILEBLOOM_FAKE_MULTITOUCH_NOREGISTER, "❌ No register callback symbol found", false},
        {TILEBLOOM_FAKE_MULTITOUCH_NILLIST, "❌ MTDeviceCreateList returned nil", true},
        {TILEBLOOM_FAKE_MULTITOUCH_NODEVICES, "❌ No multitouch devices found", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Recorder recorder;
        // The first path never loads, so the service must go on to the second. last() skips any
        // lines about the first path.
        auto service = recorder.makeService({"/nonexistent/MultitouchSupport", c.path});
        EXPECT_FALSE(service->start());
        ASSERT_FALSE(recorder.status.isEmpty());
        EXPECT_EQ(recorder.status.last(), QString::fromUtf8(c.line));
        EXPECT_EQ(service->isLoaded(), c.staysLoaded);
        EXPECT_EQ(service->deviceCount(), 0u);
        service->stop();
        EXPECT_FALSE(service->isLoaded());
    }
}

TEST(MultitouchServiceTest, RefconFlavourDeliversConvertedFramesFromTheFrameworkThread) {
    Recorder recorder;
    auto service = recorder.makeService({TILEBLOOM_FAKE_MULTITOUCH_FULL});
    FrameworkHold hold(TILEBLOOM_FAKE_MULTITOUCH_FULL);
    ASSERT_TRUE(service->start());
    EXPECT_EQ(recorder.status, QStringList({QStringLiteral("✅ Using MTRegisterContactFrameCallbackWithRefcon"),
                                            QStringLiteral("✅ Started 2 multitouch device(s)")}));
    EXPECT_TRUE(service->usingRefcon());
    EXPECT_FALSE(MultitouchService::hasNoRefconReceiver());
    auto send = controlSymbol<SendFrame>(TILEBLOOM_FAKE_MULTITOUCH_FULL, "fake_mt_send_frame");
    auto started = controlSymbol<CountFn>(TILEBLOOM_FAKE_MULTITOUCH_FULL, "fake_mt_started_count");
    ASSERT_NE(send, nullptr);
    // Two started devices match the "Started 2" status line.
    EXPECT_EQ(started(), 2);

    const auto bytes = records(2);
    // Sends device 0 two records with frame timestamp 99.25 and frame 7; 0 means the fake accepted
    // it. The frame stamp is delivered apart from each touch's own fields.
    ASSERT_EQ(send(0, bytes.data(), 2, 99.25, 7), 0);
    ASSERT_TRUE(recorder.waitForFrames(1));
    // The lock is held while reading because the framework thread writes these fields.
    std::lock_guard lock(recorder.mutex);
    EXPECT_NE(recorder.callbackThread, std::this_thread::get_id());
    EXPECT_EQ(recorder.stamps[0], std::make_pair(99.25, 7));
    ASSERT_EQ(recorder.frames[0].size(), 2u);
    const MTTouch& second = recorder.frames[0][1];
    EXPECT_EQ(second.frame, 41);
    EXPECT_EQ(second.timestamp, 13.5);
    EXPECT_EQ(second.identifier, 2);
    EXPECT_EQ(second.state, 4);
    EXPECT_EQ(second.fingerID, 1);
    EXPECT_EQ(second.handID, 1);
    EXPECT_EQ(second.normalizedX, 0.25f);
    EXPECT_EQ(second.normalizedY, 0.75f);
    EXPECT_EQ(second.velocityX, -1.5f);
    EXPECT_EQ(second.size, 0.5f);
    EXPECT_EQ(second.zDensity, 3.25f);
}

TEST(MultitouchServiceTest, StartingAgainChangesNothingAndStopUnregistersEveryDevice) {
    Recorder recorder;
    auto service = recorder.makeService({TILEBLOOM_FAKE_MULTITOUCH_FULL});
    ASSERT_TRUE(service->start());
    recorder.status.clear();
    // A second start returns true and reports no status line.
    EXPECT_TRUE(service->start());
    EXPECT_TRUE(recorder.status.isEmpty());
    EXPECT_EQ(service->deviceCount(), 2u);

    auto registered = controlSymbol<CountFn>(TILEBLOOM_FAKE_MULTITOUCH_FULL, "fake_mt_registered_count");
    auto started = controlSymbol<CountFn>(TILEBLOOM_FAKE_MULTITOUCH_FULL, "fake_mt_started_count");
    EXPECT_EQ(registered(), 2);
    // Keep the library mapped past stop() to read its state afterwards.
    void* keep = dlopen(TILEBLOOM_FAKE_MULTITOUCH_FULL, RTLD_NOW | RTLD_NOLOAD);
    service->stop();
    // stop() unregisters the callback and stops both devices, seen through the library still held
    // by `keep`.
    EXPECT_EQ(registered(), 0);
    EXPECT_EQ(started(), 0);
    EXPECT_FALSE(service->isLoaded());
    EXPECT_EQ(service->deviceCount(), 0u);
    dlclose(keep);
}

TEST(MultitouchServiceTest, WithoutTheRefconSymbolFramesArriveThroughTheProcessWideReceiver) {
    Recorder recorder;
    auto service = recorder.makeService({TILEBLOOM_FAKE_MULTITOUCH_NOREFCON});
    FrameworkHold hold(TILEBLOOM_FAKE_MULTITOUCH_NOREFCON);
    ASSERT_TRUE(service->start());
    EXPECT_EQ(recorder.status.first(),
              QStringLiteral("⚠️ Falling back to MTRegisterContactFrameCallback (no refcon)"));
    EXPECT_FALSE(service->usingRefcon());
    // The receiver is process-wide, so a static query shows it set while the service runs.
    EXPECT_TRUE(MultitouchService::hasNoRefconReceiver());

    auto send = controlSymbol<SendFrame>(TILEBLOOM_FAKE_MULTITOUCH_NOREFCON, "fake_mt_send_frame");
    const auto bytes = records(1);
    // Device 1 this time: the fallback path delivers frames from a device other than 0 as well.
    ASSERT_EQ(send(1, bytes.data(), 1, 3.5, 11), 0);
    ASSERT_TRUE(recorder.waitForFrames(1));
    {
        std::lock_guard lock(recorder.mutex);
        EXPECT_EQ(recorder.frames[0].size(), 1u);
        EXPECT_EQ(recorder.stamps[0], std::make_pair(3.5, 11));
    }
    service->stop();
    // Stopping the service clears the process-wide receiver.
    EXPECT_FALSE(MultitouchService::hasNoRefconReceiver());
}

TEST(MultitouchServiceTest, StoppingAServiceThatNeverStartedIsHarmless) {
    Recorder recorder;
    auto service = recorder.makeService({TILEBLOOM_FAKE_MULTITOUCH_FULL});
    service->stop();
    EXPECT_FALSE(service->isLoaded());
    EXPECT_FALSE(MultitouchService::hasNoRefconReceiver());
    // Stopping before any start loads nothing, sets no receiver and emits no status.
    EXPECT_TRUE(recorder.status.isEmpty());
}

TEST(MultitouchServiceTest, EmptyFramesAreDeliveredAndOnlyTheFirstThreeMultiTouchFramesAreDumped) {
    Recorder recorder;
    auto service = recorder.makeService({TILEBLOOM_FAKE_MULTITOUCH_FULL});
    FrameworkHold hold(TILEBLOOM_FAKE_MULTITOUCH_FULL);
    ASSERT_TRUE(service->start());
    auto send = controlSymbol<SendFrame>(TILEBLOOM_FAKE_MULTITOUCH_FULL, "fake_mt_send_frame");

    const auto one = records(1);
    const auto two = records(2);
    // Null pointer with a count, zero records, one record (never dumped), then four frames
    // with two records of which only three are dumped.
    struct Send {
        const void* data;
        int count;
    };
    // Send i carries timestamp 1.0+i and frame number i. The two-record frames are therefore
    // frames 3 to 6, and dumps #1 to #3 cover frames 3, 4 and 5.
    const Send sends[] = {{nullptr, 3},    {two.data(), 0}, {one.data(), 1}, {two.data(), 2},
                          {two.data(), 2}, {two.data(), 2}, {two.data(), 2}};
    std::size_t expected = 0;
    for (const Send& s : sends) {
        ASSERT_EQ(send(0, s.data, s.count, 1.0 + static_cast<double>(expected), static_cast<int>(expected)), 0);
        ASSERT_TRUE(recorder.waitForFrames(++expected));
    }
    std::lock_guard lock(recorder.mutex);
    // A null pointer with a count of 3 still delivers an empty frame, with its timestamp and frame
    // number intact.
    EXPECT_TRUE(recorder.frames[0].empty());
    EXPECT_EQ(recorder.stamps[0], std::make_pair(1.0, 0));
    EXPECT_TRUE(recorder.frames[1].empty());
    EXPECT_EQ(recorder.frames[2].size(), 1u);
    // The counter stops at three, even though four two-record frames arrived.
    EXPECT_EQ(service->rawDumpCount(), 3);
    // Three dumps of a two-record frame: 48 words plus 5 framing lines each.
    EXPECT_EQ(recorder.dump.size(), 3 * (48 + 5));
    // dump[0] is the blank line opening the first dump. Each dump is 53 lines long, so the second
    // header is at 53+1.
    EXPECT_EQ(recorder.dump[1], QStringLiteral("🔬 RAW DUMP #1 count=2 frame=3"));
    EXPECT_EQ(recorder.dump[53 + 1], QStringLiteral("🔬 RAW DUMP #2 count=2 frame=4"));
}

TEST(TouchRecordTest, RawDumpCoversTheRecordsUpTo512Bytes) {
    const struct {
        int count;
        int words;
    } cases[] = {{2, 48}, {5, 120}, {6, 128}, {9, 128}};
    for (const auto& c : cases) {
        const auto bytes = records(c.count);
        const QStringList lines = touch_record::rawDump(bytes.data(), c.count, 1, 5);
        EXPECT_EQ(lines.size(), c.words + 5) << c.count;
    }
    const auto bytes = records(2);
    const QStringList lines = touch_record::rawDump(bytes.data(), 2, 2, 9);
    EXPECT_EQ(lines[0], QString());
    // After a blank line and a header, each word gets one line with its byte offset, hex, int32
    // and float forms. The dump ends with "END DUMP" and a blank line.
    EXPECT_EQ(lines[2], QStringLiteral("  off | hex      | int32      | float"));
    // Word 0 is the first record's frame number 40; word 5 its state 4; word 8 x = 0.
    EXPECT_EQ(lines[3], QStringLiteral("    0 | 00000028 |         40 |       0.0000"));
    // Offsets count bytes, 4 per word, so word 5 sits at offset 20.
    EXPECT_EQ(lines[3 + 5], QStringLiteral("   20 | 00000004 |          4 |       0.0000"));
    EXPECT_EQ(lines.last(), QString());
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("🔬 END DUMP"));
}

}  // namespace
}  // namespace tb
