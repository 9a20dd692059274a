// tilebloomctl hotcorners: runs the hot-corner detector over pointer positions.

#include "CtlCommand.h"

#include "base/Result.h"
#include "base/VirtualScheduler.h"
#include "input/HotCornerDetector.h"
#include "platform/DisplayList.h"
#include "platform/PointerTap.h"

#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace tb::ctl {
namespace {

const QString kHelp = QStringLiteral(
    "usage: tilebloomctl hotcorners --displays \"X,Y,W,H;...\" --corners MASK < POSITIONS\n"
    "\n"
    "Runs the hot-corner detector on the given displays (global coordinates, y down) with the\n"
    "selected corners (a bit set: top-left 1, top-right 2, bottom-left 4, bottom-right 8), then\n"
    "feeds it the pointer positions read from standard input, one \"x,y\" per line.\n"
    "\n"
    "Output: first the trigger zones, one  zone DISPLAYINDEX CORNER  line each (DISPLAYINDEX is\n"
    "the display's 0-based position in --displays, empty displays counted), then  fire BIT  for\n"
    "every report (1, 2, 4 or 8). A corner fires once until the pointer leaves every zone.\n");

class FixedDisplays : public DisplayList {
public:
    explicit FixedDisplays(std::vector<DisplayInfo> displays) : displays_(std::move(displays)) {}
    std::optional<std::vector<DisplayInfo>> activeDisplays() override { return displays_; }
    Subscription observeChanges(std::function<void()>) override { return {}; }

private:
    std::vector<DisplayInfo> displays_;
};

// Takes the place of the system pointer hook. install keeps the handler, remove drops it, and feed
// calls it directly, so the command alone decides which events the detector sees. feed does
// nothing before install or after remove.
class FedPointerTap : public PointerTap {
public:
    bool install(Handler handler) override {
        handler_ = std::move(handler);
        return true;
    }
    void enable() override {}
    void remove() override { handler_ = nullptr; }
    bool isInstalled() const override { return static_cast<bool>(handler_); }
    void feed(const PointerTapEvent& event) const {
        if (handler_) {
            handler_(event);
        }
    }

private:
    Handler handler_;
};

std::optional<double> finite(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Each ';'-separated entry needs exactly four comma-separated finite numbers, and the first bad
// entry stops parsing. The display ID is the entry's position, so "0,0,800,600;800,0,800,600"
// gives IDs 0 and 1. A trailing ';' adds an empty entry, which fails as "display 2: ...".
Result<std::vector<DisplayInfo>> parseDisplays(const QString& text) {
    std::vector<DisplayInfo> displays;
    const QStringList entries = text.split(QLatin1Char(';'));
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const QStringList parts = entries[index].split(QLatin1Char(','));
        std::optional<double> values[4];
        bool ok = parts.size() == 4;
        for (int i = 0; ok && i < 4; ++i) {
            values[i] = finite(parts[i]);
            ok = values[i].has_value();
        }
        if (!ok) {
            return Error{QStringLiteral("display %1: expected X,Y,W,H, got \"%2\"")
                             .arg(index)
                             .arg(entries[index].simplified().left(40))};
        }
        displays.push_back(
            {static_cast<std::uint32_t>(index), Rect::make(*values[0], *values[1], *values[2], *values[3])});
    }
    return displays;
}

int runHotCorners(const QStringList& arguments) {
    if (wantsHelp(arguments)) {
        return printHelp(kHelp);
    }
    std::optional<QString> displaysText;
    std::optional<int> mask;
    // An option takes the next word as its value, and a repeated option keeps its last value. An
    // option at the end with no value, or any other word, fails with the usage line.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const bool hasValue = i + 1 < arguments.size();
        if (arguments[i] == QStringLiteral("--displays") && hasValue) {
            displaysText = arguments[++i];
        } else if (arguments[i] == QStringLiteral("--corners") && hasValue) {
            bool ok = false;
            const int value = arguments[++i].toInt(&ok);
            // The mask must fit the four corner bits. toInt parses base 10 here, so "16", "-1" and
            // "0x3" all fail.
            if (!ok || value < 0 || value > 15) {
                return fail(QStringLiteral("--corners needs a bit set from 0 to 15"));
            }
            mask = value;
        } else {
            return fail(QStringLiteral("usage: tilebloomctl hotcorners --displays \"X,Y,W,H;...\" --corners MASK"));
        }
    }
    if (!displaysText || !mask) {
        return fail(QStringLiteral("hotcorners needs --displays and --corners (see tilebloomctl hotcorners --help)"));
    }
    const auto displays = parseDisplays(*displaysText);
    if (!displays) {
        return fail(displays.error().message);
    }

    VirtualScheduler scheduler;
    FixedDisplays displayList(displays.value());
    FedPointerTap tap;
    // The detector runs on virtual time, the fixed displays and the fed tap. Its corners and
    // callback are set before start, and its zones are listed once, right after start.
    auto detector = HotCornerDetector::create({&scheduler, &displayList, &tap, nullptr});
    detector->selectedCorners = HotCornerOptions{*mask};
    detector->onHotCorner = [](HotCornerOptions bit) { printLine(QStringLiteral("fire %1").arg(bit.rawValue)); };
    detector->start(false);
    for (const auto& zone : detector->triggerCorners()) {
        printLine(QStringLiteral("zone %1 %2").arg(zone.displayID).arg(hot_corners::cornerName(zone.corner)));
    }

    QTextStream input(stdin);
    int lineNumber = 0;
    QString line;
    // Blank lines are skipped but still counted, so an error names the line as it stands in the
    // input. Each position goes to the detector as a mouseMoved event, and runReady then runs the
    // scheduler's ready work before the next line is read.
    while (input.readLineInto(&line)) {
        ++lineNumber;
        if (line.trimmed().isEmpty()) {
            continue;
        }
        const QStringList parts = line.split(QLatin1Char(','));
        // Exactly one comma is allowed, so "3,4,5" and "3 4" are both rejected.
        const auto x = parts.size() == 2 ? finite(parts[0]) : std::nullopt;
        const auto y = parts.size() == 2 ? finite(parts[1]) : std::nullopt;
        if (!x || !y) {
            return fail(QStringLiteral("line %1: expected x,y, got \"%2\"").arg(lineNumber).arg(line.left(40)));
        }
        tap.feed({PointerTapEvent::Type::mouseMoved, {*x, *y}});
        scheduler.runReady();
    }
    detector->stop();
    return 0;
}

const CommandRegistration registration({QStringLiteral("hotcorners"),
                                        QStringLiteral("run the hot-corner detector over pointer positions"), kHelp,
                                        runHotCorners});

}  // namespace
}  // namespace tb::ctl
