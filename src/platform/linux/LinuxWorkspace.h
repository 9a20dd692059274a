#pragma once

#include "platform/DesktopEntrySource.h"
#include "platform/Workspace.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

typedef struct _GAppLaunchContext GAppLaunchContext;
typedef struct _GDesktopAppInfo GDesktopAppInfo;

namespace tb {

class X11Connection;

// The desktop's application services on Linux.
//   - applications are desktop entries: located by desktop file id (the bundle identifier),
//     categorised by their Categories, showing their Icon, and started by GIO (field codes,
//     Path, Terminal, D-Bus activation; never through a shell) with startup notification, a
//     terminal program in the system's chosen terminal (x-terminal-emulator) when there is one; a
//     bookmark resolves only to a desktop entry inside the application folders (a layout may be
//     imported from anywhere);
//   - revealing asks the file manager over D-Bus (org.freedesktop.FileManager1.ShowItems) and
//     otherwise opens the containing folder with the default folder handler;
//   - the running and active applications come from the window manager's EWMH properties
//     (_NET_CLIENT_LIST, _NET_ACTIVE_WINDOW, _NET_WM_PID, WM_CLASS); without an X connection
//     there are none.
// Main thread only.
class LinuxWorkspace final : public Workspace {
public:
    inline static const QString kOwnBundleIdentifier = QStringLiteral("com.tilebloom.Tilebloom");

    LinuxWorkspace(X11Connection* connection, DesktopEntrySource::Options entries);
    ~LinuxWorkspace() override;
    LinuxWorkspace(const LinuxWorkspace&) = delete;
    LinuxWorkspace& operator=(const LinuxWorkspace&) = delete;

    std::optional<QString> resolveBookmark(const QByteArray& bookmark) override;
    std::optional<QString> locationForBundleIdentifier(const QString& bundleIdentifier) override;
    std::optional<QString> applicationCategory(const QString& location) override;
    std::optional<QString> applicationIcon(const QString& location) override;
    void openApplication(const QString& location, std::function<void(std::optional<Error>)> completion) override;
    void revealInFileViewer(const QString& location) override;
    std::vector<RunningApplication> runningApplications() override;
    void activate(const RunningApplication& application) override;
    Subscription observeActivations(std::function<void(const RunningApplication&)> observer) override;
    QString ownBundleIdentifier() const override { return kOwnBundleIdentifier; }
    qint64 ownProcessId() const override;

private:
    struct ClientWindow;
    [[nodiscard]] std::vector<ClientWindow> clientWindows() const;
    [[nodiscard]] unsigned long activeWindow() const;
    [[nodiscard]] QString bundleIdentifierForWindowClass(const QStringList& windowClass);
    [[nodiscard]] RunningApplication applicationOf(const ClientWindow& window, unsigned long active);
    [[nodiscard]] GAppLaunchContext* launchContext();
    // Starts `arguments` in the system's terminal; the reason when that fails.
    [[nodiscard]] std::optional<QString> launchInTerminal(GDesktopAppInfo* info, const QString& terminal,
                                                          const QStringList& arguments,
                                                          const QString& workingDirectory);

    struct LaunchContextRelease {
        void operator()(GAppLaunchContext* context) const;
    };

    X11Connection* connection_;
    DesktopEntrySource entries_;
    std::optional<std::vector<DiscoveredApp>> scanned_;  // scanned once, on first need
    // When the last scan began (ms since the epoch) and each application folder's modification
    // time then: an unknown identifier scans again only when a folder changed since.
    qint64 scanStartedMs_ = 0;
    std::vector<qint64> scannedFolderTimes_;
    [[nodiscard]] std::vector<qint64> applicationFolderTimes() const;
    [[nodiscard]] bool applicationFoldersChangedSinceScan() const;
    void scanApplications();
    Subscription propertyChanges_;
    std::unique_ptr<GAppLaunchContext, LaunchContextRelease> launchContext_;  // made on first launch
    struct CachedIcon {
        qint64 modified = 0;  // the entry's modification time when it was read
        std::optional<QString> icon;
    };
    QHash<QString, CachedIcon> icons_;  // by location
};

}  // namespace tb
