#include "model/LayoutDump.h"

namespace tb::LayoutDump {

namespace {

QString titleText(const RudidiveItem& item) {
    return item.title() ? *item.title() : QStringLiteral("nil");
}

void child(QString& out, const RudidiveItem& item, const QString& indent) {
    switch (item.kind()) {
        case RudidiveItem::Kind::page:
            out += indent + QLatin1String("Page ") + item.id() + QLatin1String(" title=") + titleText(item) + '\n';
            for (const RudidiveItem& inner : item.children()) child(out, inner, indent + QLatin1String("  "));
            break;
        case RudidiveItem::Kind::folder:
            out += indent + QLatin1String("Folder ") + item.id() + QLatin1String(" title=") + titleText(item) + '\n';
            for (const RudidiveItem& page : item.children()) {
                out += indent + QLatin1String("  FolderPage ") + page.id() + QLatin1String(" title=") +
                       titleText(page) + '\n';
                for (const RudidiveItem& inner : page.children()) child(out, inner, indent + QLatin1String("    "));
            }
            break;
        case RudidiveItem::Kind::app:
            out += indent + QLatin1String("App ") + item.id() + QLatin1String(" bundle=") +
                   item.content().appInfo().bundleID + '\n';
            break;
        case RudidiveItem::Kind::placeholder:
            out += QLatin1String("placeholder\n");
            break;
        case RudidiveItem::Kind::unknown:
            out += indent + QLatin1String("Unknown ") + item.id() + '\n';
            break;
    }
}

}  // namespace

QString dump(const RudidiveItem::List& rootItems) {
    QString out;
    for (const RudidiveItem& root : rootItems) {
        out += QLatin1String("Page ") + root.id() + QLatin1String(" title=") + titleText(root) + '\n';
        for (const RudidiveItem& inner : root.children()) child(out, inner, QStringLiteral("  "));
    }
    return out;
}

}  // namespace tb::LayoutDump
