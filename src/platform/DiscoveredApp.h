#pragma once

#include <QByteArray>
#include <QString>

namespace tb {

// One installed application as a scan found it.
struct DiscoveredApp {
    QString name;                 // display name
    QString bundleID;             // identifier the layout matches on
    QString url;                  // absolute path of the bundle or desktop entry
    double modificationDate = 0;  // seconds since 2001-01-01 00:00:00 UTC
    QByteArray bookmark;          // opaque reference that resolves back to `url` (see Bookmark.h)

    friend bool operator==(const DiscoveredApp&, const DiscoveredApp&) = default;
};

// An application whose entry is there but could not be read or understood (no permission, a
// damaged line, a file name that is not UTF-8). It still counts as installed: a file that is
// being rewritten or has the wrong mode for a moment must not cost the user its place.
struct UnreadableApp {
    QString bundleID;  // as far as it can be told from the file name
    QString path;      // the entry, for the warning
    QString reason;

    // One line for the user.
    [[nodiscard]] QString warning() const {
        return QStringLiteral("The application entry %1 could not be read (%2); its items stay where they are.")
            .arg(path, reason);
    }

    friend bool operator==(const UnreadableApp&, const UnreadableApp&) = default;
};

}  // namespace tb
