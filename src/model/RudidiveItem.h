#pragma once

#include <QByteArray>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace tb {

// One node of the launcher's layout tree: a page, a folder, an application, a drop gap or an
// entry of a kind we do not handle. A plain value: copies are independent, and nothing but the
// title changes after creation. The children of a node are a page's items and a folder's pages;
// every walk of the tree descends only through them.
//
// Copies share the node's data until one of them changes its title, so copying a page or a
// whole layout costs a reference count per node at its top level, not a copy of the tree, and
// comparing a tree with an unchanged copy of itself stops at the shared nodes.
class RudidiveItem {
public:
    using List = std::vector<RudidiveItem>;

    // The deepest nesting (root items count as depth 1) that readers of outside data accept.
    // Real layouts are five levels deep at most; the bound keeps every recursive walk of a tree
    // far from the end of the stack.
    static constexpr int maxNestingDepth = 128;

    // An installed application as the layout remembers it.
    struct AppInfo {
        QString bundleID;
        double modificationDate = 0;  // seconds since 2001-01-01 00:00:00 UTC
        QByteArray bookmark;          // opaque; resolved by the view layer to find the bundle

        friend bool operator==(const AppInfo&, const AppInfo&) = default;
    };

    // What a node is. The numeric values are the tag numbers used for hashing.
    enum class Kind { page = 0, folder = 1, app = 2, placeholder = 3, unknown = 4 };

    // The tagged payload: items for a page, pages for a folder, AppInfo for an application.
    class Content {
    public:
        [[nodiscard]] static Content page(List items);
        [[nodiscard]] static Content folder(List pages);
        [[nodiscard]] static Content app(AppInfo info);
        [[nodiscard]] static Content placeholder();
        [[nodiscard]] static Content unknown();

        [[nodiscard]] Kind kind() const { return kind_; }
        [[nodiscard]] bool isPage() const { return kind_ == Kind::page; }
        [[nodiscard]] bool isFolder() const { return kind_ == Kind::folder; }
        [[nodiscard]] bool isApp() const { return kind_ == Kind::app; }
        [[nodiscard]] bool isPlaceholder() const { return kind_ == Kind::placeholder; }
        [[nodiscard]] bool isUnknown() const { return kind_ == Kind::unknown; }

        // A page's items or a folder's pages; empty for the other kinds.
        [[nodiscard]] const List& children() const { return children_; }
        // A page's items; empty unless this is a page.
        [[nodiscard]] const List& items() const;
        // A folder's pages; empty unless this is a folder.
        [[nodiscard]] const List& pages() const;
        // The application; a default AppInfo unless this is an application.
        [[nodiscard]] const AppInfo& appInfo() const { return app_; }

        friend bool operator==(const Content&, const Content&);

    private:
        Content(Kind kind, List children, AppInfo app);

        Kind kind_ = Kind::unknown;
        List children_;
        AppInfo app_;
    };

    RudidiveItem(QString id, std::optional<QString> title, Content content);
    RudidiveItem(const RudidiveItem&) = default;
    RudidiveItem& operator=(const RudidiveItem&) = default;
    // A moved-from item is an empty unknown entry, never one without data.
    RudidiveItem(RudidiveItem&& other) noexcept;
    RudidiveItem& operator=(RudidiveItem&& other) noexcept;
    ~RudidiveItem() = default;

    [[nodiscard]] const QString& id() const { return d_->id; }
    [[nodiscard]] const std::optional<QString>& title() const { return d_->title; }
    void setTitle(std::optional<QString> title) { d_->title = std::move(title); }
    [[nodiscard]] const Content& content() const { return d_->content; }

    // Shorthands for the content's kind and children.
    [[nodiscard]] Kind kind() const { return d_->content.kind(); }
    [[nodiscard]] const List& children() const { return d_->content.children(); }

    // A copy of this item with other children (a page's items or a folder's pages); other kinds
    // are returned unchanged.
    [[nodiscard]] RudidiveItem withChildren(List children) const;

    // Convenience constructors for the common node shapes.
    [[nodiscard]] static RudidiveItem makePage(QString id, std::optional<QString> title, List items);
    [[nodiscard]] static RudidiveItem makeFolder(QString id, std::optional<QString> title, List pages);
    [[nodiscard]] static RudidiveItem makeApp(QString id, std::optional<QString> title, AppInfo info);

    friend bool operator==(const RudidiveItem&, const RudidiveItem&);

private:
    struct Data : QSharedData {
        Data(QString id, std::optional<QString> title, Content content)
            : id(std::move(id)), title(std::move(title)), content(std::move(content)) {}
        QString id;
        std::optional<QString> title;
        Content content;
    };

    // The data every moved-from item shares.
    [[nodiscard]] static const QSharedDataPointer<Data>& emptyData();

    QSharedDataPointer<Data> d_;
};

// Hashes cover the same fields as equality, so equal items hash alike.
[[nodiscard]] std::size_t qHash(const RudidiveItem::AppInfo& info, std::size_t seed = 0);
[[nodiscard]] std::size_t qHash(const RudidiveItem::Content& content, std::size_t seed = 0);
[[nodiscard]] std::size_t qHash(const RudidiveItem& item, std::size_t seed = 0);

}  // namespace tb

template <>
struct std::hash<tb::RudidiveItem> {
    std::size_t operator()(const tb::RudidiveItem& item) const { return tb::qHash(item); }
};
