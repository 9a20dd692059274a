// Tilebloom: the composition root. Reads the command line; passes a request to the Tilebloom
// already running for this user, or becomes that instance: settings, the layout, the window and
// its backends, the launcher's assembly, the triggers; then shows the launcher as the command
// line asks and runs until told to quit.

#include "app/ArrangingGeometryText.h"
#include "app/CommandLine.h"
#include "app/LauncherSession.h"
#include "app/TriggerWiring.h"
#include "base/NotificationCenter.h"
#include "base/QtScheduler.h"
#include "base/Resources.h"
#include "config/ConfigurationManager.h"
#include "imaging/IconDiskCache.h"
#include "imaging/IconStore.h"
#include "imaging/Wallpaper.h"
#include "input/GestureDetector.h"
#include "input/HotCornerDetector.h"
#include "launcher/GridMetrics.h"
#include "launcher/ItemActions.h"
#include "launcher/ItemIcon.h"
#include "launcher/LauncherLayoutStore.h"
#include "launcher/LauncherRootLayout.h"
#include "launcher/LauncherStateText.h"
#include "launcher/PageSwipeSource.h"
#include "model/LayoutDump.h"
#include "model/LayoutFile.h"
#include "model/LayoutTree.h"
#include "model/RudidiveItemManager.h"
#include "settings/GeneralPaneModel.h"
#include "settings/LayoutPaneModel.h"
#include "platform/DesktopEntrySource.h"
#include "platform/FileDefaultsStore.h"
#include "platform/FileWatcher.h"
#include "platform/XdgAutostartLoginItem.h"
#include "platform/linux/DesktopPicture.h"
#include "platform/linux/DesktopSettings.h"
#include "platform/linux/LinuxInputPlatform.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/LogindSleepWakeNotifier.h"
#include "platform/linux/X11Activator.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11ShortcutRegistry.h"
#include "platform/linux/X11WindowControl.h"
#include "platform/linux/XInputPermission.h"
#include "platform/linux/XInputPointerTap.h"
#include "platform/linux/XRandrDisplayList.h"
#include "ui/FrameLog.h"
#include "ui/InstanceChannel.h"
#include "ui/QtLauncherWindow.h"
#include "ui/WallpaperProvider.h"
#include "ui/onboarding/OnboardingWindow.h"
#include "ui/settings/SettingsForm.h"
#include "ui/settings/SettingsWindow.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <signal.h>
#include <malloc.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

// Xlib last: its macros (None, Bool, Status…) would clash with the names above.
#include <X11/Xlib.h>

namespace {

void printLine(const QString& line) {
    std::fputs(qUtf8Printable(line), stdout);
    std::fputc('\n', stdout);
    // Lines reach a log or a pipe as they happen, not when a buffer fills.
    std::fflush(stdout);
}

void printError(const QString& line) {
    std::fprintf(stderr, "%s\n", qUtf8Printable(line));
}

// Start-up steps in the frame log, so a benchmark can tell where the time before the first frame goes.
void markStartUp(const char* step) {
    if (tb::FrameLog* log = tb::FrameLog::instance()) {
        log->mark(step);
    }
}

// --- leaving in an emergency -------------------------------------------------------------------

// What must reach the disk even when the process ends without returning from main(): the X server
// going away (Xlib calls the I/O error handler, which must not return; Qt's own connection calls
// exit()). Set while the instance runs, cleared once it has saved on a normal quit.
std::function<void()> gSaveBeforeExit;

void saveBeforeExit() {
    if (gSaveBeforeExit) {
        auto save = std::move(gSaveBeforeExit);
        gSaveBeforeExit = nullptr;
        save();
    }
}

int onXConnectionLost(Display*) {
    printError(QStringLiteral("tilebloom: the connection to the X server was lost; saving and leaving"));
    saveBeforeExit();
    std::fflush(stdout);
    _exit(1);
}

// --- termination signals ------------------------------------------------------------------------

// The handler only writes the signal's number to a pipe; the event loop reads it and quits in
// order, so nothing unsafe runs inside the handler.
int gSignalPipe[2] = {-1, -1};

void onTerminationSignal(int signal) {
    const int savedErrno = errno;
    const char number = static_cast<char>(signal);
    [[maybe_unused]] const auto written = write(gSignalPipe[1], &number, 1);
    errno = savedErrno;
}

bool installTerminationSignals() {
    if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // A signal ignored by whoever started us stays ignored: `nohup tilebloom` must survive
        // the terminal's hangup, and a shell's background job its Ctrl+C.
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(signal, &action, nullptr);
    }
    return true;
}

