#include "platform/linux/DesktopPicture.h"

#include "platform/linux/X11Properties.h"

#include "platform/XdgPaths.h"
#include "platform/linux/ConfigFiles.h"
#include "platform/linux/DesktopPicturePixels.h"
#include "platform/linux/X11Connection.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QList>
#include <QUrl>
#include <QXmlStreamReader>

#include <gio/gio.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// After Qt: Xlib defines macros (Bool, Status) that Qt headers must not see.
#include "platform/linux/X11ErrorTrap.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace tb {
namespace {

// Pictures larger than this on either side are refused before decoding: no desktop shows them
// and decoding one could take gigabytes.
constexpr int kMaximumPictureSide = 16384;
// How many lines of a root picture its identity is computed from.
constexpr int kIdentityLines = 16;

// --- the root window's pixmap ---------------------------------------------------------------------

std::optional<unsigned long> rootPixmap(Display* display, Window root) {
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        const auto ids = x11::longProperty(display, root, XInternAtom(display, name, False), XA_PIXMAP, 1);
        if (!ids.empty() && ids.front() != 0) {
            return ids.front();
        }
    }
    return std::nullopt;
}

// The pixels of a 24- or 32-bit TrueColor image as RGB32, or a null image for anything else.
QImage convert(XImage* image, const XVisualInfo& visual) {
    if (image->format != ZPixmap) {
        return {};
    }
    PixelLayout layout;
    layout.width = image->width;
    layout.height = image->height;
    layout.bytesPerLine = image->bytes_per_line;
    layout.bitsPerPixel = image->bits_per_pixel;
    layout.mostSignificantByteFirst = image->byte_order == MSBFirst;
    layout.redMask = image->red_mask != 0 ? image->red_mask : visual.red_mask;
    layout.greenMask = image->green_mask != 0 ? image->green_mask : visual.green_mask;
    layout.blueMask = image->blue_mask != 0 ? image->blue_mask : visual.blue_mask;
    return rgb32FromPixels(reinterpret_cast<const unsigned char*>(image->data), layout);
}

// FNV-1a, fed the size, the pixmap and a few whole lines of pixels: cheap, and a new picture
// changes it.
class PixelHash {
public:
    void mix(quint64 value) {
        for (int i = 0; i < 8; ++i) {
            hash_ ^= (value >> (i * 8)) & 0xff;
            hash_ *= 1099511628211ULL;
        }
    }
    [[nodiscard]] QString identity() const { return QStringLiteral("root:%1").arg(hash_, 16, 16, QLatin1Char('0')); }

private:
    quint64 hash_ = 1469598103934665603ULL;
};

// What reading the pixmap needs to know about it; none when it is gone or not a picture we read.
struct PixmapShape {
    QRect area;  // the part under the screen
    XVisualInfo visual{};
};

std::optional<PixmapShape> pixmapShape(Display* display, unsigned long pixmap, const QRect& screen) {
    // The pixmap belongs to another client, which may free it at any moment.
    X11ErrorTrap trap(display);
    Window geometryRoot = 0;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    if (XGetGeometry(display, pixmap, &geometryRoot, &x, &y, &width, &height, &border, &depth) == 0 || trap.failed()) {
        return std::nullopt;
    }
    PixmapShape shape;
    shape.area = screen.intersected(QRect(0, 0, static_cast<int>(width), static_cast<int>(height)));
    if (shape.area.isEmpty() || (depth != 24 && depth != 32)) {
        return std::nullopt;
    }
    if (XMatchVisualInfo(display, DefaultScreen(display), static_cast<int>(depth), TrueColor, &shape.visual) == 0) {
        return std::nullopt;
    }
    return shape;
}

// A part of the pixmap as RGB32, or a null image when the server refuses it.
QImage readPixmap(Display* display, unsigned long pixmap, const QRect& part, const XVisualInfo& visual) {
    X11ErrorTrap trap(display);
    XImage* image = XGetImage(display, pixmap, part.x(), part.y(), static_cast<unsigned int>(part.width()),
                              static_cast<unsigned int>(part.height()), AllPlanes, ZPixmap);
    if (image == nullptr || trap.failed()) {
        if (image != nullptr) {
            XDestroyImage(image);
        }
        return {};
    }
    QImage picture = convert(image, visual);
    XDestroyImage(image);
    return picture;
}

