/*
 * Finds the desktop's icon theme name by trying several sources in turn and keeping the first
 * non-empty answer. First it asks the running XSETTINGS manager: it finds the owner of the
 * per-screen selection, reads that window's _XSETTINGS_SETTINGS property whole, and looks up
 * Net/IconThemeName in what xsettings::parse returns. Then it reads GTK's settings.ini files and
 * KDE's kdeglobals under the XDG config home through config_files. A source that is missing,
 * unreadable or empty falls through to the next one.
 */
#include "platform/linux/DesktopSettings.h"

#include "platform/XSettings.h"
#include "platform/XdgPaths.h"
#include "platform/linux/ConfigFiles.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>

namespace tb {
namespace {

// A real settings property is a few kilobytes; a larger one is not read (in 32-bit units).
constexpr long kSettingsPropertyLimit = 256 * 1024;

std::optional<QString> xsettingsIconTheme(X11Connection* connection) {
    if (connection == nullptr) {
        return std::nullopt;
    }
    Display* display = connection->display();
    // The selection is per screen, so on screen 0 the name is "_XSETTINGS_S0".
    const QByteArray selectionName = "_XSETTINGS_S" + QByteArray::number(DefaultScreen(display));
    const Window owner = XGetSelectionOwner(display, XInternAtom(display, selectionName.constData(), False));
    // With no owner there is no manager to ask, and the caller goes on to the config files.
    if (owner == None) {
        return std::nullopt;
    }
    const Atom property = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    QByteArray bytes;
    {
        // The owner may exit between the two requests.
        X11ErrorTrap trap(display);
        const int status = XGetWindowProperty(display, owner, property, 0, kSettingsPropertyLimit, False,
                                              AnyPropertyType, &actualType, &format, &count, &remaining, &data);
        // The bytes are kept only when the whole property came back in 8-bit format with no X
        // error; a truncated or wrong-format property leaves bytes empty.
        if (status == Success && !trap.failed() && data != nullptr && format == 8 && remaining == 0) {
            bytes = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
        }
        // The reply buffer is freed even when it was rejected.
        if (data != nullptr) {
            XFree(data);
        }
    }
    const auto settings = xsettings::parse(bytes);
    if (!settings) {
        return std::nullopt;
    }
    const auto theme = settings.value().values.find(QStringLiteral("Net/IconThemeName"));
    // The setting must hold a string; an integer or other value type counts as absent.
    if (theme == settings.value().values.end() || !std::holds_alternative<QString>(theme->second)) {
        return std::nullopt;
    }
    return std::get<QString>(theme->second);
}

std::optional<QString> configuredValue(const QString& relativePath, const QString& group, const QString& key) {
    // The path is the config home, a slash and the relative path, for example configHome +
    // "/gtk-3.0/settings.ini"; an unreadable file yields nullopt.
    const auto bytes = config_files::read(xdg::configHome() + QLatin1Char('/') + relativePath);
    if (!bytes) {
        return std::nullopt;
    }
    // The group header is compared exactly with the bracketed text passed in, such as
    // "[Settings]".
    return config_files::iniValue(
        *bytes, [&](const QString& header) { return header == group; }, key);
}

}  // namespace

QString desktopIconThemeName(X11Connection* connection) {
    // A value that is present but empty is treated like a missing one, so the next source is
    // tried.
    const auto nonEmpty = [](const std::optional<QString>& name) { return name && !name->isEmpty(); };
    if (auto theme = xsettingsIconTheme(connection); nonEmpty(theme)) {
        return *theme;
    }
    const QString settings = QStringLiteral("[Settings]");
    // GTK 4.0's file is consulted before GTK 3.0's.
    for (const QString& file : {QStringLiteral("gtk-4.0/settings.ini"), QStringLiteral("gtk-3.0/settings.ini")}) {
        if (auto theme = configuredValue(file, settings, QStringLiteral("gtk-icon-theme-name")); nonEmpty(theme)) {
            return *theme;
        }
    }
    if (auto theme = configuredValue(QStringLiteral("kdeglobals"), QStringLiteral("[Icons]"), QStringLiteral("Theme"));
        nonEmpty(theme)) {
        return *theme;
    }
    return {};
}

}  // namespace tb