// --- pieces the window side needs -----------------------------------------------------------------

// Linux has no trackpad swipe source for paging yet: the wheel and the keys turn pages.
class NoPageSwipes final : public tb::PageSwipeSource {
public:
    bool start(std::function<void(const tb::SwipeSample&)>) override { return false; }
    void stop() override {}
};

// share/doc/tilebloom beside an installed program, else the copy in the build's resources.
QString userGuidePath() {
    const QString installed = QDir(QCoreApplication::applicationDirPath())
                                  .absoluteFilePath(QStringLiteral("../share/doc/tilebloom/index.html"));
    return QFileInfo::exists(installed) ? QDir::cleanPath(installed)
                                        : tb::resourcePath(QStringLiteral("doc/index.html"));
}

// The theme's icon, else the one installed beside the program, else the build's copy.
QIcon applicationIcon() {
    const QString relative = QStringLiteral("icons/hicolor/scalable/apps/com.tilebloom.Tilebloom.svg");
    const QString installed =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../share/") + relative);
    const QString file = QFileInfo::exists(installed) ? installed : tb::resourcePath(relative);
    return QIcon::fromTheme(QStringLiteral("com.tilebloom.Tilebloom"), QIcon(file));
}

// What the autostart entry runs: the small `tilebloom` program beside this one (bin/ when this
// one is in libexec/), else this program.
QString startingProgram() {
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& candidate : {here.filePath(QStringLiteral("tilebloom")), here.filePath(QStringLiteral("../bin/tilebloom"))}) {
        if (QFileInfo(candidate).isExecutable()) {
            return QDir::cleanPath(candidate);
        }
    }
    return QCoreApplication::applicationFilePath();
}

// The screen the launcher will show on: the one under the pointer.
QScreen* screenUnderPointer() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

// Starts rendering the icons of the first page the launcher will show on `screen`, at the size its
// grid will draw them, while the rest of the program is built.
void warmFirstPage(tb::IconStore& icons, const tb::RudidiveItemManager& layout, tb::ConfigurationManager& settings,
                   tb::Workspace& workspace, tb::Queue& mainQueue, QScreen* screen) {
    if (screen == nullptr) {
        return;
    }
    const tb::layout::Pages pages = tb::layout::pageItems(layout.rootPages());
    if (pages.empty()) {
        return;
    }
    // The icon's pixel size as the window will draw it: the side of a cell's icon square in the
    // main grid of a full-screen window on this screen.
    const tb::grid::GridSize grid = tb::grid::configuredGrid(settings.columns.get(), settings.rows.get());
    const tb::Size screenSize{double(screen->size().width()), double(screen->size().height())};
    const tb::Size gridSize = tb::LauncherRootLayout::forSize(screenSize, static_cast<int>(pages.size())).mainGrid.size;
    const tb::Size item = tb::grid::applyGridLayout(tb::grid::GridKind::main, gridSize, grid).itemSize;
    const double side = std::max(0.0, std::min(item.width, item.height - tb::grid::kTitleBand));
    const int pixelSize = std::max(1, static_cast<int>(std::lround(side * screen->devicePixelRatio())));
    tb::RudidiveItem::List firstPage = pages.front();
    const auto perPage = static_cast<std::size_t>(std::max(1, grid.columns * grid.rows));
    if (firstPage.size() > perPage) {
        firstPage.erase(firstPage.begin() + static_cast<std::ptrdiff_t>(perPage), firstPage.end());
    }
    const tb::ItemActions actions(
        workspace, mainQueue, [](const QString&) {}, [] {});
    const QStringList sources = tb::iconSourcesOfPage(firstPage, actions, workspace);
    markStartUp("first-page-sources");
    icons.warm(sources, pixelSize, tb::IconStore::Priority::visible);
}

