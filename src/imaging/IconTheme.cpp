#include "imaging/IconTheme.h"

#include "platform/SafeFile.h"
#include "platform/XdgPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace tb {

namespace {

// Image types the rules allow, in the order they are preferred within one folder.
const QStringList& iconExtensions() {
    static const QStringList extensions{QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("xpm")};
    return extensions;
}

// Parent chains are short; a deeper one is a mistake in a theme, not something to follow.
constexpr int kMaxInheritDepth = 12;
// index.theme files are a few tens of kilobytes; a larger one is not worth reading.
constexpr qint64 kMaxIndexFileSize = 4 * 1024 * 1024;

struct SubDirectory {
    enum class Type { fixed, scalable, threshold };
    QString path;
    Type type = Type::threshold;
    int size = 0;
    int scale = 1;
    int minSize = 0;
    int maxSize = 0;
    int threshold = 2;

    [[nodiscard]] bool matchesSize(int iconSize, int iconScale) const {
        if (scale != iconScale)
            return false;
        switch (type) {
            case Type::fixed:
                return size == iconSize;
            case Type::scalable:
                return minSize <= iconSize && iconSize <= maxSize;
            case Type::threshold:
                return size - threshold <= iconSize && iconSize <= size + threshold;
        }
        return false;
    }

    [[nodiscard]] int sizeDistance(int iconSize, int iconScale) const {
        const int wanted = iconSize * iconScale;
        switch (type) {
            case Type::fixed:
                return std::abs(size * scale - wanted);
            case Type::scalable:
                if (wanted < minSize * scale)
                    return minSize * scale - wanted;
                if (wanted > maxSize * scale)
                    return wanted - maxSize * scale;
                return 0;
            case Type::threshold:
                if (wanted < (size - threshold) * scale)
                    return minSize * scale - wanted;
                if (wanted > (size + threshold) * scale)
                    return wanted - maxSize * scale;
                return 0;
        }
        return INT_MAX;
    }

    // The largest pixel size the folder's icons are drawn at (to prefer shrinking over growing).
    [[nodiscard]] int largestPixels() const { return (type == Type::scalable ? maxSize : size) * scale; }
};

// One file of a theme: its folder (index into the theme's folders), the base folder it lies
// under and its extension's rank, the order in which the rules try them.
struct Candidate {
    int directory = 0;
    int base = 0;
    int extension = 0;
    QString path;
};

struct Theme {
    QString name;
    QStringList parents;
    std::vector<SubDirectory> directories;
    QHash<QString, std::vector<Candidate>> files;
};

// The groups and keys of an index.theme file. Only what the lookup needs; localized keys and
// unknown groups are kept but never read.
using IniGroups = QHash<QString, QHash<QString, QString>>;

IniGroups readIni(const QString& path) {
    IniGroups groups;
    // Through the safe reader: a FIFO or device in a theme folder must not block the lookups.
    const safe_file::ReadOutcome file = safe_file::read(path, kMaxIndexFileSize);
    if (!file.ok())
        return groups;
    QString group;
    const QList<QByteArray> lines = file.bytes.split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0 || group.isEmpty())
            continue;
        groups[group].insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return groups;
}

QStringList splitList(const QString& value) {
    QStringList items;
    for (const QString& part : value.split(u',', Qt::SkipEmptyParts)) {
        const QString item = part.trimmed();
        if (!item.isEmpty())
            items.push_back(item);
    }
    return items;
}

int intValue(const QHash<QString, QString>& keys, const QString& key, int fallback) {
    bool ok = false;
    const int value = keys.value(key).toInt(&ok);
    return ok ? value : fallback;
}

// The icon files in a folder as (name without extension, extension rank, path), unsorted: the
// folders are listed once each and sorting is left to the caller.
template <typename Add>
void listIconFiles(const QString& folder, Add&& add) {
    QDirIterator files(folder, QDir::Files);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString entry = files.fileName();
        const qsizetype dot = entry.lastIndexOf(u'.');
        if (dot <= 0)
            continue;
        const int extension = int(iconExtensions().indexOf(QStringView(entry).mid(dot + 1)));
        if (extension < 0)
            continue;
        add(entry.left(dot), extension, path);
    }
}

