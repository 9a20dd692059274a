#pragma once

#include "app/LauncherSession.h"
#include "base/VirtualScheduler.h"
#include "config/ConfigurationManager.h"
#include "imaging/IconStore.h"
#include "launcher/FlowLayoutGeometry.h"
#include "launcher/LauncherTestWorld.h"
#include "platform/InMemoryDefaultsStore.h"
#include "ui/QtLauncherWindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

namespace tb::test {

// Runs the event loop until `done` holds or the deadline passes.
inline bool waitUntil(const std::function<bool()>& done, int milliseconds = 5000) {
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Applications are found by bundle identifier at /apps/<id>; each names an icon file the test
// wrote, a solid square in a colour of its own, so pixels tell which icon a cell shows.
class IconWorkspace final : public Workspace {
public:
    std::optional<QString> resolveBookmark(const QByteArray&) override { return std::nullopt; }
    std::optional<QString> locationForBundleIdentifier(const QString& id) override {
        return QStringLiteral("/apps/") + id;
    }
    std::optional<QString> applicationCategory(const QString&) override { return std::nullopt; }
    std::optional<QString> applicationIcon(const QString& location) override {
        const auto found = iconFiles.find(location);
        return found == iconFiles.end() ? std::nullopt : std::optional<QString>(found->second);
    }
    void openApplication(const QString& location, std::function<void(std::optional<Error>)> completion) override {
        opened << location;
        completion(std::nullopt);
    }
    void revealInFileViewer(const QString& location) override { revealed << location; }
    std::vector<RunningApplication> runningApplications() override { return {}; }
    void activate(const RunningApplication&) override {}
    Subscription observeActivations(std::function<void(const RunningApplication&)>) override { return {}; }
    QString ownBundleIdentifier() const override { return QStringLiteral("com.tilebloom"); }
    qint64 ownProcessId() const override { return 1; }

    std::map<QString, QString> iconFiles;  // application location → icon file
    QStringList opened;
    QStringList revealed;
};

// A distinct, saturated colour for application number `index`.
inline QColor colourOf(int index) {
    return QColor::fromHsv((index * 47) % 360, 230, 230);
}

// The colour at a point of the window (points), whatever the picture's pixel ratio.
inline QColor colourAt(const QImage& shot, QPoint point) {
    const double ratio = shot.devicePixelRatio();
    return shot.pixelColor(static_cast<int>(point.x() * ratio), static_cast<int>(point.y() * ratio));
}

inline bool sameColour(QColor a, QColor b, int tolerance = 10) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The launcher assembled around a real window, in virtual time for the core and on Qt's event
// loop for the window's frames and the icon loads.
struct UiWorld {
    QTemporaryDir iconDir;
    VirtualScheduler scheduler;
    std::shared_ptr<ConfigurationManager> settings =
        ConfigurationManager::create(std::make_shared<InMemoryDefaultsStore>(), scheduler.clock());
    MemoryLayoutStore store;
    IconWorkspace workspace;
    FakeSwipeSource swipes;
    IconStore icons{IconStore::Options{QString(), QStringList{QDir::tempPath() + QStringLiteral("/none")}, 300, {}}};
    LauncherViewController::AppHooks appHooks;  // the settings menu's commands
    std::unique_ptr<QtLauncherWindow> window;
    std::unique_ptr<LauncherSession> session;
    bool attachOnBuild = true;

    // Applications app0 … app(count − 1), each with its own coloured icon, cut into pages by the
    // launcher (7 × 5 per page by default).
    // `attached` false leaves the window without its launcher until `window->attach(*session)`,
    // as a start that puts the window up before loading the layout does.
    explicit UiWorld(int count, QtLauncherWindow::Hooks hooks = {}, LauncherViewController::AppHooks commands = {},
                     bool attached = true)
        : appHooks(std::move(commands)), attachOnBuild(attached) {
        RudidiveItem::List items;
        for (int i = 0; i < count; ++i) {
            items.push_back(app(QStringLiteral("app%1").arg(i)));
        }
        build({page(QStringLiteral("p0"), items)}, std::move(hooks), [](const QString& id) {
            QImage image(64, 64, QImage::Format_ARGB32);
            image.fill(colourOf(id.mid(3).toInt()));
            return image;
        });
    }
    // These root pages; every application's icon is what `iconFor` draws for its identifier.
    UiWorld(RudidiveItem::List roots, QtLauncherWindow::Hooks hooks,
            const std::function<QImage(const QString&)>& iconFor) {
        build(std::move(roots), std::move(hooks), iconFor);
    }

    void build(RudidiveItem::List roots, QtLauncherWindow::Hooks hooks,
               const std::function<QImage(const QString&)>& iconFor) {
        const std::function<void(const RudidiveItem&)> writeIcons = [&](const RudidiveItem& item) {
            if (item.content().isApp()) {
                const QString id = item.content().appInfo().bundleID;
                const QString file = iconDir.filePath(id + QStringLiteral(".png"));
                iconFor(id).save(file);
                workspace.iconFiles[QStringLiteral("/apps/") + id] = file;
            }
            for (const RudidiveItem& child : item.children()) {
                writeIcons(child);
            }
        };
        for (const RudidiveItem& root : roots) {
            writeIcons(root);
        }
        store.roots = std::move(roots);
        window = std::make_unique<QtLauncherWindow>(icons, workspace, std::move(hooks));
        LauncherSession::Environment environment{
            scheduler, *settings, workspace, swipes, *window, *window, [](const QString&) {}, appHooks};
        session = std::make_unique<LauncherSession>(std::move(environment), store);
        if (attachOnBuild) {
            window->attach(*session);
        }
    }
    ~UiWorld() {
        session.reset();
        window.reset();
    }

    LauncherViewController& launcher() { return session->launcher(); }
    QWidget& widget() { return *window->widget(); }

    // Shows the launcher as the program does and waits for the zoom to end.
    bool show() {
        session->showLauncher();
        scheduler.runReady();
        return waitUntil([this] { return widget().isVisible() && !window->isAnimating(); });
    }
    // Shows every icon of the shown page once they are loaded.
    bool waitForIcons() {
        return waitUntil([this] {
            icons.waitForLoads();
            QCoreApplication::processEvents();
            widget().grab();
            const auto [painted, shown] = window->paintedIcons();
            return painted == shown;
        });
    }
    QImage grab() { return widget().grab().toImage(); }
    bool waitUntil(const std::function<bool()>& done) {
        return test::waitUntil([&] {
            scheduler.runReady();
            return done();
        });
    }
    // Until the page transition under way has reported its end to the launcher.
    bool waitUntilSettled() {
        return waitUntil([this] { return !launcher().isPageTransitionSettling(); });
    }
    // The pixel size the shown grid asks icons for.
    int iconPixels() {
        const Rect cell =
            FlowLayoutGeometry(launcher().flowLayout(), launcher().shownGridFrame().size.width).frameOfItem(0);
        return static_cast<int>(
            std::lround(std::min(cell.size.width, cell.size.height - grid::kTitleBand) * widget().devicePixelRatioF()));
    }

    // The centre of item `index`'s icon in window coordinates.
    QPoint iconCentre(int index) {
        const Rect grid = launcher().shownGridFrame();
        const Rect cell = FlowLayoutGeometry(launcher().flowLayout(), grid.size.width).frameOfItem(index);
        const double side = std::min(cell.size.width, cell.size.height - grid::kTitleBand);
        return QPoint(static_cast<int>(grid.minX() + cell.midX()),
                      static_cast<int>(grid.minY() + cell.minY() + 8 + side / 2));
    }
};

}  // namespace tb::test
