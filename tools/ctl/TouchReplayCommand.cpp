// tilebloomctl touch-replay: runs the pinch or swipe detector over recorded contact frames.

#include "CtlCommand.h"

#include "base/VirtualScheduler.h"
#include "input/ContactFrameFile.h"
#include "input/GestureDetector.h"
#include "input/ReplayTouchSource.h"
#include "input/SwipeDetector.h"

#include <QFile>

namespace tb::ctl {
namespace {

const QString kHelp = QStringLiteral(
    "usage: tilebloomctl touch-replay FILE [--fingers N] [--swipe]\n"
    "\n"
    "Replays recorded contact frames through the pinch detector (or, with --swipe, the\n"
    "two-finger swipe detector), using the frames' timestamps as the clock, and prints every\n"
    "result the detector reports. Nothing is added after the last frame, so a gesture still\n"
    "under way at the end of the file is not reported.\n"
    "\n"
    "FILE has one frame per line: TIMESTAMP FRAME followed by zero or more contacts x,y,state\n"
    "(normalized pad coordinates; state 4 = touching). Blank lines and # comments are skipped.\n"
    "\n"
    "  --fingers N   the pinch's finger count (1 to 20); default: 3 to 5 fingers\n"
    "  --swipe       run the swipe detector instead\n"
    "\n"
    "Output: pinches as  STATE fingers=F frames=N delta=D  (pinchIn, pinchOut or other);\n"
    "swipes as  PHASE dx=DX vx=VX  (began, changed or ended), numbers to 4 decimals.\n");

// Always four decimals, e.g. 1.5 gives "1.5000" and -0.25 gives "-0.2500".
QString fixed(double value) {
    return QString::number(value, 'f', 4);
}

// Options may come in any order around the single FILE argument. A second positional argument or
// any unknown "--" option fails with the usage line.
int runTouchReplay(const QStringList& arguments) {
    if (wantsHelp(arguments)) {
        return printHelp(kHelp);
    }
    QString path;
    std::optional<int> fingers;
    bool swipe = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--swipe")) {
            swipe = true;
        } else if (argument == QStringLiteral("--fingers")) {
            bool ok = false;
            // When --fingers is the last argument, ok stays false, so the call fails instead of
            // reading past the list.
            const int value = i + 1 < arguments.size() ? arguments[i + 1].toInt(&ok) : 0;
            if (!ok || value < 1 || value > 20) {
                return fail(QStringLiteral("--fingers needs a whole number from 1 to 20"));
            }
            // e.g. "--fingers 3" is accepted and skips the "3"; "--fingers 0", "--fingers 21" and
            // "--fingers x" all fail.
            fingers = value;
            ++i;
        } else if (argument.startsWith(QStringLiteral("--")) || !path.isEmpty()) {
            return fail(QStringLiteral("usage: tilebloomctl touch-replay FILE [--fingers N] [--swipe]"));
        } else {
            path = argument;
        }
    }
    if (path.isEmpty()) {
        return fail(QStringLiteral("touch-replay needs a FILE (see tilebloomctl touch-replay --help)"));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    }
    // Parse errors carry their own message, which is printed as the failure.
    const auto frames = contact_frame_file::parse(file.readAll());
    if (!frames) {
        return fail(frames.error().message);
    }

    VirtualScheduler scheduler;
    // The same source feeds whichever detector is built; the replay loop pushes frames into it.
    auto source = std::make_shared<ReplayTouchSource>();
    std::shared_ptr<GestureDetector> pinch;
    std::shared_ptr<SwipeDetector> swiper;
    if (swipe) {
        swiper = SwipeDetector::create(scheduler, source);
        swiper->onSwipe = [](const SwipeUpdate& update) {
            printLine(QStringLiteral("%1 dx=%2 vx=%3")
                          .arg(swipePhaseName(update.phase), fixed(update.translation.dx), fixed(update.velocity.dx)));
        };
        (void)swiper->service().start();
    } else {
        GestureDetector::Environment environment;
        environment.scheduler = &scheduler;
        environment.makeTouchSource = [source] { return source; };
        pinch = GestureDetector::create(environment);
        // Pinning both bounds to N means only N-finger pinches are reported, replacing the default
        // 3-to-5 range.
        if (fingers) {
            GestureDetector::Tunables tunables = pinch->tunables();
            tunables.minFingers = *fingers;
            tunables.maxFingers = *fingers;
            pinch->setTunables(tunables);
        }
        pinch->onGesture = [](const GestureResult& result) {
            printLine(QStringLiteral("%1 fingers=%2 frames=%3 delta=%4")
                          .arg(gestureStateName(result.state))
                          .arg(result.fingerCount)
                          .arg(result.frameCount)
                          .arg(fixed(result.delta)));
        };
        (void)pinch->start();
    }
    // Lets work queued by start() run before the first frame arrives.
    scheduler.runReady();

    // The first frame's timestamp is time zero; each frame runs when the clock reaches it.
    const double origin = frames.value().empty() ? 0 : frames.value().front().timestamp;
    // Tracks how far the clock has already been moved, so each step advances only the gap. E.g.
    // timestamps 10.0, 10.25, 10.5 give due times 0, 0.25, 0.5 and steps of 0, 0.25, 0.25.
    MediaTime elapsed{0};
    for (const ContactFrame& frame : frames.value()) {
        const MediaTime due = seconds(frame.timestamp - origin);
        scheduler.advance(due - elapsed);
        elapsed = due;
        source->deliver(frame);
        // Runs what the frame scheduled before the clock moves on, keeping detector timing in step
        // with the recording.
        scheduler.runReady();
    }
    // Succeeds whatever was or was not reported; the clock is not advanced past the last frame.
    return 0;
}

// A namespace-scope object, built before main runs, that carries the command's name, summary, help
// text and entry point.
const CommandRegistration registration({QStringLiteral("touch-replay"),
                                        QStringLiteral("run the pinch or swipe detector over recorded contact frames"),
                                        kHelp, runTouchReplay});

}  // namespace
}  // namespace tb::ctl