bool isThemeName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && name != u"." && name != u"..";
}

}  // namespace

struct IconTheme::Index {
    std::once_flag built;
    std::vector<Theme> chain;
    // Unthemed files directly in a base folder: name without extension → candidates.
    QHash<QString, std::vector<Candidate>> unthemed;
};

IconTheme::IconTheme(QString themeName, QStringList searchPaths)
    : themeName_(std::move(themeName)),
      searchPaths_(searchPaths.isEmpty() ? standardSearchPaths() : std::move(searchPaths)),
      index_(std::make_unique<Index>()) {}

IconTheme::~IconTheme() = default;

QStringList IconTheme::standardSearchPaths() {
    QStringList paths{xdg::dataHome() + QStringLiteral("/icons"), xdg::homeDirectory() + QStringLiteral("/.icons")};
    for (const QString& dir : xdg::dataDirs()) paths << dir + QStringLiteral("/icons");
    paths << QStringLiteral("/usr/share/pixmaps");
    paths.removeDuplicates();
    return paths;
}

namespace {

// What hicolor's index holds for application icons, for systems without the package that
// installs it: applications still put their icons in its folders (and sandboxed ones export
// theirs into folders of their own that have no index at all).
IniGroups standardHicolorIndex() {
    IniGroups ini;
    QStringList directories;
    for (const int size : {16, 22, 24, 32, 36, 48, 64, 72, 96, 128, 192, 256, 512}) {
        const QString directory = QStringLiteral("%1x%1/apps").arg(size);
        directories << directory;
        ini[directory] = {{QStringLiteral("Size"), QString::number(size)},
                          {QStringLiteral("Type"), QStringLiteral("Threshold")}};
    }
    directories << QStringLiteral("scalable/apps");
    ini[QStringLiteral("scalable/apps")] = {{QStringLiteral("Size"), QStringLiteral("128")},
                                            {QStringLiteral("MinSize"), QStringLiteral("1")},
                                            {QStringLiteral("MaxSize"), QStringLiteral("512")},
                                            {QStringLiteral("Type"), QStringLiteral("Scalable")}};
    ini[QStringLiteral("Icon Theme")] = {{QStringLiteral("Directories"), directories.join(u',')}};
    return ini;
}

// Reads one theme: its index.theme from the first base folder that has one, its folders'
// listings from every base folder that holds the theme.
std::optional<Theme> loadTheme(const QString& name, const QStringList& bases) {
    QString indexPath;
    for (const QString& base : bases) {
        const QString candidate = base + u'/' + name + QStringLiteral("/index.theme");
        if (QFile::exists(candidate)) {
            indexPath = candidate;
            break;
        }
    }
    const bool isHicolor = name == u"hicolor";
    if (indexPath.isEmpty() && !isHicolor)
        return std::nullopt;
    const IniGroups ini = indexPath.isEmpty() ? standardHicolorIndex() : readIni(indexPath);
    const auto main = ini.value(QStringLiteral("Icon Theme"));
    Theme theme;
    theme.name = name;
    theme.parents = splitList(main.value(QStringLiteral("Inherits")));
    QStringList directoryNames = splitList(main.value(QStringLiteral("Directories")));
    directoryNames += splitList(main.value(QStringLiteral("ScaledDirectories")));
    directoryNames.removeDuplicates();
    for (const QString& directoryName : directoryNames) {
        const auto keys = ini.value(directoryName);
        SubDirectory directory;
        directory.path = directoryName;
        directory.size = intValue(keys, QStringLiteral("Size"), 0);
        if (directory.size <= 0)
            continue;  // the rules make Size mandatory
        directory.scale = std::max(1, intValue(keys, QStringLiteral("Scale"), 1));
        directory.minSize = intValue(keys, QStringLiteral("MinSize"), directory.size);
        directory.maxSize = intValue(keys, QStringLiteral("MaxSize"), directory.size);
        directory.threshold = intValue(keys, QStringLiteral("Threshold"), 2);
        const QString type = keys.value(QStringLiteral("Type"), QStringLiteral("Threshold"));
        if (type == u"Fixed") {
            directory.type = SubDirectory::Type::fixed;
        } else if (type == u"Scalable") {
            directory.type = SubDirectory::Type::scalable;
        } else {
            directory.type = SubDirectory::Type::threshold;
        }
        theme.directories.push_back(directory);
    }

    for (int d = 0; d < int(theme.directories.size()); ++d) {
        for (int b = 0; b < bases.size(); ++b) {
            listIconFiles(bases[b] + u'/' + name + u'/' + theme.directories[std::size_t(d)].path,
                          [&](const QString& iconName, int extension, const QString& path) {
                              theme.files[iconName].push_back({d, b, extension, path});
                          });
        }
    }
    for (auto& candidates : theme.files) {
        std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
            return std::tie(a.directory, a.base, a.extension) < std::tie(b.directory, b.base, b.extension);
        });
    }
    return theme;
}