std::optional<DesktopPictureReference> rootReference(X11Connection* connection, const QRect& screen) {
    if (connection == nullptr) {
        return std::nullopt;
    }
    Display* display = connection->display();
    const auto pixmap = rootPixmap(display, connection->rootWindow());
    if (!pixmap) {
        return std::nullopt;
    }
    const auto shape = pixmapShape(display, *pixmap, screen);
    if (!shape) {
        return std::nullopt;
    }
    // Evenly spaced whole lines rather than the whole screen: a few kilobytes from the server
    // instead of megabytes, and a picture set into the same pixmap still changes them.
    PixelHash hash;
    hash.mix(static_cast<quint64>(shape->area.width()));
    hash.mix(static_cast<quint64>(shape->area.height()));
    hash.mix(*pixmap);
    const int lines = std::min(kIdentityLines, shape->area.height());
    for (int line = 0; line < lines; ++line) {
        const int y = shape->area.y() + (lines == 1 ? 0 : (shape->area.height() - 1) * line / (lines - 1));
        const QImage pixels = readPixmap(display, *pixmap, QRect(shape->area.x(), y, shape->area.width(), 1),
                                         shape->visual);
        if (pixels.isNull()) {
            return std::nullopt;
        }
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(0));
        for (int x = 0; x < pixels.width(); ++x) {
            hash.mix(row[x]);
        }
    }
    DesktopPictureReference reference;
    reference.identity = hash.identity();
    reference.pixmap = *pixmap;
    reference.area = shape->area;
    return reference;
}

QImage rootPixels(X11Connection* connection, const DesktopPictureReference& reference, const QRect& screen) {
    if (connection == nullptr) {
        return {};
    }
    Display* display = connection->display();
    const auto shape = pixmapShape(display, reference.pixmap, screen);
    if (!shape || shape->area != reference.area) {
        return {};
    }
    return readPixmap(display, reference.pixmap, shape->area, shape->visual);
}

// --- the configured picture file ------------------------------------------------------------------

// A path or a file:// URI as the desktops store them; anything else (another scheme) is none.
std::optional<QString> localPath(QString value) {
    value = value.trimmed();
    if (value.startsWith(QStringLiteral("file:"))) {
        const QUrl url(value);
        if (!url.isLocalFile()) {
            return std::nullopt;
        }
        value = url.toLocalFile();
    } else if (value.startsWith(QStringLiteral("~/"))) {
        value = xdg::homeDirectory() + value.mid(1);
    }
    if (!value.startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    return value;
}

QString currentDesktops() {
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower();
}

struct GSettingsSource {
    const char* schema;
    const char* key;
    const char* desktop;  // as XDG_CURRENT_DESKTOP names it, in lower case
};

std::optional<QString> gsettingsString(GSettingsSchema* schema, GSettings* settings, const char* key, bool userOnly) {
    if (g_settings_schema_has_key(schema, key) == FALSE) {
        return std::nullopt;
    }
    GVariant* value = userOnly ? g_settings_get_user_value(settings, key) : g_settings_get_value(settings, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    std::optional<QString> text;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) != FALSE) {
        text = QString::fromUtf8(g_variant_get_string(value, nullptr));
    }
    g_variant_unref(value);
    return text;
}

bool prefersDark(GSettingsSchemaSource* source) {
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
    if (schema == nullptr) {
        return false;
    }
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    const auto scheme = gsettingsString(schema, settings, "color-scheme", false);
    g_object_unref(settings);
    g_settings_schema_unref(schema);
    return scheme == QStringLiteral("prefer-dark");
}

