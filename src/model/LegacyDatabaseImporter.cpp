/*
 * Imports a layout from a SQLite database. First a private snapshot of the file is taken. The copy
 * is opened read-write through a URI, and its items, apps and groups tables are read into a
 * TreeBuilder. build() then links each item row to its parent, sorts siblings by their ordering
 * column, and turns the root pages into RudidiveItem pages, folders and applications. All three
 * queries must finish before build() runs, because it looks up app rows and group titles by item
 * rowid. Any query failure, or nesting past the bound, gives a MigrationError in place of a
 * partial layout.
 */
#include "model/LegacyDatabaseImporter.h"

#include "model/DatabaseSnapshot.h"
#include "model/LayoutTree.h"

#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tb {

namespace {

// Seconds between 1970-01-01 and 2001-01-01, and the distant past (0001-01-01) in the latter.
constexpr double kUnixToReference = 978307200.0;
constexpr double kDistantPast = -63114076800.0;

// The codes stored in the items table's type column. itemTypeFromCode maps any other value to
// unknown, and the row reader does the same for a NULL type.
enum class ItemType {
    rootPage = 1,
    folderRoot = 2,
    page = 3,
    application = 4,
    applicationPlaceholder = 5,
    unknown = 6
};

ItemType itemTypeFromCode(sqlite3_int64 code) {
    return code >= 1 && code <= 6 ? static_cast<ItemType>(code) : ItemType::unknown;
}

// One row of the items table. A parentID that is NULL or 0 makes the row a root.
struct ItemRow {
    sqlite3_int64 id = 0;
    std::optional<QString> uuid;
    sqlite3_int64 flags = 0;
    ItemType type = ItemType::unknown;
    std::optional<sqlite3_int64> parentID;
    sqlite3_int64 ordering = 0;
};

// One row of the apps table, kept in a hash by the item rowid it belongs to.
struct AppRow {
    QString title;
    QString bundleID;
    std::optional<double> modificationDate;  // seconds since 1970
    QByteArray bookmark;
};

// Closes the connection on every return path. sqlite3_close accepts a null handle as a no-op.
struct Database {
    sqlite3* handle = nullptr;
    ~Database() { sqlite3_close(handle); }
};

// Finalizes the statement on every return path, including a failed prepare, where the handle may
// still be null.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

// NULL gives nothing, which keeps a NULL column apart from empty text. The length comes from
// sqlite3_column_bytes, so the text need not end at a zero byte.
std::optional<QString> optionalText(sqlite3_stmt* s, int column) {
    if (sqlite3_column_type(s, column) == SQLITE_NULL)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(s, column));
}

