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

}  // namespace tb