// Only from installed schemas: GSettings aborts the program for an unknown one. The current
// desktop's value counts even when it is the default; another desktop's only when the user set
// it (its schema may be installed with a default nobody sees).
std::optional<QString> gsettingsPicture(const GSettingsSource& source, bool isCurrentDesktop) {
    GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
    if (schemas == nullptr) {
        return std::nullopt;
    }
    GSettingsSchema* schema = g_settings_schema_source_lookup(schemas, source.schema, TRUE);
    if (schema == nullptr) {
        return std::nullopt;
    }
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    std::optional<QString> value;
    if (std::strcmp(source.key, "picture-uri") == 0 && prefersDark(schemas)) {
        value = gsettingsString(schema, settings, "picture-uri-dark", !isCurrentDesktop);
    }
    if (!value || value->isEmpty()) {
        value = gsettingsString(schema, settings, source.key, !isCurrentDesktop);
    }
    g_object_unref(settings);
    g_settings_schema_unref(schema);
    return value && !value->isEmpty() ? localPath(*value) : std::nullopt;
}

std::optional<QString> xfconfPicture() {
    const auto bytes =
        config_files::read(xdg::configHome() + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml/xfce4-desktop.xml"));
    if (!bytes) {
        return std::nullopt;
    }
    QXmlStreamReader xml(*bytes);
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::Invalid) {
        if (!xml.isStartElement() || xml.name() != QStringLiteral("property")) {
            continue;
        }
        const auto attributes = xml.attributes();
        const auto name = attributes.value(QStringLiteral("name"));
        if (name != QStringLiteral("last-image") && name != QStringLiteral("image-path")) {
            continue;
        }
        if (const auto path = localPath(attributes.value(QStringLiteral("value")).toString())) {
            return path;
        }
    }
    return std::nullopt;
}

std::optional<QString> plasmaPicture() {
    const auto bytes =
        config_files::read(xdg::configHome() + QStringLiteral("/plasma-org.kde.plasma.desktop-appletsrc"));
    if (!bytes) {
        return std::nullopt;
    }
    const auto value = config_files::iniValue(
        *bytes, [](const QString& group) { return group.contains(QStringLiteral("[Wallpaper]")); },
        QStringLiteral("Image"));
    return value ? localPath(*value) : std::nullopt;
}

// The words of a shell command line as the shell would split them (quotes and backslashes),
// without running anything.
QStringList shellWords(const QString& line) {
    QStringList words;
    QString word;
    bool inWord = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype end = line.indexOf(QLatin1Char('\''), i + 1);
            if (end < 0) {
                return {};  // unbalanced: not a line we understand
            }
            word += line.mid(i + 1, end - i - 1);
            inWord = true;
            i = end;
        } else if (c == QLatin1Char('"')) {
            ++i;
            for (; i < line.size() && line[i] != QLatin1Char('"'); ++i) {
                if (line[i] == QLatin1Char('\\') && i + 1 < line.size()) {
                    ++i;
                }
                word += line[i];
            }
            if (i >= line.size()) {
                return {};
            }
            inWord = true;
        } else if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            word += line[++i];
            inWord = true;
        } else if (c.isSpace() || c == QLatin1Char(';') || c == QLatin1Char('&')) {
            if (inWord) {
                words << word;
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words << word;
    }
    return words;
}

std::optional<QString> fehPicture() {
    const auto bytes = config_files::read(xdg::homeDirectory() + QStringLiteral("/.fehbg"));
    if (!bytes) {
        return std::nullopt;
    }
    for (const QByteArray& line : bytes->split('\n')) {
        const QStringList words = shellWords(QString::fromUtf8(line));
        for (qsizetype i = 0; i < words.size(); ++i) {
            if (!words[i].startsWith(QStringLiteral("--bg-"))) {
                continue;
            }
            // The first picture after the option (further ones are for further screens).
            for (qsizetype j = i + 1; j < words.size(); ++j) {
                if (!words[j].startsWith(QLatin1Char('-'))) {
                    return localPath(words[j]);
                }
            }
        }
    }
    return std::nullopt;
}