std::optional<QString> lookupInTheme(const Theme& theme, const QString& name, int size) {
    const auto found = theme.files.constFind(name);
    if (found == theme.files.cend())
        return std::nullopt;
    const std::vector<Candidate>& candidates = *found;
    for (const Candidate& candidate : candidates) {
        if (theme.directories[std::size_t(candidate.directory)].matchesSize(size, 1))
            return candidate.path;
    }
    // Closest size; among equally close ones a larger icon, since shrinking keeps it sharp.
    const Candidate* best = nullptr;
    int bestDistance = INT_MAX;
    int bestPixels = 0;
    for (const Candidate& candidate : candidates) {
        const SubDirectory& directory = theme.directories[std::size_t(candidate.directory)];
        const int distance = directory.sizeDistance(size, 1);
        const int pixels = directory.largestPixels();
        if (distance < bestDistance || (distance == bestDistance && pixels > bestPixels && bestPixels < size)) {
            best = &candidate;
            bestDistance = distance;
            bestPixels = pixels;
        }
    }
    if (best != nullptr)
        return best->path;
    return std::nullopt;
}

}  // namespace

void IconTheme::index() const {
    std::call_once(index_->built, [this] {
        QStringList order;
        QSet<QString> seen;
        // Depth-first through the parents, each theme once: the order the recursive lookup of
        // the rules visits them, and safe against themes that inherit from each other.
        auto visit = [&](auto&& self, const QString& name, int depth) -> void {
            if (depth > kMaxInheritDepth || !isThemeName(name) || seen.contains(name))
                return;
            seen.insert(name);
            std::optional<Theme> theme = loadTheme(name, searchPaths_);
            if (!theme)
                return;
            const QStringList parents = theme->parents;
            order << name;
            index_->chain.push_back(std::move(*theme));
            for (const QString& parent : parents) self(self, parent, depth + 1);
        };
        if (!themeName_.isEmpty())
            visit(visit, themeName_, 0);
        visit(visit, QStringLiteral("hicolor"), 0);

        for (int b = 0; b < searchPaths_.size(); ++b) {
            listIconFiles(searchPaths_[b], [&](const QString& iconName, int extension, const QString& path) {
                index_->unthemed[iconName].push_back({0, b, extension, path});
            });
        }
        for (auto& candidates : index_->unthemed) {
            std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
                return std::tie(a.base, a.extension) < std::tie(b.base, b.extension);
            });
        }
    });
}

QStringList IconTheme::themeChain() const {
    index();
    QStringList names;
    for (const Theme& theme : index_->chain) names << theme.name;
    return names;
}

std::optional<QString> IconTheme::find(const QString& name, int pixelSize) const {
    if (!isThemeName(name) || pixelSize <= 0)
        return std::nullopt;
    index();
    QString bare = name;
    for (const QString& extension : iconExtensions()) {
        if (bare.size() > extension.size() + 1 && bare.endsWith(u'.' + extension)) {
            bare.chop(extension.size() + 1);
            break;
        }
    }
    for (const Theme& theme : index_->chain) {
        if (auto path = lookupInTheme(theme, bare, pixelSize))
            return path;
    }
    const auto unthemed = index_->unthemed.constFind(bare);
    if (unthemed != index_->unthemed.cend() && !unthemed->empty())
        return unthemed->front().path;
    return std::nullopt;
}

}  // namespace tb