// The bundle identifiers of every application in the layout, folders included.
QSet<QString> applicationIds(const tb::RudidiveItem::List& tree) {
    QSet<QString> ids;
    for (const tb::RudidiveItem& item : tree) {
        if (item.content().isApp()) {
            ids.insert(item.content().appInfo().bundleID);
        }
        ids.unite(applicationIds(item.children()));
    }
    return ids;
}

// --- talking to the running instance -------------------------------------------------------------

// Prints the instance's reply; the exit code for it.
int reportReply(const tb::InstanceChannel::Reply& reply) {
    if (reply.outcome == tb::InstanceChannel::Reply::Outcome::noAnswer) {
        printError(QStringLiteral("tilebloom: %1").arg(reply.problem));
        return 1;
    }
    for (const QString& line : reply.lines) {
        printLine(line);
    }
    return !reply.lines.isEmpty() && reply.lines.front().startsWith(QLatin1String("error:")) ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Started through the small `tilebloom` program, which execs this one: keep the name people
    // and scripts look for (pgrep, top).
    prctl(PR_SET_NAME, "tilebloom", 0, 0, 0);
    // Icons, fonts and the wallpaper blur load on worker threads; each thread would otherwise get
    // its own malloc arena, kept for the whole run. Two are plenty for a few short bursts.
    mallopt(M_ARENA_MAX, 2);

    // Install tracking and the feedback page belong to services this build does not have;
    // both modes end at once without starting the interface.
    if (argc == 2 && (std::string_view(argv[1]) == "-install" || std::string_view(argv[1]) == "-feedback")) {
        return 0;
    }

    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const auto parsed = tb::parseCommandLine(arguments);
    if (!parsed) {
        printError(parsed.error().message);
        return tb::kUsageExitCode;
    }
    const tb::CommandLine commandLine = parsed.value();
    using Action = tb::CommandLine::Action;
    if (commandLine.action == Action::help) {
        std::fputs(qUtf8Printable(tb::commandLineHelp()), stdout);
        return 0;
    }
    if (commandLine.action == Action::version) {
        printLine(tb::versionLine());
        return 0;
    }

    // A Tilebloom that already runs takes the request; this process then ends. This happens
    // before any window-system connection, so --state and --quit work without a display.
    const auto socketPath = tb::InstanceChannel::defaultSocketPath();
    if (!socketPath) {
        printError(QStringLiteral("tilebloom: %1").arg(socketPath.error().message));
    }
    const std::optional<QString> request = tb::instanceRequest(commandLine);
    if (socketPath && request) {
        const auto reply = tb::InstanceChannel::send(socketPath.value(), *request, tb::kInstanceConnectTimeout,
                                                     tb::kInstanceReplyTimeout);
        if (reply.outcome != tb::InstanceChannel::Reply::Outcome::noInstance) {
            return reportReply(reply);
        }
    }
    const tb::NoInstancePlan plan = tb::whenNoInstance(commandLine);
    if (plan == tb::NoInstancePlan::reportNotRunning) {
        printError(tb::kNotRunningMessage);
        return tb::kNotRunningExitCode;
    }

    markStartUp("start-up");
    // Reading fontconfig's configuration and font caches, and Qt's list of the fonts made from it,
    // take tens of milliseconds, and the window's first text field needs both. They are made on a
    // thread beside the start-up's other work: fontconfig's at once, Qt's (thread-safe, under its
    // own lock) once the application exists. Joined before the window's first widget, so the main
    // thread never reads them a second time.
    std::jthread fontConfiguration([] { FcInit(); });
    // Where the desktop keeps its picture is read through GSettings, whose first use loads its
    // backend and schemas (milliseconds) before the window's first frame can show the picture:
    // done once here on a thread of its own, so the main thread finds them loaded.
    std::jthread desktopSettings([] { (void)tb::configuredDesktopPicturePath(); });
    QApplication application(argc, argv);
    markStartUp("application-made");
    std::jthread fontDatabase([&fontConfiguration] {
        fontConfiguration.join();
        (void)QFontDatabase::families();
        markStartUp("fonts-loaded");
    });
    // The window's first accessibility event (its widgets' names) connects Qt's accessibility
    // bridge to the session bus, and the main thread waits for the connection: milliseconds, more
    // where the bus has to be found by launching a helper. Connected here beside the start-up.
    std::jthread sessionBus([] { (void)QDBusConnection::sessionBus().isConnected(); });
    QApplication::setApplicationName(QStringLiteral("Tilebloom"));
    QApplication::setApplicationVersion(QString::fromLatin1(TILEBLOOM_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.tilebloom.Tilebloom"));
    // TILEBLOOM_PALETTE=dark gives the windows a dark palette, for desktops that hand Qt none.
    if (qEnvironmentVariable("TILEBLOOM_PALETTE") == QLatin1String("dark")) {
        QApplication::setPalette(tb::settings_form::darkPalette());
    }
    // The launcher hides its window rather than closing it; only a quit ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    tb::QtScheduler scheduler;
    tb::NotificationCenter notifications(scheduler.main());

    // Termination signals are caught from here on, so one that comes during start-up ends the
    // program in order too (once the event loop runs) instead of killing it mid-way.
    bool quitting = false;
    std::function<void()> quit;
    std::unique_ptr<QSocketNotifier> signalNotifier;
    if (installTerminationSignals()) {
        signalNotifier = std::make_unique<QSocketNotifier>(gSignalPipe[0], QSocketNotifier::Read);
        QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, [&quit] {
            char number = 0;
            while (read(gSignalPipe[0], &number, 1) == 1) {
            }
            if (quit) {
                quit();
            } else {
                QCoreApplication::exit(0);
            }
        });
    }

    // Become the instance. The requests it serves are answered by `serve`, set once the launcher
    // exists; the event loop that delivers them starts only after that.
    std::function<std::optional<QStringList>(const QString&)> serve;
    tb::InstanceChannel channel(
        [&serve](const QString& line) { return serve ? serve(line) : std::optional<QStringList>(QStringList{}); });
    if (socketPath) {
        const auto claim = channel.claim(socketPath.value());
        if (!claim) {
            printError(QStringLiteral("tilebloom: %1; other starts will not find this one").arg(claim.error().message));
        } else if (claim.value() == tb::InstanceChannel::Claim::anotherInstanceRuns) {
            // Another start won the race to become the instance: it takes our request.
            if (!request) {
                return 0;
            }
            return reportReply(tb::InstanceChannel::send(socketPath.value(), *request, tb::kInstanceConnectTimeout,
                                                         tb::kInstanceReplyTimeout));
        }
    }

    // Settings.
    auto defaults = std::make_shared<tb::FileDefaultsStore>(tb::FileDefaultsStore::defaultPath());
    defaults->startWatching();
    tb::ConfigurationManager::installShared(tb::ConfigurationManager::create(defaults, scheduler.clock()));
    tb::ConfigurationManager& settings = *tb::ConfigurationManager::shared();

    markStartUp("settings-read");
    // The window side. Without an X connection (another display server) the launcher still runs,
    // without the window manager's extras, global shortcuts or hot corners.
    auto inputPlatform = tb::LinuxInputPlatform::create(*defaults);
    tb::X11Connection* x11 = inputPlatform ? &inputPlatform->connection() : nullptr;
    if (x11 != nullptr) {
        XSetIOErrorHandler(onXConnectionLost);
    }
    tb::LinuxWorkspace workspace(x11, tb::DesktopEntrySource::optionsFromEnvironment());
    // Icons rendered for the screen are kept on disk: the next start's first page is read, not drawn.
    tb::IconStore icons(
        tb::IconStore::Options{tb::desktopIconThemeName(x11), {}, 300, tb::IconDiskCache::standardFolder()});

    const tb::wallpaper::BlurCache blurCache;
    tb::WallpaperProvider::Sources wallpaperSources;
    // Which picture the desktop shows, cheaply; its pixels are read only when no blurred copy of it
    // is at hand, a file's on a worker thread.
    wallpaperSources.desktopPicture = [x11](const QRect& screen) -> std::optional<tb::WallpaperProvider::Picture> {
        auto reference = tb::desktopPictureReferenceForScreen(x11, screen);
        if (!reference) {
            return std::nullopt;
        }
        tb::WallpaperProvider::Picture picture;
        picture.identity = reference->identity;
        picture.readsOnAnyThread = reference->readsOnAnyThread();
        picture.read = [x11, reference = std::move(*reference), screen] {
            return tb::readDesktopPicture(x11, reference, screen);
        };
        return picture;
    };
    wallpaperSources.defaultPicturePath = tb::resourcePath(QStringLiteral("wallpaper/default.jpg"));
    wallpaperSources.loadBlurred = [&blurCache](const QString& identity) { return blurCache.load(identity); };
    wallpaperSources.storeBlurred = [&blurCache](const QString& identity, const QImage& blurred) {
        (void)blurCache.store(identity, blurred);
    };
    wallpaperSources.blur = [](const QImage& picture) { return tb::wallpaper::blurWallpaper(picture); };
    tb::WallpaperProvider wallpapers(scheduler, std::move(wallpaperSources));

    tb::QtLauncherWindow::Hooks windowHooks;
    windowHooks.setLevel = [x11](unsigned long windowId, bool fullScreen) {
        if (x11 != nullptr) {
            tb::x11window::setLevel(x11, windowId, fullScreen);
        }
    };
    // Activation waits for the X server's answers: on a thread of its own, so a window being
    // shown paints its first frame meanwhile.
    std::unique_ptr<tb::X11Activator> activator;
    if (x11 != nullptr) {
        activator = std::make_unique<tb::X11Activator>(QString::fromLocal8Bit(DisplayString(x11->display())));
    }
    windowHooks.activate = [&activator](unsigned long windowId) {
        if (activator) {
            activator->activate(windowId);
        }
    };
    windowHooks.sendQueuedRequests = [] {
        // Qt's own connection to the X server: its requests are queued until flushed.
        if (const auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            if (Display* display = native->display()) {
                XFlush(display);
            }
        }
    };
    windowHooks.wallpaper = [&wallpapers](const QRect& screen, std::function<void(const QImage&, bool)> deliver) {
        wallpapers.provide(screen, [deliver = std::move(deliver)](const QImage& blurred) { deliver(blurred, true); });
    };
    // The window icon comes from the icon theme (tens of milliseconds): a launcher shown at once
    // gets it once it is up.
    const auto setWindowIcons = [](QWidget* window) {
        QApplication::setWindowIcon(applicationIcon());
        window->setWindowIcon(QApplication::windowIcon());
    };
    // The settings window, made on the first request (the launcher's menu, `tilebloom --settings`).
    std::unique_ptr<tb::SettingsWindow> settingsWindow;
    // The first-run introduction, shown instead of the launcher on a plain start until it has
    // been completed once.
    std::unique_ptr<tb::OnboardingWindow> onboarding;
    windowHooks.otherWindowIsKey = [&settingsWindow, &onboarding] {
        return (settingsWindow && settingsWindow->isActive()) || (onboarding && onboarding->isActive());
    };
    QWidget* launcherWidget = nullptr;
    if (plan == tb::NoInstancePlan::showNow) {
        // A second later: by then the zoom-in has ended and the shown page's icons are in.
        windowHooks.firstFrameShown = [&setWindowIcons, &launcherWidget] {
            QTimer::singleShot(std::chrono::seconds(1), launcherWidget,
                               [&setWindowIcons, &launcherWidget] { setWindowIcons(launcherWidget); });
        };
    }
    fontDatabase.join();
    markStartUp("fonts-ready");
    tb::QtLauncherWindow window(icons, workspace, windowHooks);
    launcherWidget = window.widget();
    if (plan != tb::NoInstancePlan::showNow) {
        setWindowIcons(launcherWidget);
    }
    markStartUp("window-made");
    // A start that shows the launcher at once puts its window up now, with the wallpaper only (as
    // the zoom-in's first frame shows it anyway): the window manager maps it while the layout
    // loads and the launcher is built.
    if (plan == tb::NoInstancePlan::showNow && commandLine.action != Action::settings) {
        window.presentEarly(std::chrono::milliseconds(100));
        markStartUp("presented-early");
    }

    // The layout: the file, else the databases, else the installed applications.
    tb::RudidiveItemManager::Environment environment{scheduler, notifications,
                                                     std::make_shared<tb::LayoutFile>(tb::LayoutFile::defaultPath()),
                                                     std::make_shared<tb::DesktopEntrySource>()};
    environment.print = printLine;
    auto itemManager = tb::RudidiveItemManager::create(std::move(environment));
    itemManager->load();
    // Changes that others make to the layout file (tilebloomctl import, a file-sync tool) are
    // taken in while the launcher runs.
    tb::FileWatcher layoutWatcher(tb::LayoutFile::defaultPath(),
                                  [itemManager] { itemManager->reloadIfChangedOutside(); });
    const QByteArray layoutDump = tb::LayoutDump::dumpUtf8(itemManager->rootPages());
    std::fwrite(layoutDump.constData(), 1, static_cast<std::size_t>(layoutDump.size()), stdout);
    std::fflush(stdout);
    markStartUp("layout-loaded");

    // The screen a window put up early is on; asking the X server where the pointer is would wait
    // behind the first frame's pixels.
    warmFirstPage(icons, *itemManager, settings, workspace, scheduler.main(),
                  launcherWidget->isVisible() ? launcherWidget->screen() : screenUnderPointer());
    markStartUp("icons-asked");

    // The launcher.
    std::function<void()> openSettings;
    tb::LauncherViewController::AppHooks appHooks;
    appHooks.showSettings = [&openSettings] { openSettings(); };
    appHooks.openHelp = [] { QDesktopServices::openUrl(QUrl::fromLocalFile(userGuidePath())); };
    appHooks.quit = [&quit] { quit(); };
    NoPageSwipes swipes;
    tb::LauncherSession session(
        tb::LauncherSession::Environment{scheduler, settings, workspace, swipes, window, window, printLine, appHooks},
        itemManager, notifications);
    session.loadView();
    window.attach(session);
    // An application installed while the launcher runs comes with icons the theme index has not
    // seen yet; read the icon folders again when the layout gains one. The applications known
    // before are listed at the first change, from the layout kept as it was, rather than here,
    // where a few thousand of them would hold up the first frame.
    std::shared_ptr<const tb::RudidiveItem::List> layoutAtStart = itemManager->snapshot();
    std::optional<QSet<QString>> knownApplications;
    const tb::Subscription installedApplications =
        session.store().rootPagesChanged.connect([&knownApplications, &layoutAtStart, &icons, itemManager] {
            if (!knownApplications) {
                knownApplications = applicationIds(*layoutAtStart);
                layoutAtStart.reset();
            }
            QSet<QString> current = applicationIds(itemManager->rootPages());
            if (!QSet<QString>(current).subtract(*knownApplications).isEmpty()) {
                icons.reloadThemes();
            }
            knownApplications = std::move(current);
        });

    // The layout pane's reset and import send the launcher back to its first page.
    const tb::Subscription layoutResets = notifications.addObserver(
        tb::LayoutPaneModel::kLayoutDidReset, [&session](const tb::Notification&) { session.store().layoutReset.notify(); });

    markStartUp("launcher-made");
    // Triggers: global shortcuts, the pinch, hot corners.
    const auto launcherCommands = [&session]() -> tb::LauncherCommands* { return &session; };
    tb::TriggerWiring triggers(scheduler.main(), launcherCommands, printLine);
    tb::GestureDetector::Environment gestureEnvironment;
    gestureEnvironment.scheduler = &scheduler;
    gestureEnvironment.makeTouchSource = tb::LinuxInputPlatform::touchSourceFactory();
    std::shared_ptr<tb::HotCornerDetector> hotCorners;
    if (inputPlatform) {
        gestureEnvironment.accessibility = &inputPlatform->permission();
        gestureEnvironment.sleepWake = &inputPlatform->sleepWake();
        settings.registerShortcutHandlers(inputPlatform->shortcuts(), scheduler.main(), launcherCommands);
        hotCorners = tb::HotCornerDetector::create(
            {&scheduler, &inputPlatform->displays(), &inputPlatform->pointerTap(), &inputPlatform->permission()});
        triggers.wireHotCorners(hotCorners, settings);
        inputPlatform->attachToEventLoop();
    }
    const auto gestures = tb::GestureDetector::create(gestureEnvironment);
    triggers.wirePinch(gestures, settings, gestureEnvironment.accessibility);

    // Settings.
    tb::XdgAutostartLoginItem loginItem(startingProgram(), arguments);
    openSettings = [&] {
        if (!settingsWindow) {
            tb::AccessibilityPermission* pointerPermission =
                inputPlatform ? static_cast<tb::AccessibilityPermission*>(&inputPlatform->permission()) : nullptr;
            settingsWindow = std::make_unique<tb::SettingsWindow>(tb::SettingsWindow::Environment{
                settings, itemManager, notifications, loginItem, inputPlatform ? &inputPlatform->shortcuts() : nullptr,
                scheduler.main(),
                tb::GeneralPaneModel::PermissionChecks{
                    [] { return tb::inputDevicesReadable(); },
                    [pointerPermission] { return pointerPermission != nullptr && pointerPermission->isTrusted(false); }},
                applicationIcon(), [&session] { session.windowController().restorePreviousApplication(); },
                [&activator](QWidget* widget) {
                    if (activator) {
                        activator->activate(widget->winId());
                    }
                },
                [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); }});
        }
        settingsWindow->open();
    };

    // Leaving: the detectors stop and the layout is saved, whatever asked for it. Outside changes
    // to the layout file are taken in first, so a save here never undoes an import made just
    // before the quit.
    const auto saveLayout = [itemManager] {
        itemManager->reloadIfChangedOutside();
        if (const auto error = itemManager->save()) {
            printError(QStringLiteral("tilebloom: %1").arg(error->message));
        }
    };
    gSaveBeforeExit = saveLayout;
    std::atexit(saveBeforeExit);
    quit = [&quitting, &gestures, &hotCorners, &saveLayout, &scheduler] {
        if (quitting) {
            return;
        }
        quitting = true;
        tb::TriggerWiring::shutDown(gestures.get(), hotCorners.get());
        gSaveBeforeExit = nullptr;
        saveLayout();
        // Leave the event loop after the current work (a request's reply) is done. exit(), not
        // quit(): quit() first asks the windows to close, and the launcher's window refuses a
        // close it did not start itself (it hides instead).
        scheduler.main().async([] { QCoreApplication::exit(0); });
    };

    // Requests from later starts.
    std::shared_ptr<tb::WorkItem> delayedShow;
    serve = [&](const QString& line) -> std::optional<QStringList> {
        const auto action = tb::actionForRequest(line);
        if (!action) {
            return std::nullopt;
        }
        // An explicit request overrides the plain start's delayed show; asking for the state
        // only looks.
        if (delayedShow && *action != Action::state) {
            delayedShow->cancel();
            delayedShow.reset();
        }
        switch (*action) {
            case Action::toggle:
                session.toggleLauncher();
                return QStringList{};
            case Action::show:
                session.showLauncher();
                return QStringList{};
            case Action::hide:
                if (session.isLauncherVisible() && !session.isClosingWithAnimation()) {
                    session.hideLauncherAnimated();
                }
                return QStringList{};
            case Action::settings:
                // Over a launcher on show, the settings come up once it has hidden, as from its menu.
                if (session.isLauncherVisible() && !session.isClosingWithAnimation()) {
                    session.launcher().chooseSettingsMenuAction(tb::LauncherViewController::SettingsMenuAction::settings);
                } else {
                    openSettings();
                }
                return QStringList{};
            case Action::quit:
                quit();
                return QStringList{};
            case Action::state: {
                const auto [painted, cells] = window.paintedIcons();
                // "shown" once the zoom-in has ended, so a screenshot taken then shows the launcher
                // as a person sees it.
                const QString shown = session.isClosingWithAnimation() ? QStringLiteral("closing")
                                      : window.isOpening()             ? QStringLiteral("opening")
                                      : session.isLauncherVisible()    ? QStringLiteral("shown")
                                                                       : QStringLiteral("hidden");
                QStringList lines{tb::launcherStateLine(session.launcher()),
                                  QStringLiteral("window=%1 icons=%2/%3").arg(shown).arg(painted).arg(cells)};
                // Where the cells, dots and folder panel are, and the item drag's steps, for scripts
                // that drag on screen; `animating` says when a picture of the window holds still.
                lines << tb::arrangingGeometryLine(session.launcher(), session.arranging()) +
                             (window.isAnimating() ? QStringLiteral(" animating=yes") : QStringLiteral(" animating=no"));
                lines << (settingsWindow ? settingsWindow->stateLine() : QStringLiteral("settings=hidden pane=general"));
                lines << QStringLiteral("onboarding=%1")
                             .arg(onboarding ? onboarding->model().stateText() : QStringLiteral("none"));
                return lines;
            }
            default:
                return std::nullopt;
        }
    };

    switch (plan) {
        case tb::NoInstancePlan::showNow:
            // `tilebloom --settings` with nothing running opens the settings, not the launcher.
            if (commandLine.action == Action::settings) {
                scheduler.main().async([&openSettings] { openSettings(); });
            } else {
                scheduler.main().async([&session] { session.showLauncher(); });
            }
            break;
        case tb::NoInstancePlan::showAfterDelay:
            if (settings.hasCompletedOnboarding.get()) {
                delayedShow =
                    scheduler.main().asyncAfter(tb::kPlainStartShowDelay, [&session] { session.showLauncher(); });
                break;
            }
            {
                // A first start shows the introduction instead; finishing it shows the launcher.
                tb::OnboardingWindow::Hooks onboardingHooks;
                onboardingHooks.wallpaper = [&wallpapers](const QRect& screen,
                                                          std::function<void(const QImage&)> deliver) {
                    wallpapers.provide(screen, std::move(deliver));
                };
                onboardingHooks.activate = windowHooks.activate;
                onboardingHooks.showLauncher = [&session] { session.showLauncher(); };
                onboardingHooks.icon = applicationIcon();
                onboarding = std::make_unique<tb::OnboardingWindow>(scheduler, settings, std::move(onboardingHooks));
                onboarding->show();
            }
            break;
        case tb::NoInstancePlan::stayHidden:
        case tb::NoInstancePlan::reportNotRunning:
            break;
    }

    markStartUp("triggers-wired");
    const int status = QApplication::exec();
    // A quit that did not come through `quit` (the event loop ended otherwise) still saves.
    quit();
    // The settings panes go before the login item and the launcher they were handed.
    settingsWindow.reset();
    return status;
}