// The file's identity, when its header says it is a picture of a size we read.
std::optional<DesktopPictureReference> fileReference(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) {  // also refuses a FIFO, which would block the reader
        return std::nullopt;
    }
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaximumPictureSide || size.height() > kMaximumPictureSide) {
        return std::nullopt;
    }
    DesktopPictureReference reference;
    reference.identity = QStringLiteral("file:%1:%2:%3")
                             .arg(info.absoluteFilePath())
                             .arg(info.size())
                             .arg(info.lastModified().toMSecsSinceEpoch());
    reference.path = path;
    return reference;
}

QImage filePixels(const QString& path, const QRect& screen) {
    if (!QFileInfo(path).isFile()) {
        return {};
    }
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaximumPictureSide || size.height() > kMaximumPictureSide) {
        return {};
    }
    // A picture far larger than the screen is decoded smaller: the caller fills the screen with
    // it, and a full-size decode of a camera picture costs hundreds of megabytes.
    const QSize enough = screen.size() * 2;
    if (!screen.isEmpty() && (size.width() > enough.width() || size.height() > enough.height())) {
        reader.setScaledSize(size.scaled(enough, Qt::KeepAspectRatioByExpanding));
    }
    return reader.read();
}

}  // namespace

std::optional<DesktopPictureReference> desktopPictureReferenceForScreen(X11Connection* connection,
                                                                        const QRect& screen) {
    if (auto root = rootReference(connection, screen)) {
        return root;
    }
    if (const auto path = configuredDesktopPicturePath()) {
        return fileReference(*path);
    }
    return std::nullopt;
}

QImage readDesktopPicture(X11Connection* connection, const DesktopPictureReference& reference, const QRect& screen) {
    return reference.readsOnAnyThread() ? filePixels(reference.path, screen)
                                        : rootPixels(connection, reference, screen);
}

std::optional<DesktopPicture> desktopPictureForScreen(X11Connection* connection, const QRect& screen) {
    const auto reference = desktopPictureReferenceForScreen(connection, screen);
    if (!reference) {
        return std::nullopt;
    }
    QImage image = readDesktopPicture(connection, *reference, screen);
    if (image.isNull()) {
        return std::nullopt;
    }
    return DesktopPicture{std::move(image), reference->identity};
}

std::optional<QString> configuredDesktopPicturePath() {
    const QString desktops = currentDesktops();
    struct Source {
        QString desktop;  // the XDG_CURRENT_DESKTOP name it belongs to, in lower case
        std::function<std::optional<QString>(bool isCurrent)> picture;
    };
    const std::vector<GSettingsSource> gsettings = {
        {"org.cinnamon.desktop.background", "picture-uri", "cinnamon"},
        {"org.mate.background", "picture-filename", "mate"},
        {"org.gnome.desktop.background", "picture-uri", "gnome"},
    };
    std::vector<Source> sources;
    for (const GSettingsSource& source : gsettings) {
        sources.push_back({QString::fromLatin1(source.desktop),
                           [source](bool isCurrent) { return gsettingsPicture(source, isCurrent); }});
    }
    sources.push_back({QStringLiteral("xfce"), [](bool) { return xfconfPicture(); }});
    sources.push_back({QStringLiteral("kde"), [](bool) { return plasmaPicture(); }});
    sources.push_back({QString(), [](bool) { return fehPicture(); }});

    // "X-Cinnamon", "ubuntu:GNOME": any of the names, with or without the "X-" prefix.
    QStringList names;
    for (const QString& name : desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        names << (name.startsWith(QStringLiteral("x-")) ? name.mid(2) : name);
    }
    const auto isCurrent = [&](const Source& source) {
        return !source.desktop.isEmpty() && names.contains(source.desktop);
    };
    // The running desktop's own setting first, then whatever else the user has configured.
    for (const bool current : {true, false}) {
        for (const Source& source : sources) {
            if (isCurrent(source) != current) {
                continue;
            }
            if (auto path = source.picture(current); path && QFileInfo(*path).isFile()) {
                return path;
            }
        }
    }
    return std::nullopt;
}

}  // namespace tb