std::optional<sqlite3_int64> optionalInt(sqlite3_stmt* s, int column) {
    if (sqlite3_column_type(s, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(s, column);
}

// Prepares `sql`, calls `row` for every result row, and reports a failure as "<table>: <message>".
template <typename RowFunction>
std::optional<MigrationError> query(sqlite3* db, const char* table, const char* sql, RowFunction row) {
    Statement statement;
    // sqlite3_errmsg is read when a failure is reported, so the message describes the call that
    // just failed.
    auto failure = [&] {
        return MigrationError{MigrationError::Kind::queryFailed, QString::fromLatin1(table) + QStringLiteral(": ") +
                                                                     QString::fromUtf8(sqlite3_errmsg(db))};
    };
    if (sqlite3_prepare_v2(db, sql, -1, &statement.handle, nullptr) != SQLITE_OK)
        return failure();
    int status;
    while ((status = sqlite3_step(statement.handle)) == SQLITE_ROW) row(statement.handle);
    // A read error part-way through (a damaged file) is a failure, not the end of the table:
    // otherwise half a layout would be taken for the whole one.
    if (status != SQLITE_DONE)
        return failure();
    return std::nullopt;
}

class TreeBuilder {
public:
    std::vector<ItemRow> items;
    QHash<sqlite3_int64, AppRow> apps;
    QHash<sqlite3_int64, std::optional<QString>> groupTitles;

    std::variant<RudidiveItem::List, MigrationError> build() {
        std::vector<const ItemRow*> roots;
        for (const ItemRow& row : items) {
            // Each row is placed once, under its parent's rowid; a parent id with no matching row
            // leaves its children unreachable.
            if (!row.parentID || *row.parentID == 0)
                roots.push_back(&row);
            else
                children_[*row.parentID].push_back(&row);
        }
        // A stable sort keeps rows with equal ordering in the order the query returned them.
        auto byOrdering = [](const ItemRow* a, const ItemRow* b) { return a->ordering < b->ordering; };
        std::stable_sort(roots.begin(), roots.end(), byOrdering);
        for (auto& list : children_) std::stable_sort(list.begin(), list.end(), byOrdering);

        RudidiveItem::List built;
        for (const ItemRow* root : roots) {
            // Only page-type roots are built. A folder, application or unknown row at the root is
            // dropped.
            if (root->type == ItemType::rootPage || root->type == ItemType::page)
                built.push_back(page(*root, 1));
        }
        // The depth bound is checked only after the whole walk. Any subtree that hit it fails the
        // whole import.
        if (tooDeep_)
            return MigrationError{MigrationError::Kind::queryFailed,
                                  QStringLiteral("items: the layout is nested more than %1 levels deep")
                                      .arg(RudidiveItem::maxNestingDepth)};
        // If any item anywhere has the id "ROOTPAGE", only its children are returned; otherwise
        // the result is the list of root pages.
        if (const RudidiveItem* rootPage = findRootPage(built))
            return rootPage->children();
        return built;
    }

private:
    // A row with a NULL or empty uuid gets an id from its rowid: rowid 42 gives "row-42".
    static QString idFor(const ItemRow& row) {
        if (row.uuid && !row.uuid->isEmpty())
            return *row.uuid;
        return QStringLiteral("row-%1").arg(row.id);
    }

    // A missing groups row and a groups row with a NULL title both give no title.
    std::optional<QString> groupTitle(const ItemRow& row) const {
        const auto it = groupTitles.constFind(row.id);
        return it == groupTitles.constEnd() ? std::nullopt : *it;
    }

    const std::vector<const ItemRow*>& childrenOf(const ItemRow& row) const {
        // A static empty list, so the returned reference stays valid for rows with no children.
        static const std::vector<const ItemRow*> none;
        const auto it = children_.constFind(row.id);
        return it == children_.constEnd() ? none : *it;
    }

    // Rule P. `depth` counts from 1 for root items; beyond the bound the walk stops and the
    // import fails, so a hostile chain of nested rows cannot exhaust the stack.
    RudidiveItem page(const ItemRow& row, int depth) {
        RudidiveItem::List content;
        // At depth 1 a root page reads its children, a nested page or folder is built at depth 2,
        // and so on. Past the bound the page is built empty and the flag is raised. The break
        // after each child then unwinds every enclosing loop.
        if (depth > RudidiveItem::maxNestingDepth) {
            tooDeep_ = true;
        } else {
            for (const ItemRow* child : childrenOf(row)) {
                switch (child->type) {
                    case ItemType::folderRoot:
                        content.push_back(folder(*child, depth + 1));
                        break;
                    case ItemType::application:
                    case ItemType::applicationPlaceholder:
                        // Both application kinds need a row in the apps table; without one the
                        // item is left out.
                        if (auto item = app(*child))
                            content.push_back(std::move(*item));
                        break;
                    case ItemType::rootPage:
                    case ItemType::page:
                        content.push_back(page(*child, depth + 1));
                        break;
                    case ItemType::unknown:
                        break;
                }
                if (tooDeep_)
                    break;
            }
        }
        return RudidiveItem::makePage(idFor(row), groupTitle(row), std::move(content));
    }

    // Rule F: every child row becomes one of the folder's pages, whatever its type.
    RudidiveItem folder(const ItemRow& row, int depth) {
        // The children of each child row become the contents of one folder page, read as page
        // content at the next depth.
        RudidiveItem::List pages;
        if (depth > RudidiveItem::maxNestingDepth) {
            tooDeep_ = true;
            return RudidiveItem::makeFolder(idFor(row), groupTitle(row), {});
        }
        for (const ItemRow* child : childrenOf(row)) {
            pages.push_back(page(*child, depth + 1));
            if (tooDeep_)
                break;
        }
        return RudidiveItem::makeFolder(idFor(row), groupTitle(row), std::move(pages));
    }

    // Rule A.
    std::optional<RudidiveItem> app(const ItemRow& row) const {
        const auto it = apps.constFind(row.id);
        if (it == apps.constEnd())
            return std::nullopt;
        // The stored date counts seconds since 1970 and is moved to the other reference: 978307260
        // becomes 60. A missing or infinite date becomes kDistantPast.
        const double date = it->modificationDate ? *it->modificationDate - kUnixToReference : kDistantPast;
        return RudidiveItem::makeApp(idFor(row), it->title, {it->bundleID, date, it->bookmark});
    }

    static const RudidiveItem* findRootPage(const RudidiveItem::List& list) {
        // visitDepthFirst stops at the first item whose id is "ROOTPAGE" and returns it, or null.
        // The pointer points into `built`, which build() still holds while it copies the children.
        return layout::visitDepthFirst(list, [](const RudidiveItem& item) { return item.id() != QLatin1String("ROOTPAGE"); });
    }

    QHash<sqlite3_int64, std::vector<const ItemRow*>> children_;
    bool tooDeep_ = false;
};

}  // namespace

QByteArray LegacyDatabaseImporter::uriForPath(const QString& path) {
    // The characters allowed in a URL path stay; everything else ("?", "#", "%", spaces,
    // non-ASCII) is percent-encoded, so a file name cannot add URI parameters. The empty
    // authority ("file://") keeps a path that starts with "//" from being read as a host name.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return QByteArray("file://") + QUrl::toPercentEncoding(absolute, "/!$&'()*+,;=:@") + "?mode=rw";
}

LegacyDatabaseImporter::Outcome LegacyDatabaseImporter::importDatabase(const QString& path) {
    // The database belongs to someone else and may be in use: read a private copy, which SQLite
    // may then bring up to date (committed log pages in, a crashed writer's changes out).
    auto snapshot = DatabaseSnapshot::take(path);
    if (!snapshot)
        return MigrationError{MigrationError::Kind::openFailed, snapshot.error().message};
    Database db;
    // Opens the snapshot's path, never the original. SQLITE_OPEN_URI makes SQLite read the URI and
    // its mode parameter.
    const int opened = sqlite3_open_v2(uriForPath(snapshot.value()->path()).constData(), &db.handle,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr);
    if (opened != SQLITE_OK) {
        // A failed open may or may not leave a handle. With one, its message is more specific;
        // without one, the message for the result code is used. The Database destructor closes the
        // handle in either case.
        const QString message =
            db.handle ? QString::fromUtf8(sqlite3_errmsg(db.handle)) : QString::fromUtf8(sqlite3_errstr(opened));
        return MigrationError{MigrationError::Kind::openFailed, QStringLiteral("%1: %2").arg(path, message)};
    }
    if (!db.handle)
        return MigrationError{MigrationError::Kind::openFailed, QStringLiteral("missing handle")};

    TreeBuilder builder;
    // The tables are read in a fixed order. The first failing query is returned at once and no
    // tree is built.
    if (auto error = query(db.handle, "items", "SELECT rowid, uuid, flags, type, parent_id, ordering FROM items;",
                           [&](sqlite3_stmt* s) {
                               ItemRow row;
                               row.id = sqlite3_column_int64(s, 0);
                               row.uuid = optionalText(s, 1);
                               row.flags = sqlite3_column_int64(s, 2);
                               const auto type = optionalInt(s, 3);
                               row.type = type ? itemTypeFromCode(*type) : ItemType::unknown;
                               row.parentID = optionalInt(s, 4);
                               // A NULL ordering or flags column reads as 0 through
                               // sqlite3_column_int64.
                               row.ordering = sqlite3_column_int64(s, 5);
                               builder.items.push_back(std::move(row));
                           }))
        return *error;
    if (auto error = query(
            db.handle, "apps", "SELECT item_id, title, bundleid, storeid, category_id, moddate, bookmark FROM apps;",
            [&](sqlite3_stmt* s) {
                const sqlite3_int64 itemID = sqlite3_column_int64(s, 0);
                if (builder.apps.contains(itemID))
                    return;  // the first row for an item wins
                AppRow row;
                row.title = optionalText(s, 1).value_or(QString());
                row.bundleID = optionalText(s, 2).value_or(QString());
                // An infinite date (SQLite stores 1e999 as one) is as good as none.
                if (sqlite3_column_type(s, 5) != SQLITE_NULL && std::isfinite(sqlite3_column_double(s, 5)))
                    row.modificationDate = sqlite3_column_double(s, 5);
                if (sqlite3_column_type(s, 6) != SQLITE_NULL) {
                    const void* blob = sqlite3_column_blob(s, 6);
                    const int size = sqlite3_column_bytes(s, 6);
                    // A non-NULL blob of zero bytes is stored as an empty but non-null QByteArray,
                    // while a NULL column leaves the default null QByteArray, so the two stay
                    // distinguishable.
                    row.bookmark = size > 0 ? QByteArray(static_cast<const char*>(blob), size) : QByteArray("");
                }
                builder.apps.insert(itemID, std::move(row));
            }))
        return *error;
    if (auto error =
            query(db.handle, "groups", "SELECT item_id, category_id, title FROM groups;", [&](sqlite3_stmt* s) {
                const sqlite3_int64 itemID = sqlite3_column_int64(s, 0);
                // The first groups row for an item wins even when its title is NULL; later rows
                // cannot supply a title.
                if (!builder.groupTitles.contains(itemID))
                    builder.groupTitles.insert(itemID, optionalText(s, 2));
            }))
        return *error;
    return builder.build();
}

Result<RudidiveItem::List> LegacyDatabaseImporter::importAsResult(const QString& path) {
    // Turns the variant into a Result: a MigrationError becomes its Error, and otherwise the built
    // list is moved out.
    Outcome outcome = importDatabase(path);
    if (auto* error = std::get_if<MigrationError>(&outcome))
        return error->toError();
    return std::get<RudidiveItem::List>(std::move(outcome));
}

}  // namespace tb
