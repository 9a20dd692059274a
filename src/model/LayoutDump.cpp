#include "model/LayoutDump.h"

#include <cstring>

namespace tb::LayoutDump {

namespace {

// The dump is written in two passes over the tree, one measuring and one writing, so the text
// is built in one allocation: at start-up it is printed for thousands of items before the window
// can be built. `Out` is one of the measures below, the QString itself or a Utf8Writer.
struct Measure {
    qsizetype size = 0;
    void append(QLatin1String text) { size += text.size(); }
    void append(const QString& text) { size += text.size(); }
    void append(QLatin1Char) { ++size; }
};

bool isAscii(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// The text in UTF-8 exactly as QString::toUtf8 gives it; ids and titles are nearly always ASCII,
// which is copied as it is, without a converted copy in between.
struct Utf8Measure {
    qsizetype size = 0;
    void append(QLatin1String text) { size += text.size(); }
    void append(const QString& text) { size += isAscii(text) ? text.size() : text.toUtf8().size(); }
    void append(QLatin1Char) { ++size; }
};

// Writes into a buffer already sized by Utf8Measure. A text is first copied as ASCII, and
// converted over that copy when it turns out not to be: its UTF-8 is never shorter.
struct Utf8Writer {
    char* to;
    void append(QLatin1String text) {
        std::memcpy(to, text.data(), static_cast<std::size_t>(text.size()));
        to += text.size();
    }
    void append(const QString& text) {
        char16_t seen = 0;
        char* const start = to;
        for (const QChar c : text) {
            seen |= c.unicode();
            *to++ = static_cast<char>(c.unicode());
        }
        if (seen >= 0x80) {
            const QByteArray converted = text.toUtf8();
            std::memcpy(start, converted.constData(), static_cast<std::size_t>(converted.size()));
            to = start + converted.size();
        }
    }
    void append(QLatin1Char c) { *to++ = c.toLatin1(); }
};

template <typename Out>
void line(Out& out, int indent, QLatin1String kind, const QString& id) {
    for (int i = 0; i < indent; ++i) out.append(QLatin1String("  "));
    out.append(kind);
    out.append(id);
}

template <typename Out>
void title(Out& out, const RudidiveItem& item) {
    out.append(QLatin1String(" title="));
    if (item.title())
        out.append(*item.title());
    else
        out.append(QLatin1String("nil"));
    out.append(QLatin1Char('\n'));
}

template <typename Out>
void child(Out& out, const RudidiveItem& item, int indent) {
    switch (item.kind()) {
        case RudidiveItem::Kind::page:
            line(out, indent, QLatin1String("Page "), item.id());
            title(out, item);
            for (const RudidiveItem& inner : item.children()) child(out, inner, indent + 1);
            break;
        case RudidiveItem::Kind::folder:
            line(out, indent, QLatin1String("Folder "), item.id());
            title(out, item);
            for (const RudidiveItem& page : item.children()) {
                line(out, indent + 1, QLatin1String("FolderPage "), page.id());
                title(out, page);
                for (const RudidiveItem& inner : page.children()) child(out, inner, indent + 2);
            }
            break;
        case RudidiveItem::Kind::app:
            line(out, indent, QLatin1String("App "), item.id());
            out.append(QLatin1String(" bundle="));
            out.append(item.content().appInfo().bundleID);
            out.append(QLatin1Char('\n'));
            break;
        case RudidiveItem::Kind::placeholder:
            // Without indentation, as this line has always been printed.
            out.append(QLatin1String("placeholder\n"));
            break;
        case RudidiveItem::Kind::unknown:
            line(out, indent, QLatin1String("Unknown "), item.id());
            out.append(QLatin1Char('\n'));
            break;
    }
}

template <typename Out>
void roots(Out& out, const RudidiveItem::List& rootItems) {
    for (const RudidiveItem& root : rootItems) {
        line(out, 0, QLatin1String("Page "), root.id());
        title(out, root);
        for (const RudidiveItem& inner : root.children()) child(out, inner, 1);
    }
}

}  // namespace

QString dump(const RudidiveItem::List& rootItems) {
    Measure measure;
    roots(measure, rootItems);
    QString out;
    out.reserve(measure.size);
    roots(out, rootItems);
    return out;
}

QByteArray dumpUtf8(const RudidiveItem::List& rootItems) {
    Utf8Measure measure;
    roots(measure, rootItems);
    QByteArray bytes(measure.size, Qt::Uninitialized);
    Utf8Writer writer{bytes.data()};
    roots(writer, rootItems);
    Q_ASSERT(writer.to == bytes.data() + bytes.size());
    return bytes;
}

}  // namespace tb::LayoutDump
